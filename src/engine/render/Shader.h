#pragma once
// Shader names and property ids. A property id is a small integer standing for
// a name like "_Color"; the same name always gives the same id in a run.
#include <string>
#include <string_view>

namespace engine {

class Shader {
public:
    static int PropertyToID(std::string_view name);
    // The name behind an id ("" for an unknown id).
    static const std::string& PropertyName(int id);

    // The shaders the renderer ships (files data/shaders/<name>.vert/.frag).
    static constexpr const char* Lit = "Lit";
    static constexpr const char* Unlit = "Unlit";
    static constexpr const char* ParticlesAdditive = "ParticlesAdditive";
    static constexpr const char* Skybox = "Skybox";
    static constexpr const char* Blit = "Blit";
    static constexpr const char* UI = "UI";  // the 2D overlay pass
};

}  // namespace engine
