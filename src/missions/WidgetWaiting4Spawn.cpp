/*
 * Runs the wait before the player spawns again in an online mission and lets gold cut it short.
 * SetData fixes the price and starts Timer, Update counts it down in game time and swaps the paid
 * button for the free one at zero, and both buttons end in Spawn, which calls Respawn and returns
 * to the strike. PlayerSpawnDelay is read when the screen opens, so it has to be set before that.
 */
#include "missions/WidgetWaiting4Spawn.h"

#include <algorithm>
#include <cmath>

#include "aircraft/Player.h"
#include "database/CommonDB.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Label.h"
#include "engine/ui/Widget.h"
#include "menus/GUIManager.h"
#include "menus/MenuParts.h"
#include "profile/GameClient.h"
#include "profile/LiveProfile.h"
#include "profile/PacketManager.h"
#include "services/TarvikDebug.h"

WidgetWaiting4Spawn* WidgetWaiting4Spawn::Me = nullptr;
std::function<void()> WidgetWaiting4Spawn::Respawn;
float WidgetWaiting4Spawn::PlayerSpawnDelay = 0;

void WidgetWaiting4Spawn::OnCreate() {
    Me = this;
    if (auto* b = engine::FindWidget<engine::Widget>(gameObject(), "btnRespawnFree"))
        b->OnClick([] {
            if (Me) Me->RespawnFree();
        });
    if (auto* b = engine::FindWidget<engine::Widget>(gameObject(), "btnRespawnPaid"))
        b->OnClick([] {
            if (Me) Me->RespawnPaid();
        });
}

void WidgetWaiting4Spawn::OnDestroy() {
    if (Me == this) Me = nullptr;
}

// The price follows the wait in proportion: 5 s against a RespawnDelay of 10 and a RespawnCost of
// 30 gives 15. A delay that isn't finite, or a RespawnDelay not above 0, gives the full cost.
int WidgetWaiting4Spawn::Price(float delay) {
    if (!(CommonDB::RespawnDelay > 0) || !std::isfinite(delay)) return CommonDB::RespawnCost;
    return static_cast<int>(
        std::nearbyint(std::max(delay, 0.f) / CommonDB::RespawnDelay * static_cast<float>(CommonDB::RespawnCost)));
}

void WidgetWaiting4Spawn::ShowFree(bool free) {
    if (engine::GameObject* o = gameObject()->FindDeep("btnRespawnPaid")) o->SetActive(!free);
    if (engine::GameObject* o = gameObject()->FindDeep("btnRespawnFree")) o->SetActive(free);
}

void WidgetWaiting4Spawn::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    if (!(PlayerSpawnDelay > 0)) PlayerSpawnDelay = CommonDB::RespawnDelay;
    ShowFree(false);
    RespawnCost = Price(PlayerSpawnDelay);
    if (auto* l = engine::FindWidget<engine::Label>(gameObject(), "lblRespawnPrice"))
        l->SetText(MenuParts::N0(RespawnCost));
    Timer = PlayerSpawnDelay;
    // Differs from the whole seconds of a running wait, so the first update writes the number at
    // once.
    IntTimer = -1;
    Player::SetCamView(CameraView::FreeInspector);
}

void WidgetWaiting4Spawn::Update() {
    Step();
    if (!gameObject()->ActiveInHierarchy()) return;
    const float dt = engine::Time::Delta();
    Timer -= dt;
    // The width runs from 2000 at the start to 400 at the end; half the wait left gives 1200.
    if (auto* slider = engine::FindWidget<engine::Widget>(gameObject(), "sprSlider"))
        slider->size.x = static_cast<float>(
            std::nearbyint(1600.f * std::max(Timer, 0.f) / std::max(PlayerSpawnDelay, 0.001f)) + 400);
    auto* label = engine::FindWidget<engine::Label>(gameObject(), "lblRespawnTimer");
    if (label) {
        const float s = label->Scale().x;
        label->SetScale(s + (1 - s) * std::clamp(2 * dt, 0.f, 1.f));
    }
    // Rounded up, so 2.3 s left reads 3, and 0 is reached when the wait is really over.
    const int whole = static_cast<int>(std::ceil(Timer));
    if (whole != IntTimer) {
        IntTimer = whole;
        if (label) {
            label->SetScale(5);
            label->SetText(whole > 0 ? MenuParts::N0(whole) : std::string());
        }
        if (whole <= 0) ShowFree(true);
    }
}

void WidgetWaiting4Spawn::Spawn() {
    if (Respawn) Respawn();
    else TarvikDebug::LogWarning("Respawn: no online mission to spawn the player into");
    GUIManager::GoToSection(SECTION::Strike);
}

void WidgetWaiting4Spawn::RespawnFree() {
    if (Timer > 0) return;  // the free button shows only once the wait is over
    Spawn();
}

// Gold is checked before the purchase and the purchase before Spawn, so a refusal at either step
// leaves the countdown running toward the free button.
bool WidgetWaiting4Spawn::RespawnPaid() {
    // Paid once per wait: a second tap while the screen leaves finds the strike already current.
    if (GUIManager::CurrentSection() != SECTION::Wait4Spawn) return false;
    const GameClient* c = LiveProfile::Client.get();
    if (!c || c->gold < RespawnCost) {
        GUIManager::ShowNotEnoughGold(RespawnCost);
        return false;
    }
    if (!PacketManager::MissionRespawnBuy(RespawnCost)) return false;
    Spawn();
    return true;
}
