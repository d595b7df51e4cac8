// The ad flows with the simulated networks, driven by Tick alone.
#include "services/VideoADManager.h"

#include "ServiceFixture.h"
#include "services/TarvikPlugin.h"

namespace {
// Records what the manager reports through its three callbacks, in order. Time passes only in
// Tick, so a test decides exactly how long loads, delays and ads take.
class AdsTest : public ServiceTest {
protected:
    std::vector<AdTicket> grants;
    std::vector<std::pair<int, std::string>> finished;
    std::vector<bool> showingChanges;

    void SetUp() override {
        ServiceTest::SetUp();
        VideoADManager::Reset();
        VideoADManager::Behaviour = AdBehaviour{};
        VideoADManager::GrantReward = [this](const AdTicket& t) { grants.push_back(t); };
        VideoADManager::Finished = [this](int n, const char* o) { finished.emplace_back(n, o); };
        VideoADManager::ShowingChanged = [this](bool s) { showingChanges.push_back(s); };
        // Most tests want consent already given; those about consent set the tag themselves.
        TarvikAnalytics::SetTag("gdpr_consent", 1);
    }
    void TearDown() override {
        // The callbacks capture this fixture. They are dropped before Reset so that nothing it
        // does can still call them.
        VideoADManager::GrantReward = nullptr;
        VideoADManager::Finished = nullptr;
        VideoADManager::ShowingChanged = nullptr;
        VideoADManager::Reset();
        ServiceTest::TearDown();
    }
    static AdSettings Settings(std::vector<int> networks, bool exclusive = false) {
        AdSettings s;
        s.ADSystems = std::move(networks);
        s.ExclusiveAd = exclusive;
        // Seconds the overlay waits for one network before it moves on to the next or gives up.
        s.ADSystemDelay = 3;
        s.IntADSystem = kPlacementAdsNetwork;
        s.DAPercent = 100;  // everybody sees ads
        // Only these two networks get keys. Their units are named after the number, so network 5
        // has "rew-5" for rewarded ads; the networks 1 and 2 used in some tests have none.
        for (int n : {kConsentAdsNetwork, kPlacementAdsNetwork}) {
            const std::string k = std::to_string(n);
            s.Keys[n] = {"app-" + k, "rew-" + k, "seg-" + k, "int-" + k};
        }
        return s;
    }
    void Start(const AdSettings& s, AdScript script = AdScript::Complete) {
        // The script is set before the networks are configured and started, so the loads requested
        // below already follow it.
        VideoADManager::Behaviour.script = script;
        VideoADManager::Configure(s);
        VideoADManager::InitADSystems();
        VideoADManager::ReloadALLSystems();
    }
    static void Run(float seconds, float step = 0.1f) {
        // The last step may run past the requested time and float sums are not exact, so the tests
        // leave a margin around each deadline instead of hitting it.
        for (float t = 0; t < seconds; t += step) VideoADManager::Tick(step);
    }
    // Until both networks have started and loaded (init 0.5 s, load 1 s).
    static void Settle() {
        Run(0.6f);
        // The reload in Start came before the networks had finished starting, so the loads are
        // requested again once the 0.5 s are over.
        VideoADManager::ReloadALLSystems();
        Run(1.2f);
    }
};

TEST_F(AdsTest, ReadyAdIsShownCompletedAndGrantedOnceOnTheNextTick) {
    Start(Settings({kPlacementAdsNetwork}));
    Settle();
    ASSERT_TRUE(VideoADManager::RewardADAvailable());
    VideoADManager::ShowRewardVideo(ADReason::Energy);
    // Even a ready ad begins with the overlay; the next Tick opens it.
    ASSERT_TRUE(VideoADManager::LoadingOverlay());
    VideoADManager::Tick(0.01f);
    ASSERT_TRUE(VideoADManager::Showing());
    EXPECT_FALSE(VideoADManager::LoadingOverlay());
    // A shown ad is used up: no longer available until the next load.
    EXPECT_FALSE(VideoADManager::Network(kPlacementAdsNetwork).Ready(AdKind::Rewarded));
    EXPECT_EQ(showingChanges, std::vector<bool>{true});
    // Ends just short of five seconds, counting the 0.01 s tick that opened the ad; the 0.3 s
    // below cross that mark.
    Run(4.9f);
    EXPECT_TRUE(VideoADManager::Showing()) << "the ad lasts its five seconds";
    EXPECT_TRUE(grants.empty());
    Run(0.3f);
    EXPECT_FALSE(VideoADManager::Showing());
    EXPECT_EQ(showingChanges, (std::vector<bool>{true, false}));
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], std::make_pair(kPlacementAdsNetwork, std::string("completed")));
    // Long enough for the reward, which follows the end of the ad, and for the 1 s reload of the
    // used unit. It would also let a second, unwanted grant show up.
    Run(1.0f);
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].reason, ADReason::Energy);
    EXPECT_EQ(grants[0].network, kPlacementAdsNetwork);
    // Requests and finished ads are counted in separate tags, each named after the reason.
    EXPECT_EQ(TarvikAnalytics::GetTagInt("vid_req_Energy", 0), 1);
    EXPECT_EQ(TarvikAnalytics::GetTagInt("vid_finish_Energy", 0), 1);
    // The used unit was loaded again.
    EXPECT_TRUE(VideoADManager::Network(kPlacementAdsNetwork).Ready(AdKind::Rewarded));
    const std::string events = File(VideoADManager::EventsFile);
    for (const char* e : {"\"open\"", "\"completed\"", "\"reward\""}) EXPECT_NE(events.find(e), std::string::npos) << e;
}

