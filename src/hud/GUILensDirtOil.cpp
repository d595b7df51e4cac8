/*
 * Builds five smears under one inactive object and runs them through a timed cycle. ShowEffect
 * puts them back at their rest places, gives each a new opacity and speed, starts the clock and
 * activates the object. Update then moves and fades them each frame until the clock passes
 * lifeTime, when it clears Showing and deactivates the object again.
 */
#include "hud/GUILensDirtOil.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "engine/ui/TextureWidget.h"
#include "forces/EffectName.h"

void GUILensDirtOil::ShowEffect() {
    if (firstTime) {
        // Rest places are read only on the first show: by the next one the smears have slid away,
        // and reading them again would make the start drift.
        for (DirtOil& d : dirts)
            if (d.sprOil) d.InitPos = d.sprOil->Position();
        firstTime = false;
    }
    engine::Random& rng = EffectRandom();
    for (DirtOil& d : dirts) {
        if (!d.sprOil) continue;
        d.sprOil->alpha = rng.Range(0.8f, 1.f);
        d.Speed = rng.Range(20.f, 80.f);
        d.sprOil->SetPosition(d.InitPos);
    }
    startTime = engine::Time::Now();
    Showing = true;
    gameObject()->SetActive(true);
}

void GUILensDirtOil::Update() {
    if (!Showing) return;
    const float dt = engine::Time::Delta();
    for (DirtOil& d : dirts) {
        if (!d.sprOil) continue;
        // Each smear runs off backwards along its own slant.
        const float a = engine::Mathf::Deg2Rad * d.sprOil->ZRotation();
        const engine::Vec2 right(std::cos(a), std::sin(a));
        d.sprOil->SetPosition(d.sprOil->Position() - right * (d.Speed * dt));
        // Multiplied frame by frame this comes close to exp(-1.5 * t / lifeTime), so about 22% of
        // the starting opacity is left when the object is switched off.
        d.sprOil->alpha *= 1 - 1.5f * dt / lifeTime;
    }
    if (engine::Time::Now() - startTime > lifeTime) {
        Showing = false;
        gameObject()->SetActive(false);
    }
}

GUILensDirtOil* GUILensDirtOil::Build(engine::Transform* root) {
    engine::GameObject* go = engine::GameObject::Create("LensDirtOil");
    if (root) go->transform()->SetParent(root, false);
    auto* oil = go->AddComponent<GUILensDirtOil>();
    // Where the smears sit (interface units from the centre), their slant and size.
    const struct {
        float x, y, rot, w, h;
    } smears[] = {{-420, 160, 20, 360, 150},
                  {310, 220, -35, 300, 120},
                  {-150, -210, 160, 420, 170},
                  {460, -120, 70, 260, 110},
                  {40, 40, -10, 240, 90}};
    for (const auto& s : smears) {
        auto* w = engine::Widget::Create<engine::TextureWidget>("sprOil", go->transform());
        w->LoadTexture("effects/oil.png");
        w->size = engine::Vec2(s.w, s.h);
        w->SetPosition(engine::Vec2(s.x, s.y));
        w->SetZRotation(s.rot);
        w->depth = 50;
        oil->dirts.push_back({w, engine::Vec2(s.x, s.y), 0.f});
    }
    go->SetActive(false);
    return oil;
}
