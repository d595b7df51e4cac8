// The native bridge's failure paths, its links and the reminders.
#include <functional>
#include <stdexcept>

#include "ServiceFixture.h"
#include "engine/platform/SystemDevice.h"
#include "services/LinkCheck.h"
#include "services/LocalRecords.h"
#include "services/PushServiceManager.h"
#include "services/TarvikDebug.h"
#include "services/TarvikPlugin.h"

namespace {
// Adds a device to what ServiceTest sets up. The hooks, the debug mode and the headless answer
// belong to TarvikPlugin and TarvikDebug rather than to a test object, so they outlive a test:
// each test sets just what it needs and TearDown puts the rest state back.
class BridgeTest : public ServiceTest {
protected:
    std::unique_ptr<engine::SystemDevice> device;
    void SetUp() override {
        ServiceTest::SetUp();
        // The device is built over the fixture's store, a member of the base class. The kernel
        // gets a plain pointer; ownership stays with this fixture.
        device = std::make_unique<engine::SystemDevice>(store, true);
        engine::Kernel().device = device.get();
    }
    void TearDown() override {
        // Several tests hook in lambdas that capture their own locals by reference. Those locals
        // are gone when TearDown runs, so the hooks are dropped before anything else happens.
        TarvikPlugin::ToastHook = nullptr;
        TarvikPlugin::AlertHook = nullptr;
        TarvikPlugin::HeadlessAnswer = 0;
        TarvikDebug::ToastHook = nullptr;
        TarvikDebug::CurrentMode = DebugMODE::NoDebug;
        TarvikDebug::DevelopmentBuild = false;
        // The kernel lets go of the device here, before the fixture's destructor frees it.
        engine::Kernel().device = nullptr;
        ServiceTest::TearDown();
    }
};

TEST_F(BridgeTest, HeadlessToastsAreLogLines) {
    TarvikPlugin::ShowToast("hello");
    EXPECT_TRUE(Logged("[toast] hello"));
}

TEST_F(BridgeTest, AFailingToastIsLoggedOnceAndNeverToastedAgain) {
    int calls = 0;
    // A toast whose drawing fails logs at the toast level: that line must not come back as a toast.
    TarvikDebug::CurrentMode = DebugMODE::ExtendedDebug;
    // This closes the loop under test: ShowToast calls its hook, the hook logs an error, the error
    // asks for a toast, and that lands in ShowToast again. The inner call has to end as a log line
    // instead of reaching the hook.
    TarvikDebug::ToastHook = [](const std::string& t) { TarvikPlugin::ShowToast(t); };
    TarvikPlugin::ToastHook = [&](const std::string& t) {
        ++calls;
        TarvikDebug::LogError("drawing " + t + " failed");
        throw std::runtime_error("no font");
    };
    EXPECT_NO_THROW(TarvikPlugin::ShowToast("hi"));
    // A count of 1 shows the inner toast did not get to the hook; a second call would log and
    // throw again, without end.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Logged("Failed to show toast: hi"));
    EXPECT_TRUE(Logged("[toast] drawing hi failed"));
}

TEST_F(BridgeTest, DialogFailuresAndAnswers) {
    struct Case {
        const char* name;
        int headlessAnswer;
        bool hookThrows, hookNests;
        // Whether the action passed to ShowAlert ran. It stays false in both hook rows, since
        // neither hook calls it.
        bool okRan;
        const char* logged;
    };
    for (const Case& c : std::vector<Case>{
             {"headless OK runs the action", 0, false, false, true, "Alert: T: M"},
             {"headless close does not", 1, false, false, false, "[dialog] T: closed"},
             {"a failing dialog is logged", 0, true, false, false, "Failed to show dialog: M"},
             {"a dialog opened while one is shown is refused", 0, false, true, false, "Failed to show dialog: inner"},
         }) {
        SCOPED_TRACE(c.name);
        // Logged searches everything collected so far, so a line left by an earlier row could make
        // this one pass.
        lines.clear();
        TarvikPlugin::HeadlessAnswer = c.headlessAnswer;
        // Without this the throwing hook of the third row would still be set for a later row that
        // needs none.
        TarvikPlugin::AlertHook = nullptr;
        int nested = 0;
        if (c.hookThrows) TarvikPlugin::AlertHook = [](const TarvikPlugin::Alert&) { throw std::runtime_error("x"); };
        if (c.hookNests)
            TarvikPlugin::AlertHook = [&](const TarvikPlugin::Alert& a) {
                // The limit of 5 only bounds the recursion if nesting were let through, so the
                // test would fail instead of exhausting the stack. As expected, the outer dialog
                // makes nested 1 and the inner call is refused before the hook runs again.
                if (++nested < 5) TarvikPlugin::ShowAlert("T", "inner", {"OK"}, false, nullptr);
                (void)a;
            };
        bool ok = false;
        EXPECT_NO_THROW(TarvikPlugin::ShowAlert("T", "M", {"OK", "Cancel"}, true, [&] { ok = true; }));
        EXPECT_EQ(ok, c.okRan);
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_LE(nested, 1);
    }
}

TEST_F(BridgeTest, StorePagesOpenOnlyForValidIdsAndCountOnlyWhenOpened) {
    struct Case {
        const char* bundle;
        bool opened;
        const char* tag;
    };
    // The tag is the id without its dots, other characters kept: "com.example_2.game" gives
    // "Show_APP_comexample_2game". The refused ids are one without a dot, one with query
    // characters and an empty one.
    for (const Case& c : std::vector<Case>{{"a.b.c", true, "Show_APP_abc"},
                                           {"com.example_2.game", true, "Show_APP_comexample_2game"},
                                           {"nodot", false, "Show_APP_nodot"},
                                           {"a.b&x=1", false, "Show_APP_ab&x=1"},
                                           {"", false, "Show_APP_"}}) {
        SCOPED_TRACE(c.bundle);
        // A refused id must leave the last address as it was, so each row compares with the
        // address from before its own call.
        const std::string before = device->LastOpenedURL();
        EXPECT_EQ(TarvikPlugin::ShowApp(c.bundle), c.opened);
        EXPECT_EQ(device->LastOpenedURL() != before, c.opened);
        EXPECT_EQ(TarvikAnalytics::GetTagInt(c.tag, 0), c.opened ? 1 : 0);
    }
    // The second row was the last one to open a page; the three refused rows after it left its
    // address in place.
    EXPECT_EQ(device->LastOpenedURL(), TarvikPlugin::StoreDetailsAddress + "com.example_2.game");
    // A page the browser cannot open is not counted.
    TarvikPlugin::StoreDetailsAddress = "http://plain.example/details?id=";
    EXPECT_FALSE(TarvikPlugin::ShowApp("a.b.c"));
    // Still the 1 from the table's first row: the id is valid, but the http address did not open.
    EXPECT_EQ(TarvikAnalytics::GetTagInt("Show_APP_abc", 0), 1);
    // TearDown does not touch this address, so the test sets an https one again for whatever runs
    // next.
    TarvikPlugin::StoreDetailsAddress = "https://store.skylance.example/details?id=";
}

TEST_F(BridgeTest, LinksAreHttpsAndIdsPercentEncoded) {
    // Encoding works on bytes, so the é, two bytes in UTF-8, becomes %C3%A9. A space becomes %20,
    // not a plus sign.
    EXPECT_EQ(LinkCheck::PercentEncode("a b/c?d=é"), "a%20b%2Fc%3Fd%3D%C3%A9");
    EXPECT_TRUE(TarvikPlugin::ShowSocialChannel("our team"));
    EXPECT_EQ(device->LastOpenedURL(), TarvikPlugin::SocialAddress + "our%20team");
    // One address for each ground of refusal: plain http, a scheme other than https, and a user
    // name before the host.
    for (const char* bad : {"http://example.org/", "market://details?id=a.b", "https://user@example.org/"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(TarvikPlugin::OpenLink(bad));
    }
    EXPECT_FALSE(TarvikPlugin::ShowSocialChannel(""));
    // Starts as true so that false afterwards proves two things: the callback ran before the call
    // returned, and it answered "not installed".
    bool answered = true;
    TarvikPlugin::CheckInstalledProgram("a.b.c", [&](bool installed) { answered = installed; });
    EXPECT_FALSE(answered);
}

// The tests move this time by hand; it lives outside the test so that the plain function Clock can
// read it.
double FakeNow = 1000;
double Clock() { return FakeNow; }

TEST_F(BridgeTest, RemindersAreShownOnceWhenDue) {
    PushServiceManager::Now = &Clock;
    FakeNow = 1000;
    PushServiceManager::PostDelayedMessage("user-1234", "Daily reward", "Your reward is ready", 3600);
    // Both calls share user, title and text. The first would be due at 1000 + 3600 = 4600, this
    // one at 1000 + 7200 = 8200.
    PushServiceManager::PostDelayedMessage("user-1234", "Daily reward", "Your reward is ready", 7200);  // replaces
    const std::string file = File(PushServiceManager::File);
    EXPECT_EQ(file.find("user-1234"), std::string::npos) << "no user id is kept";
    struct Step {
        double now;
        int shown;
    };
    // Nothing at 4700 shows the reminder due at 4600 was replaced. At 8300 the one due at 8200
    // appears, and at 9000 it is not shown again.
    for (const Step& s : std::vector<Step>{{4700, 0}, {8300, 1}, {9000, 0}}) {
        FakeNow = s.now;
        lines.clear();
        EXPECT_EQ(PushServiceManager::HandleUserId(), s.shown) << s.now;
        EXPECT_EQ(Logged("[toast] Your reward is ready"), s.shown == 1);
    }
    // A file that does not parse counts as no reminders and leaves a log line; the call still
    // returns normally.
    store.WriteText(PushServiceManager::File, "{not json");
    EXPECT_EQ(PushServiceManager::HandleUserId(), 0);
    EXPECT_TRUE(Logged("notifications.json is damaged"));
    // The clock is shared by all tests of the program, so wall time is put back here; TearDown
    // does not do it.
    PushServiceManager::Now = &LocalRecords::WallTime;
}
TEST_F(BridgeTest, RatingAndTheOtherPagesOpenThroughTheirChecks) {
    struct Case {
        const char* name;
        std::function<bool()> open;
        bool opened;
        std::string url;
    };
    // From here on this local hides the fixture's storage member of the same name.
    const std::string store = TarvikPlugin::StoreDetailsAddress;
    for (const Case& c : std::vector<Case>{
             {"rate this game", [] { return TarvikPlugin::RateUs("org.example.game"); }, true,
              store + "org.example.game"},
             {"rate without an id", [] { return TarvikPlugin::RateUs(""); }, false, ""},
             {"rate with a bad id", [] { return TarvikPlugin::RateUs("a.b?x=1"); }, false, ""},
             {"the maker's games", [] { return TarvikPlugin::OurGames("https://example.org/games"); }, true,
              "https://example.org/games"},
             {"no maker's page", [] { return TarvikPlugin::OurGames(""); }, false, ""},
             {"a plain http maker's page", [] { return TarvikPlugin::OurGames("http://example.org/games"); }, false,
              ""},
             {"support", [] { return TarvikPlugin::ShowSupport("help desk"); }, true,
              TarvikPlugin::SocialAddress + "help%20desk"},
             {"the messaging channel", [] { return TarvikPlugin::ShowTelegramChannel(); }, false, ""},
         }) {
        SCOPED_TRACE(c.name);
        const std::string before = device->LastOpenedURL();
        EXPECT_EQ(c.open(), c.opened);
        // An opened row must show its exact address. A refused row leaves its url empty and is
        // held against the address from before the call.
        EXPECT_EQ(device->LastOpenedURL(), c.opened ? c.url : before);
    }
    // Rating counts no store visit.
    EXPECT_EQ(TarvikAnalytics::GetTagInt("Show_APP_orgexamplegame", 0), 0);
    EXPECT_TRUE(Logged("the messaging channel is unavailable"));
}

TEST_F(BridgeTest, DebugToastsShowOnlyWhileDebuggingAndNeverASecret) {
    std::vector<std::string> toasts;
    TarvikPlugin::ToastHook = [&](const std::string& t) { toasts.push_back(t); };
    struct Case {
        bool development;
        DebugMODE mode;
        bool shown;
    };
    // A toast needs both a development build and a mode other than NoDebug: the second row has the
    // build alone and stays silent.
    for (const Case& c : std::vector<Case>{{false, DebugMODE::NoDebug, false},
                                           {true, DebugMODE::NoDebug, false},
                                           {true, DebugMODE::DefaultDebug, true},
                                           {true, DebugMODE::ExtendedDebug, true}}) {
        SCOPED_TRACE(std::to_string(c.development) + " " + std::to_string(int(c.mode)));
        toasts.clear();
        TarvikDebug::DevelopmentBuild = c.development;
        TarvikDebug::CurrentMode = c.mode;
        // The return value tells whether a toast was shown, so it is checked along with what the
        // hook received.
        EXPECT_EQ(TarvikPlugin::Log("sync done token=abc123secret"), c.shown);
        EXPECT_EQ(TarvikPlugin::LogError("answer {\"_id\":\"0123456789abcdef01234567\"} refused"), c.shown);
        // An assertion, not an expectation, because toasts[0] and toasts[1] are read below.
        ASSERT_EQ(toasts.size(), c.shown ? 2u : 0u);
        for (const std::string& t : toasts) {
            // The token's value and the long id must be gone from the text before the hook sees
            // it, even though the rest of the message is kept.
            EXPECT_EQ(t.find("abc123secret"), std::string::npos) << t;
            EXPECT_EQ(t.find("0123456789abcdef01234567"), std::string::npos) << t;
        }
        if (c.shown) {
            EXPECT_NE(toasts[0].find("sync done"), std::string::npos);
            // rfind from position 0 can only match at the start, so this tests for a prefix.
            EXPECT_EQ(toasts[1].rfind("Error: ", 0), 0u) << toasts[1];
        }
    }
}

}  // namespace
