/*
 * Fills and runs a dialog of five operation cards. A card's index doubles as its operation UID, so
 * one number finds the widget, the OperationData row and the lock rule. OnCreate wires the taps
 * once; each SetData re-arms the single-choice guard, asks for the realtime link and makes the
 * next Update tint the connection lights afresh. A tap must pass the lock, then the energy check,
 * then the guard, before the dialog gives way to a mission section or the online search popup.
 */
#include "menus/WidgetOperations.h"

#include <algorithm>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/ui/TextInput.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "menus/MenuParts.h"
#include "menus/NotificationManager.h"
#include "menus/ScreenArt.h"
#include "net/RealtimeManager.h"
#include "profile/GameClient.h"
#include "services/TarvikDebug.h"

using namespace MenuParts;

namespace {
// Searches by UID instead of indexing, so the order of the table does not matter. The pointer
// leads into CommonDB::Operations and must not be kept past a change of that list.
const OperationData* Operation(int uid) {
    for (const auto& op : CommonDB::Operations)
        if (op.UID == uid) return &op;
    return nullptr;
}
// fighter_id is an index into Fighters, while the No found there is what the lock compares. No
// client or an index out of range gives 0, so a card that asks for a fighter with a positive No
// stays locked.
int PlayerFighterNo() {
    const GameClient* c = GameManager::Client.get();
    if (!c || c->fighter_id < 0 || c->fighter_id >= int(CommonDB::Fighters.size())) return 0;
    return CommonDB::Fighters[c->fighter_id].No;
}
}  // namespace

void WidgetOperations::OnCreate() {
    for (int i = 0; i < OperationCount; ++i)
        Bind<WidgetOperations>(this, gameObject(), "btnOperation" + std::to_string(i),
                               [i](WidgetOperations& w) { w.BtnMain_Clicked(i); });
    if (auto* box = engine::FindWidget<engine::TextInput>(gameObject(), "txtMMScore"))
        box->onSubmit = [self = engine::Handle<WidgetOperations>(this)](const std::string& text) {
            // The handle is resolved when the text is submitted, not when the box is wired, so a
            // widget gone by then is skipped.
            if (auto* s = self.Get()) s->SetMMScore(text);
        };
}

void WidgetOperations::SetMMScore(const std::string& text) {
    GameClient* c = GameManager::Client.get();
    if (!TarvikDebug::DevelopmentBuild || !c) return;
    c->mm_score = std::max(0, ToInt(text, c->mm_score));
}

void WidgetOperations::Mirror() {
    const bool rtl = GameDic::RightToLeft();
    // UpdateGUIInfo comes here on each refresh. Without this test a second refresh in the same
    // language would turn the cards back again.
    if (rtl == mirrored_) return;
    mirrored_ = rtl;
    // The cards swap sides, and within each card the badge its corner.
    for (int i = 0; i < OperationCount; ++i) MirrorTree(gameObject()->FindDeep("btnOperation" + std::to_string(i)));
}

void WidgetOperations::ShowPictures() {
    // Decoded when first shown, not while the menus are made at the start; kept after that.
    ScreenArt::Show(gameObject(), "texWorldMap", {ScreenArt::WorldMap()});
    for (int i = 0; i < OperationCount; ++i) {
        // The card's picture says what the operation is; its icon stands in when the picture is missing.
        if (engine::GameObject* b = gameObject()->FindDeep("btnOperation" + std::to_string(i))) {
            const bool shown = ScreenArt::Show(b, "texPicture", {ScreenArt::OperationPicture(i)});
            SetActive(b, "Shade", shown);
            SetActive(b, "sprIcon", !shown);
        }
    }
}

// Gives an index into Fighters, not a No or a UID. The range check here is what lets the callers
// index Fighters with any result that is not negative.
int WidgetOperations::NeededFighter(int operationUID) {
    const OperationData* op = Operation(operationUID);
    if (!op) return -1;
    const int id = CommonDB::FighterNo2ID(op->MinFighterNo);
    return id >= 0 && id < int(CommonDB::Fighters.size()) ? id : -1;
}

bool WidgetOperations::Locked(int operationUID) {
    const int needed = NeededFighter(operationUID);
    // Compares the fighters' No, not their indexes, and an equal No is enough: if No 4 is needed,
    // a player with 3 is locked out and one with 4 gets in. An operation with no valid needed
    // fighter is never locked.
    return needed >= 0 && PlayerFighterNo() < CommonDB::Fighters[needed].No;
}

