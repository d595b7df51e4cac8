// The hangar's screens at the edges of their data: which career mission is the
// next one, the flares and support shown when the equipment screen has no data,
// screens below the first league, the refill's price, where the save code may
// appear, an operation naming no fighter, and an install prize paid once.
#include <gtest/gtest.h>

#include "HangarFixture.h"
#include "database/GameDic.h"
#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "menus/MenuParts.h"
#include "menus/NotificationManager.h"
#include "menus/WidgetBuyAmmo.h"
#include "menus/WidgetDailyReward.h"
#include "menus/WidgetFillEnergy.h"
#include "menus/WidgetMissilesShowcase.h"
#include "menus/WidgetOperations.h"
#include "menus/WidgetOurGames.h"
#include "menus/WidgetRankUp.h"
#include "menus/WidgetSetting.h"
#include "menus/WidgetToast.h"
#include "menus/WidgetWheelOfFortune.h"
#include "engine/net/FakeHttp.h"
#include "net/FakeServer.h"
#include "net/ServerManager.h"

namespace {

// Keeps copies of the three database tables that tests here change in place and puts them back
// after each test. The missiles and the wheel tables are not among them, so a test that changes
// those restores them itself.
class HangarEdges : public menutest::HangarSpendingTest {
protected:
    void SetUp() override {
        HangarSpendingTest::SetUp();
        leagues_ = CommonDB::Leagues;
        operations_ = CommonDB::Operations;
        games_ = CommonDB::OurGames;
    }
    void TearDown() override {
        CommonDB::Leagues = leagues_;
        CommonDB::Operations = operations_;
        CommonDB::OurGames = games_;
        // A test's hook may refer to its own locals, which are gone by now, so it is dropped
        // before the rest is torn down.
        PacketManager::LiveClient = nullptr;
        HangarSpendingTest::TearDown();
    }
    // A missing label gives a text of its own, so the comparison fails with a readable message
    // instead of following a null pointer.
    static std::string Text(MenuWidget* w, const std::string& path) {
        auto* l = engine::FindWidget<engine::Label>(w->gameObject(), path);
        return l ? l->Text() : "<none>";
    }
    // Another game of ours with a safe store page.
    static OurGameData Game(const std::string& bundle, const std::string& imagePath, int prize) {
        OurGameData g;
        g.Name = "Other " + bundle;
        g.Bundle = bundle;
        g.PageUrl = "https://example.org/other";
        g.ImagePath = imagePath;
        g.Prize = prize;
        g.CountryCodes = "All";
        return g;
    }
    // Our own card's picture: a PNG that decodes.
    static std::vector<std::uint8_t> GoodPicture() {
        // The string serves as a plain byte buffer and is copied by its length, so zero bytes
        // inside the picture do not cut it short.
        std::string png;
        EXPECT_TRUE(engine::ReadAssetText("ui/promo/ourgames.png", png));
        return {png.begin(), png.end()};
    }
    // False both for an object that is switched off and for one that does not exist. It looks at
    // the object's own state, not at that of its parents.
    static bool On(engine::GameObject* root, const std::string& path) {
        engine::GameObject* o = root->FindDeep(path);
        return o && o->ActiveSelf();
    }

private:
    std::vector<LeagueData> leagues_;
    std::vector<OperationData> operations_;
    std::vector<OurGameData> games_;
};

// A mission counts as done at level 1 or higher. With missions 0 and 5 done the answer is 1, the
// first gap, although a later one is finished. With no record at all it is 2, not 0, and with no
// gap left it is the last mission instead of an index past the end.
TEST_F(HangarEdges, TheNextCareerMissionCountsAnyLevelAsDoneAndAllDoneGivesTheLast) {
    const int n = int(CommonDB::CareerMissions.size());
    // The cases use mission 5, which must exist and must not be the last one.
    ASSERT_GT(n, 6);
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> levels;  // career mission, its record's level
        int expected;                             // -1: the last mission
    };
    std::vector<std::pair<int, int>> all;
    for (int m = 0; m < n; ++m) all.push_back({m, 1});
    for (const Case& k : std::vector<Case>{
             {"nothing done", {}, 2},
             {"the first three done", {{0, 1}, {1, 1}, {2, 1}}, 3},
             {"a level above 1 is done too", {{0, 1}, {1, 3}, {2, 2}}, 3},
             {"the first gap after a done one", {{0, 1}, {5, 1}}, 1},
             {"all done", all, -1},
         }) {
        SCOPED_TRACE(k.what);
        // The career's records start at index 15 of the shared mission list. All of them are
        // cleared first, so that the levels of one case do not reach the next.
        for (int m = 0; m < n; ++m) c->missions_data[15 + m].Level = 0;
        for (auto [m, level] : k.levels) c->missions_data[15 + m].Level = level;
        EXPECT_EQ(NotificationManager::LastCareerMission(), k.expected < 0 ? n - 1 : k.expected);
    }
}

