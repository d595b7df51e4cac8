// The hangar's spending screens with the game's database, layouts and a live
// profile: each purchase pays once per showing however often it is tapped,
// is refused (changing nothing) while it cannot be paid, and the wheel and
// the daily reward pay only when they should.
#include <gtest/gtest.h>

#include "HangarFixture.h"
#include "core/Cipher.h"
#include "database/CommonDB.h"
#include "flow/GameHooks.h"
#include "flow/GameManager.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextInput.h"
#include "database/GameDic.h"
#include "menus/MenuParts.h"
#include "menus/WidgetBuyAmmo.h"
#include "menus/WidgetChangeName.h"
#include "menus/WidgetDailyReward.h"
#include "menus/WidgetEndlessInfo.h"
#include "menus/WidgetFillEnergy.h"
#include "menus/WidgetHome.h"
#include "menus/WidgetPrivacyPolicy.h"
#include "menus/WidgetSetting.h"
#include "menus/WidgetUnlockSooner.h"
#include "menus/WidgetWheelOfFortune.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"
#include "services/TarvikAnalytics.h"

namespace {

using menutest::HangarSpendingTest;

// Each case rebuilds ownership and gold, shows the home screen afresh and taps three times with no
// frame in between, so the guard against repeated purchases must work within the click handler and
// not wait for a transition.
TEST_F(HangarSpendingTest, AFighterIsBoughtOnceHoweverOftenTheButtonIsTapped) {
    struct Case {
        int gold;
        bool ownFighter2;
        int show;
        bool bought;
        const char* what;
    };
    // The 999 case relies on fighter 2 costing 1000 in the database; the first case then ends with
    // 4000 gold, where three charges would leave 2000.
    for (const Case& k : std::vector<Case>{
             {5000, false, 2, true, "affordable, predecessor owned"},
             {999, false, 2, false, "one gold short"},
             {50000, false, 3, false, "its predecessor is not owned"},
             {50000, true, 3, true, "predecessor owned"},
         }) {
        SCOPED_TRACE(k.what);
        c->gold = k.gold;
        for (auto& f : c->fighters_data) f.Level = 0;
        // Fighter 0 must be owned for fighter 2 to be on sale, since the predecessor rule skips 1.
        // Fighter 3 depends on fighter 2, which the next line sets.
        c->fighters_data[0].Level = 1;
        c->fighters_data[2].Level = k.ownFighter2 ? 1 : 0;
        c->fighter_id = 0;
        // Leaving for another section and coming back gives every case a new showing of the home
        // screen, also after a purchase has moved on to BuyFighter.
        GUIManager::GoToSection(SECTION::Missiles, "0#0#4");
        Run(1.f);
        GUIManager::GoToSection(SECTION::Home);
        Run(1.f);
        home->CurrentFighterID = k.show;
        const int cost = CommonDB::Fighters[k.show].UpgradeCost;
        for (int tap = 0; tap < 3; ++tap) home->btnStartMissionOrBuyFighter_Clicked();
        EXPECT_EQ(c->fighters_data[k.show].Level, k.bought ? 1 : 0);
        EXPECT_EQ(c->gold, k.bought ? k.gold - cost : k.gold);
        EXPECT_EQ(GUIManager::CurrentSection(), k.bought ? SECTION::BuyFighter : SECTION::Home);
        Run(1.f);
    }
}

TEST_F(HangarSpendingTest, AmmunitionIsPaidOncePerShowingAndLargePacksAskFirst) {
    // The gold has to cover 1 pack and then 500 more, 501 in all, so the test holds for an
    // AmmoCost of up to 199.
    c->gold = 100000;
    const MissileData& m = CommonDB::Missiles[5];
    const int ammo = c->missiles_data[5].Ammo;
    auto* w = Open<WidgetBuyAmmo>(POPUP::BuyAmmo, "5");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Packs, 1);
    w->btnBuyAmmo_Clicked();
    w->btnBuyAmmo_Clicked();  // the second tap of a double tap
    // Two taps may add only one pack of MinAmmo rounds and take only one AmmoCost.
    EXPECT_EQ(c->missiles_data[5].Ammo, ammo + m.MinAmmo);
    EXPECT_EQ(c->gold, 100000 - m.AmmoCost);
    Run(1.f);

