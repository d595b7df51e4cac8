/*
 * Turns indices, slider positions, times and typed or received text into values for the menus,
 * clamping or refusing bad input in many places. The functions keep no state between calls; the
 * level rule reads CommonDB. Counting and cleaning names share one UTF-8 decoder, Next, so both
 * work on whole code points. ParseBoard cleans its rows' names with SanitizeName, and
 * ParseRestoreInput normalises one kind of code with TypedCode.
 */
#include "menus/HangarRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "database/CommonDB.h"
#include "database/NameRules.h"
#include "services/LinkCheck.h"

namespace HangarRules {

// Steps forward with wrap-around and never lands on index 1: of 3 fighters, 0 leads to 2 and 2
// back to 0; of 2, 0 stays at 0.
int NextFighter(int index, int count) {
    if (count <= 0) return 0;
    int next = index + 1;
    if (next >= count || next < 0) next = 0;
    if (next == 1) next = count > 2 ? 2 : 0;
    return next;
}

// The mirror of NextFighter: 2 leads to 0, and 0 wraps to the last index unless that is 1.
int PrevFighter(int index, int count) {
    if (count <= 0) return 0;
    int prev = index - 1;
    if (prev < 0 || prev >= count) prev = count - 1;
    if (prev == 1) prev = 0;
    return prev;
}

// -1 means there is no earlier fighter: the first one, or an index out of range.
int PreviousForPurchase(int index, int count) {
    if (index <= 0 || index >= count) return -1;
    return PrevFighter(index, count);
}

FighterAction ActionFor(bool owned, bool previousOwned) {
    if (owned) return FighterAction::Start;
    return previousOwned ? FighterAction::Price : FighterAction::Locked;
}

// Index 5 gives -200; indices up to 3 stay at -120 and those from 16 on at -640.
float CarouselTarget(int index) { return std::clamp(-40.f * float(index), -640.f, -120.f); }

float StatBar(float value, float maximum) {
    // Written as a negation so that a NaN maximum also gives 0.
    if (!(maximum > 0)) return 0;
    return std::clamp(value / maximum, 0.f, 0.96f);
}

const std::vector<int> AmmoPacks = {1, 5, 10, 20, 30, 40, 50, 75, 100, 150, 200, 250, 300, 500};

int AmmoStep(float slider) {
    // 13 is the last index of the 14 packs and must change with the list. A slider at 0.5 gives
    // 6.5, which rounds to step 6, a pack of 50.
    const float v = std::clamp(std::isfinite(slider) ? slider : 0.f, 0.f, 1.f) * 13.f;
    return std::clamp(int(std::nearbyint(v)), 0, int(AmmoPacks.size()) - 1);  // ties to even
}

int PacksAt(float slider) { return AmmoPacks[AmmoStep(slider)]; }

const std::vector<int> GoldPrizeIDs = {3, 6};
const std::vector<int> AmmoPrizeIDs = {1, 2, 4, 5, 7, 8, 9};

float SpinStep(float remaining, float speed, float dt) {
    // The clamp keeps a long frame from overshooting zero; with speed * dt at 0.1, 360 becomes
    // 324.
    return remaining * (1.f - std::clamp(speed * dt, 0.f, 0.999f));
}

float WheelRotation(float remaining, int prizeId) {
    // Each prize id shifts the wheel by 36 degrees, so id 3 adds 108, both while turning and at
    // rest.
    return (SpinStopped(remaining) ? StopAngle : remaining) + 36.f * float(prizeId);
}

long long DailyRewardCountdown(long long rewardFinish, long long now) { return std::max(0LL, rewardFinish - now); }

float DailyRewardProgress(int rewardDay) { return float(rewardDay) / 4.f + 0.01f; }

namespace {
// Decodes one UTF-8 code point at i (advancing it); invalid bytes give U+FFFD.
char32_t Next(const std::string& s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length; 0 marks a byte that can't start a character.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask strips the length bits: for C3 A9, C3 leaves 3, and the loop adds 29 to make E9.
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc >> 6) != 2) {
            // Skipping one byte, not the whole length, lets a good character right after a broken
            // one still be read.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += len;
    return cp;
}

bool Dropped(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return true;  // controls
    if (cp == ':' || cp == ',' || cp == ';' || cp == '"' || cp == '\'' || cp == '#' || cp == '\\') return true;
    if (cp == '<' || cp == '>' || cp == 0xFFFD) return true;  // markup, broken bytes
    if ((cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069))
        return true;  // bidirectional controls
    // The byte order mark and the Arabic letter mark, both invisible.
    return cp == 0xFEFF || cp == 0x061C;
}
}  // namespace