TEST_F(HangarEdges, EquipmentsWithoutDataShowTheFlaresAndSupportWithNothingToEquip) {
    GUIManager::GoToSection(SECTION::Equipments, "");
    Run(1.f);
    auto* w = dynamic_cast<WidgetMissilesShowcase*>(GUIManager::SectionWidget(SECTION::Equipments));
    ASSERT_TRUE(Active(w));
    // Without data the screen falls back to slot 3 and missiles 15 to 16. Card i shows missile
    // First + i, so Item1 shows missile 16.
    EXPECT_EQ(w->Slot, 3);
    EXPECT_EQ(w->First, 15);
    EXPECT_EQ(w->Last, 16);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        engine::GameObject* item = w->gameObject()->FindDeep("Item" + std::to_string(i));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->ActiveSelf());
        auto* name = engine::FindWidget<engine::Label>(item, "lblName");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->Text(), GameDic::db(CommonDB::Missiles[15 + i].Name));
        EXPECT_FALSE(On(item, "btnEquipt")) << "flares and support are always carried";
    }
    // Two missiles fill two cards, and the third must be switched off and not left with old
    // content.
    EXPECT_FALSE(On(w->gameObject(), "Item2"));
    const int slot1 = c->missile_slot_1, slot2 = c->missile_slot_2, slot3 = c->missile_slot_3;
    // The handlers are called directly although their buttons are hidden, so the refusal has to
    // come from the handler itself. All three slots must stay as they were.
    w->btnEquipt_Clicked(0);
    w->btnEquipt_Clicked(1);
    EXPECT_EQ(std::vector<int>({c->missile_slot_1, c->missile_slot_2, c->missile_slot_3}),
              std::vector<int>({slot1, slot2, slot3}));
}

TEST_F(HangarEdges, BelowTheFirstLeagueTheScreensShowLeagueZeroAndRankUpOnlyShowsItsPrize) {
    // With the lowest league now starting at 100, a score of 50 belongs to none and the lookup
    // gives -1. A screen that used this as an index would read before the table, so each has to
    // fall back to league 0.
    CommonDB::Leagues[0].MinTrophy = 100;
    c->score = 50;
    ASSERT_EQ(CommonDB::TrophyToLeague(c->score), -1);
    // A reference into the table itself, valid because nothing in this test resizes it.
    const LeagueData& first = CommonDB::Leagues[0];
    c->gold = 10;
    auto* rank = Open<WidgetRankUp>(POPUP::RankUp, "");
    ASSERT_NE(rank, nullptr);
    EXPECT_EQ(Text(rank, "lblPrice"), MenuParts::N0(first.PrizeMoney));
    EXPECT_EQ(Text(rank, "lblLeagueName"), GameDic::db(first.Name));
    EXPECT_EQ(c->gold, 10) << "the prize is paid per online victory, not by the announcement";
    GUIManager::GoBacK();
    Run(1.f);

    GUIManager::GoToSection(SECTION::Profile);
    Run(1.f);
    auto* page = GUIManager::Section<WidgetSetting>();
    ASSERT_TRUE(Active(page));
    EXPECT_EQ(Text(page, "lblLeague"), GameDic::db(first.Name));
    // The daily reward needs the same fallback: -1 is raised to 0, and day 0 of that league pays
    // the league's prize.
    EXPECT_EQ(CommonDB::DailyReward(std::max(0, CommonDB::TrophyToLeague(c->score)), 0), first.PrizeMoney);
}

