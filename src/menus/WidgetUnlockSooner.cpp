/*
 * Sells early access to a locked missile or endless mission for gold. SetData splits the request
 * into its fields and re-arms the purchase guard, UpdateGUIInfo paints the price and sets the
 * button, and btnUnlock_Clicked pays. Display and payment both go through Price and StillLocked,
 * which look the item up anew at each call, so a popup left open does not act on stale figures.
 */
#include "menus/WidgetUnlockSooner.h"

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "menus/MenuParts.h"
#include "menus/NotificationManager.h"
#include "menus/WidgetEndlessSelectMission.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"

using namespace MenuParts;

void WidgetUnlockSooner::OnCreate() {
    Bind<WidgetUnlockSooner>(this, gameObject(), "btnUnlock", [](WidgetUnlockSooner& w) { w.btnUnlock_Clicked(); });
}

void WidgetUnlockSooner::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    buy_.Arm();
    UnlockKind = Field(0);
    SpendGoldAmount = ToInt(Field(1), 0);
    // A missing or unreadable id becomes -1, which fails the range checks in StillLocked and
    // Price, so nothing can be unlocked with it.
    UnlockID = ToInt(Field(2), -1);
    SetText(gameObject(), "lblMessage", Field(3));
}

bool WidgetUnlockSooner::StillLocked() const {
    if (UnlockKind == "Missile")
        return UnlockID >= 0 && UnlockID < int(CommonDB::Missiles.size()) && CommonDB::MissileCondition(UnlockID);
    if (UnlockKind == "Mission")
        return UnlockID >= 0 && UnlockID < int(CommonDB::EndlessMissions.size()) &&
               !WidgetEndlessSelectMission::EnoughScore(UnlockID);
    // An unknown kind counts as not locked: the button stays disabled and a click charges nothing.
    return false;
}

int WidgetUnlockSooner::Price() const {
    if (UnlockKind == "Missile" && UnlockID >= 0 && UnlockID < int(CommonDB::Missiles.size()))
        return CommonDB::Missiles[UnlockID].UnlockPrice;
    if (UnlockKind == "Mission" && UnlockID >= 0 && UnlockID < int(CommonDB::EndlessMissions.size()))
        return CommonDB::EndlessMissions[UnlockID].Cost;
    return SpendGoldAmount;
}

void WidgetUnlockSooner::Mirror() {
    if (ReadingDirectionChanged(mirrored_)) MirrorParts(gameObject(), {"lblUnlock", "objPrice"});
}

void WidgetUnlockSooner::UpdateGUIInfo() {
    Mirror();
    const GameClient* c = GameManager::Client.get();
    const int price = Price();
    SetText(gameObject(), "lblPrice", N0(price));
    SetColor(gameObject(), "lblPrice", c && c->gold >= price ? EnoughGold : NotEnoughGold);
    MenuParts::SetEnabled(gameObject(), "btnUnlock", !buy_.Taken() && StillLocked());
}

void WidgetUnlockSooner::btnUnlock_Clicked() {
    GameClient* c = GameManager::Client.get();
    if (!c || buy_.Taken()) return;
    const int price = Price();
    // Tested before the guard is taken, so a refusal for lack of gold does not use up the one
    // purchase of this showing.
    if (price > c->gold) {
        GUIManager::GoBacK();
        GUIManager::ShowNotEnoughGold(price);
        return;
    }
    if (!buy_.Take(FindButton(gameObject(), "btnUnlock"))) return;
    GUIManager::GoBacK();
    if (!StillLocked() || Price() > c->gold) return;
    // StillLocked has just returned true, which it does for these two kinds alone, so the else
    // branch can only be a mission.
    if (UnlockKind == "Missile") PacketManager::MissileUnlock(UnlockID);
    else PacketManager::MissionUnlock(UnlockID);
    GUIManager::UpdateGUIGold();
    GUIManager::ShowToast(GameDic::Format(GameDic::tr("spent_gold"), {N0(price)}), 2);
    if (MenuWidget* s = GUIManager::SectionWidget(GUIManager::CurrentSection());
        s && s->gameObject()->ActiveInHierarchy())
        s->UpdateGUIInfo();
    for (POPUP p : GUIManager::OpenPopups())
        if (MenuWidget* w = GUIManager::PopupWidget(p)) w->UpdateGUIInfo();
}
