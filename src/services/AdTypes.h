#pragma once
// What the ad services and their callers share: why an ad is shown, the kinds
// of ad unit, how a shown ad ended, and how the simulated networks behave.
#include <string>

// Why an ad is shown (its name makes the "vid_req_"/"vid_finish_" tags).
enum class ADReason {
    None = 0,
    Gold = 1,
    Money = 2,
    Energy = 3,
    WeaponAmmo = 4,
    EquipmentAmmo = 5,
    SpinWheel = 6,
    Interstitial = 7
};
const char* ADReasonName(ADReason reason);

// The ad networks this edition can serve (the database's ADSystem numbers).
constexpr int kConsentAdsNetwork = 5;
constexpr int kPlacementAdsNetwork = 6;

enum class AdKind { Rewarded = 0, Segmented = 1, Interstitial = 2 };
const char* AdKindName(AdKind kind);

enum class AdOutcome { Completed, Skipped, Failed };
const char* AdOutcomeName(AdOutcome outcome);

// How the simulated networks answer (`--ads` of a run):
// Player: the ad plays until the player closes or skips it (a window);
// Complete / Skip: every ad runs its length and then completes / is skipped;
// Fail: ads load but fail to open; None: no ad ever fills.
enum class AdScript { Player, Complete, Skip, Fail, None };
bool AdScriptFromName(const std::string& name, AdScript& out);

struct AdBehaviour {
    AdScript script = AdScript::Complete;
    float initSeconds = 0.5f;  // until the network reports its start
    float loadSeconds = 1.0f;  // latency of one load
    float fillRate = 1.0f;     // share of loads that bring an ad
    float adSeconds = 5.0f;    // length of one ad
    std::string loadError;     // non-empty: every load fails with this text
};
