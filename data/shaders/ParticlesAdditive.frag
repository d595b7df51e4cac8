#version 330 core
// Additive glow for particles, trails and flares: fog fades it out rather
// than tinting it, since added fog colour would brighten the distance.
precision highp float;
in vec2 vUV;
in vec4 vColor;
in float vDist;
uniform sampler2D _MainTex;
uniform vec4 _TintColor;
#include "Fog.glsl"
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, vUV) * vColor * _TintColor * 2.0;
    float keep = FogFactor(vDist);
    fragColor = vec4(c.rgb * c.a * keep, c.a);
}