TEST_F(HangarEdges, TheRefillChargesTheDatabasesCostWhateverItsDataSays) {
    const int cost = CommonDB::FillEnergyCost;
    // At a cost of 1 the data "1" would be the right price and the first case would show nothing.
    ASSERT_GT(cost, 1);
    for (const std::string& data : {std::string("1"), std::to_string(cost * 100), std::string("x")}) {
        SCOPED_TRACE(data);
        // Exactly the price and no more: had the dialog believed "1", gold would be left over, and
        // had it believed a hundred times the cost, the refill could not be paid. Only the
        // database's cost ends at 0 gold with full energy.
        c->gold = cost;
        c->energy_time = int(Now());  // empty
        auto* w = Open<WidgetFillEnergy>(POPUP::FillEnergy, data);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Text(w, "lblPrice"), MenuParts::N0(cost));
        w->btnChargeAll_Clicked();
        EXPECT_EQ(c->gold, 0);
        EXPECT_EQ(CommonDB::EnergyCurrentAmount(), CommonDB::EnergyCapacity(c->xp));
        Run(1.f);
    }
}

// Visits each tab while a listener collects every log line, then searches those lines for both the
// code and the id it was made from.
TEST_F(HangarEdges, TheSaveCodeShowsOnlyOnItsTabAndNeverReachesTheLog) {
    const std::string id = "0123456789abcdef01234567";
    GameClient::SetMainId(id);
    const std::string code = GameClient::IdToRes(id);
    // A very short code could turn up in a log line by chance, which would make the search below
    // meaningless.
    ASSERT_GT(code.size(), 3u);
    std::vector<std::string> lines;
    const auto listener = engine::Log::AddListener(
        [&lines](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    // Extended debugging is on during the visit, so that the more talkative log is the one
    // searched.
    TarvikDebug::CurrentMode = DebugMODE::ExtendedDebug;
    GUIManager::GoToSection(SECTION::Profile);
    Run(1.f);
    auto* w = GUIManager::Section<WidgetSetting>();
    ASSERT_TRUE(Active(w));
    // The code's tab is opened twice and left for a different tab each time, so the label must be
    // cleared on leaving as well as filled on entering.
    for (auto tab : {WidgetSetting::Tab::Profile, WidgetSetting::Tab::SaveRestore, WidgetSetting::Tab::Setting,
                     WidgetSetting::Tab::SaveRestore, WidgetSetting::Tab::Avatar}) {
        w->ShowTab(tab);
        Run(1.1f);  // the once-a-second refresh too
        EXPECT_EQ(Text(w, "lblSaveId"), tab == WidgetSetting::Tab::SaveRestore ? code : "-") << int(tab);
    }
    GUIManager::GoToSection(SECTION::Home);
    Run(1.f);
    // The listener writes into a local list, so it is removed before that list goes and before the
    // checks below begin to read it.
    engine::Log::RemoveListener(listener);
    TarvikDebug::CurrentMode = DebugMODE::DefaultDebug;
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find(code), std::string::npos) << l;
        EXPECT_EQ(l.find(id), std::string::npos) << l;
    }
}

