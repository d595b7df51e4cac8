/*
 * Pays the daily reward while the dialog is being filled, not on a button press. SetData lists the
 * rewards for the player's league, pays if the time has come and shows the amount in Collected.
 * UpdateGUIInfo keeps the countdown to the next reward current.
 */
#include "menus/WidgetDailyReward.h"

#include <algorithm>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "menus/HangarRules.h"
#include "menus/MenuParts.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"

using namespace MenuParts;

void WidgetDailyReward::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    engine::GameObject* go = gameObject();
    Collected = 0;
    GameClient* c = GameManager::Client.get();
    if (!c) return;
    // A negative league from the lookup is treated as league 0.
    const int league = std::max(0, CommonDB::TrophyToLeague(c->score));
    for (int d = 0; d < 5; ++d)
        SetText(go, "Day" + std::to_string(d) + "/lblReward", N0(CommonDB::DailyReward(league, d)));
    // Drawn before the payment, so the bar shows reward_day as it stood when the dialog opened.
    SetBar(go, "barProgress", HangarRules::DailyRewardProgress(c->reward_day));
    SetActive(go, "objAmount", false);
    SetActive(go, "objGather", true);
    SetActive(go, "btnOK", false);
    // Collected only when due: reopening the dialog before the time pays nothing.
    if (HangarRules::DailyRewardDue(c->reward_finish, GameManager::CurrentTimeRough())) {
        PacketManager::ShopDailyReward(Collected);
        GUIManager::UpdateGUIGold();
        GUIManager::ShowToast(GameDic::Format(GameDic::tr("gold_received"), {N0(Collected)}), 2);
    }
    SetText(go, "lblAmount", N0(Collected));
    // When nothing was due Collected is still 0: the amount stays hidden, but the OK button is
    // shown all the same.
    SetActive(go, "objAmount", Collected > 0);
    SetActive(go, "objGather", false);
    SetActive(go, "btnOK", true);
}

void WidgetDailyReward::UpdateGUIInfo() {
    const GameClient* c = GameManager::Client.get();
    if (!c) return;
    const long long left = HangarRules::DailyRewardCountdown(c->reward_finish, GameManager::CurrentTimeRough());
    SetText(gameObject(), "lblTomorrow", GameDic::tr("come_back_tomorrow") + " " + Clock(left));
}
