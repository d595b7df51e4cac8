/*
 * Turns a match participant into quote-swapped JSON text and back, and makes up opponents near the
 * local player's strength. Reading works on a copy that replaces the object only when the whole
 * record is good. For bots, FillOnlineBot prefers a loaded profile and falls through to DrawBot
 * when there is none or it cannot be read. Both lean on the CommonDB tables for ranges, and ids
 * that came from text are compared with those tables only when InDatabase is called.
 */
#include "net/SharedPlayerData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

#include "database/CommonDB.h"
#include "database/StaticClass.h"
#include "engine/base/JsonDepth.h"
#include "profile/GameClient.h"
#include "profile/LiveProfile.h"
#include "services/TarvikDebug.h"

namespace {

// Each failure leaves as an exception derived from std::exception, so FillOnlineBot needs only one
// catch. stoi stops at the first non-digit: "12x" gives used 2 against a size of 3 and is refused.
int ParseInt(const SharedPlayerData::ProfileMap& map, const std::string& key) {
    auto it = map.find(key);
    if (it == map.end()) throw std::runtime_error("missing " + key);
    std::size_t used = 0;
    const int v = std::stoi(it->second, &used);  // throws on no number or out of range
    if (used != it->second.size()) throw std::runtime_error("not an integer: " + key);
    return v;
}

// `fighter` is a row index while No is a value stored in that row. The result -1 marks an index
// outside the table, which FillOnlineBot treats as unusable.
int FighterNo(int fighter) {
    const auto& all = CommonDB::Fighters;
    return fighter >= 0 && fighter < int(all.size()) ? all[std::size_t(fighter)].No : -1;
}

// Products in single precision, truncated toward zero.
int Trunc(float v) { return static_cast<int>(v); }

}  // namespace

// The side is not a parameter: `team` stays 0 until someone assigns it.
SharedPlayerData::SharedPlayerData(std::string id_, std::string name_, int league_, int fighter_, int slot1_,
                                   int slot2_, int slot3_, int mm_score_)
    : id(std::move(id_)),
      name(std::move(name_)),
      league(league_),
      fighter(fighter_),
      slot1(slot1_),
      slot2(slot2_),
      slot3(slot3_),
      mm_score(mm_score_) {}

SharedPlayerData::SharedPlayerData(const GameClient& p)
    : SharedPlayerData(GameClient::MainId(), p.name, CommonDB::TrophyToLeague(p.score), p.fighter_id, p.missile_slot_1,
                       p.missile_slot_2, p.missile_slot_3, p.mm_score) {}

// The result of Deserialize is dropped, so a bad text leaves a default participant. To tell the
// two apart, default-construct one and call Deserialize directly.
SharedPlayerData::SharedPlayerData(const std::string& serial) { Deserialize(serial); }

std::string SharedPlayerData::CleanName(const std::string& in) {
    std::string out;
    out.reserve(in.size());
    for (char ch : in) {
        // The cast keeps bytes from 0x80 up, and with them UTF-8 names: as a signed char they
        // would be negative and fall under the control character test.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f || ch == '\'' || ch == '"' || ch == '\\' || ch == '#') continue;
        out.push_back(ch);
    }
    return out;
}

std::string SharedPlayerData::Serialize() const {
    // ordered_json keeps insertion order, so the order of these assignments is the order of the
    // members in the text.
    nlohmann::ordered_json j;
    j["id"] = CleanName(id);
    j["name"] = CleanName(name);
    j["team"] = team;
    j["league"] = league;
    j["fighter"] = fighter;
    j["slot1"] = slot1;
    j["slot2"] = slot2;
    j["slot3"] = slot3;
    j["mm_score"] = mm_score;
    // The ignore handler drops bytes that are not valid UTF-8, where the default handler would
    // throw.
    std::string text = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::ignore);
    // Swapping every quote is reversible only because CleanName has already taken quotes,
    // apostrophes and backslashes out of the two text members.
    std::replace(text.begin(), text.end(), '"', '\'');
    return text;
}

bool SharedPlayerData::Deserialize(const std::string& strSerial) {
    std::string text = strSerial;
    // Text that already uses double quotes passes unchanged, so both spellings can be read.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\'' || c == '\\'; }, '"');
    const auto j = engine::ParseOutsideJson<nlohmann::json>(text);
    if (!j.is_object()) {
        TarvikDebug::LogWarning("SharedPlayerData: not a participant record");
        return false;
    }
    SharedPlayerData read = *this;
    try {
        // A member of the wrong type makes get throw a library exception that also derives from
        // std::exception, so it meets the same catch as the integer faults.
        const auto text_of = [&](const char* key, std::string& field) {
            if (j.contains(key)) field = j.at(key).get<std::string>();
        };
        const auto int_of = [&](const char* key, int& field) {
            if (!j.contains(key)) return;
            const auto& v = j.at(key);
            if (!v.is_number_integer()) throw std::runtime_error(std::string(key) + " is not an integer");
            const auto n = v.get<long long>();
            // The range is tested before narrowing, so 5000000000 is refused instead of being cut
            // to some other int.
            if (n < -1000000 || n > 1000000) throw std::runtime_error(std::string(key) + " is out of range");
            field = static_cast<int>(n);
        };
        text_of("id", read.id);
        text_of("name", read.name);
        int_of("team", read.team);
        int_of("league", read.league);
        int_of("fighter", read.fighter);
        int_of("slot1", read.slot1);
        int_of("slot2", read.slot2);
        int_of("slot3", read.slot3);
        int_of("mm_score", read.mm_score);
    } catch (const std::exception& e) {
        TarvikDebug::LogWarning(std::string("SharedPlayerData: ") + e.what());
        return false;
    }
    *this = std::move(read);
    return true;
}

