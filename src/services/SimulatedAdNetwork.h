#pragma once
// One simulated ad network: it starts after a latency, loads one ad per unit
// kind (latency, fill rate, an injectable error), shows a loaded ad for a
// number of seconds and reports how it ended. Time advances only by Tick, so
// a test drives every state, and every state is readable.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "services/AdTypes.h"

class SimulatedAdNetwork {
public:
    using Done = std::function<void(bool ok, const std::string& error)>;

    explicit SimulatedAdNetwork(int system) : system_(system) {}
    int System() const { return system_; }

    AdBehaviour behaviour;
    // Draws of the fill rate (0..1); tests put a fixed sequence here.
    std::function<float()> random;

    // Starts the network with its application key; `done` runs when it is up
    // (after initSeconds) or at once with an error for an empty key.
    void Initialize(const std::string& key, bool testMode, Done done);
    bool Initialized() const { return initialized_; }
    bool TestMode() const { return testMode_; }

    // Loads an ad of `kind` for `unit`; `done` runs after loadSeconds. Refused
    // (false) while not initialized, loading, or holding an unshown ad.
    bool Load(AdKind kind, const std::string& unit, bool personalised, Done done);
    bool Ready(AdKind kind) const { return units_[Index(kind)].ready; }
    bool Loading(AdKind kind) const { return units_[Index(kind)].loading; }
    const std::string& Unit(AdKind kind) const { return units_[Index(kind)].unit; }
    bool Personalised(AdKind kind) const { return units_[Index(kind)].personalised; }
    int Loads() const { return loads_; }

    // Opens the loaded ad; false when nothing is loaded or the script fails
    // the open. Either way the ad is used up: a shown ad is no longer ready.
    bool Open(AdKind kind);

    void Tick(float seconds);

private:
    struct UnitState {
        std::string unit;
        bool ready = false, loading = false, personalised = false;
        float wait = 0;
        Done done;
    };
    static std::size_t Index(AdKind kind) { return static_cast<std::size_t>(kind); }
    float Draw();

    int system_;
    bool initialized_ = false, initializing_ = false, testMode_ = false;
    float initWait_ = 0;
    Done initDone_;
    std::array<UnitState, 3> units_{};
    int loads_ = 0;
    std::uint32_t seed_ = 0x9E3779B9u;
};
