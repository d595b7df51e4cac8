#version 330 core
precision highp float;
#include "Fullscreen.glsl"
void main() { FullscreenVertex(); }
