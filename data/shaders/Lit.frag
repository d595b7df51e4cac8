#version 330 core
// Lambert diffuse plus a Blinn highlight, texture times tint, fog by distance.
precision highp float;
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
uniform float _Shininess;
uniform float _SpecStrength;
uniform float _Burn;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;    // towards the light
uniform vec3 uLightColor;  // colour times intensity
uniform vec3 uAmbient;
#include "Fog.glsl"
out vec4 fragColor;
void main() {
    vec4 albedo = texture(_MainTex, vUV * _MainTex_ST.xy + _MainTex_ST.zw) * _Color * vColor;
    albedo.rgb *= 1.0 - clamp(_Burn, 0.0, 1.0);
    vec3 n = normalize(vNormal);
    vec3 toEye = uCameraPos - vWorldPos;
    float dist = length(toEye);
    vec3 v = toEye / max(dist, 0.0001);
    float diffuse = max(dot(n, uLightDir), 0.0);
    vec3 h = normalize(uLightDir + v);
    float spec = diffuse > 0.0 ? pow(max(dot(n, h), 0.0), max(_Shininess, 1.0)) * _SpecStrength : 0.0;
    vec3 color = albedo.rgb * (uAmbient + uLightColor * diffuse) + uLightColor * spec;
    fragColor = vec4(ApplyFog(color, dist), albedo.a);
}
