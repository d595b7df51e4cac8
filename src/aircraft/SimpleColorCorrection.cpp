#include "aircraft/SimpleColorCorrection.h"

#include "engine/render/RenderWorld.h"

bool SimpleColorCorrection::Wanted() const {
    const engine::Color& c = ColorCorrection;
    return IsActiveAndEnabled() && !(c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1);
}

void SimpleColorCorrection::RenderImage(engine::RenderWorld& world, const engine::TexturePtr& src,
                                        const engine::TexturePtr& dst) {
    if (!mat) mat = std::make_shared<engine::Material>(ColorCorrectionShader, "ColorCorrection");
    mat->SetColor("_Color", ColorCorrection);
    world.Blit(src, dst, mat.get(), 0);
}
