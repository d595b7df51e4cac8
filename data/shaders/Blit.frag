#version 330 core
// Copies a picture (a camera's image or a blurred target) times a tint.
precision highp float;
in vec2 vUV;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform int uPass;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, vUV) * _Color;
}
