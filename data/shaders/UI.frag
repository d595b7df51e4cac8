#version 330 core
// Texture times vertex colour; font atlases are white with coverage in alpha.
precision highp float;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, vUV) * vColor;
}
