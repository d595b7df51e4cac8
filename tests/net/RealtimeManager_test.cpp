/*
 * Drives the static RealtimeManager without a network, a server or real time. Incoming events go
 * in as JSON text through Handle, outgoing ones are caught by a fake Emitter, and the callbacks
 * only record what they were told. A match moves from a request to an offer, then to an accepted
 * start and flight messages, so most tests first bring the manager to one of these points with
 * Offered and Start. The manager, the profile, the database and the clock are global, so the
 * fixture sets them up before each test and clears them afterwards.
 */
#include "net/RealtimeManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/GameState.h"
#include "core/MissionState.h"
#include "database/CommonDB.h"
#include "database/StaticClass.h"
#include "engine/base/Log.h"
#include "engine/scene/Time.h"
#include "profile/GameClient.h"
#include "profile/LiveProfile.h"

namespace {

using RM = RealtimeManager;
using nlohmann::json;

// One roster entry in the wire form the manager reads. The team is set after construction because
// the constructor does not take it. The default fighter and slots make a valid entry, so a test
// can spoil one value, such as fighter 999, and leave the rest good.
std::string Entry(const std::string& id, int team, int fighter = 3, int slot1 = 0) {
    SharedPlayerData d(id, "P " + id, 1, fighter, slot1, 5, 10, 50);
    d.team = team;
    return d.Serialize();
}

// A channel with its messages captured instead of sent, the hooks recorded,
// the shipped database and a local profile; time advances by Advance().
class RealtimeTest : public ::testing::Test {
protected:
    struct Sent {
        std::string event;
        json data;
        bool isVolatile;
    };

    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::Time::Reset();
        // A fatal failure here ends SetUp and gtest then skips the test body, so no test runs
        // against an unloaded database.
        ASSERT_TRUE(CommonDB::LoadInfo(CommonDB::CommonDBInfo()));
        LiveProfile::Client = std::make_unique<GameClient>();
        LiveProfile::Client->mm_score = 50;
        LiveProfile::Client->fighter_id = 4;
        // The fixed seed makes random draws repeat from run to run.
        StaticClass::Seed(7);
        RM::Reset();
        // Stands in for the socket. Parsing at once means that outgoing text which is not JSON
        // throws here instead of being recorded, and returning true reports the message as sent.
        RM::Emitter = [this](const std::string& e, const std::string& j, bool v) {
            sent_.push_back({e, json::parse(j), v});
            return true;
        };
        RM::StartMission = [this](int op, int scene) { starts_.emplace_back(op, scene); };
        RM::SearchFailed = [this](const std::string& r) { failures_.push_back(r); };
        RM::SearchConnecting = [this](bool v) { connecting_.push_back(v); };
        RM::RemotePos = [this](const std::string& id, const engine::Vec3& p) { positions_.emplace_back(id, p); };
        RM::RemoteShot = [this](const std::string& id, int slot, const std::string& t) {
            shots_.push_back(id + "/" + std::to_string(slot) + "/" + t);
        };
        RM::ShowNoConnection = [this] { ++indicator_; };
        RM::LostConnection = [this] { ++lost_; };
        RM::InOnlineStrike = [this] { return strike_; };
    }
    // The hooks capture this fixture, which is destroyed after each test while the manager's
    // static members live on. Each one must be cleared, or a later call would reach a dead object.
    // The forced scene goes back to 0 for the same reason: it would leak into the next test.
    void TearDown() override {
        RM::Reset();
        RM::Emitter = nullptr;
        RM::StartMission = nullptr;
        RM::SearchFailed = nullptr;
        RM::SearchConnecting = nullptr;
        RM::RemotePos = nullptr;
        RM::RemoteShot = nullptr;
        RM::ShowNoConnection = nullptr;
        RM::LostConnection = nullptr;
        RM::InOnlineStrike = nullptr;
        RM::SpecificOnlineScene = 0;
        LiveProfile::Client.reset();
        CommonDB::Reset();
        engine::Time::Reset();
    }

