/*
 * Builds a scrolling list of career missions and decides what a tap on one does. BuildItems runs
 * from OnCreate and again from SetData until there are missions to show, then fills items_ once.
 * Item k stands for mission k + 1 throughout, because entry 0 of the mission table gets no item.
 * UpdateGUIInfo redraws the items from the player's progress, and btnMain_Clicked checks progress,
 * then fighter, then equipment before loading the scene.
 */
#include "menus/WidgetCareerSelectMission.h"

#include <algorithm>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextInput.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "menus/MenuParts.h"
#include "menus/NotificationManager.h"
#include "menus/ScreenArt.h"
#include "profile/GameClient.h"
#include "services/TarvikDebug.h"

using namespace MenuParts;

namespace {
// Fighters are compared by No, not by id. An id outside the table gives 0, so a mission naming no
// valid fighter asks for rank 0.
int FighterNoOf(int id) { return id >= 0 && id < int(CommonDB::Fighters.size()) ? CommonDB::Fighters[id].No : 0; }
}  // namespace

void WidgetCareerSelectMission::OnCreate() { BuildItems(); }

void WidgetCareerSelectMission::BuildItems() {
    engine::GameObject* go = gameObject();
    engine::GameObject* item0 = go->FindDeep("Item0");
    auto* sv = engine::FindWidget<engine::ScrollView>(go, "scrMissions");
    // The menus are made before the database loads: the items wait for its missions.
    const int count = std::max(0, int(CommonDB::CareerMissions.size()) - 1);
    // Returning once items_ is filled is what makes repeated calls harmless: a second pass would
    // shift the items again and add their clicks twice.
    if (!item0 || !sv || count == 0 || !items_.empty()) return;
    // The layout places its few items around the view's centre; the scrolled content's origin is the view's
    // top-left corner, and more missions get copies of the first item.
    const engine::Vec2 origin = item0->GetComponent<engine::Widget>()->Position();
    // In a view of 1000 by 400 the corner is (-500, 200). With Item0 at x -300 and the default
    // distances, item 0 lands at (200, -260) and item 1 at (400, -140).
    const engine::Vec2 corner{-sv->size.x * 0.5f, sv->size.y * 0.5f};
    engine::Transform* content = sv->Content();
    for (int k = 0; k < count; ++k) {
        engine::GameObject* item = go->FindDeep("Item" + std::to_string(k));
        if (!item) {
            item = engine::GameObject::Instantiate(item0, item0->transform()->Parent());
            // The copy needs its own name, as items are looked up by name here and in the loop
            // that hides the surplus ones.
            item->SetName("Item" + std::to_string(k));
        }
        item->SetActive(true);
        auto* w = item->GetComponent<engine::Widget>();
        w->SetPosition(engine::Vec2{origin.x + float(k) * ItemDistant, k % 2 == 0 ? -DownDistant : DownDistant} -
                       corner);
        SetText(item, "lblMissionNo", std::to_string(k + 1));
        const int mission = k + 1;
        if (auto* b = item->GetComponent<engine::Widget>()) {
            engine::Handle<WidgetCareerSelectMission> self(this);
            b->OnClick([self, mission] {
                if (auto* s = self.Get()) s->btnMain_Clicked(mission);
            });
        }
        // The shade keeps the texts readable over the map; without a map the tile is plain.
        SetActive(item, "Shade", ScreenArt::Show(item, "texMap", {ScreenArt::CareerMissionMap(mission)}));
        items_.push_back(item);
    }
    // Layout items beyond the mission count are hidden. The search stops at the first missing
    // number, so the names must run without gaps.
    for (int k = count;; ++k) {
        engine::GameObject* extra = go->FindDeep("Item" + std::to_string(k));
        if (!extra) break;
        extra->SetActive(false);
    }
    // At least as wide as the view: 40 missions at the default distance give 8100.
    sv->contentSize = {std::max(sv->size.x, float(count) * ItemDistant + 100.f), sv->size.y};
    if (engine::GameObject* back = go->FindDeep("texBackdrop")) {
        back->transform()->SetParent(content, false);
        if (auto* w = back->GetComponent<engine::Widget>()) {
            w->size = sv->contentSize;
            // The content's origin is its top-left corner with y upward, so the centre of an 8100
            // by 400 area is (4050, -200).
            w->SetPosition({sv->contentSize.x * 0.5f, -sv->contentSize.y * 0.5f});
        }
        ScreenArt::Show(go, "texBackdrop", {ScreenArt::CareerMap()});
    }
    // The positions set above are already relative to the content. The items join it after the
    // backdrop.
    for (engine::GameObject* item : items_) item->transform()->SetParent(content, false);
}

