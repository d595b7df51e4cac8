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
// Up to four point lights: position and range, colour times intensity.
uniform int uPointCount;
uniform vec4 uPointPos[4];
uniform vec3 uPointColor[4];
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
    vec3 light = uAmbient + uLightColor * diffuse;
    for (int i = 0; i < 4; ++i) {
        if (i >= uPointCount) break;
        vec3 toLight = uPointPos[i].xyz - vWorldPos;
        float d = length(toLight);
        float k = clamp(1.0 - d / max(uPointPos[i].w, 0.0001), 0.0, 1.0);
        light += uPointColor[i] * (k * k * max(dot(n, toLight / max(d, 0.0001)), 0.0));
    }
    vec3 color = albedo.rgb * light + uLightColor * spec;
    fragColor = vec4(ApplyFog(color, dist), albedo.a);
}
