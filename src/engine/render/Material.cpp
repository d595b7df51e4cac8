/*
 * Hands out material sort ids and builds ready-made materials, each call returning a new one that
 * can be changed without affecting others.
 */
#include "engine/render/Material.h"

#include <atomic>

#include "engine/render/Shader.h"

namespace engine {

std::uint32_t Material::NextSortId() {
    // Atomic, so materials created on several threads still get different ids.
    static std::atomic<std::uint32_t> next{1};
    return next++;
}

namespace Materials {

MaterialPtr Lit(const Color& color, const std::string& name) {
    auto m = std::make_shared<Material>(Shader::Lit, name);
    m->SetMainColor(color);
    return m;
}

MaterialPtr Unlit(const Color& color, const std::string& name) {
    auto m = std::make_shared<Material>(Shader::Unlit, name);
    m->SetMainColor(color);
    return m;
}

MaterialPtr Additive(TexturePtr texture, const Color& tint, const std::string& name) {
    auto m = std::make_shared<Material>(Shader::ParticlesAdditive, name);
    m->blend = BlendMode::Additive;
    // Overlapping glows must all add up, so none may hide another through the depth buffer.
    m->zWrite = false;
    m->twoSided = true;
    m->renderQueue = 3000;
    m->SetColor("_TintColor", tint);
    // With a null texture "_MainTex" is left unset.
    if (texture) m->SetMainTexture(std::move(texture));
    return m;
}

MaterialPtr Magenta() {
    auto m = std::make_shared<Material>(Shader::Unlit, "Magenta");
    m->SetMainColor(Color(1.f, 0.f, 1.f, 1.f));
    return m;
}

}  // namespace Materials
}  // namespace engine
