/*
 * Runs the endless map, where missions are picked by button, by icon or by a tap near an icon. All
 * three ways lead to Select, which records selected_, redraws the icons and opens the info dialog
 * for that mission. EnoughScore is the shared test for an open mission. DragMap moves the map
 * within limits around its starting place.
 */
#include "menus/WidgetEndlessSelectMission.h"

#include <algorithm>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/ui/UIRoot.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "menus/MenuParts.h"
#include "menus/NotificationManager.h"
#include "menus/ScreenArt.h"
#include "net/RealtimeManager.h"
#include "profile/GameClient.h"

using namespace MenuParts;

bool WidgetEndlessSelectMission::EnoughScore(int missionNo) {
    if (missionNo < 0 || missionNo >= int(CommonDB::EndlessMissions.size())) return false;
    const GameClient* c = GameManager::Client.get();
    // A finished mission stays open whatever the score; without a client the score test fails.
    return NotificationManager::EndlessDone(missionNo) || (c && c->score >= CommonDB::EndlessMissions[missionNo].Score);
}

void WidgetEndlessSelectMission::OnCreate() {
    for (int i = 0; i < MissionSlots; ++i) {
        Bind<WidgetEndlessSelectMission>(this, gameObject(), "btnMission" + std::to_string(i),
                                         [i](WidgetEndlessSelectMission& w) { w.Select(i); });
        if (engine::GameObject* icon = gameObject()->FindDeep("MissionIcon" + std::to_string(i)))
            Bind<WidgetEndlessSelectMission>(this, icon, "sprDot", [i](WidgetEndlessSelectMission& w) { w.Select(i); });
    }
    // The hook captures no widget and looks the section up at each call, so it does nothing when
    // the section does not exist.
    GUIManager::DeselectEndlessMissions = [] {
        if (auto* w = GUIManager::Section<WidgetEndlessSelectMission>()) w->DeselectAll();
    };
}

void WidgetEndlessSelectMission::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    selected_ = -1;
    // The icons' places in the layout are the sites the map's picture was painted around.
    ScreenArt::Show(gameObject(), "texMap", {ScreenArt::EndlessMap()});
    GUIManager::SetTopBarActive(false);
    // The endless map is flown alone: no match link stays open behind it.
    RealtimeManager::Disconnect();
}

void WidgetEndlessSelectMission::UpdateGUIInfo() {
    engine::GameObject* go = gameObject();
    const int count = int(CommonDB::EndlessMissions.size());
    for (int i = 0; i < MissionSlots; ++i) {
        const bool exists = i < count;
        const bool open = EnoughScore(i);
        SetActive(go, "MissionIcon" + std::to_string(i), exists);
        SetActive(go, "btnMission" + std::to_string(i), exists);
        // Slots beyond the mission table are hidden above and skipped here, before the table is
        // indexed.
        if (!exists) continue;
        const MissionData& m = CommonDB::EndlessMissions[i];
        if (engine::GameObject* icon = go->FindDeep("MissionIcon" + std::to_string(i))) {
            SetSprite(icon, "sprDot", open ? "icon Mission Dot Yellow" : "icon Mission Dot Red");
            // Open missions are highlighted even when not selected; a locked one is highlighted
            // while it is the selection.
            SetActive(icon, "objHighlight", open || i == selected_);
        }
        if (engine::GameObject* b = go->FindDeep("btnMission" + std::to_string(i))) {
            if (auto* btn = b->GetComponent<engine::Button>())
                btn->SetStateSprites(open ? "btn main green" : "btn main black", "", "", "");
            SetActive(b, "icnLock", !open);
            SetText(b, "lblName", GameDic::db(m.Name));
        }
    }
    if (const GameClient* c = GameManager::Client.get()) SetText(go, "lblWave", N0(c->wave));
}

void WidgetEndlessSelectMission::SettledDown() {
    const GameClient* c = GameManager::Client.get();
    // A player whose score is below what the second mission asks gets the first one selected
    // without a tap.
    if (c && CommonDB::EndlessMissions.size() > 1 && c->score < CommonDB::EndlessMissions[1].Score) Select(0);
}

void WidgetEndlessSelectMission::Select(int missionNo) {
    if (missionNo < 0 || missionNo >= int(CommonDB::EndlessMissions.size()) || missionNo >= MissionSlots) return;
    selected_ = missionNo;
    engine::Vec2 at{0, 0};
    if (auto* icon = engine::FindWidget<engine::Widget>(gameObject(), "MissionIcon" + std::to_string(missionNo)))
        at = icon->Position();
    // Redraws at once so that the highlight moves from the previous icon to this one.
    UpdateGUIInfo();
    // The data is the mission and its icon's place in whole units: mission 2 at (140.7, -35.2)
    // gives "2#140#-35". A missing icon gives 0 for both.
    GUIManager::ShowPopupMessage(POPUP::EndlessInfo, std::to_string(missionNo) + "#" + std::to_string(int(at.x)) + "#" +
                                                         std::to_string(int(at.y)));
}

void WidgetEndlessSelectMission::DeselectAll() {
    selected_ = -1;
    UpdateGUIInfo();
}

void WidgetEndlessSelectMission::MapTap(engine::Vec2 screenPos) {
    engine::UIRoot* root = GUIManager::Me ? GUIManager::Me->_UIRoot : nullptr;
    if (!root) return;
    const engine::Vec2 at = root->ScreenToUI(screenPos);
    int nearest = -1;
    // Distances are compared squared, which needs no root. With a radius of 50 the limit is 2500,
    // and an icon 30 across and 40 up gives exactly 2500, so it is not chosen. On a tie the lower
    // number wins.
    float best = TapRadius * TapRadius;
    const int count = std::min(MissionSlots, int(CommonDB::EndlessMissions.size()));
    for (int i = 0; i < count; ++i) {
        auto* icon = engine::FindWidget<engine::Widget>(gameObject(), "MissionIcon" + std::to_string(i));
        if (!icon || !icon->IsActive()) continue;
        // The icon's origin is taken through its root matrix to compare it with the tap in the
        // same space; its own position is relative to its parent.
        const engine::Vec2 p = engine::Vec2(icon->RootMatrix() * engine::Vec4(0, 0, 0, 1)) - at;
        const float d = p.x * p.x + p.y * p.y;
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (nearest >= 0) Select(nearest);
}

void WidgetEndlessSelectMission::DragMap(engine::Vec2 exactDelta) {
    auto* map = engine::FindWidget<engine::Widget>(gameObject(), "sprMap");
    engine::UIRoot* root = GUIManager::Me ? GUIManager::Me->_UIRoot : nullptr;
    if (!map) return;
    // The home place must be stored before the first move, as both limits are measured from it.
    if (!mapHomeKnown_) {
        mapHome_ = map->Position();
        mapHomeKnown_ = true;
    }
    // The drag is divided by the UI scale: 30 at a factor of 2 moves the map 15 units. Without a
    // root or a positive factor it is used as it is.
    const float scale = root && root->ScaleFactor() > 0 ? root->ScaleFactor() : 1.f;
    const engine::Vec2 p = map->Position() + exactDelta / scale;
    // Each axis is held within MapPan of home. The next drag starts from the clamped place, so
    // movement past the edge is not saved up.
    map->SetPosition({std::clamp(p.x, mapHome_.x - MapPan.x, mapHome_.x + MapPan.x),
                      std::clamp(p.y, mapHome_.y - MapPan.y, mapHome_.y + MapPan.y)});
}
