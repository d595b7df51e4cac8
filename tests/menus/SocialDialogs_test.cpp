// The small dialogs around the profile: links open only when they are safe,
// the exit dialog shows the promoted game, other games hide an empty list and
// pay an install prize only once, the recommendation lists what is lacking,
// the avatar tab changes the avatar, and a typed restore is checked, then
// confirmed, before it may replace the progress.
#include <gtest/gtest.h>

#include "HangarFixture.h"
#include "database/GameDic.h"
#include "engine/platform/SystemDevice.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextInput.h"
#include "menus/HangarRules.h"
#include "menus/MenuParts.h"
#include "menus/WidgetAlert.h"
#include "menus/WidgetEndlessInfo.h"
#include "menus/WidgetOurGames.h"
#include "menus/WidgetRateUs.h"
#include "menus/WidgetRecommended.h"
#include "menus/WidgetSetting.h"
#include "menus/WidgetToast.h"
#include "services/LinkCheck.h"
#include "services/TarvikPlugin.h"

namespace {

using HangarRules::RestoreInput;

// The rows spell out the rule. An https link needs a host name with a dot inside it, and no user
// part, port, blank, quote or line break. A market or bazaar link must be a details page whose id
// is a dotted package name starting with a letter, with no further parameter.
TEST(SocialRules, LinksOpenOnlyWhenHttpsOrAStorePage) {
    struct Case {
        const char* url;
        bool safe;
    };
    for (const Case& k : std::vector<Case>{
             {"https://example.org/game", true},
             {"https://store.example.com/app?id=a.b&x=1", true},
             {"market://details?id=com.example.game", true},
             {"bazaar://details?id=com.example_2.game", true},
             {"http://example.org/game", false},
             {"javascript:alert(1)", false},
             {"file:///etc/passwd", false},
             {"https://", false},
             {"https:///path", false},
             {"https://localhost/x", false},
             {"https://user@evil.example/x", false},
             {"https://example.org:8443/x", false},
             {"https://example.org/a b", false},
             {"https://example.org/\"onload", false},
             {"https://example.org/\n", false},
             {"https://.example.org/", false},
             {"market://details?id=", false},
             {"market://details?id=nodot", false},
             {"market://details?id=com.example.game&x=y", false},
             {"market://details?id=1com.example", false},
             {"market://search?q=com.example.game", false},
             {"", false},
         }) {
        EXPECT_EQ(HangarRules::SafeStoreLink(k.url), k.safe) << k.url;
    }
}

// The result stays within 0 to n - 1 in both directions: 2 + 1 of 3 wraps to 0, and 0 - 1 wraps to
// 2, where the plain % operator would give -1. A step of 0 pulls a stale index back into range, so
// 5 of 3 becomes 2. With n at zero or below there is no valid index and the answer is -1.
TEST(SocialRules, CycleIndexWrapsBothWaysAndAnEmptyListHasNone) {
    struct Case {
        int index, step, n, expected;
    };
    for (const Case& k : std::vector<Case>{
             {0, 1, 3, 1}, {2, 1, 3, 0}, {0, -1, 3, 2}, {0, 0, 1, 0}, {5, 0, 3, 2}, {0, 1, 0, -1}, {0, -1, -2, -1}}) {
        EXPECT_EQ(HangarRules::CycleIndex(k.index, k.step, k.n), k.expected)
            << k.index << " " << k.step << " of " << k.n;
    }
}

// The old form is seven letters, a dash and four digits; it is trimmed, lowercased and split into
// code and password. The newer code keeps its case and has no password. Seven letters with a tail
// such as 04a7 do not fall through to the newer form. The two long rows mark the limit: ten
// characters before the dash and eleven after it pass, one more in front is refused.
TEST(SocialRules, TypedRestoreCodesAreSortedOrRefused) {
    using Kind = RestoreInput::Kind;
    struct Case {
        const char* typed;
        Kind kind;
        const char* code;
        const char* password;
    };
    for (const Case& k : std::vector<Case>{
             {"abcdefg-0427", Kind::Old, "abcdefg", "0427"},
             {"  ABCDEFG-0001 \n", Kind::Old, "abcdefg", "0001"},
             {"abcdefg-04a7", Kind::Invalid, "", ""},
             {"abcdef-00427", Kind::Invalid, "", ""},
             {"3k2j9x-9fz1bQ", Kind::Code, "3k2j9x-9fz1bQ", ""},
             {"a-b", Kind::Code, "a-b", ""},
             {"abc", Kind::Invalid, "", ""},
             {"-abcdef", Kind::Invalid, "", ""},
             {"abcdef-", Kind::Invalid, "", ""},
             {"ab-cd-ef", Kind::Invalid, "", ""},
             {"abc/../d-e", Kind::Invalid, "", ""},
             {"abc%2f-def", Kind::Invalid, "", ""},
             {"abcdefghij-abcdefghij1", Kind::Code, "abcdefghij-abcdefghij1", ""},
             {"abcdefghijk-abcdefghij1", Kind::Invalid, "", ""},
             {"", Kind::Invalid, "", ""},
         }) {
        SCOPED_TRACE(k.typed);
        const RestoreInput in = HangarRules::ParseRestoreInput(k.typed);
        EXPECT_EQ(in.kind, k.kind);
        // A refused input has nothing further to compare; the empty strings in those rows only
        // fill the table.
        if (k.kind == Kind::Invalid) continue;
        EXPECT_EQ(in.code, k.code);
        EXPECT_EQ(in.password, k.password);
    }
}

// Each slot is compared with the pick at the same position, and being equal is not lacking. In the
// third row 1 is below 2 and 11 is below 12, while 8 exceeds 7, so only the first and last slots
// are reported. The fighter is measured against 3 in the same way.
TEST(SocialRules, LacksNamesOnlyWhatIsBelowTheMissionsPick) {
    const int rec[3] = {2, 7, 12};
    struct Case {
        int fighterNo;
        int slots[3];
        bool fighter, s0, s1, s2;
    };
    for (const Case& k : std::vector<Case>{{3, {2, 7, 12}, false, false, false, false},
                                           {2, {2, 7, 12}, true, false, false, false},
                                           {9, {1, 8, 11}, false, true, false, true},
                                           {0, {0, 0, 0}, true, true, true, true}}) {
        const auto s = HangarRules::Lacks(k.fighterNo, 3, k.slots, rec);
        EXPECT_EQ(s.fighter, k.fighter);
        EXPECT_EQ(s.slot[0], k.s0);
        EXPECT_EQ(s.slot[1], k.s1);
        EXPECT_EQ(s.slot[2], k.s2);
        EXPECT_EQ(s.Any(), k.fighter || k.s0 || k.s1 || k.s2);
    }
}

// This fixture adds a device to the hangar fixture, so a test can read back the last link opened.
// The list of other games is static and the tests overwrite it, so it is saved here and put back
// afterwards.
class SocialDialogsTest : public menutest::HangarSpendingTest {
protected:
    void SetUp() override {
        HangarSpendingTest::SetUp();
        device = std::make_unique<engine::SystemDevice>(store, true);
        engine::Kernel().device = device.get();
        savedGames = CommonDB::OurGames;
    }
    void TearDown() override {
        CommonDB::OurGames = savedGames;
        // The kernel holds only a raw pointer. The device itself lives until the fixture object is
        // destroyed, which comes after TearDown, so the pointer is cleared while it is still
        // valid.
        engine::Kernel().device = nullptr;
        HangarSpendingTest::TearDown();
    }
    // The name is built from the bundle, as in "Other com.example.one", so a test can work out the
    // label it expects.
    static OurGameData Game(const std::string& bundle, const std::string& url, int prize) {
        OurGameData g;
        g.Name = "Other " + bundle;
        g.Bundle = bundle;
        g.PageUrl = url;
        g.Prize = prize;
        g.CountryCodes = "All";
        return g;
    }
    // A fatal assertion returns only from this helper: a missing button is recorded as a failure,
    // but the calling test runs on.
    static void Click(MenuWidget* w, const std::string& path) {
        auto* b = engine::FindWidget<engine::Widget>(w->gameObject(), path);
        ASSERT_NE(b, nullptr) << path;
        b->Click();
    }
    // A missing label yields a marker text instead of a null access, so a comparison with the
    // expected text fails and shows why.
    static std::string Text(MenuWidget* w, const std::string& path) {
        auto* l = engine::FindWidget<engine::Label>(w->gameObject(), path);
        return l ? l->Text() : "<none>";
    }
    // The two parts of the address are joined before the search, so a match may lie in either or
    // span both. The queue is only read.
    int Queued(const std::string& pathPart) {
        int n = 0;
        for (const auto& p : PacketManager::Queue())
            if ((p.Url + p.UrlPrefix).find(pathPart) != std::string::npos) ++n;
        return n;
    }
    std::unique_ptr<engine::SystemDevice> device;
    std::vector<OurGameData> savedGames;
};

TEST_F(SocialDialogsTest, ExitShowsThePromotedGameAndOpensOnlyASafeLink) {
    struct Case {
        bool promoted;
        const char* url;
        bool opened;
    };
    for (const Case& k : std::vector<Case>{{true, "https://example.org/other", true},
                                           {true, "http://example.org/other", false},
                                           {true, "market://details?id=com.example.other", false},
                                           {false, "", false}}) {
        SCOPED_TRACE(k.url);
        // The list starts empty in each round, so the last row really has no game to promote.
        CommonDB::OurGames.clear();
        if (k.promoted) CommonDB::OurGames.push_back(Game("com.example.other", k.url, 0));
        auto* exit = Open<WidgetExit>(POPUP::Exit, "");
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(Active(exit) && exit->gameObject()->FindDeep("objPromo")->ActiveSelf(), k.promoted);
        // Opening is judged by a change of the last address, not by the address itself, so a
        // refused link must leave the earlier one standing.
        const std::string before = device->LastOpenedURL();
        if (k.promoted) {
            EXPECT_EQ(Text(exit, "lblPromoName"), GameDic::db("Other com.example.other"));
            Click(exit, "btnPromo");
        }
        // A store link passes our check but the desktop opens only web pages.
        EXPECT_EQ(device->LastOpenedURL() != before, k.opened);
        // The dialog is closed and given time to go, so that the next round opens it afresh with
        // its own list.
        GUIManager::GoBacK();
        Run(0.6f);
    }
}

TEST_F(SocialDialogsTest, AnEmptyOtherGamesListNeverStaysOpen) {
    CommonDB::OurGames.clear();
    GUIManager::ShowPopupMessage(POPUP::OurGames);
    Run(0.6f);
    auto* w = GUIManager::Popup<WidgetOurGames>();
    // The widget has to exist, so that being inactive means the popup is closed and not that it
    // was never built.
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(Active(w));
}

TEST_F(SocialDialogsTest, OtherGamesCycleAndInstallOpensOnlySafeLinks) {
    CommonDB::OurGames = {Game("com.example.one", "https://example.org/one", 0),
                          Game("com.example.two", "javascript:alert(1)", 0),
                          Game("com.example.three", "https://example.org/three", 300)};
    // The tag named after the bundle records that the prize was paid, which is why only the third
    // game carries the installed mark below.
    TarvikAnalytics::SetTag("com.example.three", 1);
    auto* w = Open<WidgetOurGames>(POPUP::OurGames, "");
    ASSERT_NE(w, nullptr);
    struct Step {
        const char* button;
        int index;
        bool opens;
        bool installedMark;
    };
    // The list opens at index 0, so Left wraps to 2 and three steps to the right visit 0, 1 and 2.
    // The order matters for the link check, which sees only a change: the third game's link is
    // opened twice, but the first game's link comes between. The second game's link is refused, so
    // that step leaves the address alone.
    for (const Step& s : std::vector<Step>{{"Left", 2, true, true},
                                           {"Right", 0, true, false},
                                           {"Right", 1, false, false},
                                           {"Right", 2, true, true}}) {
        SCOPED_TRACE(s.index);
        Click(w, s.button);
        EXPECT_EQ(w->itemIndex, s.index);
        EXPECT_EQ(w->gameObject()->FindDeep("objInstalled")->ActiveSelf(), s.installedMark)
            << "a game whose prize was paid shows as installed";
        const std::string before = device->LastOpenedURL();
        w->btnInstall_Clicked();
        EXPECT_EQ(device->LastOpenedURL() != before, s.opens);
    }
}

TEST_F(SocialDialogsTest, RateUsRemembersTheAnswer) {
    struct Case {
        const char* button;
        int rated, delay;
    };
    for (const Case& k : std::vector<Case>{{"btnLater", 0, 30}, {"btnRate", 1, 0}}) {
        SCOPED_TRACE(k.button);
        // Both tags are cleared in each round; otherwise the 30 left by "later" would still be
        // there when the second row expects a delay of 0.
        TarvikAnalytics::SetTag("rate_us", 0);
        TarvikAnalytics::SetTag("rate_us_delay", 0);
        auto* w = Open<WidgetRateUs>(POPUP::RateUs, "");
        ASSERT_NE(w, nullptr);
        EXPECT_NE(Text(w, "lblMessage"), "");
        Click(w, k.button);
        // The popup needs time to close before it can be checked as inactive.
        Run(0.6f);
        EXPECT_EQ(TarvikAnalytics::GetTagInt("rate_us", 0), k.rated);
        EXPECT_EQ(TarvikAnalytics::GetTagInt("rate_us_delay", 0), k.delay);
        EXPECT_FALSE(Active(w));
    }
}

TEST_F(SocialDialogsTest, RecommendationListsWhatIsLackingAndStartsOnce) {
    ASSERT_FALSE(CommonDB::CareerMissions.empty());
    int mission = -1;
    // The search stops at the first mission whose pick for the last slot is above 0, so that the
    // pick minus one, used below, is not negative.
    for (int i = 0; i < int(CommonDB::CareerMissions.size()) && mission < 0; ++i)
        if (CommonDB::CareerMissions[i].RecMissile4 > 0) mission = i;
    ASSERT_GE(mission, 0) << "the database has a mission asking for a slot-3 weapon";
    const MissionData& m = CommonDB::CareerMissions[mission];
    // Everything equals the mission's pick except the last slot, which is one below it. Since
    // equal is not lacking, the message must hold the opening line and a single line for that
    // weapon.
    c->fighter_id = m.RecFighterUID;
    c->missile_slot_1 = m.RecTurret;
    c->missile_slot_2 = m.RecMissile;
    c->missile_slot_3 = m.RecMissile4 - 1;
    // The popup's data carry the mission's index in front of the # sign.
    auto* w = Open<WidgetRecommended>(POPUP::Recommended, std::to_string(mission) + "#0");
    ASSERT_NE(w, nullptr);
    const std::string text = w->Message();
    const std::string salvo = GameDic::Format(GameDic::tr(Dic::recommended_missile2),
                                              {GameDic::db(CommonDB::Missiles[m.RecMissile4].Name)});
    EXPECT_EQ(text, GameDic::tr(Dic::recommended_line1) + "\n" + salvo);
    w->btnContinue_Clicked();
    // The second call comes before any frame has run, so the guard against a double start cannot
    // rely on the section having changed already.
    w->btnContinue_Clicked();
    Run(0.3f);
    EXPECT_EQ(GUIManager::CurrentSection(), SECTION::LoadScene);
    EXPECT_FALSE(MenuParts::IsEnabled(w->gameObject(), "btnContinue")) << "a second tap starts nothing";
}

TEST_F(SocialDialogsTest, RecommendationForAMissionThatDoesNotExistStartsNothing) {
    // The three inputs are an index below zero, one past the end of the missions and a text that
    // is no number. Each leaves the message empty, and the continue button must then keep the
    // player in the Home section.
    for (const char* data : {"-1#0", "100000#0", "x"}) {
        SCOPED_TRACE(data);
        auto* w = Open<WidgetRecommended>(POPUP::Recommended, data);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Message(), "");
        w->btnContinue_Clicked();
        Run(0.3f);
        EXPECT_EQ(GUIManager::CurrentSection(), SECTION::Home);
        // The popup is still open, since nothing was started, and must go before the next input is
        // tried.
        GUIManager::GoBacK();
        Run(0.6f);
    }
}