    // Payment is limited per showing, so the popup is opened again before the next purchase; the
    // same widget can then charge once more.
    w = Open<WidgetBuyAmmo>(POPUP::BuyAmmo, "5");
    w->SliderChanged(1.f);  // 500 packs
    const int gold = c->gold;
    w->btnBuyAmmo_Clicked();
    // A large pack takes two taps: the first only sets the waiting state, the second pays. Both
    // happen in one showing, so the question must not use up that showing's single payment.
    EXPECT_TRUE(w->AwaitingConfirmation());
    EXPECT_EQ(c->gold, gold) << "the first tap on a large pack only asks";
    w->btnBuyAmmo_Clicked();
    EXPECT_EQ(c->gold, gold - 500 * m.AmmoCost);
    Run(1.f);

    c->gold = 0;
    w = Open<WidgetBuyAmmo>(POPUP::BuyAmmo, "5");
    const int before = c->missiles_data[5].Ammo;
    w->btnBuyAmmo_Clicked();
    EXPECT_EQ(c->missiles_data[5].Ammo, before) << "unaffordable: nothing bought";
    EXPECT_EQ(c->gold, 0);
}

// Stored energy is expressed as a start time, so the test sets an amount by moving energy_time
// into the past by that many recharge periods.
TEST_F(HangarSpendingTest, EnergyIsRefilledOnlyBelowFullAndOnce) {
    const int cost = CommonDB::FillEnergyCost;
    struct Case {
        int energyPoints;
        int gold;
        bool charged;
    };
    // Gold of three times the cost leaves enough for a second charge, so ending with exactly twice
    // the cost proves that the second tap paid nothing. The middle case counts on 8 points being
    // full at the profile's xp, and the last is one gold short.
    for (const Case& k : std::vector<Case>{{0, cost * 3, true}, {8, cost * 3, false}, {0, cost - 1, false}}) {
        SCOPED_TRACE(k.energyPoints);
        c->gold = k.gold;
        // The product is widened to 64 bits before multiplying; only the resulting time is
        // narrowed to the profile's int.
        c->energy_time = int(Now() - std::int64_t(k.energyPoints) * CommonDB::EnergyRechargeDur);
        auto* w = Open<WidgetFillEnergy>(POPUP::FillEnergy, std::to_string(cost));
        for (int tap = 0; tap < 2; ++tap) w->btnChargeAll_Clicked();
        EXPECT_EQ(c->gold, k.charged ? k.gold - cost : k.gold);
        if (k.charged) {
            EXPECT_EQ(CommonDB::EnergyCurrentAmount(), CommonDB::EnergyCapacity(c->xp));
        }
        Run(1.f);
    }
}

// Opening the popup is what pays, with no button involved, so each part sets reward_finish before
// opening and then compares the gold.
TEST_F(HangarSpendingTest, TheDailyRewardPaysOnlyWhenDue) {
    c->gold = 0;
    // The 100 seconds are a margin: the reward must not fall due while the popup opens.
    c->reward_finish = int(Now() + 100);
    auto* w = Open<WidgetDailyReward>(POPUP::DailyRewardPopup, "");
    EXPECT_EQ(w->Collected, 0);
    EXPECT_EQ(c->gold, 0) << "not due: nothing paid";
    GUIManager::GoBacK();
    Run(1.f);

    // A finish time equal to now already counts as due, the same boundary as in the clock rules.
    c->reward_finish = int(Now());
    w = Open<WidgetDailyReward>(POPUP::DailyRewardPopup, "");
    EXPECT_GT(w->Collected, 0);
    // Gold started at 0, so the balance must equal the collected amount; a double payment would
    // show here.
    EXPECT_EQ(c->gold, w->Collected);
    EXPECT_GT(c->reward_finish, Now()) << "the next reward is in the future";
    const int paid = c->gold;
    GUIManager::GoBacK();
    Run(1.f);
    w = Open<WidgetDailyReward>(POPUP::DailyRewardPopup, "");
    EXPECT_EQ(c->gold, paid) << "reopened at once: nothing more";
}

