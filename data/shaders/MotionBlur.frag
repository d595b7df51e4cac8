#version 330 core
// Pass 0: the picture smeared along the camera's turn since the last step
// (far points reprojected into the previous view) into a small target.
// Pass 1: the picture mixed with that smear by the mask and the strength, times the tint.
precision highp float;
in vec2 vUV;
uniform sampler2D _MainTex;
uniform sampler2D _BlurTex;
uniform sampler2D _MaskTex;
uniform mat4 _CurrentToPreviousViewProjectionMatrix;
uniform float _Distance;  // 1: no blur, 0: all blur
uniform float _UseMask;
uniform vec4 _Color;      // the camera's tint, put in here when both draw
uniform int uPass;
out vec4 fragColor;
void main() {
    float strength = clamp(1.0 - _Distance, 0.0, 1.0);
    if (uPass == 0) {
        vec4 prev = _CurrentToPreviousViewProjectionMatrix * vec4(vUV * 2.0 - 1.0, 1.0, 1.0);
        vec2 prevUV = prev.w > 1e-5 ? prev.xy / prev.w * 0.5 + 0.5 : vUV;
        vec2 v = vUV - prevUV;
        float len = length(v);
        if (len > 0.06) v *= 0.06 / len;
        vec4 sum = vec4(0.0);
        for (int i = 0; i < 6; ++i) sum += texture(_MainTex, vUV - v * (float(i) / 5.0));
        fragColor = sum / 6.0;
    } else {
        vec4 c = texture(_MainTex, vUV);
        vec4 b = texture(_BlurTex, vUV);
        float m = (_UseMask > 0.5 ? texture(_MaskTex, vUV).r : 1.0) * strength;
        fragColor = vec4(mix(c.rgb, b.rgb, m) * _Color.rgb, 1.0);
    }
}
