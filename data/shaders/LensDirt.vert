#version 330 core
// The lens overlay: a quad in front of the camera, its uvs standing for the view.
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
out vec2 vUV;
out vec4 vColor;
out float vDist;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vUV = aUV;
    vColor = aColor;
    vDist = length(uCameraPos - world.xyz);
    gl_Position = uViewProj * world;
}