TEST_F(HangarSpendingTest, TheWheelSpendsCouponsOnlyWhenReadyAndPaysAtTheDraw) {
    c->sw_spins = 0;
    auto* w = Open<WidgetWheelOfFortune>(POPUP::SpinWheel, "");
    ASSERT_TRUE(w) << "the consent gate applies only to the World edition with no answer";
    w->btnSpin_clicked();
    EXPECT_EQ(w->Stage, WidgetWheelOfFortune::STAGE::ReadyToSpin) << "no coupons, no spin";

    c->sw_spins = 3;
    const int gold = c->gold;
    // The prize is random and may be gold or ammunition, so the ammunition of all missiles is
    // summed and the two gains are checked together.
    int ammoSum = 0;
    for (auto& m : c->missiles_data) ammoSum += m.Ammo;
    w->btnSpin_clicked();
    w->btnSpin_clicked();  // a tap while spinning
    // Starting from 3, a second tap that also counted would leave 1.
    EXPECT_EQ(c->sw_spins, 2) << "one coupon for one spin";
    EXPECT_EQ(w->Stage, WidgetWheelOfFortune::STAGE::Spinning);
    int ammoNow = 0;
    for (auto& m : c->missiles_data) ammoNow += m.Ammo;
    EXPECT_GT((c->gold - gold) + (ammoNow - ammoSum), 0) << "the prize is granted when it is drawn";
    w->btnBet_clicked();
    EXPECT_EQ(w->BetIdx, 0) << "the bet does not change while spinning";
    EXPECT_FALSE(MenuParts::IsEnabled(w->gameObject(), "btnSpin"));
    EXPECT_FALSE(MenuParts::IsEnabled(w->gameObject(), "btnBet"));

    GUIManager::GoBacK();  // closed mid-spin: the prize stays
    Run(0.6f);
    EXPECT_EQ(c->sw_spins, 2);
    // With the popup closed the spin is driven by hand. The limit of 2000 steps at 1/60 second
    // allows about 33 seconds of turning, and the stage check below fails if that was not enough.
    for (int i = 0; i < 2000 && w->Stage == WidgetWheelOfFortune::STAGE::Spinning; ++i) w->StepSpin(1.f / 60.f);
    EXPECT_EQ(w->Stage, WidgetWheelOfFortune::STAGE::ReadyToSpin);
    // The remaining angle must rest on exactly -36 and not on the last step's overshoot.
    EXPECT_FLOAT_EQ(w->RemainingAngle, -36.f);
    EXPECT_TRUE(MenuParts::IsEnabled(w->gameObject(), "btnSpin")) << "ready again, with coupons left";
    EXPECT_TRUE(MenuParts::IsEnabled(w->gameObject(), "btnBet"));
}

TEST_F(HangarSpendingTest, ConsentAnswersAreStoredAndLeadToTheWheel) {
    for (bool accept : {true, false}) {
        // The popup's data names where to go after the answer; refusing leads to the wheel just as
        // accepting does.
        auto* w = Open<WidgetPrivacyPolicy>(POPUP::PrivacyPolicy, "spinWheel");
        w->Answer(accept);
        Run(0.6f);
        // The default of -1 keeps a missing answer apart from a stored refusal, which is 0. The
        // second pass also shows that a new answer replaces the old one.
        EXPECT_EQ(TarvikAnalytics::GetTagInt("gdpr_consent", -1), accept ? 1 : 0);
        EXPECT_TRUE(Active(GUIManager::Popup<WidgetWheelOfFortune>())) << accept;
        EXPECT_FALSE(Active(w));
        GUIManager::GoBacK();
        Run(0.6f);
    }
}

TEST_F(HangarSpendingTest, AnUnlockPaysOnceAndNotForWhatIsAlreadyOpen) {
    c->gold = 100000;
    c->score = 0;
    const int id = 9;
    // MissileCondition is true while the missile is still locked, so it must hold before the
    // purchase and turn false after it.
    ASSERT_TRUE(CommonDB::MissileCondition(id));
    const int price = CommonDB::Missiles[id].UnlockPrice;
    // The data is kind, price, id and message, separated by #. The 9 in the text has to match id
    // above.
    auto* w = Open<WidgetUnlockSooner>(POPUP::UnlockSooner, "Missile#" + std::to_string(price) + "#9#msg");
    w->btnUnlock_Clicked();
    w->btnUnlock_Clicked();
    EXPECT_EQ(c->gold, 100000 - price);
    EXPECT_FALSE(CommonDB::MissileCondition(id));
    Run(1.f);
    // A new showing would allow a new payment, so here it is the missile's unlocked state that has
    // to stop the charge.
    w = Open<WidgetUnlockSooner>(POPUP::UnlockSooner, "Missile#" + std::to_string(price) + "#9#msg");
    w->btnUnlock_Clicked();
    EXPECT_EQ(c->gold, 100000 - price) << "already unlocked: not charged again";
}

