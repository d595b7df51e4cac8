/*
 * Runs the home screen around one value, CurrentFighterID: the arrows change it, UpdateGUIInfo
 * redraws from it and the profile, and the main button acts on it. SetData opens a showing by
 * arming the purchase guard and bringing the id into range. FillFighter chooses between start,
 * price and lock for the button's look, while the click handler works out the same choice afresh
 * from ownership and gold. A purchase leads on to another section, and the guard stays taken until
 * SetData runs again.
 */
#include "menus/WidgetHome.h"

#include <algorithm>
#include <cmath>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/scene/Time.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "menus/HangarView.h"
#include "menus/HangarRules.h"
#include "menus/MenuParts.h"
#include "menus/NotificationManager.h"
#include "net/RealtimeManager.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"
#include "services/TarvikAnalytics.h"

using namespace MenuParts;

namespace {
const engine::Color AmmoColor{1, 1, 1, 1};
const engine::Color LowAmmoColor{1.f, 0.7f, 0.2f, 1.f};
const engine::Color NoAmmoColor{0.95f, 0.3f, 0.25f, 1.f};
}  // namespace

void WidgetHome::OnCreate() {
    engine::GameObject* go = gameObject();
    Bind<WidgetHome>(this, go, "btnNextFighter", [](WidgetHome& h) { h.btnNextFighter_Clicked(); });
    Bind<WidgetHome>(this, go, "btnPrevFighter", [](WidgetHome& h) { h.btnPrevFighter_Clicked(); });
    Bind<WidgetHome>(this, go, "btnStartMissionOrBuyFighter",
                     [](WidgetHome& h) { h.btnStartMissionOrBuyFighter_Clicked(); });
    Bind<WidgetHome>(this, go, "btnDailyReward", [](WidgetHome& h) { h.btnDailyReward_Clicked(); });
    Bind<WidgetHome>(this, go, "btnTarvikGames", [](WidgetHome& h) { h.btnTarvikGames_Clicked(); });
}

void WidgetHome::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    buy_.Arm();
    // Back on the home screen no match is wanted: the match link closes.
    RealtimeManager::Disconnect();
    const GameClient* c = GameManager::Client.get();
    // Zero stands for no choice yet, so the profile's fighter is taken; another valid id is kept.
    if (CurrentFighterID == 0 && c) CurrentFighterID = c->fighter_id;
    // FillFighter draws nothing for an id outside the table, so such an id falls back to the first
    // entry.
    if (CurrentFighterID < 0 || CurrentFighterID >= int(CommonDB::Fighters.size())) CurrentFighterID = 0;
    GUIManager::SetTopBarActive(true);
    SetActive(gameObject(), "objOperationsBadge", NotificationManager::OperationNotif());
    GUIManager::UpdateGUITrophy(true);
    GUIManager::UpdateGUIXP(true);
    GUIManager::UpdateGUIGold();
    // Puts the time scale back to normal, whatever value was left behind.
    engine::Time::SetScale(1.f);
    // An empty list of other games leaves nothing to show behind the button.
    SetActive(gameObject(), "btnTarvikGames", !CommonDB::OurGames.empty());
    CheckSpinCouponAvailable();
}

void WidgetHome::CheckSpinCouponAvailable() {
    const GameClient* c = GameManager::Client.get();
    // The hook may be unset, so it is tested before it is called. Either a waiting spin or a ready
    // ad lights the alert.
    const bool ad = GUIManager::RewardedAdReady && GUIManager::RewardedAdReady();
    SetActive(gameObject(), "objSpinAlert", (c && c->sw_spins > 0) || ad);
}

// Without a profile the daily reward labels and the fighter's stats keep what they showed before.
void WidgetHome::UpdateGUIInfo() {
    CheckSpinCouponAvailable();
    if (const GameClient* c = GameManager::Client.get()) {
        // One clock reading serves both rules, so the ready label and the countdown speak of the
        // same moment.
        const long long now = GameManager::CurrentTimeRough();
        const bool due = HangarRules::DailyRewardDue(c->reward_finish, now);
        SetActive(gameObject(), "lblReady", due);
        SetActive(gameObject(), "lblDailyTime", !due);
        SetText(gameObject(), "lblDailyTime", Clock(HangarRules::DailyRewardCountdown(c->reward_finish, now)));
    }
    FillSlots();
    FillFighter();
    HangarView::Refresh();
}