TEST_F(AdsTest, NetworkNotReadyWaitsItsDelayThenFallsBack) {
    // Network 1 is not served here: it never has an ad ready.
    Start(Settings({1, kConsentAdsNetwork}));
    Settle();
    VideoADManager::ShowRewardVideo(ADReason::SpinWheel);
    ASSERT_TRUE(VideoADManager::LoadingOverlay());
    EXPECT_EQ(VideoADManager::LoadingOverlay()->network, 1);
    // Just under the 3 s delay, so the overlay must still be waiting for network 1.
    Run(2.9f);
    ASSERT_TRUE(VideoADManager::LoadingOverlay());
    EXPECT_EQ(VideoADManager::LoadingOverlay()->network, 1);
    EXPECT_FALSE(VideoADManager::Showing());
    Run(0.3f);
    // On network 5 the ad is ready: it opens on the next tick.
    EXPECT_TRUE(VideoADManager::Showing() ||
                (VideoADManager::LoadingOverlay() && VideoADManager::LoadingOverlay()->network == kConsentAdsNetwork));
    Run(0.2f);
    ASSERT_TRUE(VideoADManager::Showing());
    EXPECT_EQ(VideoADManager::Showing()->ticket.network, kConsentAdsNetwork);
    EXPECT_EQ(VideoADManager::Showing()->ticket.unit, "rew-5");
}

TEST_F(AdsTest, EndsWithoutAdReportNoneAndTellThePlayer) {
    struct Case {
        const char* name;
        std::vector<int> networks;
        bool exclusive;
        float giveUpAfter;  // seconds until the overlay closes
    };
    // The waits follow from the 3 s delay for each network: an exclusive ad waits for the first
    // one only, two networks take 2 × 3 = 6 s, and an empty list ends at once.
    for (const Case& c : std::vector<Case>{
             {"exclusive: one delay only", {1, kConsentAdsNetwork}, true, 3.f},
             {"every network tried", {1, 2}, false, 6.f},
             {"no network configured", {}, false, 0.f},
         }) {
        SCOPED_TRACE(c.name);
        VideoADManager::Reset();
        // Reset clears the manager, not the records of this fixture.
        finished.clear();
        lines.clear();
        Start(Settings(c.networks, c.exclusive));
        Settle();
        VideoADManager::ShowRewardVideo(ADReason::Energy);
        if (c.giveUpAfter > 0) {
            // Checks 0.2 s before the expected end and then 0.3 s after it, which pins the wait
            // from both sides.
            Run(c.giveUpAfter - 0.2f);
            EXPECT_TRUE(VideoADManager::LoadingOverlay());
            Run(0.5f);
        }
        EXPECT_FALSE(VideoADManager::LoadingOverlay());
        EXPECT_FALSE(VideoADManager::Showing());
        ASSERT_EQ(finished.size(), 1u);
        // Network 0 stands for "no network": there was no ad to name one.
        EXPECT_EQ(finished[0], std::make_pair(0, std::string("none")));
        EXPECT_TRUE(Logged("[toast] ad_not_available"));
    }
    EXPECT_TRUE(grants.empty());
}