TEST_F(HangarSpendingTest, AnUnlockChargesTheItemsOwnPriceOnceForMissilesAndMissions) {
    const int missile = 9, mission = 2;
    const int missilePrice = CommonDB::Missiles[missile].UnlockPrice;
    const int missionCost = CommonDB::EndlessMissions[mission].Cost;
    // Prices above 1 make the cases with a data price of 1 meaningful: gold of price - 1 could pay
    // the 1 but not the real price.
    ASSERT_GT(missilePrice, 1);
    ASSERT_GT(missionCost, 1);
    struct Case {
        const char* kind;
        int id, dataPrice, gold;
        bool paid;
    };
    // The missile is paid with exactly its price, leaving 0, and the mission with 10 to spare,
    // leaving 10.
    for (const Case& k : std::vector<Case>{
             {"Missile", missile, missilePrice, missilePrice, true},
             {"Missile", missile, 1, missilePrice - 1, false},  // the data's figure is not what is charged
             {"Mission", mission, missionCost, missionCost + 10, true},
             {"Mission", mission, 1, missionCost - 1, false},
         }) {
        SCOPED_TRACE(std::string(k.kind) + " " + std::to_string(k.gold));
        c->score = 0;
        // Both items are locked again, or the first case's purchase would make the second pass for
        // the wrong reason.
        c->missiles_data[missile].Unlocked = 0;
        c->missions_data[mission].Level = 0;
        c->gold = k.gold;
        const int price = std::string(k.kind) == "Missile" ? missilePrice : missionCost;
        auto* w = Open<WidgetUnlockSooner>(POPUP::UnlockSooner, std::string(k.kind) + "#" +
                                                                    std::to_string(k.dataPrice) + "#" +
                                                                    std::to_string(k.id) + "#msg");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Price(), price);
        for (int tap = 0; tap < 2; ++tap) w->btnUnlock_Clicked();
        EXPECT_EQ(c->gold, k.paid ? k.gold - price : k.gold);
        EXPECT_GE(c->gold, 0);
        // The condition means locked, hence the negation.
        if (std::string(k.kind) == "Missile") EXPECT_EQ(CommonDB::MissileCondition(missile), !k.paid);
        else EXPECT_EQ(c->missions_data[mission].Level, k.paid ? 1 : 0);
        Run(1.f);
        // Hidden whatever the outcome, so that the next case opens the popup anew with its own
        // data.
        GUIManager::HidePopup(POPUP::UnlockSooner);
        Run(1.f);
    }
}

TEST_F(HangarSpendingTest, TheEndlessInfoFollowsTheMapsSelectionAndStartsOnce) {
    auto* w = Open<WidgetEndlessInfo>(POPUP::EndlessInfo, "0#0#0");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->MissionNo, 0);
    // The popup is not closed first: new data must reach the widget already on screen, and w stays
    // the same object throughout.
    GUIManager::ShowPopupMessage(POPUP::EndlessInfo, "1#40#40");  // another icon tapped while it is shown
    Run(0.1f);
    EXPECT_EQ(w->MissionNo, 1);
    auto* name = engine::FindWidget<engine::Label>(w->gameObject(), "lblName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Text(), GameDic::db(CommonDB::EndlessMissions[1].Name));

    const int capacity = CommonDB::EnergyCapacity(c->xp);
    // Energy is set to exactly full, so one start must leave capacity - 1 and a second charge
    // would show as capacity - 2.
    c->energy_time = int(Now() - std::int64_t(capacity) * CommonDB::EnergyRechargeDur);
    GUIManager::ShowPopupMessage(POPUP::EndlessInfo, "0#0#0");
    Run(0.1f);
    ASSERT_EQ(w->MissionNo, 0);
    for (int tap = 0; tap < 2; ++tap) w->btnStartMission_Clicked();
    EXPECT_EQ(CommonDB::EnergyCurrentAmount(), capacity - 1) << "one energy point for one start";
    EXPECT_EQ(GUIManager::CurrentSection(), SECTION::LoadScene);
}