    // The clock moves before Step, so each step sees the new time. The small tolerance stops
    // rounding from adding a frame: ten additions of 0.1 give slightly less than 1, so Advance(1)
    // would otherwise run eleven frames.
    void Advance(double seconds, double frame = 0.1) {
        for (double t = 0; t < seconds - 1e-9; t += frame) {
            engine::Time::BeginFrame(frame);
            RM::Step();
        }
    }
    // Returns copies in sending order, so a result keeps its size while later steps add to sent_.
    std::vector<Sent> SentOf(const std::string& event) const {
        std::vector<Sent> out;
        for (const auto& s : sent_)
            if (s.event == event) out.push_back(s);
        return out;
    }
    // Goes through serialized text, so the manager's own parsing is exercised too. A plain string
    // such as a disconnect reason arrives as a quoted JSON string.
    static void Event(const std::string& event, const json& data) { RM::Handle(event, data.dump()); }

    // Searching for operation `op`, the offer received with this player as "me1".
    void Offered(int op = 2, const std::string& host = "host0") {
        // The order matters: the search must exist before the link comes up, and the Step lets the
        // request go out before the offer answers it. Passing "me1" as the host makes this player
        // the host, since the offer's "you" is the same handle.
        RM::StartMatchMaking(op);
        Event("connected", json::object());
        RM::Step();
        Event("requestMatch", {{"match", "m1"},
                               {"matchId", "m1"},
                               {"host", host},
                               {"you", "me1"},
                               {"operation", std::to_string(op)},
                               {"playersData", Entry("host0", 0) + "#" + Entry("me1", 4) + "#" + Entry("bot-1", 0)}});
    }
    // Idle again, with what the earlier searches sent and failed forgotten.
    void Forget() {
        // Reset leaves the hooks in place, so recording goes on. starts_ is deliberately not
        // cleared here: a loop that checks it for emptiness thereby covers its earlier cases as
        // well.
        RM::Reset();
        sent_.clear();
        failures_.clear();
    }
    void Reoffered() {
        Forget();
        Offered();
    }
    // The operation and scene are text, as on the wire, so a test can also pass words or numbers
    // out of range. The defaults fit the search made by Offered().
    static json Start(const std::string& roster, const std::string& op = "2", const std::string& scene = "3",
                      const std::string& match = "m1") {
        return {{"match", match}, {"playersData", roster}, {"operation", op}, {"sceneNo", scene}};
    }
    static std::string GoodRoster() {
        return Entry("host0", 0) + "#" + Entry("me1", 4) + "#" + Entry("bot-1", 0) + "#";
    }

    // Filled by the hooks set in SetUp; strike_ goes the other way and is read by the manager
    // through InOnlineStrike.
    std::vector<Sent> sent_;
    std::vector<std::pair<int, int>> starts_;
    std::vector<std::string> failures_, shots_;
    std::vector<bool> connecting_;
    std::vector<std::pair<std::string, engine::Vec3>> positions_;
    int indicator_ = 0, lost_ = 0;
    bool strike_ = false;
};

TEST_F(RealtimeTest, RequestMadeBeforeConnectingGoesOutOnceAfterConnected) {
    RM::StartMatchMaking(3);
    Advance(1);
    EXPECT_TRUE(sent_.empty());
    Event("connected", json::object());
    EXPECT_TRUE(RM::Connected);
    Advance(1);
    const auto req = SentOf("requestMatch");
    ASSERT_EQ(req.size(), 1u);
    const json& j = req[0].data;
    std::vector<std::string> keys;
    // Each field must be a JSON string, numbers included, which is why the timeout below is read
    // with stod.
    for (const auto& [k, v] : j.items()) {
        keys.push_back(k);
        EXPECT_TRUE(v.is_string()) << k;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"game", "id", "mmscore", "operation", "playerData", "playersCnt",
                                              "timeout"}));  // json sorts; the text keeps field order
    EXPECT_EQ(j["operation"], "3");
    EXPECT_EQ(j["mmscore"], "50");
    EXPECT_EQ(j["playersCnt"], "1");
    const double timeout = std::stod(j["timeout"].get<std::string>());
    EXPECT_GE(timeout, 2.0);
    EXPECT_LE(timeout, 5.0);
    // Fighter 4 and score 50 come from the profile made in SetUp, so the request describes the
    // local player.
    SharedPlayerData me(j["playerData"].get<std::string>());
    EXPECT_EQ(me.fighter, 4);
    EXPECT_EQ(RM::CurrentPhase(), RM::Phase::Requested);
}