TEST_F(SocialDialogsTest, TheEndlessStartShowsItsEnergyCost) {
    auto* w = Open<WidgetEndlessInfo>(POPUP::EndlessInfo, "0");
    ASSERT_NE(w, nullptr);
    // The label is compared with the dictionary's entry and not with a literal, so rewording the
    // entry does not break the test.
    EXPECT_EQ(Text(w, "lblEnergyCost"), GameDic::tr("energy_cost"));
}

// These tests run on the open profile section. The hook collects each alert in a list, where a
// test can read its title, message and buttons, and gives the player's consent by calling its
// onOk.
class ProfileTabsTest : public SocialDialogsTest {
protected:
    void SetUp() override {
        SocialDialogsTest::SetUp();
        GUIManager::GoToSection(SECTION::Profile);
        Run(1.f);
        w = GUIManager::Section<WidgetSetting>();
        ASSERT_TRUE(Active(w));
        TarvikPlugin::AlertHook = [this](const TarvikPlugin::Alert& a) { alerts.push_back(a); };
        SelectLanguage("en");
    }
    // The restore tab is shown first, then the text is set and the button clicked, so the input
    // takes the same route as a player's.
    void Type(const std::string& text) {
        w->ShowTab(WidgetSetting::Tab::SaveRestore);
        engine::FindWidget<engine::TextInput>(w->gameObject(), "txtRecovery")->SetValue(text);
        Click(w, "btnManualRecovery");
    }
    WidgetSetting* w = nullptr;
    std::vector<TarvikPlugin::Alert> alerts;
};

