/*
 * Checks how a player profile moves between its three forms: the default row of the database, the
 * fields of GameClient and the key-value document in MongoClient. UpdateLocalClient carries the
 * document into the fields and UpdateMongoClient carries the fields back, so a test changes one
 * side, calls the matching method and inspects the other. The row, the random name and the random
 * number come from static hooks, which makes the expected values exact. The default profile fills
 * in for missing keys and empty item parts.
 */
#include "profile/GameClient.h"

#include <gtest/gtest.h>

namespace {
// name, score, gold, xp, slots 1-3, their ammo, flares, support, spins
const char* kRow = "Rookie , 0, 1500, 0, 0, 5, 10, 200, 12, 12, 6, 2, 3";

class GameClientTest : public ::testing::Test {
protected:
    // The sources go in before the reset, so the next default profile is built from kRow and is
    // not one left over from an earlier test.
    void SetUp() override {
        GameClient::DefaultUserRowSource = [] { return std::string(kRow); };
        GameClient::RandomClientNameSource = [] { return std::string("Rookie 4821"); };
        // The upper bound is ignored: a draw that starts at 0 gives 3, the avatar number a new
        // profile is expected to show.
        GameClient::RandomIntSource = [](int a, int) { return a + 3; };
        GameClient::ResetDefaultClient();
    }
    void TearDown() override {
        GameClient::DefaultUserRowSource = nullptr;
        GameClient::RandomClientNameSource = nullptr;
        GameClient::RandomIntSource = nullptr;
        GameClient::ResetDefaultClient();
    }
};

TEST_F(GameClientTest, DefaultProfileComesFromTheDatabaseRow) {
    const GameClient& d = GameClient::Default();
    EXPECT_EQ(d.name, "Rookie");
    EXPECT_EQ(d.gold, 1500);
    // Slots 0, 5 and 10 pair with the ammo 200, 12 and 12, which is why records 0 and 5 are
    // filled. The flares, 6, become the ammo of record 15.
    EXPECT_EQ(d.missile_slot_2, 5);
    EXPECT_EQ(d.missiles_data[0].Ammo, 200);
    EXPECT_EQ(d.missiles_data[5].Unlocked, 1);
    EXPECT_EQ(d.missiles_data[15].Ammo, 6);
    EXPECT_EQ(d.missiles_data[16].Unlocked, 1);
    EXPECT_EQ(d.sw_spins, 3);
    EXPECT_EQ(d.fighter_id, 0);
    EXPECT_EQ(d.fighters_data[0].Level, 1);
    EXPECT_EQ(d.fighters_data[1].Level, 1);
    EXPECT_EQ(d.fighters_data[2].Level, 0);
    EXPECT_EQ(d.client_old_id, -1);
    // Two owned fighters, then 58 empty records: 60 semicolons in all.
    std::string fighters = GameClient::SerializeData(d.fighters_data);
    EXPECT_EQ(fighters, "L1;L1;" + std::string(58, ';'));
}

TEST_F(GameClientTest, NewProfileTakesRandomNameAndAvatarAndDocumentOrder) {
    GameClient c;
    EXPECT_EQ(c.name, "Rookie 4821");
    EXPECT_EQ(c.avatar_no, 3);
    ASSERT_EQ(c.MongoClient.Size(), GameClient::Keys().size());
    for (size_t i = 0; i < GameClient::Keys().size(); ++i) {
        EXPECT_EQ(c.MongoClient.Entries()[i].first, GameClient::Keys()[i]);
    }
    std::string json = c.MongoClient.ToJson();
    // A search from position 0 backwards can match only at the start, so this compares the
    // beginning of the JSON and with it the order of the first three members.
    EXPECT_EQ(json.rfind("{\"client_old_id\":-1,\"notif_id\":\"\",\"name\":\"Rookie 4821\"", 0), 0u) << json;
    EXPECT_NE(json.find("\"inv_redeem\":false"), std::string::npos);
}

TEST_F(GameClientTest, ItemArraysReadPartsAndFallBackToTheDefaultRecord) {
    GameClient c;
    c.SetMongoClient("fighters_data", std::string("L3;;L1"));
    ASSERT_TRUE(c.UpdateLocalClient());
    EXPECT_EQ(c.fighters_data[0].Level, 3);
    EXPECT_EQ(c.fighters_data[1].Level, 1);  // empty part: the default profile's record
    EXPECT_EQ(c.fighters_data[2].Level, 1);
    EXPECT_EQ(c.fighters_data[3].Level, 0);
    EXPECT_EQ(c.fighters_data.size(), 60u);
}

TEST_F(GameClientTest, MissileRecordTextForms) {
    ClientMissile m;
    m.Ammo = 0;
    m.Unlocked = 1;
    EXPECT_EQ(m.Serialize(), "A0,U1");
    m.Unlocked = 0;
    EXPECT_EQ(m.Serialize(), "");
    // An unowned record reads back as the default profile's record for that missile.
    GameClient c;
    // With both fields at zero the record is written as empty text, so the reload brings back 12
    // rounds and Unlocked 1, as kRow gives them for slot 2.
    c.missiles_data[5].Ammo = 0;
    c.missiles_data[5].Unlocked = 0;
    c.UpdateMongoClient();
    ASSERT_TRUE(c.UpdateLocalClient());
    EXPECT_EQ(c.missiles_data[5].Ammo, 12);
    EXPECT_EQ(c.missiles_data[5].Unlocked, 1);
}

TEST_F(GameClientTest, BadItemTextKeepsTheWholeArrayAsItWas) {
    GameClient c;
    c.fighters_data[4].Level = 2;
    // The first part is valid and would raise record 0 to level 2, yet it stays at 1: parts take
    // effect only when the whole text parses. Record 4 keeps a level that was never written to the
    // document, so the array was not refilled from the default either.
    c.SetMongoClient("fighters_data", std::string("L2;Lx;L1"));
    EXPECT_FALSE(c.UpdateLocalClient());
    EXPECT_EQ(c.fighters_data[0].Level, 1);
    EXPECT_EQ(c.fighters_data[4].Level, 2);
}

TEST_F(GameClientTest, DocumentMergeKeepsKeySetAndConvertsNumbers) {
    GameClient c;
    // 1e+06 arrives as 1000000, and the texts "250" and "True" convert to the type of their field.
    // A merge updates keys the document already has, so "intruder" is dropped.
    ASSERT_TRUE(c.MongoClient.MergeJson(
        R"({"gold":1e+06,"xp":"250","intruder":5,"inv_redeem":"True","fighter_id":99,"mm_score":"abc"})"));
    EXPECT_FALSE(c.MongoClient.Has("intruder"));
    ASSERT_TRUE(c.UpdateLocalClient());
    EXPECT_EQ(c.gold, 1000000);
    EXPECT_EQ(c.xp, 250);
    EXPECT_TRUE(c.inv_redeem);
    EXPECT_EQ(c.fighter_id, 0);  // out of range: the default
    EXPECT_EQ(c.mm_score, 0);    // does not parse: the absent value
    EXPECT_FALSE(c.MongoClient.MergeJson("[1,2]"));
    EXPECT_FALSE(c.MongoClient.MergeJson("{not json"));
}

TEST_F(GameClientTest, MissingKeysTakeTheirAbsentValues) {
    GameClient c;
    // 5 differs from the default 1500, so a field that was merely left alone would be noticed.
    c.gold = 5;
    c.UpdateMongoClient();
    ProfileDocument doc;
    for (auto& [k, v] : c.MongoClient.Entries())
        if (k != "gold" && k != "fighters_data") doc.Set(k, v);
    c.MongoClient = doc;
    ASSERT_TRUE(c.UpdateLocalClient());
    EXPECT_EQ(c.gold, 1500);
    EXPECT_EQ(c.fighters_data[1].Level, 1);
}

// A value of every field, read from the document and written back, gives the
// document it came from, member for member.
TEST_F(GameClientTest, EveryFieldComesBackToItsDocument) {
    GameClient c;
    ASSERT_TRUE(c.MongoClient.MergeJson(
        R"({"client_old_id":11,"notif_id":"n-1","name":"Ace","avatar_no":4,"xp":12,"score":13,"wave":14,)"
        R"("gold":15,"mm_score":16,"inv_cnt":17,"pack_flags":18,"inv_redeem":true,"gift_code":"G7",)"
        R"("fighter_id":19,"missile_slot_1":20,"missile_slot_2":21,"missile_slot_3":22,"reward_day":23,)"
        R"("reward_finish":24,"energy_time":25,"sw_spins":26})"));
    const std::string document = c.MongoClient.ToJson();
    ASSERT_TRUE(c.UpdateLocalClient());
    EXPECT_EQ(c.name, "Ace");
    EXPECT_EQ(c.avatar_no, 4);
    EXPECT_TRUE(c.inv_redeem);
    EXPECT_EQ(c.missile_slot_3, 22);
    EXPECT_EQ(c.sw_spins, 26);
    // Emptying the document first means the second JSON can come only from the fields. Comparing
    // the whole text checks member order too.
    c.MongoClient.Clear();
    c.UpdateMongoClient();
    EXPECT_EQ(c.MongoClient.ToJson(), document);
}

TEST_F(GameClientTest, ColumnReaders) {
    GameClient c;
    c.SetMongoClient("v3", std::string("(1, -2,3)"));
    c.SetMongoClient("f", 2.5);
    c.SetMongoClient("i", 5LL);
    EXPECT_EQ(c.Vector3Column("v3", {0, 0, 0}), (std::array<int, 3>{1, -2, 3}));
    EXPECT_FLOAT_EQ(c.FloatColumn("f", 0), 2.5f);
    EXPECT_EQ(c.StringColumn("i", ""), "5");
    // 2.5 is not an integer, so the caller's fallback 7 comes back, just as 9 does for an absent
    // key.
    EXPECT_EQ(c.IntColumn("f", 7), 7);
    EXPECT_EQ(c.IntColumn("missing", 9), 9);
}

TEST(GameClientRow, ValidatorRejectsRowsTheProfileCannotUse) {
    EXPECT_TRUE(GameClient::ValidateDefaultUserRow(kRow));
    // Three ways to fail: 3 columns where 13 are needed, gold that is not a number, and slot 3 set
    // to 100 when the profile's 100 missile records end at index 99.
    EXPECT_FALSE(GameClient::ValidateDefaultUserRow("Rookie,0,1500"));
    EXPECT_FALSE(GameClient::ValidateDefaultUserRow("Rookie,0,lots,0,0,5,10,200,12,12,6,2,3"));
    EXPECT_FALSE(GameClient::ValidateDefaultUserRow("Rookie,0,1500,0,0,5,100,200,12,12,6,2,3"));
}
}  // namespace
