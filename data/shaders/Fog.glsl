// Fog shared by the surface shaders: uFogParams = (mode, density, start, end),
// mode 0 off, 1 linear, 2 exponential, 3 exponential squared.
uniform vec4 uFogParams;
uniform vec4 uFogColor;
float FogFactor(float dist) {
    int mode = int(uFogParams.x + 0.5);
    float f = 1.0;
    if (mode == 1) {
        f = (uFogParams.w - dist) / max(uFogParams.w - uFogParams.z, 0.0001);
    } else if (mode == 2) {
        f = exp(-uFogParams.y * dist);
    } else if (mode == 3) {
        float d = uFogParams.y * dist;
        f = exp(-d * d);
    }
    return clamp(f, 0.0, 1.0);
}
vec3 ApplyFog(vec3 color, float dist) {
    return mix(uFogColor.rgb, color, FogFactor(dist));
}
