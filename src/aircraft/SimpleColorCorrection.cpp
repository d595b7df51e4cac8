#include "aircraft/SimpleColorCorrection.h"

#include "aircraft/FastMotionBlur.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"

bool SimpleColorCorrection::Tints() const {
    const engine::Color& c = ColorCorrection;
    return IsActiveAndEnabled() && !(c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1);
}

bool SimpleColorCorrection::Wanted() const {
    // A blur drawing on the same camera puts the tint into its last pass: one full-screen pass less.
    const FastMotionBlur* blur = GetComponent<FastMotionBlur>();
    return Tints() && !(blur && blur->Wanted());
}

void SimpleColorCorrection::RenderImage(engine::RenderWorld& world, const engine::TexturePtr& src,
                                        const engine::TexturePtr& dst) {
    if (!mat) mat = std::make_shared<engine::Material>(ColorCorrectionShader, "ColorCorrection");
    mat->SetColor("_Color", ColorCorrection);
    world.Blit(src, dst, mat.get(), 0);
}
