#version 330 core
// A gradient sky from the view direction: bottom, horizon, top, and a sun disc.
// A sky material may set the colours and sun size by these property names.
precision highp float;
in vec2 vUV;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec4 _SkyTop;
uniform vec4 _SkyHorizon;
uniform vec4 _SkyBottom;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform float _SunSize;
uniform samplerCube uSkyCube;
uniform int uUseCube;
out vec4 fragColor;
void main() {
    vec4 farPoint = uInvViewProj * vec4(vUV * 2.0 - 1.0, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - uCameraPos);
    vec3 color;
    if (uUseCube == 1) {
        color = texture(uSkyCube, dir).rgb;
    } else {
        float y = dir.y;
        if (y >= 0.0) color = mix(_SkyHorizon.rgb, _SkyTop.rgb, pow(y, 0.6));
        else color = mix(_SkyHorizon.rgb, _SkyBottom.rgb, min(1.0, -y * 4.0));
        if (_SunSize > 0.0) {
            float d = 1.0 - dot(dir, uLightDir);
            float disc = smoothstep(_SunSize * 0.02, _SunSize * 0.01, d);
            float halo = exp(-d / max(_SunSize, 0.0001)) * 0.35;
            color += uLightColor * (disc + halo);
        }
    }
    fragColor = vec4(color, 1.0);
}