std::size_t CodePoints(const std::string& text) {
    std::size_t n = 0;
    // Next moves i itself, so the loop header counts instead; a broken byte counts as one.
    for (std::size_t i = 0; i < text.size(); ++n) Next(text, i);
    return n;
}

// Drops unwanted characters, trims, then cuts to maxChars code points (0 means no limit). The byte
// range of each kept character is copied from raw, so nothing is re-encoded: "  a:b " becomes
// "ab".
std::string SanitizeName(const std::string& raw, std::size_t maxChars) {
    struct Kept {
        std::size_t start, size;
        char32_t cp;
    };
    std::vector<Kept> kept;
    for (std::size_t i = 0; i < raw.size();) {
        const std::size_t start = i;
        const char32_t cp = Next(raw, i);
        if (!Dropped(cp)) kept.push_back({start, i - start, cp});
    }
    // Trimmed of the same white space the stored name loses, so what is measured is what is kept.
    std::size_t first = 0, last = kept.size();
    while (first < last && IsNameSpace(kept[first].cp)) ++first;
    while (last > first && IsNameSpace(kept[last - 1].cp)) --last;
    if (maxChars && last - first > maxChars) last = first + maxChars;
    std::string out;
    for (std::size_t k = first; k < last; ++k) out.append(raw, kept[k].start, kept[k].size);
    return out;
}

// Measured after cleaning, so a name of nothing but spaces or dropped characters is refused.
bool ValidOwnName(const std::string& raw) {
    const std::size_t n = CodePoints(SanitizeName(raw));
    return n >= 1 && n <= 20;
}

// Expects an array whose first element holds myRank and whose others are rows. One bad row rejects
// the whole board; no rows at all is accepted.
std::optional<Board> ParseBoard(const std::string& body) {
    // With exceptions turned off, malformed text comes back as a discarded value.
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_array() || j.empty() || !j[0].is_object()) return std::nullopt;
    Board b;
    auto rank = j[0].find("myRank");
    if (rank == j[0].end() || !rank->is_number_integer() || rank->get<long long>() < -1 ||
        rank->get<long long>() > 1'000'000'000)
        return std::nullopt;
    b.myRank = rank->get<int>();
    auto intIn = [](const nlohmann::json& o, const char* key, long long lo, long long hi, long long& out) {
        auto it = o.find(key);
        if (it == o.end() || !it->is_number_integer()) return false;
        out = it->get<long long>();
        return out >= lo && out <= hi;
    };
    for (std::size_t i = 1; i < j.size(); ++i) {
        const auto& o = j[i];
        if (!o.is_object()) return std::nullopt;
        auto name = o.find("name");
        if (name == o.end() || !name->is_string()) return std::nullopt;
        long long score, xp, league, avatar;
        // The upper limits also keep the casts to int below within range.
        if (!intIn(o, "score", -1'000'000'000, 1'000'000'000, score) || !intIn(o, "xp", 0, 2'000'000'000, xp) ||
            !intIn(o, "league_no", 0, 1000, league) || !intIn(o, "avatar_no", -1, 1000, avatar))
            return std::nullopt;
        b.rows.push_back({SanitizeName(name->get<std::string>(), 20), score, int(xp), int(league), int(avatar)});
    }
    return b;
}

// Removes line breaks anywhere, lowercases, and trims spaces and tabs from the ends: " AB\nC "
// becomes "abc".
std::string TypedCode(const std::string& raw) {
    std::string code;
    for (char ch : raw)
        if (ch != '\n' && ch != '\r') code += char(std::tolower(static_cast<unsigned char>(ch)));
    const auto first = code.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return code.substr(first, code.find_last_not_of(" \t") - first + 1);
}

std::string RankText(int rank, bool rightToLeft) {
    const std::string n = std::to_string(rank);
    return rightToLeft ? "." + n : n + ".";
}

int NextLevelXP(int xp) {
    xp = std::max(0, xp);
    const int level = CommonDB::XPtoLevel(xp);
    // The level formula rounds in single precision, so the start of the next
    // level is found where the level really changes, near the exact threshold.
    int next = std::max(xp + 1, CommonDB::LevelToXP(level + 1) - 2);
    // The guard bounds the search to 64 steps; if the level has not changed by then, next is
    // returned as reached, still above xp.
    for (int guard = 0; guard < 64 && CommonDB::XPtoLevel(next) <= level; ++guard) ++next;
    return next;
}

// Interpolates linearly between neighbouring pairs, which must rise by MissionNo; outside them the
// end positions hold. Between (10, 0) and (20, 1), mission 15 gives 0.5.
float CareerScrollFor(int m, const std::vector<ScrollPair>& pairs) {
    if (pairs.empty()) return 0;
    if (m <= pairs.front().MissionNo) return pairs.front().ScrollPos;
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
        const auto& a = pairs[i];
        const auto& b = pairs[i + 1];
        // The strict lower bound also means two pairs with the same MissionNo never match, so the
        // division is never by zero.
        if (a.MissionNo < m && m <= b.MissionNo)
            return a.ScrollPos +
                   float(m - a.MissionNo) * (b.ScrollPos - a.ScrollPos) / float(b.MissionNo - a.MissionNo);
    }
    return pairs.back().ScrollPos;
}