// Deserialize accepts numbers up to a million either way, so this has to hold before the ids are
// used to index the tables.
bool SharedPlayerData::InDatabase() const {
    const int fighters = int(CommonDB::Fighters.size());
    const int missiles = int(CommonDB::Missiles.size());
    const auto slotOk = [&](int s) { return s >= -1 && s < missiles; };
    return fighter >= 0 && fighter < fighters && slotOk(slot1) && slotOk(slot2) && slotOk(slot3);
}

void SharedPlayerData::FillOnlineBot(int opUID, const ProfileMap* oppDetail) {
    const auto& ops = CommonDB::Operations;
    // An unknown operation sets no lower limit.
    const int minFighterNo = opUID >= 0 && opUID < int(ops.size()) ? ops[std::size_t(opUID)].MinFighterNo : 0;
    if (oppDetail) {
        try {
            // Fields are filled as they are parsed, so a fault halfway leaves a mixture. That is
            // harmless because DrawBot then overwrites all of them; `id` and `team` are left alone
            // on both paths.
            auto it = oppDetail->find("name");
            if (it == oppDetail->end()) throw std::runtime_error("missing name");
            name = it->second;
            league = CommonDB::TrophyToLeague(ParseInt(*oppDetail, "score"));
            fighter = ParseInt(*oppDetail, "fighter_id");
            slot1 = ParseInt(*oppDetail, "missile_slot_1");
            slot2 = ParseInt(*oppDetail, "missile_slot_2");
            slot3 = ParseInt(*oppDetail, "missile_slot_3");
            mm_score = ParseInt(*oppDetail, "mm_score");
            const int mine = LiveProfile::Client ? FighterNo(LiveProfile::Client->fighter_id) : 0;
            const int no = FighterNo(fighter);
            // The loaded fighter may be at most 6 numbers above the player's: with a player at No
            // 4, 10 passes and 11 is replaced. Only the fighter is redrawn; the profile's slots
            // stay.
            if (no < 0 || no > mine + 6 || no < minFighterNo) {
                TarvikDebug::Log(name + " OnlineBot Fighter No:" + std::to_string(no) + " is too BIG or LOW!");
                const int count = int(CommonDB::Fighters.size());
                fighter = std::clamp(StaticClass::RandomInt(-3, 3) + Trunc(float(mm_score) * 0.01f * float(count)),
                                     minFighterNo, std::max(minFighterNo, count - 1));
            }
            return;
        } catch (const std::exception& e) {
            TarvikDebug::LogError(std::string("Error on FillOnlineBot :") + e.what());
        }
    }
    DrawBot(minFighterNo);
}

void SharedPlayerData::DrawBot(int minFighterNo) {
    const int fighters = int(CommonDB::Fighters.size());
    const int leagues = int(CommonDB::Leagues.size());
    const int playerMm = LiveProfile::Client ? LiveProfile::Client->mm_score : 0;
    name = CommonDB::RandomClientName();
    // Keeping the score within 0 to 100 is what lets the lines below use it as a percentage of a
    // table's size.
    mm_score = std::clamp(playerMm + StaticClass::RandomInt(-20, 20), 0, 100);
    const float mm = float(mm_score);
    // The random offset is added before truncation here, but after it for the fighter. The inner
    // max keeps the upper bound from falling below 0 when the table is empty.
    league = std::clamp(Trunc(StaticClass::RandomRange(-2, 2) + mm * 0.01f * float(leagues)), 0,
                        std::max(0, leagues - 1));
    // With a score of 50 and 20 fighters the centre is row 10, then the random offset applies. The
    // max is needed because clamp is undefined when its upper bound is below its lower one.
    fighter = std::clamp(StaticClass::RandomInt(-3, 3) + Trunc(mm * 0.01f * float(fighters)), minFighterNo,
                         std::max(minFighterNo, fighters - 1));
    // Scores 0 to 100 give tiers 0 to 5. A score of 70 gives tier 3, which centres the slots on 3,
    // 8 and 13; each slot is then held to its own id range.
    const int tier = Trunc(mm * 0.05f);
    slot1 = std::clamp(StaticClass::RandomInt(-1, 1) + tier, 0, 4);
    slot2 = std::clamp(StaticClass::RandomInt(-2, 1) + tier + 5, 5, 9);
    slot3 = std::clamp(StaticClass::RandomInt(-3, 1) + tier + 10, 10, 15);
}
