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
    label->pivot = engine::Vec2(0.f, 1.f);  // its top left corner at the point
    label->SetPosition(engine::Vec2(40 - engine::UIRoot::kVirtualWidth / 2, engine::UIRoot::kVirtualHeight / 2 - 40));
    auto* fps = root->gameObject()->AddComponent<FPSDisplay>();
    fps->lblFPS = label;
    return fps;
}