TEST_F(HangarSpendingTest, SettingsTabsShowExactlyOneContainer) {
    GUIManager::GoToSection(SECTION::Profile, "Setting");
    Run(1.f);
    auto* w = GUIManager::Section<WidgetSetting>();
    ASSERT_TRUE(Active(w));
    // The order matters: each position is the number cast to WidgetSetting::Tab below.
    const char* conts[] = {"contProfile", "contSetting", "contAvatar", "contSaveRestore"};
    for (int t : {1, 0, 2, 3, 1}) {
        // The first pass skips ShowTab if the section data already selected the settings tab, and
        // so checks the state it opened in. The last pass returns to that tab from tab 3.
        if (t != 1 || w->Current != WidgetSetting::Tab::Setting) w->ShowTab(WidgetSetting::Tab(t));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(w->gameObject()->FindDeep(conts[i])->ActiveSelf(), i == t) << t << " " << i;
    }
    w->ShowTab(WidgetSetting::Tab::Setting);
    w->CycleGraphics();
    // Without a stored value the setting counts as 2, so the first step gives 3. Reading 3 and
    // then 1, neither of them the default, proves that both were stored.
    EXPECT_EQ(TarvikAnalytics::GetTagInt("Graphics", 2), 3);
    w->CycleGraphics();
    EXPECT_EQ(TarvikAnalytics::GetTagInt("Graphics", 2), 1) << "high wraps to low";
    w->SetInputMethod(3);
    EXPECT_EQ(TarvikAnalytics::GetTagInt("InputMethod", 0), 3);
}

// Each case starts from the name Old, so a refused entry shows as Old still being there. The
// refused ones consist only of blanks or removed marks and are empty once cleaned; the
// 20-character limit is tested with the name rules.
TEST_F(HangarSpendingTest, ANewNameIsStoredCleanedAndOnlyWithOneToTwentyCharacters) {
    struct Case {
        std::string typed, stored;
    };
    for (const Case& k : std::vector<Case>{
             {"  Ace#Pilot  ", "AcePilot"}, {"   ", "Old"}, {"#;:", "Old"}, {"\xC2\xA0\xC2\xA0", "Old"}}) {
        c->name = "Old";
        auto* w = Open<WidgetChangeName>(POPUP::ChangeName, "");
        engine::FindWidget<engine::TextInput>(w->gameObject(), "txtName")->SetValue(k.typed);
        w->btnOK_Clicked();
        EXPECT_EQ(c->name, k.stored) << k.typed;
        GUIManager::HidePopup(POPUP::ChangeName);
        Run(1.f);
    }
}
// A Persian name is drawn shaped and in reading order, as labels draw it, while the field keeps what was typed.
TEST_F(HangarSpendingTest, TheNameFieldDrawsPersianShapedAndKeepsTheTypedValue) {
    // The language is chosen before the popup opens, so that the field is shown under it.
    SelectLanguage("fa");
    auto* w = Open<WidgetChangeName>(POPUP::ChangeName, "");
    auto* field = engine::FindWidget<engine::TextInput>(w->gameObject(), "txtName");
    ASSERT_NE(field, nullptr);
    for (const std::string typed : {"\u062E\u0644\u0628\u0627\u0646 \u06F2", "Ava Hawk"}) {
        field->SetValue(typed);
        Run(0.1f);
        // Value is what a save would read and must stay as typed; Text is the drawn form and must
        // match LangFix, for the Latin name as well.
        EXPECT_EQ(field->Value(), typed);
        EXPECT_EQ(field->Text(), GUIManager::LangFix(typed)) << typed;
    }
    // If LangFix returned its input unchanged, the comparison in the loop would hold without any
    // shaping; this rules that out.
    EXPECT_NE(GUIManager::LangFix("\u062E\u0644\u0628\u0627\u0646 \u06F2"), "\u062E\u0644\u0628\u0627\u0646 \u06F2");
}
}  // namespace
