/*
 * Runs rewarded, segmented and interstitial ads on two simulated networks and pays out the
 * rewards. Configure stores the settings, and InitADSystems must then succeed before
 * ReloadALLSystems loads anything. A rewarded request opens a waiting overlay that goes through
 * the configured networks in order, giving each a limited time; an interstitial opens at once or
 * not at all. A completed rewarded show leaves a ticket that a later Tick grants. Overlays, shows,
 * retries and grants advance only through Tick, and all of them share one lazily created state
 * object.
 */
#include "services/VideoADManager.h"

#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/app/Services.h"
#include "engine/platform/Device.h"
#include "services/LocalRecords.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikDebug.h"
#include "services/TarvikPlugin.h"

int VideoADManager::MissionPlayCounter = 0;
ADReason VideoADManager::CurReason = ADReason::None;
AdBehaviour VideoADManager::Behaviour;
bool VideoADManager::UseLocalNetworks = false;
std::function<void(const AdTicket&)> VideoADManager::GrantReward;
std::function<void(int, const char*)> VideoADManager::Finished;
std::function<void(bool)> VideoADManager::ShowingChanged;

namespace {
constexpr std::size_t kMaxEventsBytes = 128 * 1024;
// The published test units the networks serve in test mode (one unit for both
// rewarded kinds).
constexpr const char* kTestRewardedUnit = "test-rewarded";
constexpr const char* kTestInterstitialUnit = "test-interstitial";

// Kept in one object so that Reset can forget everything by dropping it.
struct State {
    AdSettings settings;
    SimulatedAdNetwork consent{kConsentAdsNetwork}, placement{kPlacementAdsNetwork};
    bool prepared = false, consentAsked = false, personalised = false;
    // Set while a start is running or has succeeded, so Initialize is not called twice; a failed
    // start clears its flag and a later call tries again.
    bool startedConsent = false, startedPlacement = false;
    std::optional<VideoADManager::Overlay> overlay;
    std::optional<VideoADManager::Show> showing;
    std::deque<AdTicket> pending;  // completed rewarded ads, granted on the next tick
    // Ids of tickets already granted. Ids count up from nextTicket and do not repeat within one
    // state.
    std::set<int> granted;
    int nextTicket = 1;
    // Seconds left; a negative value means that no retry is due.
    float retryIn = -1;  // a failed open's reload of network 5
};
std::unique_ptr<State>& Ptr() {
    static std::unique_ptr<State> s;
    return s;
}
// Creates the state on first use and again after Reset. A reference obtained here dies with Reset,
// so do not keep one across it.
State& S() {
    if (!Ptr()) Ptr() = std::make_unique<State>();
    return *Ptr();
}

// Appends one JSON line to the events file. Invalid UTF-8, for instance in a network's error text,
// is replaced, because dump would throw on it by default.
void Event(const char* name, nlohmann::json fields = nlohmann::json::object()) {
    fields["time"] = LocalRecords::WallTime();
    fields["event"] = name;
    LocalRecords::AppendLine(VideoADManager::EventsFile,
                             fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kMaxEventsBytes);
}

SimulatedAdNetwork* NetworkOf(int system) {
    if (system == kConsentAdsNetwork) return &S().consent;
    if (system == kPlacementAdsNetwork) return &S().placement;
    return nullptr;  // not supported here: never has an ad ready
}

std::string UnitOf(int system, AdKind kind) {
    const AdSettings& st = S().settings;
    // Decided before the key lookup, so in test mode a network without a Keys entry still gets a
    // unit. Outside test mode such a network gets an empty unit, which LoadUnit takes as nothing
    // to load.
    if (st.TestADUnits) return kind == AdKind::Interstitial ? kTestInterstitialUnit : kTestRewardedUnit;
    auto it = st.Keys.find(system);
    if (it == st.Keys.end()) return {};
    switch (kind) {
        case AdKind::Rewarded: return it->second.RewardVideo;
        case AdKind::Segmented: return it->second.SegmentedRewardVideo;
        case AdKind::Interstitial: return it->second.Interstitial;
    }
    return {};
}

std::string KeyOf(int system) {
    auto it = S().settings.Keys.find(system);
    return it == S().settings.Keys.end() ? std::string() : it->second.Key;
}

void Toast(const std::string& key) { TarvikPlugin::ShowToast(TarvikPlugin::Text ? TarvikPlugin::Text(key) : key); }

// Loads one unit of a network; a load error clears its flags, so the next
// reload tries again.
void LoadUnit(int system, AdKind kind) {
    SimulatedAdNetwork* net = NetworkOf(system);
    // Makes repeated reloads harmless: a network that has not started, or a unit that is ready or
    // loading, is left alone.
    if (!net || !net->Initialized() || net->Ready(kind) || net->Loading(kind)) return;
    // Network 5 loads an interstitial only when it is the one chosen to show them.
    if (kind == AdKind::Interstitial && system == kConsentAdsNetwork && S().settings.IntADSystem != system) return;
    const std::string unit = UnitOf(system, kind);
    if (unit.empty()) return;
    const bool personalised = system == kConsentAdsNetwork && S().personalised;
    // The callback captures copies, so it does not depend on this call's locals when the answer
    // arrives.
    if (!net->Load(kind, unit, personalised, [system, kind, unit](bool ok, const std::string& error) {
            Event(ok ? "loaded" : "load_failed",
                  {{"network", system}, {"kind", AdKindName(kind)}, {"unit", unit}, {"error", error}});
            if (!ok) {
                TarvikDebug::Log("Ads: network " + std::to_string(system) + " could not load " + AdKindName(kind) +
                                 ": " + error);
                return;
            }
            if (system == kConsentAdsNetwork && kind != AdKind::Interstitial)
                TarvikAnalytics::AddTag(kind == AdKind::Rewarded ? "ads5_rewarded_loaded" : "ads5_segmented_loaded", 1);
        }))
        return;
    nlohmann::json fields = {{"network", system}, {"kind", AdKindName(kind)}, {"unit", unit}};
    if (system == kConsentAdsNetwork) fields["npa"] = !personalised;  // only network 5 asks for consent
    Event("load", std::move(fields));
}

void LoadAll(int system) {
    for (AdKind k : {AdKind::Rewarded, AdKind::Segmented, AdKind::Interstitial}) LoadUnit(system, k);
}

// Network 5 asks for consent once per process: personalised requests only
// when the player has agreed, otherwise every request is marked "npa".
void ConsentStep() {
    State& s = S();
    if (!s.consentAsked) {
        // Set before the read, so an unreadable tag is reported once and not on every reload.
        s.consentAsked = true;
        // -1 stands for no answer and also remains after a failed read; only a stored 1 allows
        // personalised requests.
        int answer = -1;
        try {
            answer = TarvikAnalytics::GetTagInt("gdpr_consent", -1);
        } catch (const std::exception& e) {
            TarvikDebug::LogWarning(std::string("Ads: consent unreadable, non-personalised ads: ") + e.what());
        }
        s.personalised = answer == 1;
        Event("consent", {{"network", kConsentAdsNetwork}, {"personalised", s.personalised}});
    }
    if (!s.startedConsent) {
        // Set before the call, so that a failure answered from inside Initialize can still clear
        // it.
        s.startedConsent = true;
        s.consent.Initialize(KeyOf(kConsentAdsNetwork), s.settings.TestADUnits, [](bool ok, const std::string& error) {
            Event(ok ? "initialized" : "init_failed", {{"network", kConsentAdsNetwork}, {"error", error}});
            if (!ok) {
                S().startedConsent = false;
                TarvikDebug::Log("Ads: network 5 did not start: " + error);
                return;
            }
            TarvikAnalytics::SetTag("ads5_initialized", 1);
            LoadAll(kConsentAdsNetwork);
        });
    }
    // Has no effect while the network is still starting, since LoadUnit checks for that; the
    // callback above then does the first load.
    LoadAll(kConsentAdsNetwork);
}

void EndShow(AdOutcome outcome) {
    State& s = S();
    if (!s.showing) return;
    // Copied because the reset below destroys the original, and the ticket is needed to the end.
    // With the show already cleared, the hooks see no ad on screen.
    const AdTicket t = s.showing->ticket;
    s.showing.reset();
    Event(AdOutcomeName(outcome),
          {{"ticket", t.id}, {"network", t.network}, {"kind", AdKindName(t.kind)}, {"reason", ADReasonName(t.reason)}});
    // Only queued here: the grant comes with a later GrantPending, after the hooks below have been
    // told that the ad is over. Interstitials earn nothing.
    if (outcome == AdOutcome::Completed && t.kind != AdKind::Interstitial) s.pending.push_back(t);
    if (outcome == AdOutcome::Skipped)
        TarvikDebug::Log(std::string("Ads: skipped, no reward for ") + ADReasonName(t.reason));
    if (VideoADManager::ShowingChanged) VideoADManager::ShowingChanged(false);
    if (VideoADManager::Finished) VideoADManager::Finished(t.network, AdOutcomeName(outcome));
    // The unit was used up: load the next ad of it.
    LoadUnit(t.network, t.kind);
}

// Opens the network's ad of `kind`; false when the open failed (already
// reported and toasted).
bool Open(int system, AdKind kind, ADReason reason) {
    State& s = S();
    SimulatedAdNetwork* net = NetworkOf(system);
    if (!net || !net->Ready(kind)) return false;
    // The id is used up even when the open fails, so ticket numbers in the events can have gaps.
    AdTicket t{s.nextTicket++, reason, system, kind, net->Unit(kind)};
    if (!net->Open(kind)) {
        Event("open_failed", {{"ticket", t.id}, {"network", system}, {"kind", AdKindName(kind)}});
        TarvikDebug::LogWarning("Ads: network " + std::to_string(system) + " failed to open its ad");
        Toast("ad_not_available");
        if (VideoADManager::Finished) VideoADManager::Finished(0, AdOutcomeName(AdOutcome::Failed));
        // Network 5 waits out a delay counted down in Tick and then everything is reloaded;
        // another network reloads just this unit at once.
        if (system == kConsentAdsNetwork) s.retryIn = VideoADManager::RetryAfterFailedOpen;
        else LoadUnit(system, kind);
        return false;
    }
    // A negative length becomes 0, so such a show ends, or becomes closable, at its first step.
    const float length = std::max(0.f, VideoADManager::Behaviour.adSeconds);
    s.showing = VideoADManager::Show{t, length, length, false};
    Event("open", {{"ticket", t.id},
                   {"network", system},
                   {"kind", AdKindName(kind)},
                   {"unit", t.unit},
                   {"reason", ADReasonName(reason)}});
    if (VideoADManager::ShowingChanged) VideoADManager::ShowingChanged(true);
    return true;
}

void GiveUp(const char* why) {
    State& s = S();
    // Cleared before the hooks run, so a Finished handler that requests another ad is not turned
    // away because of the old overlay.
    s.overlay.reset();
    Event("not_available", {{"why", why}});
    Toast("ad_not_available");
    if (VideoADManager::Finished) VideoADManager::Finished(0, "none");
}

void PickNext() {
    State& s = S();
    VideoADManager::Overlay& o = *s.overlay;
    o.waited = 0;
    // The counter is both the next index and the number of networks tried. With ADSystems {6, 5},
    // the first call takes index 0 (network 6) and leaves 1, the second takes network 5 and leaves
    // 2. Callers must make sure that an entry is left.
    o.network = s.settings.ADSystems[std::size_t(o.checked)];
    ++o.checked;
    TarvikDebug::Log("Ads: waiting on network " + std::to_string(o.network));
    Event("overlay_network", {{"network", o.network}, {"checked", o.checked}});
    VideoADManager::ReloadALLSystems();
}

void OpenOverlay(bool segmented, ADReason reason) {
    State& s = S();
    // One ad at a time: a request made during an overlay or a show is dropped, not queued.
    if (s.overlay || s.showing) {
        TarvikDebug::Log("Ads: an ad is already on its way; this request waits for nothing");
        return;
    }
    if (s.settings.ADSystems.empty()) {
        GiveUp("no networks configured");
        return;
    }
    s.overlay = VideoADManager::Overlay{segmented, reason, 0, 0, 0};
    PickNext();
}

void StepOverlay(float dt) {
    State& s = S();
    if (!s.overlay || s.showing) return;
    VideoADManager::Overlay& o = *s.overlay;
    const AdKind kind = o.segmented ? AdKind::Segmented : AdKind::Rewarded;
    if (SimulatedAdNetwork* net = NetworkOf(o.network); net && net->Ready(kind)) {
        const ADReason reason = o.reason;
        s.overlay.reset();
        Open(o.network, kind, reason);
        return;
    }
    o.waited += dt;
    // The limit itself still counts as waiting: with a delay of 3 and steps of one second, the
    // third step (3 <= 3) stays and the fourth moves on.
    if (o.waited <= s.settings.ADSystemDelay) return;
    // ExclusiveAd gives up after the first network instead of trying the rest of the list.
    if (o.checked >= int(s.settings.ADSystems.size()) || s.settings.ExclusiveAd) GiveUp("no network had an ad ready");
    else PickNext();
}

void StepShow(float dt) {
    State& s = S();
    if (!s.showing) return;
    // Refers into the show that EndShow destroys, so nothing may use it after those calls.
    VideoADManager::Show& sh = *s.showing;
    sh.remaining = std::max(0.f, sh.remaining - dt);
    switch (VideoADManager::Behaviour.script) {
        // Here time only makes the ad closable; the show ends through PlayerSkip or PlayerClose.
        case AdScript::Player: sh.closable = sh.remaining <= 0; break;
        case AdScript::Skip:
            // The scripted viewer skips half-way.
            if (sh.remaining <= 0.5f * sh.length) EndShow(AdOutcome::Skipped);
            break;
        default:
            if (sh.remaining <= 0) EndShow(AdOutcome::Completed);
            break;
    }
}

void RequestRewarded(ADReason reason, bool segmented) {
    // An ineligible player's request leaves no event, no counter and no change of CurReason.
    if (!VideoADManager::IsEligibleForAd()) return;
    VideoADManager::CurReason = reason;
    Event("request", {{"reason", ADReasonName(reason)}, {"kind", segmented ? "segmented" : "rewarded"}});
    // A request with reason None is logged and counted but opens nothing. The counter below also
    // rises when the overlay is refused, so it counts requests, not ads shown.
    if (reason != ADReason::None) OpenOverlay(segmented, reason);
    TarvikAnalytics::AddTag(std::string("vid_req_") + ADReasonName(reason), 1);
}

void GrantPending() {
    State& s = S();
    std::deque<AdTicket> due;
    // Taking the whole queue first keeps the loop valid if a reward hook causes another ticket to
    // be queued; that one waits for the next call.
    due.swap(s.pending);
    for (const AdTicket& t : due) {
        // The id is recorded before the hook runs, so each ticket is tried once, even if its hook
        // throws. The finish counter below rises in that case too.
        if (!s.granted.insert(t.id).second) continue;
        Event("reward", {{"ticket", t.id}, {"network", t.network}, {"reason", ADReasonName(t.reason)}});
        try {
            if (VideoADManager::GrantReward) VideoADManager::GrantReward(t);
        } catch (const std::exception& e) {
            TarvikDebug::LogError(std::string("Ads: the reward failed: ") + e.what());
        }
        TarvikAnalytics::AddTag(std::string("vid_finish_") + ADReasonName(t.reason), 1);
    }
    if (!due.empty()) VideoADManager::ReloadALLSystems();
}
}  // namespace