TEST_F(ProfileTabsTest, AClickedSmallAvatarBecomesThePlayersAvatar) {
    // There is at least one picture even if the database gives a count of 0.
    ASSERT_EQ(int(w->SmallAvatars.size()), std::max(1, CommonDB::AvatarCount));
    w->ShowTab(WidgetSetting::Tab::Avatar);
    // The last picture comes first and the first one last, so both ends are covered and the avatar
    // is known to be 0 for the range check after the loop.
    for (int i : {int(w->SmallAvatars.size()) - 1, 0}) {
        SCOPED_TRACE(i);
        // The queue is emptied before the click, so the single packet counted below belongs to
        // this change.
        PacketManager::ClearQueue();
        w->SmallAvatars[i]->GetComponent<engine::Widget>()->Click();
        EXPECT_EQ(c->avatar_no, i);
        EXPECT_EQ(Queued("client"), 1) << "the change is sent";
        auto* frame = engine::FindWidget<engine::Widget>(w->gameObject(), "objSelection");
        // The selection frame must have moved onto the clicked picture, which shows in their equal
        // x positions.
        EXPECT_EQ(frame->Position().x, w->SmallAvatars[i]->GetComponent<engine::Widget>()->Position().x);
    }
    // With n pictures the valid indexes run from 0 to n - 1, so n and -1 are the nearest values
    // outside on either side.
    w->btnChangeAvatar_Clicked(int(w->SmallAvatars.size()));
    w->btnChangeAvatar_Clicked(-1);
    EXPECT_EQ(c->avatar_no, 0) << "an index beyond the pictures changes nothing";
}