TEST_F(AdsTest, OnlyACompletedAdIsRewarded) {
    struct Case {
        AdScript script;
        const char* reported;
        int network;
        std::size_t granted;
    };
    // Only an ad that really opened reports its network; a failed one and a missing one both
    // report 0.
    for (const Case& c : std::vector<Case>{
             {AdScript::Complete, "completed", kPlacementAdsNetwork, 1},
             {AdScript::Skip, "skipped", kPlacementAdsNetwork, 0},
             {AdScript::Fail, "failed", 0, 0},  // loads, then fails to open
             {AdScript::None, "none", 0, 0},    // never fills: the overlay gives up
         }) {
        SCOPED_TRACE(static_cast<int>(c.script));
        VideoADManager::Reset();
        grants.clear();
        finished.clear();
        Start(Settings({kPlacementAdsNetwork}), c.script);
        Settle();
        VideoADManager::ShowRewardVideo(ADReason::Energy);
        // Covers the longest of these ways: the five seconds of a full ad with its reward, or the
        // 3 s until the overlay gives up.
        Run(8.f);
        EXPECT_FALSE(VideoADManager::Showing());
        // Each request ends in a single report, whichever way it went.
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0], std::make_pair(c.network, std::string(c.reported)));
        EXPECT_EQ(grants.size(), c.granted);
    }
}

TEST_F(AdsTest, ThePlayerSkipsOrWatchesToTheEndAndCloses) {
    Start(Settings({kPlacementAdsNetwork}), AdScript::Player);
    Settle();
    VideoADManager::ShowRewardVideo(ADReason::Energy);
    Run(0.1f);
    ASSERT_TRUE(VideoADManager::Showing());
    // Close has no effect while the countdown runs, otherwise a player could end the ad early
    // without using Skip.
    VideoADManager::PlayerClose();  // not before the countdown ends
    EXPECT_TRUE(VideoADManager::Showing());
    VideoADManager::PlayerSkip();
    EXPECT_FALSE(VideoADManager::Showing());
    // Gives the skipped unit time to load again for the second half, and a wrong grant time to
    // appear.
    Run(2.f);
    EXPECT_TRUE(grants.empty());

    VideoADManager::ShowRewardVideo(ADReason::Energy);
    Run(0.1f);
    ASSERT_TRUE(VideoADManager::Showing());
    // Past the five seconds. With this script the ad does not end by itself but turns closable and
    // stays open.
    Run(6.f);
    ASSERT_TRUE(VideoADManager::Showing()) << "a watched ad waits for its Close";
    EXPECT_TRUE(VideoADManager::Showing()->closable);
    // Once the countdown is over a skip is ignored; if it counted, a fully watched ad would end
    // without its reward.
    VideoADManager::PlayerSkip();  // too late to skip
    VideoADManager::PlayerClose();
    EXPECT_FALSE(VideoADManager::Showing());
    Run(0.2f);
    EXPECT_EQ(grants.size(), 1u);
    // The last of two reports: the first came from the skipped ad.
    EXPECT_EQ(finished.back().second, "completed");
}

