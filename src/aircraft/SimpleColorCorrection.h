#pragma once
// A colour tint over the camera's picture (the weather's grade).
#include <string>

#include "aircraft/CameraImageEffect.h"
#include "engine/base/MathTypes.h"
#include "engine/render/Material.h"

class SimpleColorCorrection : public CameraImageEffect {
public:
    std::string ColorCorrectionShader = "Blit";  // the copy shader times "_Color" is the tint
    engine::Color ColorCorrection{1.f, 1.f, 1.f, 1.f};
    engine::MaterialPtr mat;

    // A white tint changes nothing and costs no pass.
    bool Tints() const;
    bool Wanted() const override;
    void RenderImage(engine::RenderWorld& world, const engine::TexturePtr& src, const engine::TexturePtr& dst) override;
};