TEST_F(ProfileTabsTest, ARestoreIsCheckedThenConfirmedBeforeItIsAsked) {
    // Both inputs are made by the game's own encoders, so the test does not depend on how a code
    // looks: one from a 24-digit account id, the other from client number 42 and a password with a
    // leading zero.
    const std::string code = GameClient::IdToRes("0123456789abcdef01234567");
    const std::string old = GameClient::ClientNoToInvID(42) + "-0427";
    struct Case {
        std::string typed;
        bool asks;
        bool yes;
        const char* path;  // the request queued on yes
    };
    // The first three rows must fail before any dialog: a text of no known form, an old-style code
    // that is refused despite its form, and a good code whose last character is swapped for a
    // different one. The two good inputs are then each tried with a refusal and with consent.
    for (const Case& k :
         std::vector<Case>{{"not a code", false, false, ""},
                           {"zzzzzzz-0427", false, false, ""},
                           {code.substr(0, code.size() - 1) + (code.back() == 'a' ? "b" : "a"), false, false, ""},
                           {code, true, false, "client_id/"},
                           {code, true, true, "client_id/"},
                           {old, true, false, "client_restore/42/"},
                           {old, true, true, "client_restore/42/"}}) {
        SCOPED_TRACE(k.typed + (k.yes ? " yes" : " no"));
        PacketManager::ClearQueue();
        alerts.clear();
        Run(2.5f);  // the last toast has gone
        Type(k.typed);
        ASSERT_EQ(alerts.size(), k.asks ? 1u : 0u);
        // A refused input shows the error toast and queues nothing, so the dialog checks below do
        // not apply to it.
        if (!k.asks) {
            EXPECT_EQ(g->ToastScreen->Text(), GameDic::tr(Dic::restore_incorrect_id));
            EXPECT_TRUE(PacketManager::Queue().empty());
            continue;
        }
        EXPECT_EQ(alerts[0].message, GameDic::tr("restore_replace"));
        for (const std::string& t : {alerts[0].title, alerts[0].buttons.at(0), alerts[0].buttons.at(1)})
            EXPECT_EQ(t.find('%'), std::string::npos) << "a dialog text without its translation: " << t;
        EXPECT_TRUE(PacketManager::Queue().empty()) << "nothing is asked before the answer";
        // Refusal is played by leaving onOk uncalled, after which the queue must hold no such
        // request. Consent queues exactly one.
        if (k.yes) alerts[0].onOk();
        EXPECT_EQ(Queued(k.path), k.yes ? 1 : 0);
        // For the old form the path holds 42, so the number encoded into the typed code must have
        // been decoded again.
        if (k.yes && std::string(k.path) == "client_restore/42/") {
            EXPECT_EQ(Queued("-0427"), 1) << "the password keeps its leading zero";
        }
    }
}