TEST_F(AdsTest, TwoCompletedAdsAreTwoTicketsEachGrantedOnce) {
    Start(Settings({kPlacementAdsNetwork, kConsentAdsNetwork}));
    Settle();
    VideoADManager::ShowRewardVideo(ADReason::Energy);
    VideoADManager::ShowRewardVideo(ADReason::SpinWheel);  // one ad at a time: ignored
    // Time for the whole ad and its grant. The next request uses the segmented unit, which is
    // still loaded from the start.
    Run(6.f);
    VideoADManager::ShowSegmentedRewardVideo(ADReason::SpinWheel);
    Run(6.f);
    ASSERT_EQ(grants.size(), 2u);
    // Separate ids let two grants be told apart from one ticket granted twice.
    EXPECT_NE(grants[0].id, grants[1].id);
    EXPECT_EQ(grants[0].reason, ADReason::Energy);
    EXPECT_EQ(grants[1].reason, ADReason::SpinWheel);
    EXPECT_EQ(grants[1].kind, AdKind::Segmented);
    // Nothing new is requested, so a ticket that stayed in the queue would show up as a third
    // grant.
    Run(10.f);
    EXPECT_EQ(grants.size(), 2u);
    EXPECT_EQ(VideoADManager::GrantedCount(), 2);
}

TEST_F(AdsTest, AnInterstitialBetweenShowAndRewardKeepsTheRewardsReason) {
    Start(Settings({kPlacementAdsNetwork}));
    Settle();
    ASSERT_TRUE(VideoADManager::Network(kPlacementAdsNetwork).Ready(AdKind::Interstitial));
    VideoADManager::ShowRewardVideo(ADReason::Energy);
    // Ends the rewarded ad inside one tick; its reward is due on the next.
    VideoADManager::Tick(0.01f);
    // One step longer than the whole ad. The reward waits for the tick after it, which leaves a
    // gap to open the interstitial in.
    VideoADManager::Tick(5.1f);
    ASSERT_FALSE(VideoADManager::Showing());
    ASSERT_TRUE(grants.empty());
    // With a limit of 0 the ad opens within the call itself, without the overlay a rewarded ad
    // goes through.
    VideoADManager::ShowInterstitial(0);
    ASSERT_TRUE(VideoADManager::Showing());
    EXPECT_EQ(VideoADManager::Showing()->ticket.kind, AdKind::Interstitial);
    // The shared reason now belongs to the interstitial, so the waiting reward has to take its
    // reason from its own ticket.
    EXPECT_EQ(VideoADManager::CurReason, ADReason::Interstitial);
    Run(6.f);
    ASSERT_EQ(grants.size(), 1u) << "the interstitial itself grants nothing";
    EXPECT_EQ(grants[0].reason, ADReason::Energy);
    EXPECT_EQ(TarvikAnalytics::GetTagInt("vid_finish_Energy", 0), 1);
    EXPECT_EQ(TarvikAnalytics::GetTagInt("vid_finish_Interstitial", 0), 0);
}

TEST_F(AdsTest, InterstitialsCountMissionsAndNeedAnAnsweredConsent) {
    Start(Settings({kPlacementAdsNetwork}));
    Settle();
    struct Case {
        int counter, max, consent;
        bool shown;
        int counterAfter;
    };
    // A counter of 2 against a limit of 3 opens nothing and is kept. Once the limit is passed the
    // counter returns to 0 whether or not an ad opens, as the second row shows.
    for (const Case& c : std::vector<Case>{
             {2, 3, 1, false, 2},   // not yet
             {5, 3, -1, false, 0},  // counter reset even when consent was never asked
             {5, 3, 0, true, 0},    // a "no" is an answer: non-personalised ads
             {1000, 3, 1, true, 0},
         }) {
        SCOPED_TRACE(c.counter);
        // The value -1 stands for a question not yet answered; 0 and 1 are both answers.
        TarvikAnalytics::SetTag("gdpr_consent", c.consent);
        VideoADManager::MissionPlayCounter = c.counter;
        VideoADManager::ShowInterstitial(c.max);
        EXPECT_EQ(VideoADManager::Showing().has_value(), c.shown);
        EXPECT_EQ(VideoADManager::MissionPlayCounter, c.counterAfter);
        // Lets the ad end after five seconds and its unit load again, so each row starts with an
        // ad ready and none showing.
        Run(7.f);
    }
    EXPECT_TRUE(grants.empty());
}

