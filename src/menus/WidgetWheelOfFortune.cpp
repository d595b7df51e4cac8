/*
 * Runs one coupon bet from click to payout. btnSpin_clicked takes the coupons, draws the section
 * and grants the prize at once; StepSpin then only turns the wheel towards that section and
 * announces the win. Stage ties them together: bet and spin are accepted in ReadyToSpin alone, and
 * StepSpin moves only in Spinning. UpdateGUIInfo repaints the sections and buttons after each of
 * these changes.
 */
#include "menus/WidgetWheelOfFortune.h"

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "database/StaticClass.h"
#include "engine/scene/Time.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "menus/HangarRules.h"
#include "menus/MenuParts.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikDebug.h"
#include "services/VideoADManager.h"

using namespace MenuParts;

void WidgetWheelOfFortune::OnCreate() {
    Bind<WidgetWheelOfFortune>(this, gameObject(), "btnBet", [](WidgetWheelOfFortune& w) { w.btnBet_clicked(); });
    Bind<WidgetWheelOfFortune>(this, gameObject(), "btnSpin", [](WidgetWheelOfFortune& w) { w.btnSpin_clicked(); });
    Bind<WidgetWheelOfFortune>(this, gameObject(), "btnViewAd", [](WidgetWheelOfFortune&) {
        if (VideoADManager::SegmentedRewardADAvailable()) VideoADManager::ShowSegmentedRewardVideo(ADReason::SpinWheel);
    });
}

void WidgetWheelOfFortune::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    SetActive(gameObject(), "lblTestMode", false);
}

void WidgetWheelOfFortune::Mirror() {
    // Mirroring the wheel negates its x, so a second run would put it back on its old side; the
    // check lets it run only when the reading direction has changed.
    if (!ReadingDirectionChanged(mirrored_)) return;
    // The close button keeps its corner, as on every other dialog.
    MirrorParts(gameObject(), {"lblTitle", "sprRightArrow", "sprLeftArrow", "lblCoupons", "btnBet", "btnSpin",
                               "btnViewAd", "lblTimer", "lblTestMode"});
    // Only the wheel's place: its sections turn with it and must keep their angles.
    if (auto* wheel = engine::FindWidget<engine::Widget>(gameObject(), "objWheel"))
        wheel->SetPosition({-wheel->Position().x, wheel->Position().y});
}

void WidgetWheelOfFortune::UpdateGUIInfo() {
    Mirror();
    engine::GameObject* go = gameObject();
    const GameClient* c = GameManager::Client.get();
    if (!c) return;
    if (BetIdx < 0 || BetIdx >= int(BetAmounts.size())) BetIdx = 0;
    // With no bet amounts the sections are priced for a single coupon, and btnSpin_clicked refuses
    // to spin.
    BetAmount = BetAmounts.empty() ? 1 : BetAmounts[BetIdx];
    SetText(go, "lblCoupons", GameDic::Format(GameDic::tr(Dic::spin_coupons), {N0(c->sw_spins)}));
    SetText(go, "lblBet", GameDic::Format(GameDic::tr(Dic::bet_amount), {N0(BetAmount)}));
    for (int s = 0; s < 10; ++s) {
        engine::GameObject* sec = go->FindDeep("Section" + std::to_string(s));
        if (!sec) continue;
        const WheelPrize p = CommonDB::WheelInfo(s, c->xp);
        // A kind that names neither gold nor a missile would pay nothing: its section shows no prize.
        const bool known = p.Kind == -1 || (p.Kind >= 0 && p.Kind < int(CommonDB::Missiles.size()));
        // The shown value is already multiplied by the bet: a reward of 50 at a bet of 10 reads as
        // 500. The cast makes the product 64 bits wide before it is formatted.
        SetText(sec, "lblValue", known ? N0((long long)p.Reward * BetAmount) : "-");
        SetActive(sec, "sprMain", known);
        // Kinds 0 to 14 take the picture number from their missile row; 15 and 16 have fixed icons
        // although they index the same table.
        const bool missile = p.Kind >= 0 && p.Kind < 15 && p.Kind < int(CommonDB::Missiles.size());
        SetSprite(sec, "sprMain",
                  missile        ? GameDic::Format("Missile {0}", {std::to_string(CommonDB::Missiles[p.Kind].SprNo)})
                  : p.Kind == 15 ? "icon anti missile"
                  : p.Kind == 16 ? "icon support"
                                 : "icon gold");
    }
    const bool ready = Stage == STAGE::ReadyToSpin;
    MenuParts::SetEnabled(go, "btnSpin", ready && c->sw_spins >= BetAmount);
    MenuParts::SetEnabled(go, "btnBet", ready);
    // A free coupon for watching an ad, when one is loaded.
    SetActive(go, "btnViewAd", VideoADManager::SegmentedRewardADAvailable());
}