void VideoADManager::Init(bool startWithFullCounter) {
    // 1000 lets the first interstitial through for any threshold up to 1000; with 0 the counter
    // must first climb to the threshold.
    MissionPlayCounter = startWithFullCounter ? 1000 : 0;
    CurReason = ADReason::None;
}

void VideoADManager::Configure(const AdSettings& settings) {
    AdSettings& s = S().settings;
    // The name s refers to the stored copy, so the corrections below do not touch the caller's
    // settings.
    s = settings;
    // With a delay of zero or less, a network would be given up at the first step in which time
    // passes.
    if (s.ADSystemDelay <= 0) s.ADSystemDelay = 3;
    // The local setup fills in only when no network is configured, and it lifts the percentile and
    // memory limits so that every player is eligible.
    if (UseLocalNetworks && s.ADSystems.empty()) {
        s.ADSystems = {kPlacementAdsNetwork, kConsentAdsNetwork};
        s.IntADSystem = kPlacementAdsNetwork;
        s.DAPercent = 100;
        s.MinRam = 0;
        s.TestADUnits = true;
        // Counts that are already positive are kept; the others become 3.
        for (int* count : {&s.IntADHangarCount, &s.IntADCareerCount, &s.IntADSurvivalCount, &s.IntADOnlineCount})
            if (*count <= 0) *count = 3;
        // Indexing creates a missing entry, and a configured key is kept: network 6 without one
        // gets "local-6".
        for (int n : {kConsentAdsNetwork, kPlacementAdsNetwork})
            if (s.Keys[n].Key.empty()) s.Keys[n].Key = "local-" + std::to_string(n);
        TarvikDebug::Log("Ads: the simulated networks 6 and 5 serve this run");
    }
}