TEST_F(RealtimeTest, GuestStartsOnceOnlyForItsOwnMatch) {
    Offered();
    EXPECT_EQ(connecting_, std::vector<bool>{true});
    EXPECT_FALSE(RM::MatchInfo::IamHost);
    EXPECT_TRUE(SentOf("startMatch").empty());  // a guest waits

    Event("startMatch", Start(GoodRoster(), "2", "3", "other-match"));
    EXPECT_TRUE(starts_.empty());
    Event("startMatch", Start(GoodRoster()));
    Event("startMatch", Start(GoodRoster()));  // the relay of a repeated start
    ASSERT_EQ(starts_.size(), 1u);
    EXPECT_EQ(starts_[0], std::make_pair(2, 3));
    // The roster of the start replaces that of the offer and is kept verbatim: the offer's text
    // had no trailing "#", this one does.
    EXPECT_EQ(RM::MatchInfo::PlayersData, GoodRoster());
    EXPECT_EQ(RM::Stats.startsAccepted, 1);
    // The two refusals are the other match's start and the repeat. Neither counts as a failed
    // search, as the empty failures_ shows.
    EXPECT_EQ(RM::Stats.startsRefused, 2);
    EXPECT_TRUE(failures_.empty());
}

// Being connected is not enough: without a search there is no match that a start could belong to.
TEST_F(RealtimeTest, StartWithoutASearchIsIgnored) {
    Event("connected", json::object());
    Event("startMatch", Start(GoodRoster()));
    EXPECT_TRUE(starts_.empty());
    EXPECT_EQ(RM::Stats.startsRefused, 1);
}