namespace {
bool Alnum(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0; }

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}
}  // namespace

bool ValidBundle(const std::string& bundle) { return LinkCheck::ValidBundle(bundle); }

bool SafeStoreLink(const std::string& url) { return LinkCheck::SafeStoreLink(url); }

int CycleIndex(int index, int step, int n) {
    if (n <= 0) return -1;
    const int i = (index + step) % n;
    // The remainder keeps the sign of the dividend: index 0, step -1 and n 5 give -1, which
    // becomes 4.
    return i < 0 ? i + n : i;
}

// Slots are compared pair by pair, and matching the recommendation is no shortfall.
Shortfall Lacks(int fighterNo, int recommendedFighterNo, const int slots[3], const int recommended[3]) {
    Shortfall s;
    s.fighter = fighterNo < recommendedFighterNo;
    for (int i = 0; i < 3; ++i) s.slot[i] = slots[i] < recommended[i];
    return s;
}

// Input that fits neither form returns in with its default kind. Both forms need letters, digits
// and exactly one dash that is not at either end.
RestoreInput ParseRestoreInput(const std::string& typed) {
    RestoreInput in;
    const std::string t = Trimmed(typed);
    const std::size_t dash = t.find('-');
    const bool oneDash = dash != std::string::npos && t.find('-', dash + 1) == std::string::npos;
    for (char ch : t)
        if (!Alnum(ch) && ch != '-') return in;
    if (!oneDash || dash == 0 || dash + 1 == t.size()) return in;
    // Twelve characters are decided here alone: seven, a dash and four digits, or refused without
    // trying the other form.
    if (t.size() == 12) {
        // The old code: the invitation code of the account number and its password.
        if (dash != 7) return in;
        std::string pw = t.substr(8);
        for (char ch : pw)
            if (!std::isdigit(static_cast<unsigned char>(ch))) return in;
        in.kind = RestoreInput::Kind::Old;
        in.code = TypedCode(t.substr(0, 7));
        in.password = pw;
        return in;
    }
    if (t.size() < 3 || t.size() > 22) return in;
    in.kind = RestoreInput::Kind::Code;
    // Unlike the old form, this code keeps its letter case.
    in.code = t;
    return in;
}

}  // namespace HangarRules