void WidgetOperations::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    // The last choice used the guard up; unless it is armed again, this showing would ignore every
    // start.
    start_.Arm();
    ShowPictures();
    engine::GameObject* go = gameObject();
    SetActive(go, "btnOperation0/objBadge", NotificationManager::CareerNotif());
    // The matchmaking-score editor is a developer's tool: a release build never shows it.
    SetActive(go, "objMMScore", TarvikDebug::DevelopmentBuild);
    if (TarvikDebug::DevelopmentBuild && GameManager::Client)
        if (auto* box = engine::FindWidget<engine::TextInput>(go, "txtMMScore"))
            box->SetValue(std::to_string(GameManager::Client->mm_score));
    // The link opens while the player chooses, so a search starts on a live one.
    RealtimeManager::Connect();
    // -1 equals neither 0 nor 1, so the next Update tints the lights even if the link has not
    // changed since the last showing.
    tinted_ = -1;
}

void WidgetOperations::Update() {
    Step();
    const bool connected = RealtimeManager::Connected;
    if (tinted_ != int(connected)) TintConnection(connected);
}

void WidgetOperations::TintConnection(bool connected) {
    tinted_ = int(connected);
    const engine::Color on{0.3f, 0.9f, 0.35f, 1.f}, off{0.9f, 0.2f, 0.2f, 1.f};
    // Cards 0 and 1 lead to the career and endless sections; the online ones begin at 2, as in
    // BtnMain_Clicked.
    for (int i = 2; i < OperationCount; ++i)
        if (engine::GameObject* b = gameObject()->FindDeep("btnOperation" + std::to_string(i)))
            SetColor(b, "sprConnection", connected ? on : off);
}

void WidgetOperations::UpdateGUIInfo() {
    Mirror();
    for (int i = 0; i < OperationCount; ++i) {
        engine::GameObject* b = gameObject()->FindDeep("btnOperation" + std::to_string(i));
        if (!b) continue;
        const bool locked = Locked(i);
        SetActive(b, "objLock", locked);
        const int needed = NeededFighter(i);
        // Guards the index below; an operation without a valid needed fighter leaves its lock text
        // as it was.
        if (needed >= 0)
            SetText(b, "lblLock",
                    GameDic::Format(GameDic::tr(Dic::fighter_needed), {GameDic::db(CommonDB::Fighters[needed].Name)}));
        if (const OperationData* op = Operation(i)) SetText(b, "lblName", GameDic::db(op->Name));
        // The survival and online starts spend one energy point; the career is free.
        SetText(b, "lblEnergyCost", GameDic::tr(i >= 1 ? "energy_cost" : "energy_free"));
    }
}

void WidgetOperations::BtnMain_Clicked(int operationUID) {
    if (operationUID < 0 || operationUID >= OperationCount) return;
    // The lock is tested before the energy, so a locked card names the missing fighter even when
    // the energy is out as well. Both refusals return before the guard is taken and so leave it
    // armed for another tap.
    if (Locked(operationUID)) {
        // Locked is true only when NeededFighter is not negative, so this index is in range. The
        // popup is given the fighter's UID, not the index.
        GUIManager::ShowPopupMessage(POPUP::FighterNeeded,
                                     std::to_string(CommonDB::Fighters[NeededFighter(operationUID)].UID));
        return;
    }
    const GameClient* c = GameManager::Client.get();
    // Only tests the energy; nothing is spent here. Operation 0 skips the test.
    if (operationUID >= 1 && CommonDB::EnergyCurrentAmount() <= 0) {
        if (c) GUIManager::ShowPopupMessage(POPUP::FillEnergy, std::to_string(CommonDB::FillEnergyCost));
        return;
    }
    // One choice per showing: a second tap during the hide animation does nothing.
    if (!start_.Take()) return;
    // Goes back before anything new is opened, so that the step back applies to this dialog and
    // not to the screen that follows it.
    GUIManager::GoBacK();
    if (operationUID == 0) GUIManager::GoToSection(SECTION::SelectMissionCareer);
    else if (operationUID == 1) GUIManager::GoToSection(SECTION::SelectMissionEndless);
    else GUIManager::ShowPopupMessage(POPUP::OnlineSearch, std::to_string(operationUID));
}
