// The radio: each command's clips rotate from one shared counter, calls play
// one after another and only in the strike, the player's language picks the
// clip set, and the shipped clips exist for both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/GameDic.h"
#include "engine/app/Services.h"
#include "engine/audio/NullAudio.h"
#include "flow/GameManager.h"
#include "missions/MissionSounds.h"
#include "missions/RadioCalls.h"

namespace {
class RadioTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedAudio_ = engine::Kernel().audio;
        engine::Kernel().audio = &audio_;
        savedLang_ = GameDic::Lang;
        lang_.EnumLang = EnumLangs::en;
        GameDic::Lang = &lang_;
        savedMode_ = GameManager::GameMode;
        GameManager::GameMode = GameMODE::Strike;
        MissionSounds::Reset();
        RadioCalls::Reset();
    }
    void TearDown() override {
        RadioCalls::Reset();
        MissionSounds::Reset();
        engine::Kernel().audio = savedAudio_;
        GameDic::Lang = savedLang_;
        GameManager::GameMode = savedMode_;
    }
    // The radio's steps over `seconds` of sound.
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += 0.02) {
            RadioCalls::Step();
            audio_.Update(0.02);
        }
    }
    std::vector<std::string> Calls() const {
        std::vector<std::string> out;
        for (const auto& s : MissionSounds::Played())
            if (s.rfind("radio:", 0) == 0) out.push_back(s.substr(6));
        return out;
    }
    static int Of(RADIO_COMMAND c) { return static_cast<int>(c); }

    engine::NullAudio audio_;
    GameLang lang_;

private:
    engine::IAudio* savedAudio_ = nullptr;
    GameLang* savedLang_ = nullptr;
    GameMODE savedMode_ = GameMODE::Hangar;
};
}  // namespace

TEST_F(RadioTest, EveryCommandHasClipsInBothLanguages) {
    for (const char* lang : {"en", "fa"})
        for (RADIO_COMMAND c : {RADIO_COMMAND::Kill, RADIO_COMMAND::Death, RADIO_COMMAND::CommanderStartWave,
                                RADIO_COMMAND::PlayerStartWave}) {
            const auto& files = RadioCalls::Files(lang, c);
            EXPECT_GE(files.size(), 2u) << lang << " " << RadioCalls::Stem(c);
            for (const auto& f : files) EXPECT_EQ(f.rfind(std::string(lang) + "_" + RadioCalls::Stem(c) + "_", 0), 0u);
        }
}

TEST_F(RadioTest, CallsPlayOneAfterAnotherAndRotateOnOneSharedCounter) {
    const auto& kills = RadioCalls::Files("en", RADIO_COMMAND::Kill);
    const auto& deaths = RadioCalls::Files("en", RADIO_COMMAND::Death);
    ASSERT_FALSE(kills.empty());
    ASSERT_FALSE(deaths.empty());
    RadioCalls::Add(Of(RADIO_COMMAND::Kill));
    RadioCalls::Add(Of(RADIO_COMMAND::Kill));
    RadioCalls::Add(Of(RADIO_COMMAND::Death));
    RadioCalls::Add(4);   // no such command
    RadioCalls::Add(-1);  // nor this
    EXPECT_EQ(RadioCalls::Queued(), 3u);
    Run(0.1);
    ASSERT_EQ(Calls().size(), 1u);  // the second waits for the first to end
    Run(30);
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 3u);
    // Consecutive counter values: the two kills differ (there are several), and
    // the death's index follows on from theirs.
    const auto index = [](const std::vector<std::string>& list, const std::string& call) {
        return std::find(list.begin(), list.end(), call + ".wav") - list.begin();
    };
    const auto k1 = index(kills, calls[0]), k2 = index(kills, calls[1]), d = index(deaths, calls[2]);
    ASSERT_LT(k1, static_cast<long>(kills.size()));
    ASSERT_LT(k2, static_cast<long>(kills.size()));
    ASSERT_LT(d, static_cast<long>(deaths.size()));
    EXPECT_EQ(k2, (k1 + 1) % static_cast<long>(kills.size()));
    EXPECT_NE(calls[0], calls[1]);
}

TEST_F(RadioTest, OutsideTheStrikeTheQueueIsDroppedAndPersianHasItsOwnVoice) {
    struct Case {
        GameMODE mode;
        EnumLangs lang;
        std::size_t calls;
        const char* prefix;
    };
    const Case cases[] = {
        {GameMODE::Strike, EnumLangs::en, 2, "en_"},    {GameMODE::Strike, EnumLangs::fa, 2, "fa_"},
        {GameMODE::Strike, EnumLangs::fr, 2, "en_"},  // every language but Persian speaks English
        {GameMODE::StrikeEnding, EnumLangs::en, 0, ""}, {GameMODE::Hangar, EnumLangs::fa, 0, ""},
    };
    for (const Case& c : cases) {
        MissionSounds::Reset();
        RadioCalls::Reset();
        lang_.EnumLang = c.lang;
        GameManager::GameMode = GameMODE::Strike;
        RadioCalls::Add(Of(RADIO_COMMAND::CommanderStartWave));
        RadioCalls::Add(Of(RADIO_COMMAND::PlayerStartWave));
        GameManager::GameMode = c.mode;  // the mission ended (or never ran) before they could play
        Run(30);
        EXPECT_EQ(RadioCalls::Queued(), 0u);
        const auto calls = Calls();
        ASSERT_EQ(calls.size(), c.calls) << static_cast<int>(c.mode);
        for (const auto& call : calls) EXPECT_EQ(call.rfind(c.prefix, 0), 0u) << call;
    }
}
