#include "aircraft/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Label.h"
#include "engine/ui/UIRoot.h"
#include "engine/world/RenderBridge.h"

void FPSDisplay::Step(float dt) {
    if (!(dt > 0)) return;
    fps += dt * 5 * (1 / dt - fps);
}

std::string FPSDisplay::LabelText() const {
    return "FPS : " + std::to_string(static_cast<long long>(std::nearbyint(fps)));
}

std::string FPSDisplay::Text() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(fps));
    return buf;
}

void FPSDisplay::Update() {
    Step(engine::Time::UnscaledDelta());
    if (lblFPS) lblFPS->SetText(LabelText() + "  (" + Text() + ")");
}

FPSDisplay* FPSDisplay::Open() {
    engine::UIRoot* root = engine::UIRoot::Create("FPSRoot", &engine::RenderBridge::Get().World(), nullptr, 20);
    auto* label = engine::Widget::Create<engine::Label>("lblFPS", root->transform());
    label->SetFontSize(18);
    // At the bottom edge's middle, whatever the window's shape: the corners hold the
    // pause button and the readouts, the bottom corners the manoeuvre button and the radar.
    label->pivot = engine::Vec2(0.5f, 0.f);
    label->anchorTarget = engine::AnchorTarget::Screen;
    label->SetFractionalAnchor(engine::Vec2(0.5f, 0.f));
    label->fractionalOffset = engine::Vec2(0.f, 6.f);
    auto* fps = root->gameObject()->AddComponent<FPSDisplay>();
    fps->lblFPS = label;
    return fps;
}
