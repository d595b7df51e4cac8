// The analytics start waits for its dependency check, asked once a frame,
// and sends its start-up event only when the check says the service can run
// and the player has agreed.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "ServiceFixture.h"
#include "services/AnalyticsService.h"
#include "services/TarvikAnalytics.h"

namespace {

using Deps = AnalyticsService::Dependencies;

// Drives AnalyticsService through its start-up with a scripted dependency check and looks at the
// started flag, the log lines and the events file. Start asks the check once, and each Poll asks
// again while the answer is still Checking; Poll returns true as long as the start is undecided.
// The consent tag has to be set before Start.
class AnalyticsStartTest : public ServiceTest {
protected:
    int StartEvents() const {
        // Counts every occurrence in the whole file. Earlier cases may have left some, so callers
        // compare the count before and after.
        const std::string events = File(AnalyticsService::EventsFile);
        int n = 0;
        for (std::size_t at = events.find("AnalyticsStarted"); at != std::string::npos;
             at = events.find("AnalyticsStarted", at + 1))
            ++n;
        return n;
    }
};

TEST_F(AnalyticsStartTest, TheCheckIsAskedEachFrameUntilItAnswers) {
    struct Case {
        const char* name;
        int pendingFrames;
        Deps answer;
        int consent;
        bool started;
        const char* logged;
    };
    for (const Case& k : std::vector<Case>{
             {"available at once", 0, Deps::Available, 1, true, "Analytics service initialized"},
             {"available after three frames", 3, Deps::Available, 1, true, "Analytics service initialized"},
             {"no storage", 2, Deps::NoStorage, 1, false, "Analytics: dependencies NoStorage"},
             {"a failed check", 0, Deps::Failed, 1, false, "Analytics: dependencies Failed"},
             {"available without consent", 1, Deps::Available, 0, false, "collection stays off"},
         }) {
        SCOPED_TRACE(k.name);
        AnalyticsService::Reset();
        lines.clear();
        TarvikAnalytics::SetTag("gdpr_consent", k.consent);
        const int eventsBefore = StartEvents();
        int asked = 0;
        // With three pending frames, the first three questions get Checking and the fourth gets
        // the answer.
        AnalyticsService::CheckDependencies = [&] { return asked++ < k.pendingFrames ? Deps::Checking : k.answer; };
        AnalyticsService::Start();
        int frames = 0;
        while (AnalyticsService::Poll() && frames < 100) ++frames;
        // Start has already asked once, so three pending frames leave two polls that return true;
        // the third poll gets the answer. With none pending, the maximum keeps the expectation at
        // 0. The limit of 100 stops a start that never decides.
        EXPECT_EQ(frames, std::max(0, k.pendingFrames - 1)) << "one question a frame";
        EXPECT_EQ(asked, k.pendingFrames + 1);
        EXPECT_EQ(AnalyticsService::Started(), k.started);
        EXPECT_EQ(StartEvents() - eventsBefore, k.started ? 1 : 0);
        EXPECT_TRUE(Logged(k.logged));
        // Once answered, further frames ask nothing and a second start sends nothing more.
        EXPECT_FALSE(AnalyticsService::Poll());
        AnalyticsService::Start();
        while (AnalyticsService::Poll()) {
        }
        EXPECT_EQ(StartEvents() - eventsBefore, k.started ? 1 : 0);
    }
}

TEST_F(AnalyticsStartTest, AThrowingCheckLeavesTheServiceOffWithALine) {
    TarvikAnalytics::SetTag("gdpr_consent", 1);
    // The return type is spelled out because a body that just throws would otherwise be deduced as
    // void.
    AnalyticsService::CheckDependencies = []() -> Deps { throw std::runtime_error("no service"); };
    EXPECT_NO_THROW(AnalyticsService::Start());
    EXPECT_FALSE(AnalyticsService::Poll());
    EXPECT_FALSE(AnalyticsService::Started());
    EXPECT_TRUE(Logged("Analytics: the service did not start: no service"));
}

TEST_F(AnalyticsStartTest, WithoutStorageTheDefaultCheckRefuses) {
    // Consent is given, so the refusal can come from the missing storage alone.
    TarvikAnalytics::SetTag("gdpr_consent", 1);
    engine::Kernel().storage = nullptr;
    AnalyticsService::Start();
    // Put back right after Start, before the expectations and the teardown run.
    engine::Kernel().storage = &store;
    EXPECT_FALSE(AnalyticsService::Started());
    EXPECT_TRUE(Logged("Analytics: dependencies NoStorage"));
}

}  // namespace
