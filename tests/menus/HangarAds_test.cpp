// The hangar's "watch an ad" buttons with the simulated networks: a completed
// ad gives exactly its reward, a skipped one nothing.
#include "HangarFixture.h"
#include "menus/WidgetFillEnergy.h"
#include "menus/WidgetWheelOfFortune.h"
#include "services/VideoADManager.h"

namespace {
// Brings the simulated ads to the point where a reward ad is ready before each test. The systems
// are started, then loaded, and each step needs ticks to finish, so the waits and their order
// matter. All these settings are static and are put back in TearDown.
class HangarAdsTest : public menutest::HangarSpendingTest {
protected:
    void SetUp() override {
        HangarSpendingTest::SetUp();
        VideoADManager::Reset();
        // Set ahead of InitADSystems, so that the start already finds the simulated networks
        // chosen.
        VideoADManager::UseLocalNetworks = true;
        VideoADManager::Configure(AdSettings{});
        VideoADManager::InitADSystems();
        Frames(0.6f);
        VideoADManager::ReloadALLSystems();
        Frames(1.2f);
        ASSERT_TRUE(VideoADManager::RewardADAvailable());
    }
    void TearDown() override {
        VideoADManager::Reset();
        VideoADManager::UseLocalNetworks = false;
        VideoADManager::Behaviour = AdBehaviour{};
        HangarSpendingTest::TearDown();
    }
    // The menus' frames with the ads ticking as the game manager ticks them.
    void Frames(float seconds) {
        // Ads tick before the menus in each tenth of a second, so a reward given in a step is
        // there when the menus run in that same step.
        for (float t = 0; t < seconds; t += 0.1f) {
            VideoADManager::Tick(0.1f);
            Run(0.1f, 0.1f);
        }
    }
};

TEST_F(HangarAdsTest, AWatchedAdFillsEnergyToFullWithoutPaying) {
    const int capacity = CommonDB::EnergyCapacity(c->xp);
    struct Case {
        int energyPoints;
        AdScript script;
        int expected;  // energy afterwards; -1: unchanged
    };
    // Completion is tried from empty and from one point below full, and both end at exactly the
    // capacity. A skipped or failed ad leaves the 2 or 3 points as they were.
    for (const Case& k : std::vector<Case>{{0, AdScript::Complete, capacity},
                                           {capacity - 1, AdScript::Complete, capacity},
                                           {2, AdScript::Skip, -1},
                                           {3, AdScript::Fail, -1}}) {
        SCOPED_TRACE(k.energyPoints);
        VideoADManager::Behaviour.script = k.script;
        // The networks are already running and each has a behaviour of its own, so the script is
        // set on them as well as in the shared one.
        for (int n : {kConsentAdsNetwork, kPlacementAdsNetwork}) VideoADManager::Network(n).behaviour.script = k.script;
        c->gold = 123;
        // Energy is kept as a time, not an amount: a start 2 recharge periods ago reads as 2
        // points, and a start at this moment as 0.
        c->energy_time = int(Now() - std::int64_t(k.energyPoints) * CommonDB::EnergyRechargeDur);
        const int before = CommonDB::EnergyCurrentAmount();
        auto* w = Open<WidgetFillEnergy>(POPUP::FillEnergy, std::to_string(CommonDB::FillEnergyCost));
        ASSERT_TRUE(w->gameObject()->FindDeep("btnTapsell")->ActiveSelf());
        w->btnWatchAd_Clicked();
        w->btnWatchAd_Clicked();  // a second tap while the ad runs asks for nothing more
        Frames(7.f);
        EXPECT_EQ(CommonDB::EnergyCurrentAmount(), k.expected < 0 ? before : k.expected);
        EXPECT_EQ(c->gold, 123) << "an ad's energy is free";
        Frames(2.f);  // the used unit loads again
    }
}

TEST_F(HangarAdsTest, AFullTankIsNeverLoweredByTheReward) {
    // A hundred periods ago is far more than a full tank, and the amount read is capped at the
    // capacity.
    c->energy_time = int(Now() - std::int64_t(100) * CommonDB::EnergyRechargeDur);
    const int full = CommonDB::EnergyCurrentAmount();
    const int time = c->energy_time;
    ASSERT_EQ(full, CommonDB::EnergyCapacity(c->xp));
    AdTicket t;
    t.reason = ADReason::Energy;
    VideoADManager::GrantReward(t);
    EXPECT_EQ(CommonDB::EnergyCurrentAmount(), full);
    // The stored time is compared too, because a rewritten time could still read as full.
    EXPECT_EQ(c->energy_time, time);
}

TEST_F(HangarAdsTest, AWatchedAdOnTheWheelGivesOneCoupon) {
    VideoADManager::Behaviour.script = AdScript::Complete;
    c->sw_spins = 2;
    auto* w = Open<WidgetWheelOfFortune>(POPUP::SpinWheel, "");
    ASSERT_TRUE(w);
    w->UpdateGUIInfo();
    ASSERT_TRUE(w->gameObject()->FindDeep("btnViewAd")->ActiveSelf());
    // Asks the manager directly with the wheel as the reason. That reason makes the reward a spin,
    // so 2 becomes 3.
    VideoADManager::ShowSegmentedRewardVideo(ADReason::SpinWheel);
    Frames(7.f);
    EXPECT_EQ(c->sw_spins, 3);
}
}  // namespace
