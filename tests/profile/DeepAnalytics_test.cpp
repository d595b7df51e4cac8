// Deep-analytics rules: when they fire, what they send, and their criteria.
#include "profile/DeepAnalytics.h"

#include "PacketFixture.h"
#include "database/CommonDB.h"
#include "services/TarvikAnalytics.h"

namespace {
// Runs the rules through the real path: SetTag stores a tag, OnTagWritten hands its name to LogDA,
// and a rule that holds puts a packet in the queue. Encrypt and Decrypt return their input, so no
// key is needed.
class DeepAnalyticsTest : public PacketFixture {
protected:
    void SetUp() override {
        PacketFixture::SetUp();
        TarvikAnalytics::Reset();
        TarvikAnalytics::Encrypt = [](const std::string& s) { return std::optional<std::string>(s); };
        TarvikAnalytics::Decrypt = [](const std::string& s) { return std::optional<std::string>(s); };
        TarvikAnalytics::OnTagWritten = [](const std::string& tag) { DeepAnalytics::LogDA(tag); };
        DeepAnalytic rule;
        rule.Name = "DA_veteran";
        rule.Enabled = "true";
        // Both criteria have to hold before the rule fires. The tests set store first, which makes
        // sessions the tag that completes them.
        rule.EventCriterias = {"int sessions > 2", "string store == FakeStore"};
        // The list asks for name and restore_code on purpose: the first test expects the rule to
        // fire without them in the body.
        rule.ClientProperties = {"sessions", "gold", "name", "restore_code"};
        CommonDB::DeepAnalytics = {rule};
    }
    // Rules and hooks are static and would carry over into other tests. The hook is cleared before
    // Reset, so no tag written from there on can evaluate a rule.
    void TearDown() override {
        CommonDB::DeepAnalytics.clear();
        TarvikAnalytics::OnTagWritten = nullptr;
        TarvikAnalytics::Reset();
        PacketFixture::TearDown();
    }
    std::size_t Queued() const { return PacketManager::Queue().size(); }
};

TEST_F(DeepAnalyticsTest, ARuleFiresOnceWithAllowedValuesAndNoAccountId) {
    TarvikAnalytics::SetTag("store", "FakeStore");
    TarvikAnalytics::SetTag("sessions", 2);
    EXPECT_EQ(Queued(), 0u) << "sessions > 2 does not hold yet";
    // The rule is evaluated after the tag is stored: the third session fires it.
    TarvikAnalytics::SetTag("sessions", 3);
    ASSERT_EQ(Queued(), 1u);
    const auto& p = PacketManager::Queue().front();
    // A position of 0 means the URL begins with this kind.
    EXPECT_EQ(p.Url.find("analytics"), 0u);
    EXPECT_EQ(p.ExtraInfo, "filename=DA_veteran");
    const std::string body = p.JsonDic.value_or("");
    EXPECT_NE(body.find("\"sessions\""), std::string::npos);
    EXPECT_NE(body.find("\"gold\""), std::string::npos);
    EXPECT_NE(body.find("\"install\""), std::string::npos);
    // The quotes make these match whole keys, so an id inside a longer word does not count. kId
    // looks for the account id as a value, under whatever key.
    for (const char* hidden : {"\"id\"", "\"name\"", "restore_code", kId})
        EXPECT_EQ(body.find(hidden), std::string::npos);
    // The mark is stored under the rule's name as soon as the packet is queued, before an answer
    // arrives. That keeps the fourth session from queuing it twice.
    EXPECT_EQ(store.GetInt("DA_veteran", 0), 1);
    TarvikAnalytics::SetTag("sessions", 4);
    EXPECT_EQ(Queued(), 1u) << "a sent rule is not evaluated again";
}

TEST_F(DeepAnalyticsTest, AnUnconfirmedRuleIsEvaluatedAgain) {
    TarvikAnalytics::SetTag("store", "FakeStore");
    TarvikAnalytics::SetTag("sessions", 3);
    ASSERT_EQ(Queued(), 1u);
    Drain(200, "no");
    // The answer has code 200 but the body "no", which does not confirm the rule. The default of 1
    // makes a missing entry fail here, so the 0 must really have been written.
    EXPECT_EQ(store.GetInt("DA_veteran", 1), 0);
    TarvikAnalytics::SetTag("sessions", 4);
    EXPECT_EQ(Queued(), 1u);
}

TEST_F(DeepAnalyticsTest, CriteriaByType) {
    // One tag for each type of criterion. Writing them runs LogDA too, but the fixture's rule
    // needs sessions and store, which are not set here.
    TarvikAnalytics::SetTag("n", 5);
    TarvikAnalytics::SetTag("r", 2.5f);
    TarvikAnalytics::SetTag("f", true);
    TarvikAnalytics::SetTag("s", "abc");
    struct Case {
        // The form is type, tag, operator and value, parted by spaces.
        const char* criterion;
        bool holds;
    };
    for (const Case& c : std::vector<Case>{{"int n == 5", true},
                                           {"int n != 5", false},
                                           {"int n > 4", true},
                                           {"int n < 5", false},
                                           {"int n >= 5", false},  // no such operator
                                           {"float r > 2", true},
                                           {"float r < 2", false},
                                           {"float r == 2.5", false},  // reals are never equal
                                           {"bool f == true", true},
                                           {"bool f != True", false},
                                           {"bool absent == false", true},
                                           {"string s == abc", true},
                                           {"string s != abc", false},
                                           {"int s == 0", false},  // does not parse
                                           {"date n == 5", false},
                                           {"int n", false}}) {
        // A criterion that cannot be read gives false and no error, so a rule with a mistyped
        // operator or type simply does not fire. An absent tag counts as false for bool.
        EXPECT_EQ(DeepAnalytics::CompareDA(c.criterion), c.holds) << c.criterion;
    }
}
}  // namespace