void WidgetHome::FillSlots() {
    engine::GameObject* go = gameObject();
    for (int s = 0; s < 3; ++s) {
        const int id = NotificationManager::Slot(s);
        // Slots count from 0 here but from 1 in the layout, so slot 0 is drawn on btnMissileSlot1.
        engine::GameObject* slot = go->FindDeep("btnMissileSlot" + std::to_string(s + 1));
        // An id outside the missile table would index past its end, so that slot is skipped.
        if (!slot || id < 0 || id >= int(CommonDB::Missiles.size())) continue;
        const MissileData& m = CommonDB::Missiles[id];
        const int ammo = NotificationManager::Ammo(id);
        SetSprite(slot, "sprMissile", GameDic::Format("Missile {0}", {std::to_string(m.SprNo)}));
        SetText(slot, "lblAmmo", N0(ammo));
        // Normal colour needs more than five times MinAmmo. With a MinAmmo of 10, 51 is normal, 50
        // down to 1 is low, and 0 has its own colour.
        SetColor(slot, "lblAmmo", ammo > 5 * m.MinAmmo ? AmmoColor : ammo == 0 ? NoAmmoColor : LowAmmoColor);
        SetActive(slot, "objBadge", NotificationManager::WeaponOnSlot(s));
    }
    // Ids 16 and 15 are the support call and the flares, which are carried outside the three
    // slots.
    SetText(go, "lblSupport", N0(NotificationManager::Ammo(16)));
    SetText(go, "lblAntiMissile", N0(NotificationManager::Ammo(15)));
}

void WidgetHome::FillFighter() {
    engine::GameObject* go = gameObject();
    const auto& fighters = CommonDB::Fighters;
    const GameClient* c = GameManager::Client.get();
    if (CurrentFighterID < 0 || CurrentFighterID >= int(fighters.size()) || !c) return;
    const FighterData& f = fighters[CurrentFighterID];
    SetText(go, "lblFighterName", GameDic::db(f.Name));
    SetText(go, "lblHealth", Plain(std::lround(f.Health)));
    SetText(go, "lblFirePower", N0(std::lround(f.FirePower)));
    // The text shows the multiplied speed in world scale, while the speed bar below compares the
    // raw f.Speed with MaxFighterSpeed. A change to the display scaling therefore does not move
    // the bar.
    SetText(go, "lblSpeed",
            Plain(std::lround(CommonDB::WorldScaleSpeed(f.Speed * CommonDB::MaxSpeedMltplyr))) + " [km/h]");
    SetText(go, "lblRadar", N0(std::lround(CommonDB::WorldScaleDistant(f.Radar))) + " [km]");
    SetBar(go, "barHealth", HangarRules::StatBar(f.Health, CommonDB::MaxFighterHealth));
    SetBar(go, "barFirePower", HangarRules::StatBar(f.FirePower, CommonDB::MaxFighterFirePower));
    SetBar(go, "barSpeed", HangarRules::StatBar(f.Speed, CommonDB::MaxFighterSpeed));
    SetBar(go, "barRadar", HangarRules::StatBar(f.Radar, CommonDB::MaxFighterRadar));

    const int rec = NotificationManager::RecommendedJetFighter();
    // Ids serve as a ranking here: with fighter 4 recommended, fighter 3 shows the badge and
    // fighter 4 does not.
    SetActive(go, "objFighterBadge", CurrentFighterID < rec);

    const int prev = HangarRules::PreviousForPurchase(CurrentFighterID, int(fighters.size()));
    const bool owned = NotificationManager::FighterOwned(CurrentFighterID);
    // A negative prev means that no other fighter has to be owned first, so it counts as a met
    // condition.
    const auto action = HangarRules::ActionFor(owned, prev < 0 || NotificationManager::FighterOwned(prev));
    SetActive(go, "lblStartMission", action == HangarRules::FighterAction::Start);
    // A locked fighter leaves the button enabled below, so that a click can name the fighter to
    // buy first.
    SetActive(go, "icnLock", action == HangarRules::FighterAction::Locked);
    SetActive(go, "objPrice", action == HangarRules::FighterAction::Price);
    SetText(go, "lblPrice", N0(f.UpgradeCost));
    SetColor(go, "lblPrice", c->gold >= f.UpgradeCost ? EnoughGold : NotEnoughGold);
    // A purchase is disabled while it cannot be paid and once it was made in this showing.
    MenuParts::SetEnabled(go, "btnStartMissionOrBuyFighter",
                          action == HangarRules::FighterAction::Start ||
                              (action == HangarRules::FighterAction::Price && c->gold >= f.UpgradeCost &&
                               !buy_.Taken()) ||
                              action == HangarRules::FighterAction::Locked);
    DesPlaneSelPos = HangarRules::CarouselTarget(CurrentFighterID);
}

