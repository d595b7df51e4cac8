// fuzz-deps: engine_text engine_crypto engine_math src/database/StaticClass.cpp src/database/CommonDB.cpp
// src/database/CommonDBLoader.cpp src/database/AppStore.cpp src/database/DBRecords.cpp src/database/DBRow.cpp
// src/database/GameDic.cpp src/database/GameLang.cpp src/database/LangEnums.cpp src/database/DicFile.cpp
// src/profile/Cipher.cpp src/profile/CipherPassPhrase.cpp src/services/TarvikDebug.cpp CommonDB.LoadInfo must turn any
// text into a loaded database, the forced upgrade, or a DBError, never a crash; and a text that does not load must
// leave the live database exactly as it was. The first byte picks the form:
//   even: the rest is the whole database text;
//   odd:  the rest replaces the body of one section of the built-in text
//         (chosen by the first byte), so every record reader sees the input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "database/CommonDB.h"
#include "engine/base/Log.h"

namespace {
const char* const kSections[] = {
    "Game Info",        "Game Constants",     "Experiments",    "Deep Analytics", "AD Country Tier",
    "IAP Country Tier", "Push Notification",  "AD Config",      "AD System Keys 1", "Our Games",
    "Misssion Params",  "DFC Params",         "Control Parameters", "Default Client", "Spin Wheel",
    "Difficulty",       "Tip Of The Day",     "Gold",           "Spin Coupon",    "Special Packs",
    "Leagues",          "Operations",         "Endless Missions", "Career Missions", "Fighters",
    "Missiles",         "Ground Units"};

std::string WithBody(std::string text, const std::string& section, std::string_view body) {
    const std::string header = "\n#" + section + "\n";
    std::size_t at = text.find(header);
    if (at == std::string::npos) return text;
    std::size_t start = at + header.size();
    std::size_t end = text.find("\n#", start);
    if (end == std::string::npos) end = text.size();
    return text.replace(start, end - start, body);
}

struct Snapshot {
    std::string gameName, defaultRow;
    std::size_t fighters, missiles, sections;
    float fsm;
    static Snapshot Take() {
        return {CommonDB::GameName, CommonDB::DefaultUserRow, CommonDB::Fighters.size(), CommonDB::Missiles.size(),
                CommonDB::SectionRowCounts.size(), CommonDB::FighterSpeedMltplyr};
    }
    bool operator==(const Snapshot&) const = default;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string builtIn = [] {
        engine::Log::SetEchoToStderr(false);
        return CommonDB::CommonDBInfo();
    }();
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string text;
    if (data[0] % 2 == 0) {
        text = rest;
    } else {
        const char* section = kSections[(data[0] / 2) % std::size(kSections)];
        text = WithBody(builtIn, section, rest);
    }

    const Snapshot before = Snapshot::Take();
    std::string error;
    CommonDB::LoadOutcome outcome = CommonDB::TryLoadInfo(text, &error);
    if (outcome != CommonDB::LoadOutcome::Loaded && !(Snapshot::Take() == before)) std::abort();
    if (outcome == CommonDB::LoadOutcome::Failed && error.empty()) std::abort();
    if (outcome == CommonDB::LoadOutcome::Loaded) {
        // What the loader promises the rest of the game.
        if (CommonDB::Diffs.size() < std::size_t(Diff::Count) || CommonDB::Fighters.size() < 13 ||
            CommonDB::Missiles.size() < 17 || CommonDB::EnergyRechargeDur <= 0 || CommonDB::Leagues.size() < 2)
            std::abort();
        (void)CommonDB::LeaguePercent(int(size) * 997);
        (void)CommonDB::DailyReward(CommonDB::TrophyToLeague(int(size)), int(size % 5));
        (void)CommonDB::WheelInfo(int(size % 10), int(size));
        (void)CommonDB::RandomClientName();
    }
    return 0;
}