// A number that no fighter has gives the id -1, and that must mean no requirement. Compared as an
// ordinary fighter it could never be owned, and the operation would stay locked.
TEST_F(HangarEdges, AnOperationNamingNoFighterIsOpenToEveryFighter) {
    ASSERT_FALSE(CommonDB::Operations.empty());
    OperationData& op = CommonDB::Operations[0];
    op.MinFighterNo = 9999;
    ASSERT_EQ(CommonDB::FighterNo2ID(op.MinFighterNo), -1);
    EXPECT_EQ(WidgetOperations::NeededFighter(op.UID), -1);
    EXPECT_FALSE(WidgetOperations::Locked(op.UID));
    // The popup has to cope with the same row when it is built, not only the two helper functions.
    GUIManager::ShowPopupMessage(POPUP::Operations);
    Run(1.f);
    EXPECT_EQ(GUIManager::CurrentPopup(), POPUP::Operations);
}

TEST_F(HangarEdges, AnInstallPrizeIsPaidOnceAndItsTagIsSetBeforeThePayment) {
    const OurGameData g = Game("com.example.other", "", 300);
    CommonDB::OurGames = {g};
    // The tag is what remembers the payment, so it starts at 0, not yet paid. The hook below makes
    // the game count as installed.
    TarvikAnalytics::SetTag(g.Bundle, 0);
    TarvikPlugin::InstalledHook = [](const std::string&) { return true; };
    // The transactions reach the profile through this hook: each reach notes the tag as it is then.
    std::vector<int> tagWhenPaid;
    PacketManager::LiveClient = [this, &tagWhenPaid, bundle = g.Bundle] {
        tagWhenPaid.push_back(TarvikAnalytics::GetTagInt(bundle, 0));
        return c;
    };
    c->gold = 0;
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        auto* w = Open<WidgetOurGames>(POPUP::OurGames, "");
        ASSERT_NE(w, nullptr);
        // The first showing offers the prize. The second finds the tag set and shows the installed
        // mark instead, although the game is just as installed as before.
        EXPECT_EQ(On(w->gameObject(), "btnPrizeInstall"), showing == 0);
        EXPECT_EQ(On(w->gameObject(), "objInstalled"), showing == 1);
        w->btnInstall_Clicked();
        w->btnInstall_Clicked();
        // Gold is not reset between the showings, so four clicks in all must still add up to one
        // prize of 300.
        EXPECT_EQ(c->gold, g.Prize) << "paid once";
        EXPECT_EQ(TarvikAnalytics::GetTagInt(g.Bundle, 0), 1);
        Run(1.f);
    }
    // Without a noted payment the loop below would have nothing to check and would pass. Setting
    // the tag first means that an interruption between the two steps cannot lead to a second
    // payment.
    ASSERT_FALSE(tagWhenPaid.empty());
    for (int tag : tagWhenPaid) EXPECT_EQ(tag, 1) << "the tag is set before the gold is added";
}