const AdSettings& VideoADManager::Settings() { return S().settings; }

bool VideoADManager::IsEligibleForAd() {
    const AdSettings& st = S().settings;
    engine::IDevice* device = engine::Kernel().device;
    const int ram = device ? device->SystemMemoryMB() : 0;
    // The percentile runs from 0 to 99 and the comparison is strict: 100 admits everyone, 0
    // nobody, and 30 admits 0 to 29. Without a device the memory counts as 0, so only a MinRam of
    // 0 or less passes.
    return TarvikAnalytics::DAPercent() < st.DAPercent && ram >= st.MinRam;
}

void VideoADManager::InitADSystems() {
    State& s = S();
    if (!IsEligibleForAd()) {
        TarvikAnalytics::AddTag("ad_not_eligible", 1);
        Event("not_eligible");
        return;
    }
    // The networks get copies, so a later change of Behaviour reaches them only through another
    // call here, whereas the show length and script are read from Behaviour directly.
    s.consent.behaviour = Behaviour;
    s.placement.behaviour = Behaviour;
    // Opens ReloadALLSystems for both networks, though only network 6 is started here; network 5
    // starts in the first reload, after the consent tag is read.
    s.prepared = true;
    if (!s.startedPlacement) {
        s.startedPlacement = true;
        s.placement.Initialize(
            KeyOf(kPlacementAdsNetwork), s.settings.TestADUnits, [](bool ok, const std::string& error) {
                Event(ok ? "initialized" : "init_failed", {{"network", kPlacementAdsNetwork}, {"error", error}});
                if (!ok) {
                    S().startedPlacement = false;
                    TarvikDebug::Log("Ads: network 6 did not start: " + error);
                }
            });
    }
}

