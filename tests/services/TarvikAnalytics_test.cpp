/*
 * Checks how tags of each kind are counted, read and toggled in memory, and how they come back
 * from encrypted storage. The tag map is static, so the fixture resets it around each test and
 * gives it an empty storage. The reload tests write tags, call Reset to forget the ones in memory,
 * then Initialize to read the stored ones. The fixture stands apart from ServiceTest, collecting
 * no log and borrowing only the shared cipher.
 */
#include "services/TarvikAnalytics.h"

#include <gtest/gtest.h>

#include "engine/app/Services.h"
#include "engine/platform/MemoryStorage.h"
#include "ServiceFixture.h"

namespace {
class TarvikAnalyticsTest : public ::testing::Test {
protected:
    engine::MemoryStorage store;
    void SetUp() override {
        engine::Kernel().storage = &store;
        TarvikAnalytics::Reset();
        // A reversible stand-in for the game's cipher.
        UseTestCipher();
    }
    void TearDown() override {
        // The storage is a member here, so the kernel must not keep its address after the test.
        engine::Kernel().storage = nullptr;
        TarvikAnalytics::Reset();
        TarvikAnalytics::Encrypt = nullptr;
        TarvikAnalytics::Decrypt = nullptr;
    }
};

TEST_F(TarvikAnalyticsTest, CountersAndTypes) {
    TarvikAnalytics::AddTag("sessions", 1);
    EXPECT_EQ(TarvikAnalytics::GetTagInt("sessions", 0), 1);
    TarvikAnalytics::AddTag("sessions", 1);
    EXPECT_EQ(TarvikAnalytics::GetTagInt("sessions", 0), 2);
    TarvikAnalytics::AddTag("tot_time", 1.5f);
    TarvikAnalytics::AddTag("tot_time", 2.25f);
    EXPECT_FLOAT_EQ(TarvikAnalytics::GetTagFloat("tot_time", 0), 3.75f);
    TarvikAnalytics::SetTag("store", "World");
    // Texts do not add up: the call changes nothing, so the tag stays "World" and not "Worldx".
    TarvikAnalytics::AddTag("store", std::string("x"));  // refused
    EXPECT_EQ(TarvikAnalytics::GetTagString("store", ""), "World");
    // A text that is no number throws; the default is only for a missing tag, as with "absent"
    // below.
    EXPECT_THROW(TarvikAnalytics::GetTagInt("store", 0), std::invalid_argument);
    // Toggling a tag that was never set creates it as true, which reads as 1.
    TarvikAnalytics::ToggleTag("tut_finished");
    EXPECT_TRUE(TarvikAnalytics::GetTagBool("tut_finished", false));
    EXPECT_EQ(TarvikAnalytics::GetTagInt("tut_finished", 0), 1);
    EXPECT_EQ(TarvikAnalytics::GetTagInt("absent", 7), 7);
}

TEST_F(TarvikAnalyticsTest, StoredEncryptedAndReloaded) {
    TarvikAnalytics::SetTag("sessions", 5);
    TarvikAnalytics::SetTag("ratio", 0.5f);
    TarvikAnalytics::MakeUse("antidfc");
    EXPECT_EQ(store.GetString("TarvikAnalytics").rfind("enc:", 0), 0u);
    EXPECT_FALSE(store.HasKey("TarvikAnalytics-Decipher"));
    TarvikAnalytics::Reset();
    TarvikAnalytics::Encrypt = [](const std::string& s) -> std::optional<std::string> {
        return "enc:" + std::string(s.rbegin(), s.rend());
    };
    TarvikAnalytics::Decrypt = [](const std::string& s) -> std::optional<std::string> {
        // Cuts four characters unchecked, so it expects text that its partner wrote; substr throws
        // on anything shorter.
        std::string body = s.substr(4);
        return std::string(body.rbegin(), body.rend());
    };
    // HasTag does not load by itself: until Initialize runs, the map is empty.
    EXPECT_FALSE(TarvikAnalytics::HasTag("sessions"));
    TarvikAnalytics::Initialize();
    EXPECT_EQ(TarvikAnalytics::GetTagInt("sessions", 0), 5);
    EXPECT_FLOAT_EQ(TarvikAnalytics::GetTagFloat("ratio", 0), 0.5f);
    EXPECT_TRUE(TarvikAnalytics::IsUsed("antidfc"));
    EXPECT_FALSE(TarvikAnalytics::IsUsed("antimissile"));
}

TEST_F(TarvikAnalyticsTest, DamagedStoreStartsEmptyAndPercentIsStable) {
    // Lacks the "enc:" prefix, so the cipher returns nothing. The store still counts as
    // initialized, only without tags.
    store.SetString("TarvikAnalytics", "not encrypted at all");
    TarvikAnalytics::Initialize();
    EXPECT_TRUE(TarvikAnalytics::IsInitialized());
    EXPECT_FALSE(TarvikAnalytics::HasTag("sessions"));
    int p = TarvikAnalytics::DAPercent();
    EXPECT_GE(p, 0);
    EXPECT_LT(p, 100);
    TarvikAnalytics::Reset();
    // Reset clears the tags in memory, so the same number must come from something that outlives
    // it.
    EXPECT_EQ(TarvikAnalytics::DAPercent(), p);
}
}  // namespace