TEST_F(RealtimeTest, MalformedStartsSendTheSearchBackWithoutStarting) {
    std::string nine, crowded;
    // Even indexes go to team 0 and odd ones to team 4, so nine entries split five to four. The
    // crowded roster has only eight, the size of a full match, but puts them all in team 0.
    for (int i = 0; i < 9; ++i) nine += Entry(i ? "p" + std::to_string(i) : "me1", i % 2 ? 4 : 0) + "#";
    for (int i = 0; i < 8; ++i) crowded += Entry(i ? "p" + std::to_string(i) : "me1", 0) + "#";
    struct Case {
        const char* name;
        json start;
    };
    // Each start names the right match, m1, and spoils the rest in one way. Operation 3 is valid
    // in itself but not the one searched for, and scenes 0 and 8 lie just outside the range 1 to
    // 7.
    const std::vector<Case> cases = {
        {"operation 5", Start(GoodRoster(), "5")},
        {"another operation", Start(GoodRoster(), "3")},
        {"operation as words", Start(GoodRoster(), "two")},
        {"scene 0", Start(GoodRoster(), "2", "0")},
        {"scene 8", Start(GoodRoster(), "2", "8")},
        {"no own entry", Start(Entry("host0", 0) + "#" + Entry("bot-1", 4) + "#")},
        {"repeated id", Start(Entry("me1", 0) + "#" + Entry("me1", 4) + "#")},
        {"fighter out of range", Start(Entry("me1", 0, 999) + "#")},
        {"slot out of range", Start(Entry("me1", 0, 3, 500) + "#")},
        {"nine entries", Start(nine)},
        {"eight in a team", Start(crowded)},
        {"broken entry", Start("{'id':'me1',#")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reoffered();
        Event("startMatch", c.start);
        EXPECT_TRUE(starts_.empty());
        EXPECT_EQ(failures_.size(), 1u);
        const auto cancel = SentOf("cancelMatch");
        // The server must hear of the refusal exactly once, and comparing the whole object also
        // rules out extra fields.
        ASSERT_EQ(cancel.size(), 1u);
        EXPECT_EQ(cancel[0].data, json({{"match", "m1"}}));
        EXPECT_EQ(RM::CurrentPhase(), RM::Phase::Idle);
    }
}

TEST_F(RealtimeTest, BadOffersAreRefusedByName) {
    struct Case {
        const char* name;
        json offer;
    };
    const json good = {{"match", "m5"}, {"matchId", "m5"},  {"host", "h"},
                       {"you", "me1"},  {"operation", "2"}, {"playersData", Entry("me1", 0) + "#"}};
    // Copies the good offer and changes one field, so the cases stay independent of each other.
    const auto with = [&](const char* key, const json& value) {
        json j = good;
        j[key] = value;
        return j;
    };
    const std::vector<Case> cases = {
        {"another operation", with("operation", "4")},
        {"operation as words", with("operation", "two")},
        {"no handle", with("you", "")},
        {"a bot's handle", with("you", "bot-2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        RM::StartMatchMaking(2);
        Event("connected", json::object());
        RM::Step();
        Event("requestMatch", c.offer);
        EXPECT_EQ(RM::CurrentPhase(), RM::Phase::Idle);
        EXPECT_EQ(failures_.size(), 1u);
        const auto cancel = SentOf("cancelMatch");
        ASSERT_EQ(cancel.size(), 1u);
        // The cancel names the refused offer's own match, m5, though the manager never joined it.
        EXPECT_EQ(cancel[0].data, json({{"match", "m5"}}));
        EXPECT_TRUE(SentOf("startMatch").empty());
    }
}

TEST_F(RealtimeTest, HostStartsWithDrawnBotsWhenTheRestServerDoesNotAnswer) {
    Offered(2, "me1");
    EXPECT_TRUE(RM::MatchInfo::IamHost);
    // Stops one second short of the limit; the next two seconds pass it by one. No profiles arrive
    // in that time, so the host has to fill the bots itself.
    Advance(RM::HostRosterSeconds - 1);
    EXPECT_TRUE(SentOf("startMatch").empty());  // still waiting for the opponents
    Advance(2);
    const auto start = SentOf("startMatch");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].data["match"], "m1");
    EXPECT_EQ(start[0].data["operation"], "2");
    EXPECT_EQ(start[0].data["sceneNo"], "1");  // a new profile's league has no range to draw from
    std::vector<SharedPlayerData> entries;
    // Besides checking the text, ValidRoster hands back the parsed entries in roster order, which
    // the index checks below rely on.
    ASSERT_TRUE(RM::ValidRoster(start[0].data["playersData"], "me1", &entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].id, "me1");
    EXPECT_EQ(entries[1].team, 4);  // teams are the server's
    EXPECT_EQ(entries[2].id, "bot-1");
    EXPECT_NE(entries[2].name, "P bot-1");  // drawn
    Advance(10);
    EXPECT_EQ(SentOf("startMatch").size(), 1u);
    // The relayed start brings the host into the match like everybody.
    Event("startMatch", Start(start[0].data["playersData"], "2", "1"));
    EXPECT_EQ(starts_.size(), 1u);
}

TEST_F(RealtimeTest, BotsTakeTheProfilesOfTheirPlaceInTheRoster) {
    const std::string roster = Entry("host0", 0) + "#" + Entry("bot-1", 4) + "#" + Entry("bot-2", 0) + "#";
    // A bot takes the profile at its own index in the roster. Here bot-1 is at index 1 and gets
    // "Second", bot-2 at index 2 gets "Third", and "First" stays unused because index 0 is a real
    // player. The second profile writes its numbers as text, and both forms must be read.
    const json profiles = json::array({
        {{"_id", "a"},
         {"name", "First"},
         {"score", 10},
         {"fighter_id", 4},
         {"missile_slot_1", 0},
         {"missile_slot_2", 5},
         {"missile_slot_3", 10},
         {"mm_score", 40}},
        {{"_id", "b"},
         {"name", "Second"},
         {"score", "700"},
         {"fighter_id", "5"},
         {"missile_slot_1", "1"},
         {"missile_slot_2", "6"},
         {"missile_slot_3", "11"},
         {"mm_score", "41"}},
        {{"_id", "c"},
         {"name", "Third"},
         {"score", 20},
         {"fighter_id", 6},
         {"missile_slot_1", 2},
         {"missile_slot_2", 7},
         {"missile_slot_3", 12},
         {"mm_score", 42}},
    });
    const std::string done = RM::CompleteRoster(roster, profiles.dump(), 2);
    ASSERT_EQ(done.back(), '#');
    std::vector<SharedPlayerData> e;
    ASSERT_TRUE(RM::ValidRoster(done, "host0", &e));
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].name, "P host0");  // a real player stays as the server wrote it
    EXPECT_EQ(e[1].name, "Second");
    EXPECT_EQ(e[1].fighter, 5);
    EXPECT_EQ(e[1].team, 4);
    EXPECT_EQ(e[2].name, "Third");
    EXPECT_EQ(e[2].mm_score, 42);
    // Empty pieces (a trailing "#", a doubled one) do not move the profile count.
    const std::string gaps = "#" + Entry("host0", 0) + "##" + Entry("bot-1", 4) + "#";
    // If empty pieces counted, bot-1 would be at index 3, past the three profiles. The size of 2
    // below also shows that ValidRoster replaces the vector's old contents.
    ASSERT_TRUE(RM::ValidRoster(RM::CompleteRoster(gaps, profiles.dump(), 2), "host0", &e));
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].name, "Second");
}

