// The online table and the intro's line-up: what rows a roster gives, and
// that names from other players cannot carry control, direction or markup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "missions/OnlineTable.h"

namespace {

using OP = MissionManager::OnlinePlayer;

OP Player(const std::string& id, const std::string& name, int team, int kills = 0, int deaths = 0) {
    OP p;
    p.sharedData.id = id;
    p.sharedData.name = name;
    p.sharedData.team = team;
    p.Kills = kills;
    p.Deaths = deaths;
    return p;
}

TEST(OnlineDisplayName, CleansWhatAPeerCouldSend) {
    struct Case {
        std::string raw, shown;
    } cases[] = {
        {"Sara", "Sara"},
        {"  Ali  ", "Ali"},
        {"a\nb\tc\x7f", "abc"},
        {"<b>boss</b>", "bboss/b"},  // the angle brackets go, so no tag survives
        {"\xe2\x80\xae"
         "evil\xe2\x80\xac",
         "evil"},                            // right-to-left override and pop
        {"\xe2\x81\xa6x\xe2\x81\xa9", "x"},  // isolates
        {"O'Neil \"#1\" \\", "ONeil 1"},
        {"\xd8\xb9\xd9\x84\xdb\x8c", "\xd8\xb9\xd9\x84\xdb\x8c"},  // Persian stays
        {"", "-"},
        {"\n\xe2\x80\x8f<>", "-"},
        {"\xff\xfe", "-"},  // broken bytes
        {std::string(30, 'x'), std::string(20, 'x')},
    };
    for (const auto& c : cases) EXPECT_EQ(OnlineDisplayName(c.raw), c.shown) << c.raw;
}

TEST(OnlineDisplayName, CapsPersianByCharactersNotBytes) {
    std::string raw;
    for (int i = 0; i < 25; ++i) raw += "\xd8\xb3";  // a two-byte letter
    const std::string shown = OnlineDisplayName(raw);
    EXPECT_EQ(shown.size(), 2 * OnlineNameChars);
}

TEST(OnlineTable, TenRowsInRosterOrderWithScoresAndTheOwnRow) {
    std::vector<OP> roster;
    for (int i = 0; i < 12; ++i)
        roster.push_back(Player("p" + std::to_string(i), "n" + std::to_string(i), i % 8, i, 11 - i));
    const auto rows = OnlineTable(roster, "p3");
    ASSERT_EQ(rows.size(), OnlineTableRows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, "n" + std::to_string(i));
        EXPECT_EQ(rows[i].kills, int(i));
        EXPECT_EQ(rows[i].deaths, 11 - int(i));
        EXPECT_EQ(rows[i].mine, i == 3) << i;
    }
    // The own participant beyond the tenth row is not shown, and nothing else is marked.
    for (const auto& r : OnlineTable(roster, "p11")) EXPECT_FALSE(r.mine);
    // An unknown own id (the roster not yet in) marks no row.
    for (const auto& r : OnlineTable(roster, "")) EXPECT_FALSE(r.mine);
    EXPECT_TRUE(OnlineTable({}, "p0").empty());
}

TEST(OnlineLineUp, OwnTeamLeftPlayerFirstOthersRight) {
    const std::vector<OP> team = {Player("b1", "bot1", 4),  Player("a1", "ally1", 0), Player("me", "Me", 0),
                                  Player("b2", "bot2", 4),  Player("a2", "ally2", 0), Player("a3", "ally3", 0),
                                  Player("a4", "ally4", 0), Player("b3", "bot3", 4)};
    const auto slots = OnlineLineUp(team, "me");
    const char* left[] = {"Me", "ally1", "ally2", "ally3"};
    const char* right[] = {"bot1", "bot2", "bot3"};
    for (std::size_t i = 0; i < LineUpSide; ++i) {
        ASSERT_TRUE(slots[i]) << i;
        EXPECT_EQ(slots[i]->name, left[i]);
        EXPECT_EQ(slots[i]->mine, i == 0);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(slots[LineUpSide + i]);
        EXPECT_EQ(slots[LineUpSide + i]->name, right[i]);
        EXPECT_EQ(slots[LineUpSide + i]->team, 4);
    }
    EXPECT_FALSE(slots[2 * LineUpSide - 1]);  // a fifth ally ("ally4") does not fit, an empty right slot stays empty
}

TEST(OnlineLineUp, FreeForAllPutsEveryoneElseRight) {
    std::vector<OP> ffa;
    for (int t = 0; t < 8; ++t)
        ffa.push_back(Player(t == 5 ? "me" : "p" + std::to_string(t), "n" + std::to_string(t), t));
    const auto slots = OnlineLineUp(ffa, "me");
    ASSERT_TRUE(slots[0]);
    EXPECT_EQ(slots[0]->name, "n5");
    for (std::size_t i = 1; i < LineUpSide; ++i) EXPECT_FALSE(slots[i]);
    for (std::size_t i = LineUpSide; i < slots.size(); ++i) {
        ASSERT_TRUE(slots[i]);
        EXPECT_NE(slots[i]->team, 5);
    }
    // Without an own entry nobody is an ally.
    const auto none = OnlineLineUp(ffa, "stranger");
    for (std::size_t i = 0; i < LineUpSide; ++i) EXPECT_FALSE(none[i]);
}

}  // namespace
