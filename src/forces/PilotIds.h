#pragma once
// Pilot identities of the AI units: a prefix and a number drawn once per spawn.
#include <string>

struct PilotIds {
    static constexpr int MinNumber = 111111;
    static constexpr int MaxNumber = 999999;  // excluded
    // Uniform integer in [111111, 999999) from the game's shared generator.
    static int RandomNumber();
    static std::string AIAir();        // "AIA{n}": endless and career enemy aircraft
    static std::string AIGround();     // "AIG{n}": endless and career ground units
    static std::string AISupport();    // "AIS{n}": support aircraft, tutorial targets
    static std::string Naval();        // "AIG-{0}": the fixed text of naval units
    // Online participants: "bot-…" ids are flown by this device's AI.
    static bool IsBotId(const std::string& id) { return id.rfind("bot-", 0) == 0; }
};