// Each case sets what the cache holds and what the server would send, then checks the number of
// requests, what the screen shows and what the cache holds afterwards. A picture must decode
// before it is kept, whichever of the two it came from.
TEST_F(HangarEdges, AGamesPictureIsCachedOnlyDecodedAndADamagedCacheIsFetchedAgain) {
    const std::vector<std::uint8_t> good = GoodPicture();
    // These bytes do not decode as a picture, so accepting anything that merely arrives would show
    // up here.
    const std::vector<std::uint8_t> broken = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3, 4};
    const OurGameData g = Game("com.example.other", "promo_other", 0);
    CommonDB::OurGames = {g};
    const std::string cache = WidgetOurGames::CacheFile(WidgetOurGames::PictureFile(g.ImagePath));
    EXPECT_EQ(cache, "promo_other.dat");
    engine::FakeHttp fake;
    ASSERT_TRUE(testsupport::ConnectToFake(fake, "Sky"));
    // Lists the positions of the requests for this one picture, so that other traffic to the fake
    // server is not counted.
    auto fetched = [&fake] {
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < fake.Requests().size(); ++i)
            if (fake.Requests()[i].request.url.find("/files/Textures/promo_other.jpg") != std::string::npos)
                at.push_back(i);
        return at;
    };
    struct Case {
        const char* what;
        const std::vector<std::uint8_t>* cached;  // the cache file before the showing; null: none
        const std::vector<std::uint8_t>* server;
        int fetches;
        const char* state;
        const std::vector<std::uint8_t>* after;  // the cache file after it; null: none
    };
    for (const Case& k : std::vector<Case>{
             {"nothing cached: fetched and cached", nullptr, &good, 1, "game", &good},
             {"cached: never fetched again", &good, &broken, 0, "game", &good},
             {"a damaged cache is replaced by the fetched picture", &broken, &good, 1, "game", &good},
             {"a damaged cache is deleted even when the fetch brings nothing usable", &broken, &broken, 1, "card",
              nullptr},
             {"a fetched picture that does not decode is not cached", nullptr, &broken, 1, "card", nullptr},
         }) {
        SCOPED_TRACE(k.what);
        // Pictures are also kept in memory between showings. Without this the second case would
        // find its picture there and never look at the cache file.
        WidgetOurGames::ForgetPictures();  // a new run
        store.DeleteFile(cache);
        if (k.cached) store.WriteBytes(cache, *k.cached);
        // The fake server keeps the requests of all cases, so only those from this position on
        // belong to the present one.
        const std::size_t before = fetched().size();
        auto* w = Open<WidgetOurGames>(POPUP::OurGames, "");
        ASSERT_NE(w, nullptr);
        const auto asked = fetched();
        EXPECT_EQ(int(asked.size() - before), k.fetches);
        // Nothing is answered until the test does it, so the request is counted first and the
        // picture comes afterwards.
        for (std::size_t i = before; i < asked.size(); ++i)
            fake.Answer(asked[i], {200, "", std::string(k.server->begin(), k.server->end())});
        Run(0.1f);
        EXPECT_EQ(w->PictureState(), k.state);
        std::vector<std::uint8_t> now;
        // Stops here if the file's presence is wrong, because its content can be compared only
        // when it should exist.
        ASSERT_EQ(store.FileExists(cache), k.after != nullptr);
        if (k.after) {
            EXPECT_TRUE(store.ReadBytes(cache, now));
            EXPECT_EQ(now, *k.after);
        }
        GUIManager::GoBacK();
        Run(1.f);
    }
    ServerManager::Disconnect();
    WidgetOurGames::ForgetPictures();
}

// Game 0's request is still open when the player moves on to game 1. The late answer must be filed
// under the game that asked for it: game 1 keeps waiting, and going back to game 0 shows the
// picture at once, with no further answer from the server.
TEST_F(HangarEdges, APictureArrivingForAGameNoLongerShownIsNotShown) {
    const std::vector<std::uint8_t> picture = GoodPicture();
    CommonDB::OurGames = {Game("com.example.zero", "late_0", 0), Game("com.example.one", "late_1", 0)};
    // With no cache file and no picture in memory, each game has to ask the server.
    for (const OurGameData& g : CommonDB::OurGames)
        store.DeleteFile(WidgetOurGames::CacheFile(WidgetOurGames::PictureFile(g.ImagePath)));
    WidgetOurGames::ForgetPictures();
    engine::FakeHttp fake;
    ASSERT_TRUE(testsupport::ConnectToFake(fake, "Sky"));
    auto* w = Open<WidgetOurGames>(POPUP::OurGames, "");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->itemIndex, 0);
    ASSERT_FALSE(fake.Requests().empty());
    // The newest request after opening is taken as game 0's, and the address is checked before the
    // test relies on it.
    const std::size_t first = fake.Requests().size() - 1;
    ASSERT_NE(fake.Requests()[first].request.url.find("late_0.jpg"), std::string::npos);
    w->Right_Clicked();
    ASSERT_EQ(w->itemIndex, 1);
    fake.Answer(first, {200, "", std::string(picture.begin(), picture.end())});  // game 0's picture, late
    Run(0.1f);
    EXPECT_EQ(w->PictureState(), "loading") << "the shown game still waits for its own picture";
    w->Left_Clicked();
    EXPECT_EQ(w->PictureState(), "game") << "the late picture was kept for its own game";
    ServerManager::Disconnect();
    WidgetOurGames::ForgetPictures();
}