TEST_F(RealtimeTest, SceneChoiceFollowsLeagueAndOperation) {
    struct Case {
        int op, league, lo, hi;
    };
    for (const Case& c : {Case{2, 0, 1, 1}, Case{2, 1, 1, 1}, Case{3, 2, 1, 1}, Case{2, 10, 1, 6}, Case{3, 4, 1, 3},
                          Case{4, 0, 7, 7}, Case{4, 10, 7, 7}}) {
        SCOPED_TRACE(std::to_string(c.op) + "/" + std::to_string(c.league));
        std::set<int> seen;
        // The set is sorted, so its first and last elements are the lowest and highest scene
        // drawn. With six scenes drawn evenly, 200 draws miss a given one with a chance of about 1
        // in 10^15, so both ends of the range can be expected.
        for (int i = 0; i < 200; ++i) seen.insert(RM::ChooseScene(c.op, c.league));
        EXPECT_EQ(*seen.begin(), c.lo);
        EXPECT_EQ(*seen.rbegin(), c.hi);
    }
    RM::SpecificOnlineScene = 5;
    // A forced scene wins even over operation 4, which otherwise gives 7.
    EXPECT_EQ(RM::ChooseScene(4, 10), 5);
}

TEST_F(RealtimeTest, FlightMessagesOfThisMatchOnlyAndWellFormed) {
    Offered();
    Event("startMatch", Start(GoodRoster()));
    Event("pos", {{"match", "m1"}, {"id", "host0"}, {"xyz", "10.5,200,-30"}});
    Event("pos", {{"match", "m2"}, {"id", "host0"}, {"xyz", "1,2,3"}});  // another match
    // Covers a wrong count, values that are not finite, a number too large, and text that is not a
    // number or uses the wrong separator.
    for (const char* bad : {"1,2", "1,2,3,4", "nan,0,0", "inf,0,0", "1e9,0,0", "a,b,c", "1,,3", "", "1;2;3"}) {
        Event("pos", {{"match", "m1"}, {"id", "host0"}, {"xyz", bad}});
    }
    ASSERT_EQ(positions_.size(), 1u);
    EXPECT_EQ(positions_[0].first, "host0");
    EXPECT_FLOAT_EQ(positions_[0].second.x, 10.5f);
    EXPECT_FLOAT_EQ(positions_[0].second.z, -30.f);
    // One for each of the nine bad strings. The position from match m2 is dropped without being
    // counted.
    EXPECT_EQ(RM::Stats.posRefused, 9);

    Event("shot", {{"match", "m1"}, {"id", "host0"}, {"slot", "2"}, {"target", "me1"}});
    Event("shot", {{"match", "m1"}, {"id", "host0"}, {"slot", "4"}, {"target", "null"}});
    Event("shot", {{"match", "m1"}, {"id", "host0"}, {"slot", "9"}, {"target", "me1"}});
    Event("shot", {{"match", "zz"}, {"id", "host0"}, {"slot", "2"}, {"target", "me1"}});
    // Slot 9 and the foreign match are dropped, while a target of "null" passes through as text.
    EXPECT_EQ(shots_, (std::vector<std::string>{"host0/2/me1", "host0/4/null"}));

    // Own echoes are the link's sign of life, not a remote aircraft.
    Advance(3);
    Event("pos", {{"match", "m1"}, {"id", "me1"}, {"xyz", "0,0,0"}});
    // Three seconds passed since the last message, so a time near now can only come from this
    // echo.
    EXPECT_NEAR(RM::LastDataRecievedTime, engine::Time::UnscaledTime(), 1e-9);
    EXPECT_EQ(positions_.size(), 1u);
}

