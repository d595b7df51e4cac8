#version 330 core
// Dirt on the lens lit by the sun and by the explosion of the moment: each
// glows around its place in the view and shows the dirt's smears there.
precision highp float;
in vec2 vUV;
in vec4 vColor;
in float vDist;
uniform sampler2D _MainTex;
uniform vec4 _SunPos;             // viewport x, y; negative: not in view
uniform float _SunIntensity;
uniform float _SunRadius;         // in view heights
uniform vec4 _ExplosionPos;       // viewport x, y
uniform float _ExplosionRadius;   // falloff: larger is tighter
uniform float _ExplosionIntensity;
uniform float _Aspect;
uniform vec4 _ScreenPx;           // the screen in pixels
out vec4 fragColor;
void main() {
    // The quad reaches past the view: the glows are placed by the pixel's place on screen.
    vec2 at = gl_FragCoord.xy / max(_ScreenPx.xy, vec2(1.0));
    vec2 edge = smoothstep(vec2(0.0), vec2(0.1), vUV) * smoothstep(vec2(1.0), vec2(0.9), vUV);
    float dirt = texture(_MainTex, vUV).r * edge.x * edge.y;
    vec2 scale = vec2(max(_Aspect, 0.01), 1.0);
    float sun = 0.0;
    if (_SunPos.x >= 0.0 && _SunPos.y >= 0.0) {
        float d = length((at - _SunPos.xy) * scale);
        float k = clamp(1.0 - d / max(_SunRadius, 0.01), 0.0, 1.0);
        sun = _SunIntensity * k * k;
    }
    float d2 = dot((at - _ExplosionPos.xy) * scale, (at - _ExplosionPos.xy) * scale);
    float boom = _ExplosionIntensity * exp(-d2 * max(_ExplosionRadius, 1.0) * 0.5);
    vec3 light = vec3(1.0, 0.93, 0.8) * sun + vec3(1.0, 0.62, 0.3) * boom;
    // Mostly the dirt, and a little of the glow everywhere it reaches.
    vec3 c = light * (dirt * 0.9 + 0.08 * edge.x * edge.y);
    fragColor = vec4(c, 1.0);
}