TEST_F(HangarEdges, TheChannelButtonNamesTheChannelItOpens) {
    // The caption is compared as plain text, so the language has to be fixed first. The label is
    // found by its object's name, which need not match what it shows.
    SelectLanguage("en");
    GUIManager::GoToSection(SECTION::Profile);
    Run(1.f);
    auto* page = GUIManager::Section<WidgetSetting>();
    ASSERT_TRUE(Active(page));
    const std::string caption = Text(page, "lblTelegramChannel");
    // It opens the social channel (the page it opens is checked with the other links).
    EXPECT_EQ(caption, "Instagram");
}

// One dialog serves all missiles, so what an earlier showing left behind must not survive new
// data. The second case reopens missile 5 after the slider stood at 500 packs and must start again
// at 1.
TEST_F(HangarEdges, TheAmmunitionDialogRecomputesPacksAndPriceOnEveryArrivalOfData) {
    c->gold = 1000000;
    const int saved = CommonDB::Missiles[5].AmmoCost;
    struct Case {
        const char* data;
        int extraCost;  // added to missile 5's price before the showing
        float slider;   // moved after the showing; < 0: left alone
        int missile, packs;
    };
    // The slider is not proportional to the packs: its far end gives 500, but its middle gives 50
    // and not 250.
    for (const Case& k : std::vector<Case>{{"5", 0, 1.f, 5, 500},
                                           {"5", 0, -1, 5, 1},  // shown again: back to the first step
                                           {"5", 7, -1, 5, 1},  // a changed price is shown
                                           {"0", 7, 0.5f, 0, 50},
                                           {"16", 0, -1, 16, 1}}) {
        SCOPED_TRACE(k.data);
        // Added to the saved price and not to the current one, so the extra cost does not pile up
        // from case to case.
        CommonDB::Missiles[5].AmmoCost = saved + k.extraCost;
        auto* w = Open<WidgetBuyAmmo>(POPUP::BuyAmmo, k.data);
        ASSERT_NE(w, nullptr);
        if (k.slider >= 0) w->SliderChanged(k.slider);
        const MissileData& m = CommonDB::Missiles[k.missile];
        EXPECT_EQ(w->MissileID, k.missile);
        EXPECT_EQ(w->Packs, k.packs);
        // Widened before the multiplication, so that a high price times 500 packs cannot overflow
        // an int.
        EXPECT_EQ(Text(w, "lblPrice"), MenuParts::N0((long long)m.AmmoCost * k.packs));
        EXPECT_EQ(Text(w, "lblAmmo"), MenuParts::N0((long long)m.MinAmmo * k.packs));
        GUIManager::GoBacK();
        Run(1.f);
    }
    CommonDB::Missiles[5].AmmoCost = saved;
}

