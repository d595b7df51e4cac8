// The tag store's load before writes, its flags, and consent gating every
// record the game collects.
#include "ServiceFixture.h"
#include "services/CrashReporter.h"
#include "services/TarvikDebug.h"

namespace {
using TagStoreTest = ServiceTest;

// Walks through a start where the game writes tags before the cipher is there. Such writes have to
// wait in memory, because saving them would replace the stored tags with a map that lacks those.
TEST_F(TagStoreTest, AWriteBeforeTheLoadNeverReplacesTheStoredTags) {
    TarvikAnalytics::SetTag("sessions", 5);
    TarvikAnalytics::SetTag("CamView", 1);
    // The encrypted text as stored, kept so that a later save of any kind would show up as a
    // difference.
    const std::string stored = store.GetString("TarvikAnalytics");
    TarvikAnalytics::Reset();
    // The cipher is not plugged in yet: the stored tags cannot be read.
    TarvikAnalytics::Decrypt = nullptr;
    // A different value from the stored 1, so the merge below can show which of the two wins.
    TarvikAnalytics::SetTag("CamView", 2);
    TarvikAnalytics::MakeUse("antidfc");
    EXPECT_EQ(store.GetString("TarvikAnalytics"), stored) << "an unloaded map was saved over the stored one";
    EXPECT_FALSE(TarvikAnalytics::IsInitialized());
    UseTestCipher();
    // With the cipher back the load succeeds and joins both sides: sessions 5 comes from storage,
    // while CamView 2 from memory beats the stored 1.
    TarvikAnalytics::Initialize();
    // The stored tags and the early write, which is newer, together.
    EXPECT_EQ(TarvikAnalytics::GetTagInt("sessions", 0), 5);
    EXPECT_EQ(TarvikAnalytics::GetTagInt("CamView", 0), 2);
    EXPECT_TRUE(TarvikAnalytics::IsUsed("antidfc"));
    // Drops the merged map from memory, so the values read below can only come from storage. The
    // cipher is set again before Initialize, which needs it to read them.
    TarvikAnalytics::Reset();
    UseTestCipher();
    TarvikAnalytics::Initialize();
    EXPECT_EQ(TarvikAnalytics::GetTagInt("sessions", 0), 5);
    EXPECT_EQ(TarvikAnalytics::GetTagInt("CamView", 0), 2) << "the merged map was saved";
    EXPECT_TRUE(TarvikAnalytics::IsUsed("antidfc"));
}

TEST_F(TagStoreTest, TheFirstWriteLoadsTheStoredTags) {
    TarvikAnalytics::SetTag("sessions", 3);
    TarvikAnalytics::Reset();
    UseTestCipher();
    TarvikAnalytics::AddTag("tot_time", 1.5f);  // no Initialize: the write loads first
    EXPECT_TRUE(TarvikAnalytics::IsInitialized());
    // Had AddTag started from an empty map, sessions would give the default 0 here.
    EXPECT_EQ(TarvikAnalytics::GetTagInt("sessions", 0), 3);
}

TEST_F(TagStoreTest, FlagsReadBackInAnyCaseAndOthersGiveTheDefault) {
    struct Case {
        const char* stored;
        bool defValue, expected, logged;
    };
    // Only 1, 0 and the words true and false, in any case, are flags. Everything else, "2" and the
    // empty text included, gives the caller's default and a log line; "yes" appears with both
    // defaults to show that the default is what comes back.
    for (const Case& c : std::vector<Case>{{"1", false, true, false},
                                           {"0", true, false, false},
                                           {"true", false, true, false},
                                           {"TRUE", false, true, false},
                                           {"False", true, false, false},
                                           {"fAlSe", true, false, false},
                                           {"yes", false, false, true},
                                           {"yes", true, true, true},
                                           {"2", false, false, true},
                                           {"", true, true, true}}) {
        SCOPED_TRACE(c.stored);
        lines.clear();
        TarvikAnalytics::SetTag("flag", std::string(c.stored));
        EXPECT_EQ(TarvikAnalytics::GetTagBool("flag", c.defValue), c.expected);
        EXPECT_EQ(Logged("is not a flag"), c.logged);
    }
    TarvikAnalytics::SetTag("flag", true);
    EXPECT_TRUE(TarvikAnalytics::GetTagBool("flag", false));
    TarvikAnalytics::ToggleTag("flag");
    // The default of 7 sets a stored 0 apart from a missing tag: toggling true leaves the tag in
    // place with the value 0.
    EXPECT_EQ(TarvikAnalytics::GetTagInt("flag", 7), 0);
}

TEST_F(TagStoreTest, NothingIsCollectedUntilConsentAndNothingAfterItIsWithdrawn) {
    struct Step {
        int consent;  // -1: never asked
        bool collected;
    };
    // The steps build on each other, as the consent tag stays set from one to the next. The last
    // step shows that collecting resumes when consent is given again.
    for (const Step& s : std::vector<Step>{{-1, false}, {1, true}, {0, false}, {1, true}}) {
        SCOPED_TRACE(s.consent);
        if (s.consent != -1) TarvikAnalytics::SetTag("gdpr_consent", s.consent);
        // The copies are taken after the consent tag is written, so the comparison covers only the
        // calls that follow and not a record of the consent itself.
        const std::string events = File(AnalyticsService::EventsFile);
        const std::string crash = File(CrashReporter::LogFile);
        const std::string nonFatal = File(CrashReporter::NonFatalFile);
        TarvikAnalytics::SetTag("sessions", 4);
        TarvikDebug::LogError("something failed");
        // Comes before the files are read, so that lines the reporter still holds are written when
        // the comparison is made.
        CrashReporter::Flush();
        // The same sign is used for all three files: with consent each must change in this step,
        // without it none may.
        EXPECT_EQ(File(AnalyticsService::EventsFile) != events, s.collected);
        EXPECT_EQ(File(CrashReporter::LogFile) != crash, s.collected);
        EXPECT_EQ(File(CrashReporter::NonFatalFile) != nonFatal, s.collected);
    }
    const std::string events = File(AnalyticsService::EventsFile);
    // The event is named after the tag and carries the tag's value.
    EXPECT_NE(events.find("\"event\":\"sessions\""), std::string::npos);
    EXPECT_NE(events.find("\"sessions\":4"), std::string::npos);
}

TEST_F(TagStoreTest, CrashLinesAreRedacted) {
    struct Case {
        const char* line;
        const char* kept;     // still there
        const char* removed;  // gone
    };
    // The rows cover ids and codes after a label, a token in a query and a password in JSON. The
    // last row is an ordinary count that must pass through unmasked, so there the "removed" text
    // is the mask itself.
    for (const Case& c : std::vector<Case>{
             {"Client : 5f3a9c0d2e7b4a11", "Client", "5f3a9c0d2e7b4a11"},
             {"DeviceId : ab12cd", "DeviceId", "ab12cd"},
             {"restore code 7X2K-99QA", "restore", "7X2K-99QA"},
             {"GET /api/x?token=s3cr3t&y=1", "token=***", "s3cr3t"},
             {"New account answer: {\"id\":\"42\",\"pass\":\"pw\"}", "New account answer", "pw"},
             {"Total Sessions : 12", "Total Sessions : 12", "***"},
         }) {
        SCOPED_TRACE(c.line);
        const std::string out = CrashReporter::Redact(c.line);
        EXPECT_NE(out.find(c.kept), std::string::npos) << out;
        EXPECT_EQ(out.find(c.removed), std::string::npos) << out;
    }
}

TEST_F(TagStoreTest, TheCrashLogStaysWithinItsBound) {
    // Without consent nothing would be written and the log would stay empty.
    TarvikAnalytics::SetTag("gdpr_consent", 1);
    std::string line;
    while (line.size() < 200) line += "the frame took long ";
    // Each message has at least 200 characters, so the thousand of them come to over 200,000
    // bytes. That total has to exceed MaxLogBytes for the oldest to be dropped.
    for (int i = 0; i < 1000; ++i) TarvikDebug::LogWarning(line + std::to_string(i));
    CrashReporter::Flush();
    const std::string log = File(CrashReporter::LogFile);
    EXPECT_LE(log.size(), CrashReporter::MaxLogBytes);
    // The lower bound shows that trimming keeps a good part of the log and does not simply empty
    // it.
    EXPECT_GT(log.size(), CrashReporter::MaxLogBytes / 2);
    EXPECT_NE(log.find(line + "999"), std::string::npos) << "the newest lines are kept";
    // The repeated text ends in a space, so this matches message 0 alone, not 10 or 990.
    EXPECT_EQ(log.find(line + "0\n"), std::string::npos) << "the oldest are dropped";
    // A warning's record starts with W; a cut inside a line would leave some other part of the
    // text in front.
    EXPECT_EQ(log.front(), 'W') << "only whole lines are kept";
}

TEST_F(TagStoreTest, TheReadableCopyExistsOnlyInADevelopmentBuild) {
    struct Case {
        bool development;
        DebugMODE mode;
        bool copy;
    };
    for (const Case& c : std::vector<Case>{{false, DebugMODE::DefaultDebug, false},
                                           {true, DebugMODE::NoDebug, false},
                                           {true, DebugMODE::DefaultDebug, true}}) {
        // An old copy is planted in each row, so a false result means that the write removed it,
        // not merely that it made none.
        store.SetString("TarvikAnalytics-Decipher", "{\"old\":1}");
        TarvikDebug::DevelopmentBuild = c.development;
        TarvikDebug::CurrentMode = c.mode;
        TarvikAnalytics::SetTag("sessions", 1);
        EXPECT_EQ(store.HasKey("TarvikAnalytics-Decipher"), c.copy);
    }
    // ServiceTest resets neither of these, so the test does it to keep later tests out of
    // development mode.
    TarvikDebug::DevelopmentBuild = false;
    TarvikDebug::CurrentMode = DebugMODE::NoDebug;
}
}  // namespace