TEST_F(AdsTest, RequestsWithoutReasonOrEligibilityOpenNothing) {
    Start(Settings({kPlacementAdsNetwork}));
    Settle();
    // The request is still counted under its reason, None, although no overlay opens.
    VideoADManager::ShowRewardVideo(ADReason::None);
    EXPECT_FALSE(VideoADManager::LoadingOverlay());
    EXPECT_EQ(TarvikAnalytics::GetTagInt("vid_req_None", 0), 1);

    VideoADManager::Reset();
    AdSettings none = Settings({kPlacementAdsNetwork});
    none.DAPercent = 0;  // nobody's percentile is below 0
    // Started twice on purpose: the tag reaches 2, one for each start, and the extra reload in
    // Settle adds nothing.
    Start(none);
    Start(none);
    Settle();
    EXPECT_EQ(TarvikAnalytics::GetTagInt("ad_not_eligible", 0), 2);
    EXPECT_FALSE(VideoADManager::RewardADAvailable());
    VideoADManager::ShowRewardVideo(ADReason::Energy);
    EXPECT_FALSE(VideoADManager::LoadingOverlay());
    // No load was ever requested, so a player without ads costs the network no traffic.
    EXPECT_EQ(VideoADManager::Network(kPlacementAdsNetwork).Loads(), 0);
}

TEST_F(AdsTest, ConsentDecidesPersonalisedRequestsOfNetworkFive) {
    for (int consent : {1, 0}) {
        VideoADManager::Reset();
        // Set before Start, because a load is marked as personalised or not when it is requested.
        TarvikAnalytics::SetTag("gdpr_consent", consent);
        Start(Settings({kConsentAdsNetwork}));
        Settle();
        EXPECT_TRUE(VideoADManager::Network(kConsentAdsNetwork).Ready(AdKind::Rewarded));
        // Without consent the ad still loads and is ready; only the personalised mark is missing.
        EXPECT_EQ(VideoADManager::Network(kConsentAdsNetwork).Personalised(AdKind::Rewarded), consent == 1);
    }
    // Tags survive VideoADManager::Reset, yet two starts leave this at 1: it is a flag, not a
    // count.
    EXPECT_EQ(TarvikAnalytics::GetTagInt("ads5_initialized", 0), 1);
}

TEST_F(AdsTest, LoadErrorsAndFillRateLeaveUnitsToLoadAgain) {
    VideoADManager::Behaviour.loadError = "network down";
    Start(Settings({kPlacementAdsNetwork}));
    Settle();
    SimulatedAdNetwork& net = VideoADManager::Network(kPlacementAdsNetwork);
    EXPECT_FALSE(net.Ready(AdKind::Rewarded));
    // A failed load must not leave the unit marked as loading, or a later reload could pass it
    // over.
    EXPECT_FALSE(net.Loading(AdKind::Rewarded));
    net.behaviour.loadError.clear();
    // Every other draw misses the fill rate of one half.
    std::vector<float> draws = {0.7f, 0.2f};
    std::size_t i = 0;
    // Against a rate of 0.5 the draw 0.7 misses and 0.2 fills, and the two take turns.
    net.random = [&] { return draws[i++ % draws.size()]; };
    net.behaviour.fillRate = 0.5f;
    VideoADManager::ReloadALLSystems();
    Run(1.2f);
    const int filled = int(net.Ready(AdKind::Rewarded)) + int(net.Ready(AdKind::Segmented)) +
                       int(net.Ready(AdKind::Interstitial));
    // Three units with alternating draws give one fill if the turn starts with a miss and two if
    // it starts with a fill, so both counts are accepted.
    EXPECT_GE(filled, 1);
    EXPECT_LE(filled, 2);
    // The text of the load error also reaches the events file, where the failed load can be traced
    // later.
    EXPECT_NE(File(VideoADManager::EventsFile).find("network down"), std::string::npos);
}
}  // namespace
