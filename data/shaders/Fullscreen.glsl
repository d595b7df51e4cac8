// One triangle covering the screen, made from the vertex id (no buffers).
out vec2 vUV;
void FullscreenVertex() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
