#pragma once
// Oil thrown on the lens by a big explosion close by: a few smears over the
// picture that slide off along their own slant and fade, gone after lifeTime.
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/scene/Component.h"

namespace engine {
class TextureWidget;
class Transform;
}  // namespace engine

class GUILensDirtOil : public engine::Behaviour {
public:
    struct DirtOil {
        engine::TextureWidget* sprOil = nullptr;
        engine::Vec2 InitPos{0.f};
        float Speed = 0;
    };
    float lifeTime = 5;
    std::vector<DirtOil> dirts;
    double startTime = 0;
    bool firstTime = true;
    bool Showing = false;

    void ShowEffect();
    void Update() override;

    // Smears of our oil picture below a HUD root, hidden until the first explosion.
    static GUILensDirtOil* Build(engine::Transform* root);
};
