#pragma once
// Rewarded, segmented rewarded and interstitial ads from the two simulated
// networks (5 and 6), and the waiting overlay that tries the configured
// networks in turn. Everything runs on the main thread and advances by Tick
// with unscaled time (the overlay may open over a paused screen, and the game
// clock stands still while an ad shows).
//
// Each shown ad carries its own ticket; a completed rewarded ad's ticket is
// granted exactly once, on the next Tick. Skipped or failed ads grant nothing.
// The screens read the overlay and the showing ad from here; rewards, the
// server report and muting go through hooks the upper layers fill.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/AdTypes.h"
#include "services/SimulatedAdNetwork.h"

struct AdNetworkKeys {
    std::string Key, RewardVideo, SegmentedRewardVideo, Interstitial;
};

// The database's ad configuration for the player's country tier.
struct AdSettings {
    std::vector<int> ADSystems;  // networks in order of preference
    bool ExclusiveAd = false;
    float ADSystemDelay = 3;
    int IntADSystem = 0;
    // Missions between interstitials after each kind of mission.
    int IntADHangarCount = 0, IntADCareerCount = 0, IntADSurvivalCount = 0, IntADOnlineCount = 0;
    int MinRam = 0;
    int DAPercent = 0;  // share of players who see ads
    bool TestADUnits = false;
    std::map<int, AdNetworkKeys> Keys;
};

struct AdTicket {
    int id = 0;
    ADReason reason = ADReason::None;
    int network = 0;
    AdKind kind = AdKind::Rewarded;
    std::string unit;
};

class VideoADManager {
public:
    struct Overlay {
        bool segmented = false;
        ADReason reason = ADReason::None;
        int network = 0;   // the network waited on
        int checked = 0;   // networks tried so far
        float waited = 0;  // seconds on this network
    };
    struct Show {
        AdTicket ticket;
        float length = 0, remaining = 0;
        bool closable = false;  // the countdown has run out (player script)
    };

    // Start of the run: the counter of missions since the last interstitial
    // starts full in the region that shows one after the first mission.
    static void Init(bool startWithFullCounter);
    static void Configure(const AdSettings& settings);
    static const AdSettings& Settings();
    static void InitADSystems();

    static bool IsEligibleForAd();
    static bool RewardADAvailable();
    static bool SegmentedRewardADAvailable();
    static void ShowRewardVideo(ADReason reason);
    static void ShowSegmentedRewardVideo(ADReason reason);
    static void ShowInterstitial(int maxPlayCounter);
    static void ReloadALLSystems();
    static void Tick(float unscaledSeconds);

    // For the screens.
    static const std::optional<Overlay>& LoadingOverlay();
    static const std::optional<Show>& Showing();
    static void PlayerSkip();
    static void PlayerClose();

    static int MissionPlayCounter;
    static ADReason CurReason;
    // How both simulated networks behave; set before InitADSystems.
    static AdBehaviour Behaviour;
    // The run asked for the simulated networks (--ads): a configuration that
    // names no network gets networks 6 and 5 with their test units, for every
    // player. Otherwise the database decides (the shipped one shows no ads).
    static bool UseLocalNetworks;
    static SimulatedAdNetwork& Network(int system);  // 5 or 6
    static int GrantedCount();

    // Hooks. GrantReward gives a completed ad's reward; Finished tells the
    // server how a request ended (network 0: no network served it);
    // ShowingChanged stops and restarts game time, audio and input.
    static std::function<void(const AdTicket&)> GrantReward;
    static std::function<void(int network, const char* outcome)> Finished;
    static std::function<void(bool showing)> ShowingChanged;

    static constexpr const char* EventsFile = "ads/events.jsonl";
    static constexpr float RetryAfterFailedOpen = 15.f;
    // Forgets all state (tests and a new run).
    static void Reset();
};