void WidgetWheelOfFortune::btnBet_clicked() {
    if (Stage != STAGE::ReadyToSpin || BetAmounts.empty()) return;
    // Wraps round: 1, 5, 10 and back to 1. The repaint then rescales the section values and tests
    // the coupons against the new bet.
    BetIdx = (BetIdx + 1) % int(BetAmounts.size());
    UpdateGUIInfo();
}

void WidgetWheelOfFortune::btnSpin_clicked() {
    GameClient* c = GameManager::Client.get();
    if (!c || Stage != STAGE::ReadyToSpin) return;
    if (BetIdx < 0 || BetIdx >= int(BetAmounts.size())) return;
    BetAmount = BetAmounts[BetIdx];
    if (c->sw_spins < BetAmount) return;
    // Set before the coupons and the prize are booked, so another click during the spin stops at
    // the stage test above.
    Stage = STAGE::Spinning;
    MenuParts::SetEnabled(gameObject(), "btnSpin", false);
    MenuParts::SetEnabled(gameObject(), "btnBet", false);
    PacketManager::ShopSpinCoupon(-BetAmount);
    RemainingAngle = -HangarRules::TotalSpinDegree;
    const int spins = TarvikAnalytics::GetTagInt("WheelSpinned", 0);
    const float r = StaticClass::RandomRange(0.f, 1.f);
    // Both chances are read from database curves at the stored WheelSpinned count, so the odds may
    // shift as that count grows.
    const float a = CommonDB::DBDiff(Diff::MaxPrizeChance).Evaluate(float(spins));
    const float g = CommonDB::DBDiff(Diff::GoldPrizeChance).Evaluate(float(spins));
    PrizeID = HangarRules::DrawPrize(r, a, g, [](int n) { return StaticClass::RandomInt(0, n); });
    TarvikDebug::Log("Rand:" + std::to_string(r) + ", WhellSpinned:" + std::to_string(spins) +
                     ", PrizeID:" + std::to_string(PrizeID));
    // The same lookup UpdateGUIInfo uses for the section's label, so the payout agrees with the
    // wheel. The result is kept in fields because the lookup depends on xp, which may have changed
    // by the time StepSpin announces it.
    const WheelPrize p = CommonDB::WheelInfo(PrizeID, c->xp);
    PrizeKind = p.Kind;
    PrizeAmount = p.Reward * BetAmount;
    PacketManager::ShopAdReward(ADReason::SpinWheel, PrizeKind, PrizeAmount);
    UpdateGUIInfo();  // the coupons left; spin and bet stay disabled while spinning
}

void WidgetWheelOfFortune::StepSpin(float dt) {
    if (Stage != STAGE::Spinning) return;
    RemainingAngle = HangarRules::SpinStep(RemainingAngle, SpinSpeed, dt);
    if (HangarRules::SpinStopped(RemainingAngle)) {
        // Snapped to the exact stop angle, since a frame's step need not land on it; the rotation
        // below then rests on PrizeID's section. Stage must change before UpdateGUIInfo, or the
        // buttons would stay disabled.
        RemainingAngle = HangarRules::StopAngle;
        Stage = STAGE::ReadyToSpin;
        // Kind -1 is gold; other kinds index the missile table, and one outside it gives an empty
        // name.
        const std::string what = PrizeKind == -1 ? GameDic::tr("gold_word")
                                 : PrizeKind >= 0 && PrizeKind < int(CommonDB::Missiles.size())
                                     ? GameDic::db(CommonDB::Missiles[PrizeKind].Name)
                                     : "";
        GUIManager::ShowToast(GameDic::Format(GameDic::tr("wheel_won"), {N0(PrizeAmount), what}), 2.5f);
        GUIManager::UpdateGUIGold();
        UpdateGUIInfo();
    }
    if (auto* wheel = engine::FindWidget<engine::Widget>(gameObject(), "objWheel"))
        wheel->SetZRotation(HangarRules::WheelRotation(RemainingAngle, PrizeID));
}

void WidgetWheelOfFortune::Update() {
    Step();
    // Unscaled time keeps the wheel turning while the game's time scale is zero.
    StepSpin(engine::Time::UnscaledDelta());
}