void VideoADManager::ReloadALLSystems() {
    State& s = S();
    if (!s.prepared || !IsEligibleForAd()) return;
    LoadAll(kPlacementAdsNetwork);
    ConsentStep();
}

bool VideoADManager::RewardADAvailable() {
    return IsEligibleForAd() && (S().placement.Ready(AdKind::Rewarded) || S().consent.Ready(AdKind::Rewarded));
}

bool VideoADManager::SegmentedRewardADAvailable() {
    return IsEligibleForAd() && (S().consent.Ready(AdKind::Segmented) || S().placement.Ready(AdKind::Segmented));
}

void VideoADManager::ShowRewardVideo(ADReason reason) { RequestRewarded(reason, false); }

void VideoADManager::ShowSegmentedRewardVideo(ADReason reason) { RequestRewarded(reason, true); }

void VideoADManager::ShowInterstitial(int maxPlayCounter) {
    if (!IsEligibleForAd() || MissionPlayCounter < maxPlayCounter) return;
    // Reset before the checks below, so a call that ends without an ad still starts the count
    // again.
    MissionPlayCounter = 0;
    int consent = -1;
    try {
        consent = TarvikAnalytics::GetTagInt("gdpr_consent", -1);
    } catch (const std::exception&) {
    }
    // No interstitial until the player has answered the consent question; an unreadable tag counts
    // as unanswered. A refusal does not stop the ad.
    if (consent == -1) return;
    CurReason = ADReason::Interstitial;
    const int system = S().settings.IntADSystem;
    Event("request", {{"reason", "Interstitial"}, {"network", system}});
    if (S().showing || S().overlay) {
        TarvikDebug::Log("Ads: an ad is on screen; no interstitial now");
    } else if (SimulatedAdNetwork* net = NetworkOf(system); net && net->Ready(AdKind::Interstitial)) {
        Open(system, AdKind::Interstitial, ADReason::Interstitial);
    } else if (system == kConsentAdsNetwork) {
        TarvikDebug::LogError("Interstitial ad is not ready yet.");
    }
    TarvikDebug::Log("Ads: interstitial requested");
    TarvikAnalytics::AddTag("vid_req_Interstitial", 1);
}