TEST_F(SocialDialogsTest, TheProfilePageLinksOpenThroughTheBridgeAndNoDialogStandsIn) {
    const std::vector<AppStore> stores = BuildStores();
    ASSERT_FALSE(stores.empty());
    const AppStore* savedStore = GameDic::Store;
    // The current store is a plain pointer into the local list, so the saved one has to be put
    // back before that list goes out of scope.
    GameDic::Store = &stores.front();
    GUIManager::GoToSection(SECTION::Profile, "Profile");
    Run(1.f);
    auto* page = GUIManager::Section<WidgetSetting>();
    ASSERT_TRUE(Active(page));
    // The id is percent-encoded before it is appended to the address. The support and channel
    // buttons both lead to this same address.
    const std::string social = TarvikPlugin::SocialAddress + LinkCheck::PercentEncode(CommonDB::InstagramID);
    struct Case {
        const char* button;
        std::string url;
    };
    for (const Case& k : std::vector<Case>{
             {"btnRateUs", TarvikPlugin::StoreDetailsAddress + CommonDB::BundleID},
             {"btnOurGames", GameDic::Store->DeveloperPage},
             {"btnSupport", social},
             {"btnTelegramChannel", social},
             {"btnPrivacyPolicy", GameDic::Store->PrivacyPolicyURL},
         }) {
        SCOPED_TRACE(k.button);
        // A known link is opened before each click. Two neighbouring rows expect the same address,
        // so without this a dead button could pass on the link left by the row before it.
        device->OpenURL("https://example.org/reset");
        Click(page, k.button);
        Run(0.6f);
        EXPECT_EQ(device->LastOpenedURL(), k.url);
        // The buttons go straight to the link, so neither the rating popup nor the list of other
        // games may be open after the click.
        EXPECT_FALSE(Active(GUIManager::Popup<WidgetRateUs>()));
        EXPECT_FALSE(Active(GUIManager::Popup<WidgetOurGames>()));
    }
    GameDic::Store = savedStore;
}

}  // namespace