// The rate is 60 divided by the reload time, so 2 gives 30, while 0 and -1 have no meaningful rate
// and show a dash. For tracking, 0 and 0.5 show a dash and 3 shows as it is.
TEST_F(HangarEdges, AShowcaseStatWithNothingToDivideOrTrackShowsADash) {
    const MissileData saved = CommonDB::Missiles[5];
    struct Case {
        float reload, tracking;
        const char* rate;
        const char* track;
    };
    for (const Case& k : std::vector<Case>{{0.f, 0.5f, "-", "-"}, {-1.f, 0.f, "-", "-"}, {2.f, 3.f, "30", "3"}}) {
        SCOPED_TRACE(k.reload);
        CommonDB::Missiles[5].ReloadDur = k.reload;
        CommonDB::Missiles[5].Tracking = k.tracking;
        // The range starts at missile 5, which puts the changed missile on the first card.
        GUIManager::GoToSection(SECTION::Missiles, "1#5#9");
        Run(1.f);
        auto* w = dynamic_cast<WidgetMissilesShowcase*>(GUIManager::SectionWidget(SECTION::Missiles));
        ASSERT_TRUE(Active(w));
        engine::GameObject* item = w->gameObject()->FindDeep("Item0");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(engine::FindWidget<engine::Label>(item, "lblRate")->Text(), k.rate);
        EXPECT_EQ(engine::FindWidget<engine::Label>(item, "lblTracking")->Text(), k.track);
        // Showing the same section again would be ignored and the next case would read old labels,
        // so the screen is left first.
        GUIManager::GoToSection(SECTION::Home);
        Run(1.f);
    }
    CommonDB::Missiles[5] = saved;
}

// Opening the popup already collects the reward and moves the day on, so the bar must use the day
// as it was before. From day 1 it shows 0.26 although the profile now says 2. Whole-number
// division would give 0.01 for days 1 and 3 as well.
TEST_F(HangarEdges, TheDailyRewardsBarShowsTheDayBeforeTheCollection) {
    struct Case {
        int day;
        float bar;  // day / 4 + 0.01, in real numbers
    };
    for (const Case& k : std::vector<Case>{{0, 0.01f}, {1, 0.26f}, {3, 0.76f}}) {
        SCOPED_TRACE(k.day);
        c->reward_day = k.day;
        c->reward_finish = int(Now());  // due
        auto* w = Open<WidgetDailyReward>(POPUP::DailyRewardPopup, "");
        ASSERT_NE(w, nullptr);
        EXPECT_GT(w->Collected, 0);
        EXPECT_EQ(c->reward_day, k.day + 1) << "collected";
        auto* bar = engine::FindWidget<engine::ProgressBar>(w->gameObject(), "barProgress");
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->Value(), k.bar);
        GUIManager::GoBacK();
        Run(1.f);
    }
}

// The spin is split in two: the prize is drawn, added and saved at the click, while the toast
// waits for the wheel to stop. Closing the game during the animation therefore loses nothing, and
// the toast does not give the result away early.
TEST_F(HangarEdges, TheWheelsPrizeIsSavedWhenDrawnAndAnnouncedWhenTheWheelStops) {
    SelectLanguage("en");
    TarvikAnalytics::SetTag("gdpr_consent", 1);  // the consent question was answered
    c->sw_spins = 1;
    auto* w = Open<WidgetWheelOfFortune>(POPUP::SpinWheel, "");
    ASSERT_NE(w, nullptr);
    auto* toast = engine::FindWidget<engine::Label>(g->ToastScreen->gameObject(), "lblToast");
    ASSERT_NE(toast, nullptr);
    // The text before the placeholder is the same for each prize, so the announcement is
    // recognised without knowing what was won.
    const std::string prefix = GameDic::tr("wheel_won").substr(0, GameDic::tr("wheel_won").find("{0}"));
    ASSERT_FALSE(prefix.empty());
    // The text alone is not enough, because a toast that is no longer shown may still hold its old
    // words.
    auto announced = [&] { return Active(g->ToastScreen) && toast->Text().rfind(prefix, 0) == 0; };
    TarvikDebug::CurrentMode = DebugMODE::NoDebug;  // a player's build: no developer toasts stand in the way
    Run(3.f);                                       // the language's toast has gone
    // A prize can be gold or ammunition for one of the missiles. Summed together, the total grows
    // by PrizeAmount whichever it is.
    auto wealth = [](const GameClient& p) {
        long long sum = p.gold;
        for (const auto& m : p.missiles_data) sum += m.Ammo;
        return sum;
    };
    const long long before = wealth(*c);
    w->btnSpin_clicked();
    ASSERT_EQ(w->Stage, WidgetWheelOfFortune::STAGE::Spinning);
    ASSERT_GT(w->PrizeAmount, 0);
    // The game closed now would keep the prize: the local save already holds it.
    GameClient saved;
    // A fresh profile is filled from the save, so this checks what was written and not what the
    // running game has in memory. The spent spin must be in the same save, or a restart would give
    // it back.
    saved.LoadFromPrefs();
    EXPECT_EQ(wealth(saved), before + w->PrizeAmount);
    EXPECT_EQ(saved.sw_spins, 0);
    EXPECT_FALSE(announced()) << "not before the wheel stops";
    // At most 2000 steps, about 33 seconds of spinning, so a wheel that never stops fails at the
    // check below instead of hanging the test.
    for (int i = 0; i < 2000 && w->Stage == WidgetWheelOfFortune::STAGE::Spinning; ++i) w->StepSpin(1.f / 60.f);
    ASSERT_EQ(w->Stage, WidgetWheelOfFortune::STAGE::ReadyToSpin);
    Run(0.5f);
    EXPECT_TRUE(announced()) << toast->Text();
    EXPECT_NE(toast->Text().find(MenuParts::N0(w->PrizeAmount)), std::string::npos) << toast->Text();
}