void WidgetHome::Update() {
    Step();
    // This repeated redraw keeps the countdown moving and brings in profile changes made
    // elsewhere, without a click.
    if (UpdateOnSecond) UpdateGUIInfo();
}

void WidgetHome::btnNextFighter_Clicked() {
    CurrentFighterID = HangarRules::NextFighter(CurrentFighterID, int(CommonDB::Fighters.size()));
    UpdateGUIInfo();
}

void WidgetHome::btnPrevFighter_Clicked() {
    CurrentFighterID = HangarRules::PrevFighter(CurrentFighterID, int(CommonDB::Fighters.size()));
    UpdateGUIInfo();
}

// Goes through the cases in a fixed order. An owned fighter is equipped if needed and opens the
// operations; a missing predecessor gives a toast; too little gold opens the gold dialog; what
// remains is a purchase. The predecessor comes before the price, so a player is not sent to find
// gold for a fighter that could not be bought yet.
void WidgetHome::btnStartMissionOrBuyFighter_Clicked() {
    const auto& fighters = CommonDB::Fighters;
    GameClient* c = GameManager::Client.get();
    const int id = CurrentFighterID;
    // After a purchase, and while the screen is leaving, the button does nothing more.
    if (!c || id < 0 || id >= int(fighters.size()) || buy_.Taken()) return;
    if (GUIManager::CurrentSection() != SECTION::Home) return;
    if (NotificationManager::FighterOwned(id)) {
        // The equip request goes out just on a change of fighter, so starting again with the same
        // one sends nothing.
        if (c->fighter_id != id) PacketManager::FighterEquipt(id);
        GUIManager::ShowPopupMessage(POPUP::Operations);
        return;
    }
    const int prev = HangarRules::PreviousForPurchase(id, int(fighters.size()));
    if (prev >= 0 && !NotificationManager::FighterOwned(prev)) {
        GUIManager::ShowToast(GameDic::Format(GameDic::tr(Dic::buy_prev_first), {GameDic::db(fighters[prev].Name)}), 2);
        return;
    }
    const int cost = fighters[id].UpgradeCost;
    if (c->gold < cost) {
        GUIManager::ShowNotEnoughGold(cost);
        return;
    }
    // Taken after the refusals, so a toast or the gold dialog does not use up this showing's
    // purchase.
    if (!buy_.Take(FindButton(gameObject(), "btnStartMissionOrBuyFighter"))) return;
    // Checked again at the moment of paying: still not owned, still affordable.
    if (NotificationManager::FighterOwned(id) || c->gold < cost) return;
    // Buying comes before equipping, since the fighter is not owned until then.
    PacketManager::FighterUpgrade(id);
    PacketManager::FighterEquipt(id);
    GUIManager::UpdateGUIGold();
    GUIManager::ShowToast(GameDic::Format(GameDic::tr("spent_gold"), {N0(cost)}), 2);
    UpdateGUIInfo();
    // The id travels as the section's data and tells the next screen which fighter was bought.
    GUIManager::GoToSection(SECTION::BuyFighter, std::to_string(id));
}

void WidgetHome::btnDailyReward_Clicked() {
    const GameClient* c = GameManager::Client.get();
    if (!c) return;
    // Asks the same rule as the ready label again, because the label may date from before the
    // reward fell due.
    if (HangarRules::DailyRewardDue(c->reward_finish, GameManager::CurrentTimeRough()))
        GUIManager::ShowPopupMessage(POPUP::DailyRewardPopup);
    else GUIManager::ShowToast(GameDic::tr("come_back_tomorrow"), 1.5f);
}

void WidgetHome::btnTarvikGames_Clicked() {
    // The click is counted even when the list is empty; just the popup depends on the list.
    TarvikAnalytics::AddTag("PG_Clicked", 1);
    if (!CommonDB::OurGames.empty()) GUIManager::ShowPopupMessage(POPUP::OurGames);
}
