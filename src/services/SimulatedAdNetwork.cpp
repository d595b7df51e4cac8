/*
 * Plays an ad network with countdowns instead of requests. Initialize and Load store a callback
 * and a wait, and Tick counts the waits down, settles the result and runs the callback. Load is
 * refused until the network is up, and Open uses up what a load made ready.
 */
#include "services/SimulatedAdNetwork.h"

void SimulatedAdNetwork::Initialize(const std::string& key, bool testMode, Done done) {
    testMode_ = testMode;
    // An empty key also switches off a network that was already up.
    if (key.empty()) {
        initialized_ = false;
        if (done) done(false, "no application key");
        return;
    }
    if (initialized_) {
        if (done) done(true, "");
        return;
    }
    initializing_ = true;
    initWait_ = behaviour.initSeconds;
    initDone_ = std::move(done);
    // Without latency the callback runs before Initialize returns; Load does the same.
    if (initWait_ <= 0) Tick(0);
}

bool SimulatedAdNetwork::Load(AdKind kind, const std::string& unit, bool personalised, Done done) {
    UnitState& u = units_[Index(kind)];
    if (!initialized_ || u.loading || u.ready) return false;
    u.unit = unit;
    u.loading = true;
    u.personalised = personalised;
    u.wait = behaviour.loadSeconds;
    u.done = std::move(done);
    ++loads_;
    if (u.wait <= 0) Tick(0);
    return true;
}

bool SimulatedAdNetwork::Open(AdKind kind) {
    UnitState& u = units_[Index(kind)];
    if (!u.ready) return false;
    u.ready = false;
    return behaviour.script != AdScript::Fail;
}

float SimulatedAdNetwork::Draw() {
    if (random) return random();
    // xorshift: a run's fills repeat with the run.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // The result lies between 0 and 0.9999, so a fill rate of 1 fills each draw and a rate of 0
    // fills none.
    return float(seed_ % 10000u) / 10000.f;
}

void SimulatedAdNetwork::Tick(float seconds) {
    if (initializing_) {
        initWait_ -= seconds;
        if (initWait_ <= 0) {
            initializing_ = false;
            initialized_ = true;
            // The state is settled and the callback moved out before it runs, so it may call Load
            // straight away.
            if (Done d = std::move(initDone_)) d(true, "");
        }
    }
    for (UnitState& u : units_) {
        if (!u.loading) continue;
        u.wait -= seconds;
        if (u.wait > 0) continue;
        u.loading = false;
        // An injected error goes before "no fill". A number is drawn only when neither that error
        // nor the None script decides, so a fixed test sequence is not used up by those cases.
        std::string error;
        if (!behaviour.loadError.empty()) error = behaviour.loadError;
        else if (behaviour.script == AdScript::None || Draw() >= behaviour.fillRate) error = "no fill";
        u.ready = error.empty();
        if (Done d = std::move(u.done)) d(u.ready, error);
    }
}