TEST_F(HangarEdges, AWheelSectionOfAnUnknownKindShowsNoPrize) {
    ASSERT_FALSE(CommonDB::SpinWheels.empty());
    const std::vector<SpinWheelData> saved = CommonDB::SpinWheels;
    // Every row is changed, so the result does not depend on which one the wheel picks. The first
    // two sections get kinds just outside either end of what is known, and the third keeps its own
    // for comparison.
    for (auto& row : CommonDB::SpinWheels) {
        row.WheelKind[0] = int(CommonDB::Missiles.size());  // one past the last missile
        row.WheelKind[1] = -2;
    }
    TarvikAnalytics::SetTag("gdpr_consent", 1);
    auto* w = Open<WidgetWheelOfFortune>(POPUP::SpinWheel, "");
    ASSERT_NE(w, nullptr);
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        engine::GameObject* sec = w->gameObject()->FindDeep("Section" + std::to_string(s));
        ASSERT_NE(sec, nullptr);
        const bool known = s == 2;
        EXPECT_EQ(On(sec, "sprMain"), known);
        // Compares two truths: the dash must appear for an unknown kind and must not appear for a
        // known one.
        EXPECT_EQ(engine::FindWidget<engine::Label>(sec, "lblValue")->Text() == "-", !known);
    }
    CommonDB::SpinWheels = saved;
}

TEST_F(HangarEdges, WithNoOtherGamesTheHomeScreenOffersNone) {
    // The filled list comes first, so the empty one also has to take away a button that was
    // already shown.
    for (bool any : {true, false}) {
        SCOPED_TRACE(any);
        CommonDB::OurGames.clear();
        if (any) CommonDB::OurGames.push_back(Game("com.example.other", "", 0));
        // Home is left and entered again so that it decides anew about the button after the list
        // has changed.
        GUIManager::GoToSection(SECTION::Profile);
        Run(1.f);
        GUIManager::GoToSection(SECTION::Home);
        Run(1.f);
        EXPECT_EQ(On(home->gameObject(), "btnTarvikGames"), any);
        // Called directly even when the button is hidden: with an empty list the handler itself
        // must open nothing.
        home->btnTarvikGames_Clicked();
        Run(0.6f);
        EXPECT_EQ(Active(GUIManager::Popup<WidgetOurGames>()), any);
        GUIManager::HidePopup(POPUP::OurGames);
        Run(0.6f);
    }
}

}  // namespace
