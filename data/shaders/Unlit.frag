#version 330 core
// Texture times tint, no lighting; fogged like lit surfaces.
precision highp float;
in vec2 vUV;
in vec4 vColor;
in float vDist;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
#include "Fog.glsl"
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, vUV * _MainTex_ST.xy + _MainTex_ST.zw) * _Color * vColor;
    fragColor = vec4(ApplyFog(c.rgb, vDist), c.a);
}
