#include "missions/WidgetStrike.h"

#include <algorithm>
#include <cmath>

#include "aircraft/Player.h"
#include "core/GameState.h"
#include "database/CommonDB.h"
#include "engine/app/Services.h"
#include "engine/platform/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "flow/LevelManager.h"
#include "menus/GUIManager.h"
#include "menus/MenuParts.h"
#include "missions/MissionManager.h"

WidgetStrike* WidgetStrike::Me = nullptr;

void WidgetStrike::OnCreate() {
    Me = this;
    if (engine::GameObject* panel = gameObject()->FindDeep("objMessage")) {
        panel->SetActive(false);
        if (auto* w = panel->GetComponent<engine::Widget>())
            w->OnClick([] {
                if (Me) Me->CloseMessage();
            });
    }
    // While a message is up the back key closes it instead of pausing, also
    // on the frame it closed (the menus may read the key after this widget).
    GUIManager::BackKeyTaken = [] {
        return Me && (Me->MessageOpen() || Me->closedFrame_ == engine::Time::FrameCount());
    };
}

void WidgetStrike::OnDestroy() {
    CloseMessage();
    if (Me == this) Me = nullptr;
}

void WidgetStrike::OnDisable() { CloseMessage(); }

bool WidgetStrike::CanShowMessages() { return Me && Me->gameObject()->ActiveInHierarchy(); }

void WidgetStrike::OpenMessage(const std::string& speaker, const std::string& text) {
    if (!messageOpen_) scaleBefore_ = engine::Time::Scale();
    messageOpen_ = true;
    openedAt_ = Now();
    engine::Time::SetScale(0);
    if (engine::GameObject* panel = gameObject()->FindDeep("objMessage")) panel->SetActive(true);
    SetText("lblMessageName", speaker);
    SetText("lblMessageText", text);
}

void WidgetStrike::CloseMessage() {
    if (!messageOpen_) return;
    messageOpen_ = false;
    engine::Time::SetScale(scaleBefore_);
    if (engine::GameObject* panel = gameObject()->FindDeep("objMessage")) panel->SetActive(false);
}

void WidgetStrike::SetText(const char* label, const std::string& text) {
    if (auto* l = engine::FindWidget<engine::Label>(gameObject(), label)) l->SetText(text);
}

void WidgetStrike::Update() {
    Step();
    if (messageOpen_) {
        const engine::IInput* in = engine::Kernel().input;
        const bool key = in && (in->GetButtonDown("Submit") || in->GetButtonDown("Pause"));
        const bool unattended = MissionManager::AutoDismissDialogs ||
                                (engine::Kernel().headless && Now() - openedAt_ >= MessageSeconds);
        if (key || unattended) {
            CloseMessage();
            if (key) closedFrame_ = engine::Time::FrameCount();
        }
    }
    if (GameState::Mode == GameMODE::Strike) RefreshReadouts();
}

void WidgetStrike::RefreshReadouts() {
    SetText("lblScore", MenuParts::N0(MissionManager::MissionScore));
    SetText("lblObjective", MissionManager::Objective);
    const Player* p = Player::Me;
    if (!p) return;
    const float max = p->MaxHitpoint();
    SetText("lblHealth", MenuParts::N0(std::lround(std::max(p->Hitpoint, 0.f))));
    if (auto* bar = engine::FindWidget<engine::ProgressBar>(gameObject(), "barHealth"))
        bar->SetValue(max > 0 ? std::clamp(p->Hitpoint / max, 0.f, 1.f) : 0.f);
    SetText("lblSpeed", MenuParts::N0(std::lround(CommonDB::WorldScaleSpeed(p->Speed))));
    const engine::Vec3 at = p->transform()->Position();
    const float ground = LevelManager::Me ? LevelManager::Me->TerrainY(at) : 0.f;
    SetText("lblAltitude",
            MenuParts::N0(std::lround(1000.f * CommonDB::WorldScaleDistant(std::max(at.y - ground, 0.f)))));
}
