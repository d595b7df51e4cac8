/*
 * Holds a queue of radio clips that Add fills and Step plays one at a time through MissionSounds.
 * Add picks the clip from the list that Files finds for the language and command, using one
 * counter for all commands. Reset empties the queue and draws a new start for that counter.
 */
#include "missions/RadioCalls.h"

#include <deque>
#include <map>
#include <random>

#include "database/GameDic.h"
#include "engine/base/Assets.h"
#include "engine/platform/FileOps.h"
#include "flow/GameManager.h"
#include "missions/MissionSounds.h"

namespace {
struct RadioState {
    std::deque<std::string> queue;
    int randomNo = 0;
    // The fixed seed gives the same series of draws in every run, as long as the calls to Reset
    // and Chance come in the same order.
    std::mt19937 dice{0x5ad10u};
    std::map<std::string, std::vector<std::string>> files;  // "<lang>_<stem>" -> its clips
};

RadioState& State() {
    static RadioState s;
    return s;
}
}  // namespace

const char* RadioCalls::Stem(RADIO_COMMAND command) {
    switch (command) {
        case RADIO_COMMAND::Kill: return "kill";
        case RADIO_COMMAND::Death: return "death";
        case RADIO_COMMAND::CommanderStartWave: return "commander_wave";
        case RADIO_COMMAND::PlayerStartWave: return "player_wave";
    }
    return "kill";
}

// The reference stays valid because map entries do not move when others are added. An empty result
// is kept as well, so clips added later are not noticed.
const std::vector<std::string>& RadioCalls::Files(const std::string& lang, RADIO_COMMAND command) {
    const std::string prefix = lang + "_" + Stem(command);
    auto& files = State().files;
    if (auto it = files.find(prefix); it != files.end()) return it->second;
    std::vector<std::string> list;
    for (int n = 1; n < 100; ++n) {
        const std::string name = prefix + "_" + std::to_string(n) + ".wav";
        // The first missing or empty file ends the list: with _1, _2 and _4 present, only two
        // clips are found.
        if (engine::fileops::SizeOf(engine::AssetPath("audio/radio/" + name)) <= 0) break;
        list.push_back(name);
    }
    return files[prefix] = std::move(list);
}

std::string RadioCalls::Language() { return GameDic::Lang && GameDic::Lang->EnumLang == EnumLangs::fa ? "fa" : "en"; }

void RadioCalls::Add(int command) {
    if (command < 0 || command > 3) return;
    const auto& list = Files(Language(), static_cast<RADIO_COMMAND>(command));
    if (list.empty()) return;
    RadioState& s = State();
    // The counter rises before use: from 3 it goes to 4, and with three clips 4 % 3 = 1 picks the
    // second.
    ++s.randomNo;
    s.queue.push_back(list[static_cast<std::size_t>(s.randomNo) % list.size()]);
}

void RadioCalls::Step() {
    RadioState& s = State();
    if (GameState::Mode != GameMODE::Strike) {
        s.queue.clear();
        // In modes other than the hangar, a call that has begun is left to finish.
        if (GameState::Mode == GameMODE::Hangar) MissionSounds::StopRadio();
        return;
    }
    if (s.queue.empty() || MissionSounds::RadioSpeaking()) return;
    const bool muted = GameManager::Me && GameManager::Me->PresentationMode;
    MissionSounds::PlayRadio(s.queue.front(), muted);
    s.queue.pop_front();
}

void RadioCalls::Reset() {
    RadioState& s = State();
    s.queue.clear();
    s.randomNo = std::uniform_int_distribution<int>(0, 9)(s.dice);
}

std::size_t RadioCalls::Queued() { return State().queue.size(); }

bool RadioCalls::Chance(float probability) {
    // Each call takes a draw from the same dice as Reset, so it also shifts later rotation starts.
    // A probability of 0 never passes.
    return std::uniform_real_distribution<float>(0.f, 1.f)(State().dice) < probability;
}