void VideoADManager::Tick(float unscaledSeconds) {
    State& s = S();
    // Negative time would lengthen the countdowns, so it counts as none.
    const float dt = std::max(0.f, unscaledSeconds);
    // Runs first, so an ad that StepShow completes further down is granted in the next Tick, not
    // in this one.
    GrantPending();
    s.consent.Tick(dt);
    s.placement.Tick(dt);
    if (s.retryIn >= 0) {
        s.retryIn -= dt;
        // The step below zero triggers the reload and also leaves the timer idle, so it fires once
        // per failed open.
        if (s.retryIn < 0) ReloadALLSystems();
    }
    // Shows step before overlays, so an ad opened by the overlay does not lose this tick's time.
    // The networks were ticked earlier, so the overlay sees their latest state.
    StepShow(dt);
    StepOverlay(dt);
}

const std::optional<VideoADManager::Overlay>& VideoADManager::LoadingOverlay() { return S().overlay; }
const std::optional<VideoADManager::Show>& VideoADManager::Showing() { return S().showing; }

void VideoADManager::PlayerSkip() {
    // Skipping works until the ad becomes closable and PlayerClose only from then on, so at any
    // moment of a show just one of the two has an effect.
    if (S().showing && !S().showing->closable) EndShow(AdOutcome::Skipped);
}

void VideoADManager::PlayerClose() {
    if (S().showing && S().showing->closable) EndShow(AdOutcome::Completed);
}

SimulatedAdNetwork& VideoADManager::Network(int system) {
    // Any number other than network 5 gives network 6, unlike NetworkOf, which answers null for an
    // unknown one.
    return system == kConsentAdsNetwork ? S().consent : S().placement;
}

// Counts tickets whose grant was attempted, including those whose hook threw.
int VideoADManager::GrantedCount() { return int(S().granted.size()); }

void VideoADManager::Reset() {
    // Drops settings, networks, the current show and ungranted tickets. The hooks, Behaviour and
    // UseLocalNetworks are separate statics and keep their values.
    Ptr().reset();
    MissionPlayCounter = 0;
    CurReason = ADReason::None;
}
