/*
 * Mirrors the state of VideoADManager on the overlay each frame and sends the Skip and Close taps
 * back to it. The widget decides nothing about the ad; it only remembers what it last drew.
 */
#include "menus/WidgetADOverlay.h"

#include <cmath>

#include "database/GameDic.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "menus/MenuParts.h"
#include "services/VideoADManager.h"

using namespace MenuParts;

void WidgetADOverlay::OnCreate() {
    if (auto* b = FindButton(gameObject(), "btnSkip")) b->OnClick([] { VideoADManager::PlayerSkip(); });
    if (auto* b = FindButton(gameObject(), "btnClose")) b->OnClick([] { VideoADManager::PlayerClose(); });
    SetActive(gameObject(), "objLoading", false);
    SetActive(gameObject(), "objAd", false);
}

void WidgetADOverlay::Update() {
    engine::GameObject* go = gameObject();
    const auto& show = VideoADManager::Showing();
    SetActive(go, "objLoading", !show && VideoADManager::LoadingOverlay().has_value());
    SetActive(go, "objAd", show.has_value());
    if (!show) {
        // Forgetting the ticket makes the next ad draw afresh, even at the same second.
        shownTicket_ = -1;
        return;
    }
    // Rounded up, so 4.2 s left reads 5 and 0 appears only once no time remains.
    const int second = int(std::ceil(show->remaining));
    // Texts and buttons are updated only when the ticket or the whole second changes, not every
    // frame.
    if (show->ticket.id == shownTicket_ && second == shownSecond_) return;
    shownTicket_ = show->ticket.id;
    shownSecond_ = second;
    SetText(go, "lblCountdown", GameDic::Format(GameDic::tr("ad_ends_in"), {std::to_string(second)}));
    SetText(go, "lblAdInfo",
            std::string(AdKindName(show->ticket.kind)) + " #" + std::to_string(show->ticket.id) + " - network " +
                std::to_string(show->ticket.network));
    SetActive(go, "btnSkip", !show->closable);
    SetActive(go, "btnClose", show->closable);
}
