#pragma once
// A shader name, its blend state and its property values. Materials are shared
// by pointer: every mesh instance holding the same pointer sees every write.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/PropertyBlock.h"

namespace engine {

enum class BlendMode { Opaque, Alpha, Additive };

class Material : public PropertyBlock {
public:
    explicit Material(std::string shaderName = "Lit", std::string name = "Material")
        : shader(std::move(shaderName)), name(std::move(name)), sortId(NextSortId()) {}

    std::string shader;
    std::string name;
    BlendMode blend = BlendMode::Opaque;
    bool zWrite = true;
    bool twoSided = false;
    // Drawing order among transparent materials of the same distance (larger later).
    int renderQueue = 2000;
    // Groups draws of one material together among equal distances (creation
    // order; a copy keeps its original's).
    std::uint32_t sortId;

    bool IsTransparent() const { return blend != BlendMode::Opaque; }
    // The colour tint "_Color" and main texture "_MainTex" most shaders read.
    Color GetMainColor() const { return GetColor("_Color"); }
    void SetMainColor(const Color& c) { SetColor("_Color", c); }
    void SetMainTexture(TexturePtr t) { SetTexture("_MainTex", std::move(t)); }

private:
    static std::uint32_t NextSortId();
};

using MaterialPtr = std::shared_ptr<Material>;

namespace Materials {
MaterialPtr Lit(const Color& color, const std::string& name = "Lit");
MaterialPtr Unlit(const Color& color, const std::string& name = "Unlit");
// Additive, no depth write: particles, flares, glows.
MaterialPtr Additive(TexturePtr texture, const Color& tint, const std::string& name = "Additive");
// What a broken shader or file draws with.
MaterialPtr Magenta();
}  // namespace Materials

}  // namespace engine
