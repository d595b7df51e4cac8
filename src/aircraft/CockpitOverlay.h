#pragma once
// The cockpit view's overlay: a picture of the canopy frame, the glare shield,
// the instrument panel and the sight's glass, drawn over the world on the
// overlay quad in front of the camera. The pictures are drawn in code, one per
// texture name (the fighter model's texCockpit), and kept for the run.
#include <memory>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

class Player;

// The picture of a cockpit texture name; the same pointer for the same name.
engine::TexturePtr CockpitPicture(const std::string& name);

class CockpitOverlay : public engine::Behaviour {
public:
    static constexpr int Width = 640, Height = 360;
    // The player whose cockpit texture is shown.
    Player* Owner = nullptr;
    // Builds the quad and its material on this object (drawn on `layer`).
    void Build(int layer);
    const std::string& Shown() const { return shown_; }
    void LateUpdate() override;

private:
    engine::MaterialPtr material_;
    std::string shown_;
};
