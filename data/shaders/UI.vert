#version 330 core
// The 2D overlay (interface) pass: positions are screen pixels, origin bottom-left.
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    vec2 ndc = aPos.xy / max(uScreenSize, vec2(1.0)) * 2.0 - 1.0;
    gl_Position = vec4(ndc, 0.0, 1.0);
}