TEST_F(RealtimeTest, SentMessagesCarryTheMatchAndText) {
    Offered();
    RM::SendPos("me1", {1.5f, 2, -3});  // not started yet: nothing
    EXPECT_TRUE(SentOf("pos").empty());
    Event("startMatch", Start(GoodRoster()));
    RM::SendPos("me1", {1.5f, 200.25f, -3});
    RM::SendShot("me1", 2, "");
    RM::SendShot("me1", 1, "bot-1");
    RM::SendRespawn("me1");
    const auto pos = SentOf("pos");
    ASSERT_EQ(pos.size(), 1u);
    EXPECT_TRUE(pos[0].isVolatile);
    // The coordinates are exact in binary, so the text can be compared literally. The message
    // carries no sender id, although SendPos is given one.
    EXPECT_EQ(pos[0].data, json({{"match", "m1"}, {"xyz", "1.5,200.25,-3"}}));
    const auto shots = SentOf("shot");
    ASSERT_EQ(shots.size(), 2u);
    // An empty target goes out as the word "null", the same form a received shot uses.
    EXPECT_EQ(shots[0].data, json({{"match", "m1"}, {"slot", "2"}, {"target", "null"}}));
    EXPECT_EQ(shots[1].data["target"], "bot-1");
    EXPECT_EQ(SentOf("respawn").at(0).data, json({{"match", "m1"}}));
}

TEST_F(RealtimeTest, LinkWatchCountsFromTheStrikeAndEndsOnce) {
    Offered();
    Event("startMatch", Start(GoodRoster()));
    Advance(30);  // loading takes long: nothing is watched yet
    EXPECT_EQ(indicator_, 0);
    // Time is watched from here, so the 30 silent seconds before do not count: 4.9 seconds later
    // nothing is shown yet.
    strike_ = true;
    Advance(4.9);
    EXPECT_EQ(indicator_, 0);
    Event("pos", {{"match", "m1"}, {"id", "me1"}, {"xyz", "0,0,0"}});
    Advance(4.9);
    EXPECT_EQ(indicator_, 0);  // the echo restarted the count
    // Now 5.8 seconds since the echo: long enough for the indicator, which repeats while the
    // silence lasts, but not for giving the link up. Twenty more seconds bring that, once.
    Advance(1);
    EXPECT_GT(indicator_, 0);
    EXPECT_EQ(lost_, 0);
    Advance(20);
    EXPECT_EQ(lost_, 1);
    // The link being dropped clears Connected but the watch goes on.
    Event("disconnect", "transport close");
    EXPECT_FALSE(RM::Connected);
    const int shown = indicator_;
    Advance(1);
    EXPECT_GT(indicator_, shown);
    EXPECT_EQ(lost_, 1);
    EXPECT_TRUE(failures_.empty());
}

TEST_F(RealtimeTest, SearchEndsCleanlyOnCancelDropAndServerNotice) {
    struct Case {
        const char* name;
        // Each act ends a search whose offer has arrived. Only the player's own cancel is sent to
        // the server, and only the other endings are reported as a failure, so cancelSent decides
        // both checks below.
        std::function<void()> act;
        bool cancelSent;
    };
    const std::vector<Case> cases = {
        {"dialog closed", [] { RM::CancelMatch(); }, true},
        {"link dropped", [] { Event("disconnect", "transport close"); }, false},
        {"host left",
         [] {
             Event("matchCancelled", {{"match", "m1"}, {"reason", "host_left"}});
         },
         false},
        {"refused",
         [] {
             Event("error", {{"match", ""}, {"reason", "bad_operation"}});
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reoffered();
        // Another match's notice changes nothing.
        Event("matchCancelled", {{"match", "m7"}, {"reason", "timeout"}});
        EXPECT_EQ(RM::CurrentPhase(), RM::Phase::Forming);
        c.act();
        EXPECT_EQ(RM::CurrentPhase(), RM::Phase::Idle);
        EXPECT_EQ(SentOf("cancelMatch").size(), c.cancelSent ? 1u : 0u);
        EXPECT_EQ(failures_.size(), c.cancelSent ? 0u : 1u);
        Event("startMatch", Start(GoodRoster()));  // too late now
        EXPECT_TRUE(starts_.empty());
    }
}

TEST_F(RealtimeTest, UnreadableEventsAreLoggedNotFatal) {
    Offered();
    // Handle is called directly because Event would always produce valid JSON. The first text does
    // not parse; the others do but are not objects. Unlike a readable start with bad values, none
    // of them ends the search.
    for (const char* text : {"{", "[1,2]", "\"text\"", "null"}) {
        RM::Handle("startMatch", text);
        RM::Handle("pos", text);
        RM::Handle("requestMatch", text);
    }
    EXPECT_EQ(RM::CurrentPhase(), RM::Phase::Forming);
    EXPECT_TRUE(starts_.empty());
}

}  // namespace