void WidgetCareerSelectMission::SetData(const std::string& serializedData) {
    BuildItems();
    MenuWidget::SetData(serializedData);
    start_.Arm();
    // The checkpoint editor is a developer's tool: a release build never shows it, so it cannot be reached.
    SetActive(gameObject(), "objCheckpoint", TarvikDebug::DevelopmentBuild);
    // The list is scrolled to the player's progress on the first showing; later showings keep the
    // place where the player left it.
    if (placed_) return;
    placed_ = true;
    const float pos = HangarRules::CareerScrollFor(NotificationManager::LastCareerMission(), MissionScrollPoses);
    if (auto* sv = engine::FindWidget<engine::ScrollView>(gameObject(), "scrMissions")) {
        // The scroll place is a fraction of the hidden width: with content 8100 and view 1000, a
        // fraction of 0.5 gives an offset of 3550. Content no wider than the view gives 0.
        const float room = std::max(0.f, sv->contentSize.x - sv->size.x);
        sv->SetOffset({std::clamp(pos, 0.f, 1.f) * room, 0.f});
    }
}

bool WidgetCareerSelectMission::Open(int missionNo) {
    return missionNo == 1 || NotificationManager::CareerDone(missionNo - 1);
}

void WidgetCareerSelectMission::UpdateGUIInfo() {
    for (int k = 0; k < int(items_.size()); ++k) {
        const int m = k + 1;
        engine::GameObject* item = items_[k];
        const bool open = Open(m), done = NotificationManager::CareerDone(m);
        const int prize = m < int(CommonDB::CareerMissions.size()) ? CommonDB::CareerMissions[m].Prize : 0;
        SetActive(item, "icnLock", !open);
        SetActive(item, "lblPrize", open);
        SetActive(item, "objBadge", open && !done);
        SetActive(item, "objStars", done);
        // A finished mission shows a twentieth of its prize, at most 2500: 10,000 becomes 500, and
        // 60,000 would be 3000 but is capped.
        SetText(item, "lblPrize", "+" + N0(done ? std::min(prize / 20, 2500) : prize));
        if (m < int(CommonDB::CareerMissions.size()))
            SetText(item, "lblMission", GameDic::db(CommonDB::CareerMissions[m].Name));
        // The lock sits beside the texts, not over them.
        if (auto* lock = engine::FindWidget<engine::Widget>(item, "icnLock")) {
            lock->SetPosition({52, 52});
            lock->size = {36, 36};
        }
    }
}

int WidgetCareerSelectMission::DebugCheckpoint() const {
    if (!TarvikDebug::DevelopmentBuild) return 0;
    const auto* box = engine::FindWidget<engine::TextInput>(gameObject(), "txtCheckpoint");
    // Text that is not a number counts as 0, and other values are held within 0 to 99.
    return box ? std::clamp(ToInt(box->Value(), 0), 0, 99) : 0;
}

void WidgetCareerSelectMission::btnMain_Clicked(int missionNo) {
    if (missionNo <= 0 || missionNo >= int(CommonDB::CareerMissions.size())) return;
    if (!Open(missionNo)) {
        GUIManager::ShowToast(GameDic::tr(Dic::finish_prev_career), 1);
        return;
    }
    const MissionData& m = CommonDB::CareerMissions[missionNo];
    const GameClient* c = GameManager::Client.get();
    if (!c) return;
    const int playerNo = FighterNoOf(c->fighter_id);
    if (playerNo < FighterNoOf(m.MinFighterUID)) {
        GUIManager::ShowPopupMessage(POPUP::FighterNeeded, std::to_string(m.MinFighterUID));
        return;
    }
    // Mission 7 without a checkpoint gives "7#0". The loading section gets it with a leading "0#",
    // where an endless mission has "1#"; the recommendation popup gets it without.
    const std::string data = std::to_string(missionNo) + "#" + std::to_string(DebugCheckpoint());
    if (playerNo >= FighterNoOf(m.RecFighterUID) && c->missile_slot_1 >= m.RecTurret &&
        c->missile_slot_2 >= m.RecMissile && c->missile_slot_3 >= m.RecMissile4) {
        // Taken after all the checks, so a refused tap or a recommendation does not use up the one
        // start allowed per showing.
        if (!start_.Take()) return;
        GUIManager::GoToSection(SECTION::LoadScene, "0#" + data);
    } else {
        GUIManager::ShowPopupMessage(POPUP::Recommended, data);
    }
}
