#pragma once
// The hangar screens' arithmetic, apart from their widgets so it can be
// checked case by case: the fighter carousel, the price and lock state of the
// shown fighter, the ammunition packs, the wheel's draw and stop, the daily
// reward's clock, the typed name, and the leaderboard's answer.
#include <optional>
#include <string>
#include <vector>

namespace HangarRules {

// ---- fighter carousel (fighter 1 is the tutorial's and never shown) ----
int NextFighter(int index, int count);
int PrevFighter(int index, int count);
// The fighter that must be owned before `index` can be bought: the one the
// carousel shows before it; -1 for the first.
int PreviousForPurchase(int index, int count);

enum class FighterAction { Start, Locked, Price };
FighterAction ActionFor(bool owned, bool previousOwned);
// clamp(-40 × index, -640, -120): where the carousel strip heads.
float CarouselTarget(int index);
// A stat bar: value ÷ maximum in [0, 0.96]; a zero maximum gives 0.
float StatBar(float value, float maximum);

// ---- ammunition dialog ----
extern const std::vector<int> AmmoPacks;
// round-half-to-even(slider × 13), within the pack table.
int AmmoStep(float slider);
int PacksAt(float slider);

// ---- wheel of fortune ----
inline constexpr float TotalSpinDegree = 1800;
inline constexpr float StopAngle = -36;
extern const std::vector<int> GoldPrizeIDs;
extern const std::vector<int> AmmoPrizeIDs;
// The winning section for a uniform r in [0, 1], the chances a (top prize)
// and g (gold), and pick(n) a uniform index in [0, n).
template <class Pick>
int DrawPrize(float r, float a, float g, Pick pick) {
    if (r < a) return 0;
    if (r < a + g) return GoldPrizeIDs[pick(int(GoldPrizeIDs.size())) % GoldPrizeIDs.size()];
    return AmmoPrizeIDs[pick(int(AmmoPrizeIDs.size())) % AmmoPrizeIDs.size()];
}
// One frame of the spin: the remaining angle after dt seconds.
float SpinStep(float remaining, float speed, float dt);
// The wheel has stopped (the stop test includes the stop angle itself).
inline bool SpinStopped(float remaining) { return remaining >= StopAngle; }
// The wheel's drawn rotation; once stopped it snaps to the prize's section.
float WheelRotation(float remaining, int prizeId);

// ---- daily reward ----
inline bool DailyRewardDue(long long rewardFinish, long long now) { return rewardFinish - now < 1; }
long long DailyRewardCountdown(long long rewardFinish, long long now);
// The progress bar of the five reward days: day ÷ 4 + 0.01.
float DailyRewardProgress(int rewardDay);

// ---- names ----
// The name as typed made safe to show and store: the menu marks, control and
// bidirectional-override characters removed, spaces trimmed. Display names
// from others (leaderboards) are cut to maxChars code points.
std::string SanitizeName(const std::string& raw, std::size_t maxChars = 0);
// The own name is accepted with 1 to 20 characters after the clean-up.
bool ValidOwnName(const std::string& raw);
std::size_t CodePoints(const std::string& text);
// A gift or invitation code as typed: line feeds removed, trimmed, lower case.
std::string TypedCode(const std::string& raw);

// ---- leaderboard ----
struct BoardRow {
    std::string name;
    long long score = 0;
    int xp = 0;
    int league = 0;
    int avatar = -1;
};
struct Board {
    int myRank = -1;
    std::vector<BoardRow> rows;
};
// A JSON array whose first object holds "myRank" and whose others are rows;
// any member of the wrong type or range rejects the whole answer.
std::optional<Board> ParseBoard(const std::string& body);
// "1." left to right, ".1" for a right-to-left screen (display order).
std::string RankText(int rank, bool rightToLeft);

// ---- profile page ----
// The first experience of the level after xp's own (1 at 0 XP); a negative xp counts as 0.
int NextLevelXP(int xp);

// ---- career list ----
struct ScrollPair {
    int MissionNo = 0;
    float ScrollPos = 0;
};
// The bar position for mission m between the configured pairs; outside them
// the first or last position.
float CareerScrollFor(int m, const std::vector<ScrollPair>& pairs);

// ---- links and the social dialogs ----
// An application id: two or more dot-separated parts of [A-Za-z][A-Za-z0-9_]*.
bool ValidBundle(const std::string& bundle);
// A link from the database or the server is opened only when it is https with
// a plain host and no spaces, quotes or control characters, or a store link
// "market://details?id=<bundle>" / "bazaar://details?id=<bundle>".
bool SafeStoreLink(const std::string& url);
// Cyclic step through n items; n <= 0 gives -1 (nothing to show).
int CycleIndex(int index, int step, int n);

// What the player lacks for a career mission: the fighter (by its No) and the
// three slots' weapons (by missile id), each against the mission's pick.
struct Shortfall {
    bool fighter = false;
    bool slot[3] = {false, false, false};
    bool Any() const { return fighter || slot[0] || slot[1] || slot[2]; }
};
Shortfall Lacks(int fighterNo, int recommendedFighterNo, const int slots[3], const int recommended[3]);

// ---- manual restore ----
// A typed restore: a restore code (its alphabet, one dash, 3 to 22
// characters), or an old-style code "<7-character invitation code>-<4 digits>"
// whose password stays text ("0427" stays "0427"); anything else is refused.
struct RestoreInput {
    enum class Kind { Invalid, Code, Old } kind = Kind::Invalid;
    std::string code;      // the restore code, or the old code's invitation part in lower case
    std::string password;  // the old code's four digits
};
RestoreInput ParseRestoreInput(const std::string& typed);

}  // namespace HangarRules
