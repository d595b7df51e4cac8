/*
 * Sells a refill of the energy tank for gold, with a reward ad as the free way. SetData starts a
 * showing by arming the purchase guard and clearing the confirmation, and UpdateGUIInfo derives
 * the price, bar and button states from the profile. The charge click repeats the gold and energy
 * tests itself, because the drawn button may be out of date, and closes the popup before it pays.
 */
#include "menus/WidgetFillEnergy.h"

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "menus/MenuParts.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"
#include "services/TarvikAnalytics.h"
#include "services/VideoADManager.h"

using namespace MenuParts;

void WidgetFillEnergy::OnCreate() {
    Bind<WidgetFillEnergy>(this, gameObject(), "btnChargeAll", [](WidgetFillEnergy& w) { w.btnChargeAll_Clicked(); });
    Bind<WidgetFillEnergy>(this, gameObject(), "btnTapsell", [](WidgetFillEnergy& w) { w.btnWatchAd_Clicked(); });
}

void WidgetFillEnergy::btnWatchAd_Clicked() {
    if (!VideoADManager::RewardADAvailable()) return;
    GUIManager::GoBacK();
    VideoADManager::ShowRewardVideo(ADReason::Energy);
}

void WidgetFillEnergy::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    buy_.Arm();
    confirm_ = false;
}

void WidgetFillEnergy::UpdateGUIInfo() {
    engine::GameObject* go = gameObject();
    const GameClient* c = GameManager::Client.get();
    if (!c) return;
    const int cost = CommonDB::FillEnergyCost;
    const int capacity = CommonDB::EnergyCapacity(c->xp);
    const int energy = CommonDB::EnergyCurrentAmount();
    // The bar takes a fraction: 15 of 60 gives 0.25. A capacity of zero gives an empty bar instead
    // of a division by zero.
    SetBar(go, "barEnergy", capacity > 0 ? float(energy) / float(capacity) : 0.f);
    SetText(go, "lblPrice", N0(cost));
    SetColor(go, "lblPrice", c->gold >= cost ? EnoughGold : NotEnoughGold);
    SetText(go, "lblChargeAll", GameDic::tr(confirm_ ? "confirm" : "fill_energy_short"));
    MenuParts::SetEnabled(go, "btnChargeAll", !buy_.Taken() && c->gold >= cost && energy < capacity);
    // A free refill by watching an ad, when one is loaded and the tank is not full.
    SetActive(go, "btnTapsell", VideoADManager::RewardADAvailable());
    // With a full tank the button stays visible but disabled.
    MenuParts::SetEnabled(go, "btnTapsell", energy < capacity);
}

void WidgetFillEnergy::btnChargeAll_Clicked() {
    GameClient* c = GameManager::Client.get();
    if (!c || buy_.Taken()) return;
    const int cost = CommonDB::FillEnergyCost;
    const int capacity = CommonDB::EnergyCapacity(c->xp);
    if (cost > c->gold) {
        GUIManager::GoBacK();
        GUIManager::ShowNotEnoughGold(cost);
        return;
    }
    if (CommonDB::EnergyCurrentAmount() >= capacity) return;
    // With one point missing, such as 59 of 60, the first click just sets the flag and redraws the
    // label; the second one goes through. At 58 of 60 nothing is asked.
    if (CommonDB::EnergyCurrentAmount() >= capacity - 1 && !confirm_) {
        confirm_ = true;
        UpdateGUIInfo();
        return;
    }
    // Taken after the refusals above, so a click that just asks for confirmation does not use up
    // this showing's purchase.
    if (!buy_.Take(FindButton(gameObject(), "btnChargeAll"))) return;
    GUIManager::GoBacK();
    // Checked again at the moment of paying: energy still below full, gold enough.
    if (CommonDB::EnergyCurrentAmount() >= capacity || cost > c->gold) return;
    PacketManager::ShopFillenergy(cost, capacity);
    TarvikAnalytics::AddTag("FillEnergy", cost);
    GUIManager::UpdateGUIGold();
    GUIManager::ShowToast(GameDic::Format(GameDic::tr("energy_filled"), {N0(cost)}), 2);
}
