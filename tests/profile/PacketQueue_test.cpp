// The send queue: order, one packet in flight, resend on silence, the first
// answer completes a packet, and the account answers "none" / "locked".
#include <nlohmann/json.hpp>
#include <regex>

#include "PacketFixture.h"

namespace {
using nlohmann::json;

class PacketQueueTest : public PacketFixture {};

// Reads the keys in the order they stand in the text. ordered_json keeps that order, while plain
// json sorts its keys and would put gold before reward_day whatever was sent.
std::vector<std::string> KeysOf(const std::string& body) {
    std::vector<std::string> keys;
    const auto j = nlohmann::ordered_json::parse(body);
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

// The three calls run before the first Frame, so they wait in the queue together. Each later
// packet goes out after a reply to the one before it and one more Frame.
TEST_F(PacketQueueTest, ThreeTransactionsInOneFrameAreSentInOrderEachAfterThePreviousAnswer) {
    GameClient::SetMainId(kId);
    PacketManager::ClientChangeAvatar(3);
    PacketManager::FighterEquipt(1);
    PacketManager::MissileEquipt(7, 2);
    ASSERT_EQ(PacketManager::Queue().size(), 3u);

    Frame();
    ASSERT_EQ(sent.size(), 1u);
    Frame();
    Frame();
    EXPECT_EQ(sent.size(), 1u) << "only one packet is in flight";
    EXPECT_EQ(sent[0].kind, "PUT");
    EXPECT_EQ(sent[0].url, std::string("client_id/") + kId);
    EXPECT_EQ(sent[0].body, R"({"avatar_no":3})");

    sent[0].reply(200, "ok");
    EXPECT_EQ(PacketManager::Queue().size(), 2u);
    Frame();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].body, R"({"fighter_id":1})");
    sent[1].reply(200, "ok");
    Frame();
    ASSERT_EQ(sent.size(), 3u);
    // Equipping one slot sends the three slot keys together. The arguments are the missile and a
    // slot counted from 1: 7 and 2 put 7 under missile_slot_2.
    EXPECT_EQ(KeysOf(sent[2].body), (std::vector<std::string>{"missile_slot_1", "missile_slot_2", "missile_slot_3"}));
    EXPECT_EQ(json::parse(sent[2].body)["missile_slot_2"], 7);
    sent[2].reply(200, "ok");
    EXPECT_TRUE(PacketManager::Queue().empty());
}

TEST_F(PacketQueueTest, TransactionKeysArriveInTheirOrder) {
    GameClient::SetMainId(kId);
    struct Case {
        std::function<void()> run;
        std::vector<std::string> keys;
    };
    int reward = 0;
    // Each row names a transaction and the keys its body must hold, in that order; a missing,
    // extra or swapped key fails the comparison. ClientUpdate without a key list sends the full
    // set from GameClient::Keys().
    const std::vector<Case> cases = {
        {[] { PacketManager::ShopSpinCoupon(2); }, {"sw_spins"}},
        {[] { PacketManager::ShopFillenergy(10, 8); }, {"energy_time", "gold"}},
        {[&] { PacketManager::ShopDailyReward(reward); }, {"reward_day", "reward_finish", "gold"}},
        {[] { PacketManager::ShopAdReward(ADReason::Gold, -1, 5); }, {"gold", "missiles_data"}},
        {[] { PacketManager::MissionStart(); }, {"energy_time"}},
        {[] { PacketManager::ClientChangeName("Ace"); }, {"name"}},
        {[] { PacketManager::ClientUpdate(); }, GameClient::Keys()},
    };
    for (const auto& c : cases) {
        sent.clear();
        c.run();
        Drain(200, "ok");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(KeysOf(sent[0].body), c.keys);
    }
}

TEST_F(PacketQueueTest, SilentHeadIsSentAgainAndOnlyTheFirstAnswerCompletesIt) {
    GameClient::SetMainId(kId);
    int firstDone = 0, secondDone = 0;
    PacketManager::ClientUpdate({"gold"}, [&](const std::optional<std::string>& a) {
        ++firstDone;
        EXPECT_EQ(a, std::optional<std::string>("ok"));
    });
    PacketManager::ClientUpdate({"xp"}, [&](const std::optional<std::string>&) { ++secondDone; });
    Frame();
    ASSERT_EQ(sent.size(), 1u);
    // 60 * 9 frames of 1/60 s are nine seconds, short of the ten-second time-out. The next loop
    // adds two more, which passes ten but not twenty, so exactly one resend is due.
    for (int i = 0; i < 60 * 9; ++i) Frame();
    EXPECT_EQ(sent.size(), 1u) << "no resend before the time-out";
    for (int i = 0; i < 60 * 2; ++i) Frame();
    ASSERT_EQ(sent.size(), 2u) << "resent after ten silent seconds";
    EXPECT_EQ(sent[1].body, sent[0].body);
    EXPECT_EQ(PacketManager::Retry, 2);

    sent[1].reply(200, "ok");        // the resend's answer comes first
    sent[0].reply(200, "none");      // the first send's late answer must not complete the next packet
    // The first send's callback belongs to a packet already completed. Were it applied to the new
    // head, secondDone would be 1 and "none" would clear the main id.
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(secondDone, 0);
    EXPECT_EQ(GameClient::MainId(), kId) << "a late \"none\" must not forget the account";
    ASSERT_EQ(PacketManager::Queue().size(), 1u);
    Frame();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].body, R"({"xp":0})");
}

// Both failures take their packet off the queue and hand its callback nullopt, so a caller sees no
// error text. They differ in the panel: status 0, no connection, leaves it alone, while the 503 to
// the leader board raises it once.
TEST_F(PacketQueueTest, FailedRequestIsDroppedWithNoTextAndOnlineFailuresShowThePanel) {
    GameClient::SetMainId(kId);
    int panel = 0;
    PacketManager::ShowNoConnection = [&] { ++panel; };
    std::vector<std::optional<std::string>> answers;
    PacketManager::ClientUpdate({"gold"}, [&](const std::optional<std::string>& a) { answers.push_back(a); });
    PacketManager::LeaderBoard(0, [&](const std::optional<std::string>& a) { answers.push_back(a); });
    Frame();
    sent.back().reply(0, "Couldn't connect\nReqUrl: x\n");
    EXPECT_EQ(panel, 0) << "an offline request fails quietly";
    Frame();
    EXPECT_EQ(sent.back().url, std::string("leader_board/0/100/") + kId);
    sent.back().reply(503, "HTTP/1.1 503");
    EXPECT_EQ(panel, 1);
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));
    EXPECT_TRUE(PacketManager::Queue().empty()) << "a failed request is never retried in the run";
    // The hook refers to the local panel and TearDown does not clear it, so it must be emptied
    // before this function returns.
    PacketManager::ShowNoConnection = nullptr;
}

TEST_F(PacketQueueTest, NoneToAnUpdateForgetsTheIdButKeepsTheProfile) {
    GameClient::SetMainId(kId);
    live->gold = 777;
    // Nothing here calls SaveToPrefs, so the 777 read back below shows that the update path itself
    // stored the profile.
    PacketManager::ClientUpdate({"gold"});
    Drain(200, "none");
    EXPECT_FALSE(store.HasKey("ClientId"));
    EXPECT_EQ(GameClient::MainId(), "-");
    ASSERT_TRUE(store.HasKey("ClientData"));
    GameClient again;
    ASSERT_EQ(again.LoadFromPrefs(), GameClient::LoadResult::Loaded);
    EXPECT_EQ(again.gold, 777);
}

// The name update a second after a first start used to be queued as
// "client_id/-" before the new-account answer, whose "none" then deleted the
// id just assigned. The path is now built when the packet is sent.
TEST_F(PacketQueueTest, UpdateQueuedBeforeTheNewAccountAnswerNamesTheNewAccount) {
    // The answer is applied inside the reply, so the new id is set before the Frame that sends the
    // waiting name update and builds its path.
    PacketManager::ClientNew([](const std::optional<std::string>& a) { PacketManager::ApplyNewClientAnswer(a); });
    PacketManager::ClientUpdate({"name"});
    Frame();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].url, "client");
    EXPECT_EQ(KeysOf(sent[0].body), GameClient::Keys());
    sent[0].reply(200, std::string(R"({"client_id":")") + kId + R"(","client_un":"0a1b2c3-4567","client_no":"42"})");
    EXPECT_EQ(GameClient::MainId(), kId);
    EXPECT_EQ(GameClient::MainNo(), 42);
    Frame();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].url, std::string("client_id/") + kId);
    sent[1].reply(200, "ok");
    EXPECT_EQ(GameClient::MainId(), kId);
}

// The creation fails, so there is still no id when the update's turn comes. The update is dropped
// unsent, but its callback still runs, with nullopt, so a caller is not left waiting.
TEST_F(PacketQueueTest, WithoutAnAccountNoUpdateIsSentAtAll) {
    PacketManager::ClientNew([](const std::optional<std::string>& a) { PacketManager::ApplyNewClientAnswer(a); });
    bool called = false;
    PacketManager::ClientUpdate({"name"}, [&](const std::optional<std::string>& a) {
        called = true;
        EXPECT_FALSE(a);
    });
    Frame();
    sent[0].reply(0, "no connection");
    Frame();
    EXPECT_EQ(sent.size(), 1u) << "never \"client_id/-\"";
    EXPECT_TRUE(called);
    EXPECT_TRUE(PacketManager::Queue().empty());
}

TEST_F(PacketQueueTest, UnreadableAnswersAreLoggedAndChangeNothing) {
    const std::string huge(2 * 1024 * 1024, 'x');
    // The list goes from text that is not JSON, through JSON that is not an object, to objects
    // that fail on a member: an id that is not 24 hex digits, a missing client_un and client_no,
    // and a negative client_no. The last two carry a well-formed id, which must not be adopted on
    // its own.
    const std::vector<std::string> bad = {
        "", "garbage{", "<html><body>502 Bad Gateway</body></html>", "locked", "none", huge, "[1,2,3]",
        R"({"client_id":"XYZ","client_un":"a","client_no":"1"})", R"({"client_id":"5f0c1e2d3a4b5c6d7e8f9a0b"})",
        R"({"client_id":"5f0c1e2d3a4b5c6d7e8f9a0b","client_un":"a","client_no":"-4"})",
    };
    const int gold = live->gold;
    for (const auto& answer : bad) {
        logLines.clear();
        PacketManager::ClientNew([](const std::optional<std::string>& a) { PacketManager::ApplyNewClientAnswer(a); });
        Drain(200, answer);
        EXPECT_EQ(GameClient::MainId(), "-") << answer.substr(0, 60);
        EXPECT_TRUE(Logged("Can not Create New Client: ")) << answer.substr(0, 60);
        for (auto& l : logLines) EXPECT_LT(l.size(), 2000u) << "a huge answer is not logged whole";
    }
    // Deferred changes and restores survive the same answers.
    GameClient::SetMainId(kId);
    for (const auto& answer : bad) {
        if (answer == "locked") continue;  // the locked dialog quits; covered below
        PacketManager::ClientLaterUpdate();
        Drain(200, answer);
        PacketManager::ClientRestore(GameClient::IdToRes(kOtherId));
        Drain(200, answer);
        // The list includes "none": in answer to a deferred-change request or a restore it does
        // not clear the id, unlike in answer to an update.
        EXPECT_EQ(GameClient::MainId(), kId) << answer.substr(0, 60);
    }
    EXPECT_EQ(live->gold, gold);
    EXPECT_EQ(replaced, 0);
}

TEST_F(PacketQueueTest, RestoreTakesOnlyAProfileDocumentAsSuccess) {
    GameClient::SetMainId(kId);
    const std::string code = GameClient::IdToRes(kOtherId);
    struct Case {
        std::string answer;
        std::string toast;
    };
    // "locked" is also recognised with more text after it, while an HTML page gets the same toast
    // as an unknown code.
    for (const Case& c : std::vector<Case>{{"none", "inv_incorrect_id"},
                                           {"locked", "account_locked"},
                                           {"locked: account 7", "account_locked"},
                                           {"<html>oops</html>", "inv_incorrect_id"}}) {
        toasts.clear();
        PacketManager::ClientRestore(code);
        Drain(200, c.answer);
        EXPECT_EQ(GameClient::MainId(), kId) << c.answer;
        EXPECT_EQ(toasts, std::vector<std::string>{c.toast}) << c.answer;
    }
    toasts.clear();
    PacketManager::ClientRestore(code);
    Drain(0, "no connection");
    EXPECT_EQ(toasts, std::vector<std::string>{"inv_incorrect_id"});

    toasts.clear();
    PacketManager::ClientRestore(code);
    Frame();
    EXPECT_EQ(sent.back().kind, "GET");
    EXPECT_EQ(sent.back().url, std::string("client_id/") + kOtherId);
    sent.back().reply(200, R"({"gold":9999,"name":"Restored","client_un":"ignored"})");
    EXPECT_EQ(GameClient::MainId(), kOtherId);
    EXPECT_EQ(live->gold, 9999);
    EXPECT_EQ(live->name, "Restored");
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(toasts, std::vector<std::string>{"restart_to_take_effect"});

    toasts.clear();
    PacketManager::ClientRestore(code);  // now the player's own code
    PacketManager::ClientRestore("not a code");
    // No Frame runs before this check, so both refusals come from the call itself and not from an
    // answer.
    EXPECT_EQ(toasts, (std::vector<std::string>{"inv_my_code", "inv_incorrect_id"}));
}

// Answers that are no account leave the whole live profile as it was (every
// document value, not only the ones the screens show) and the account's id.
TEST_F(PacketQueueTest, RestoreFailuresChangeNothing) {
    GameClient::SetMainId(kId);
    live->gold = 77;
    live->name = "Current";
    // Brings the document in line with the two fields just set, so that before is a snapshot of
    // the current profile.
    live->UpdateMongoClient();
    const std::string before = live->MongoClient.ToJson();
    // The answers fail in different ways: no known member, not an object, a value of the wrong
    // type, 1e12 beyond a 32-bit int, an unacceptable fighter number. Two of them put a good gold
    // of 5 next to a bad member; gold staying at 77 shows that the good half is not kept.
    for (const std::string answer :
         {R"({"unknown_key":1})", "{}", "[]", R"("just text")", "locked", "none", R"({"gold":"lots"})",
          R"({"gold":5,"xp":"x"})", R"({"gold":1e12})", R"({"fighter_id":9999})", R"({"inv_redeem":"maybe"})",
          R"({"name":{"first":"A"}})", R"({"gold":5,"missiles_data":[1,2]})"}) {
        toasts.clear();
        PacketManager::ClientRestore(GameClient::IdToRes(kOtherId));
        Drain(200, answer);
        EXPECT_EQ(toasts.size(), 1u) << answer;
        EXPECT_EQ(GameClient::MainId(), kId) << answer;
        EXPECT_EQ(live->gold, 77) << answer;
        EXPECT_EQ(live->name, "Current") << answer;
        EXPECT_EQ(live->MongoClient.ToJson(), before) << answer;
    }
    EXPECT_EQ(replaced, 0);
}

TEST_F(PacketQueueTest, OldRestoreReplacesTheProfileAndTheIdentifiers) {
    GameClient::SetMainId(kId);
    live->gold = 5;
    PacketManager::ClientRestore_old(1234, "5678");
    Frame();
    const std::string code = GameClient::ClientNoToInvID(1234) + "-5678";
    EXPECT_EQ(sent.back().url, "client_restore/1234/" + code);
    EXPECT_EQ(sent.back().body, "{}");
    // Numbers come as quoted text here and still land in int fields, "321" as 321. The identifiers
    // in the same object move the account: _id becomes MainId, client_un MainUsername and
    // client_no MainNo.
    sent.back().reply(200, std::string(R"({"gold":"321","xp":"40","_id":")") + kOtherId + R"(","client_un":")" +
                               code + R"(","client_no":"1234"})");
    EXPECT_EQ(GameClient::MainId(), kOtherId);
    EXPECT_EQ(GameClient::MainUsername(), code);
    EXPECT_EQ(GameClient::MainNo(), 1234);
    EXPECT_EQ(live->gold, 321);
    EXPECT_EQ(live->xp, 40);
    EXPECT_EQ(replaced, 1);
    // Nothing secret reached the log: not the ids, not the restore code.
    for (auto& l : logLines) {
        EXPECT_EQ(l.find(kId), std::string::npos) << l;
        EXPECT_EQ(l.find(kOtherId), std::string::npos) << l;
        EXPECT_EQ(l.find(code), std::string::npos) << l;
    }
    toasts.clear();
    // The code now equals MainUsername, hence inv_my_code. The second call names another account;
    // its "none" brings a toast and leaves the restored id alone.
    PacketManager::ClientRestore_old(1234, "5678");  // the player's own code
    PacketManager::ClientRestore_old(99, "1111");
    Drain(200, "none");
    EXPECT_EQ(toasts, (std::vector<std::string>{"inv_my_code", "restore_incorrect_id"}));
    EXPECT_EQ(GameClient::MainId(), kOtherId);
}

TEST_F(PacketQueueTest, ARestoredNameIsCleanedAsEveryStoredName) {
    GameClient::SetMainId(kId);
    PacketManager::ClientRestore(GameClient::IdToRes(kOtherId));
    Frame();
    ASSERT_FALSE(sent.empty());
    sent.back().reply(200, R"({"name":"  Ace\u202e#1:\u0007 plus more than twenty letters","gold":5})");
    EXPECT_EQ(GameClient::MainId(), kOtherId);
    EXPECT_EQ(live->name, "Ace1 plus more than");
}

// An old-style answer is taken whole or not at all: one member that does not
// read as its field, or identifiers that are not an account's, change nothing.
TEST_F(PacketQueueTest, OldRestoreFailuresChangeNothing) {
    GameClient::SetMainId(kId);
    live->gold = 77;
    live->UpdateMongoClient();
    const std::string before = live->MongoClient.ToJson();
    const std::string code = GameClient::ClientNoToInvID(1234) + "-5678";
    // Valid identifiers shared by the first four answers, so each of those fails on a different
    // member alone.
    const std::string ids = std::string(R"("_id":")") + kOtherId + R"(","client_un":")" + code + R"(")";
    // Rows two and three carry a readable gold or xp next to the bad member. Rows four and five
    // carry a readable gold next to a bad identifier: 12abc is not a number from end to end, 0123
    // is too short for an id. gold must stay at 77 in each.
    for (const std::string& answer : std::vector<std::string>{
             "{" + ids + R"(,"client_no":"1234","gold":"lots"})",
             "{" + ids + R"(,"client_no":"1234","gold":"321","fighter_id":"9999"})",
             "{" + ids + R"(,"client_no":"1234","xp":"40","missiles_data":{"a":1}})",
             "{" + ids + R"(,"client_no":"12abc","gold":"321"})",
             std::string(R"({"_id":"0123","client_un":"x","client_no":"1234","gold":"321"})"),
             std::string("[1,2]"),
         }) {
        SCOPED_TRACE(answer);
        toasts.clear();
        PacketManager::ClientRestore_old(1234, "5678");
        Drain(200, answer);
        EXPECT_EQ(toasts, std::vector<std::string>{"restore_incorrect_id"});
        EXPECT_EQ(GameClient::MainId(), kId);
        EXPECT_EQ(live->gold, 77);
        EXPECT_EQ(live->MongoClient.ToJson(), before);
    }
    EXPECT_EQ(replaced, 0);
}

TEST_F(PacketQueueTest, AValueInARequestPathStaysOneSegment) {
    struct Case {
        const char* value;
        const char* segment;
    };
    // A slash, question mark or hash would end the segment, so they are escaped; letters, digits
    // and dashes stay. "." and ".." mean the current and the parent directory in a path, so a
    // value that is just one of these has its dots escaped too. In "..%2f" the dots stay, but the
    // percent sign becomes %25, so one decoding gives back the same text and not a slash. Bytes
    // beyond ASCII are escaped one by one, as %D8%A8.
    for (const Case& k : std::vector<Case>{{"abcdefg-0427", "abcdefg-0427"},
                                           {"0123456789abcdef01234567", "0123456789abcdef01234567"},
                                           {"a/b", "a%2Fb"},
                                           {"..", "%2E%2E"},
                                           {".", "%2E"},
                                           {"..%2f", "..%252f"},
                                           {"x?y=1&z#f", "x%3Fy%3D1%26z%23f"},
                                           {"a b\n", "a%20b%0A"},
                                           {"\xD8\xA8", "%D8%A8"},
                                           {"", ""}}) {
        EXPECT_EQ(PacketManager::Segment(k.value), k.segment) << k.value;
    }
    PacketManager::DebugOnServer("../admin?x=1");
    Frame();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().url, "debug/..%2Fadmin%3Fx%3D1");
    sent.back().reply(200, "ok");
    PacketManager::ClientLoad("a/b", live.get(), nullptr);
    Frame();
    EXPECT_EQ(sent.back().url, "client_id/a%2Fb");
}

TEST_F(PacketQueueTest, DeferredChangesAreAppliedAndTheWholeProfileSent) {
    GameClient::SetMainId(kId);
    live->gold = 100;
    PacketManager::ClientLaterUpdate();
    Frame();
    EXPECT_EQ(sent.back().url, std::string("later/") + kId);
    // later_set and later_add are strings that hold JSON of their own, and each value in them is a
    // kind, a dollar sign and the value. Set replaces and add sums: gold is 100 + 500 = 600, xp 0
    // - 3 = -3. A key the profile lacks, such as nope, is passed over and not created.
    sent.back().reply(200, R"({"later_set":"{\"name\":\"string$Pilot 1234\",\"nope\":\"int$1\"}",)"
                           R"("later_add":"{\"gold\":\"int$500\",\"xp\":\"int$-3\"}","later_support":"Thanks"})");
    EXPECT_EQ(live->name, "Pilot 1234");
    EXPECT_EQ(live->gold, 600);
    EXPECT_EQ(live->xp, -3);
    EXPECT_FALSE(live->MongoClient.Has("nope"));
    EXPECT_EQ(store.GetString("SupportAnswer"), "Thanks");
    EXPECT_EQ(store.GetInt("SupportSent", -1), 0);
    Frame();
    EXPECT_EQ(KeysOf(sent.back().body), GameClient::Keys());
    EXPECT_EQ(json::parse(sent.back().body)["gold"], 600);

    // Counted before the reply, so before + 1 leaves room for the one deferred-change request and
    // nothing else.
    size_t before = sent.size();
    sent.back().reply(200, "ok");
    PacketManager::ClientLaterUpdate();
    Drain(200, R"({"later_set":"","later_add":"","later_support":""})");
    EXPECT_EQ(sent.size(), before + 1) << "nothing pending: no update follows";
}

// A damaged local save with a known account: the server's copy comes first,
// and no update may overwrite it before it has arrived, at this start or the next.
TEST_F(PacketQueueTest, DamagedSaveLoadsTheServerCopyBeforeAnyUpdate) {
    GameClient::SetMainId(kId);
    // Asks for the account's own document. Until it has arrived ServerCopyPending stays true, even
    // after a failed request, and an update whose turn comes in that time is not sent.
    PacketManager::ClientRestoreFromServer();
    PacketManager::ClientUpdate({"name"});
    Frame();
    EXPECT_EQ(sent.back().url, std::string("client_id/") + kId);
    EXPECT_EQ(sent.back().kind, "GET");
    sent.back().reply(0, "no connection");
    Frame();
    EXPECT_EQ(sent.size(), 1u) << "the default profile's name is not sent over the account";
    EXPECT_TRUE(PacketManager::ServerCopyPending());

    PacketManager::ClientRestoreFromServer();  // the next start
    Frame();
    sent.back().reply(200, R"({"gold":4242,"name":"Saved Ace"})");
    EXPECT_FALSE(PacketManager::ServerCopyPending());
    EXPECT_EQ(live->gold, 4242);
    // A new object loads it from the store, which shows that the server copy was also saved
    // locally.
    GameClient reloaded;
    ASSERT_EQ(reloaded.LoadFromPrefs(), GameClient::LoadResult::Loaded);
    EXPECT_EQ(reloaded.name, "Saved Ace");
    PacketManager::ClientUpdate({"name"});
    Frame();
    EXPECT_EQ(sent.back().body, R"({"name":"Saved Ace"})");
}

TEST_F(PacketQueueTest, LogsMaskIdsAndUserNames) {
    // A masked value keeps its first two characters and its length: 24 for the id, 12 for
    // abcdefg-1234. Route words, plain numbers and the "-" of a missing account stay readable.
    EXPECT_EQ(PacketManager::RedactPath(std::string("client_id/") + kId), "client_id/5f...(24)");
    EXPECT_EQ(PacketManager::RedactPath("client_restore/12/abcdefg-1234"), "client_restore/12/ab...(12)");
    EXPECT_EQ(PacketManager::RedactPath("leader_board/0/100/-"), "leader_board/0/100/-");
    std::string body = PacketManager::RedactBody(std::string(R"({"client_id":")") + kId +
                                                 R"(","client_un":"abcdefg-1234","client_no":"7"})");
    EXPECT_EQ(body.find(kId), std::string::npos);
    EXPECT_EQ(body.find("abcdefg-1234"), std::string::npos);
    EXPECT_NE(body.find("\"7\""), std::string::npos);
    // An array has no member names to go by, and the id inside it must be masked all the same.
    EXPECT_EQ(PacketManager::RedactBody(std::string("[\"") + kId + "\"]").find(kId), std::string::npos);
}

TEST_F(PacketQueueTest, KeyMissingFromTheDocumentQueuesNothing) {
    GameClient::SetMainId(kId);
    // One unknown key refuses the whole update: gold is known, yet nothing is queued, and the
    // false result tells the caller.
    EXPECT_FALSE(PacketManager::ClientUpdate({"gold", "no_such_key"}));
    EXPECT_TRUE(PacketManager::Queue().empty());
    EXPECT_TRUE(Logged("Client Dont Have Key : no_such_key"));
}
// An answer nested far deeper than any document (a few megabytes of brackets,
// enough to overflow the stack of anything that walks it recursively) is a
// malformed answer: logged, survived, nothing changed.
TEST_F(PacketQueueTest, DeeplyNestedAnswersAreRefusedNotWalked) {
    // Each level opens with five characters and closes with one, so deep is about 2.4 million
    // characters. deepMember puts 400,000 nested arrays under the known key gold, so a look at the
    // top level alone would not catch it.
    const int depth = 400000;
    std::string deep;
    for (int i = 0; i < depth; ++i) deep += "{\"a\":";
    deep += "1" + std::string(depth, '}');
    const std::string deepMember = R"({"gold":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
    GameClient::SetMainId(kId);
    live->gold = 77;
    for (const std::string& answer : {deep, deepMember}) {
        logLines.clear();
        PacketManager::ClientRestoreFromServer();
        Drain(200, answer);
        PacketManager::ClientLaterUpdate();
        Drain(200, answer);
        EXPECT_TRUE(Logged("Malformed JSON refused")) << answer.substr(0, 20);
        EXPECT_EQ(GameClient::MainId(), kId);
        EXPECT_EQ(live->gold, 77);
        for (auto& l : logLines) EXPECT_LT(l.size(), 2000u);
    }
    GameClient::ResetIdCache();
    // Creating an account reads its answer too, and must refuse the same text with its own log
    // line.
    PacketManager::ClientNew([](const std::optional<std::string>& a) { PacketManager::ApplyNewClientAnswer(a); });
    Drain(200, deep);
    EXPECT_TRUE(Logged("Can not Create New Client: "));
    EXPECT_EQ(replaced, 0);
}

// A deferred change that does not parse whole, is of another kind than its
// field, or overflows it is skipped: the field keeps its value, locally and in
// the update that follows; a name goes through the name rule.
TEST_F(PacketQueueTest, DeferredChangesThatDoNotFitTheirFieldAreSkipped) {
    GameClient::SetMainId(kId);
    struct Case {
        // set and add are the JSON texts for later_set and later_add; gold, xp and name are the
        // values expected afterwards, both in the profile and in the update that follows.
        std::string set, add;
        int gold, xp;
        std::string name;
        bool skipped;  // something was refused (and logged)
    };
    // 77777 + 2147483647 passes the int maximum of 2147483647, so that add is refused, while 77777
    // - 2147483647 fits. The text must be an integer from end to end, so 12abc, a leading space,
    // nothing at all and 1e3 fail. The kind counts as well as the value: float$2 is refused for xp
    // although 2 is whole, so 40 - 41 gives -1. A long or untidy name is not a refusal; it is cut
    // to the rule, 5000 letters to 20.
    const std::vector<Case> cases = {
        {R"({"gold":"int$9999999999"})", "", 77777, 40, "Keeper", true},
        {"", R"({"gold":"int$2147483647"})", 77777, 40, "Keeper", true},
        {"", R"({"gold":"int$-9223372036854775808"})", 77777, 40, "Keeper", true},
        {R"({"xp":"float$1.5"})", "", 77777, 40, "Keeper", true},
        {R"({"xp":"int$12abc","gold":"int$ 5"})", "", 77777, 40, "Keeper", true},
        {R"({"gold":"int$"})", R"({"xp":"int$1e3"})", 77777, 40, "Keeper", true},
        {R"({"name":"int$5"})", "", 77777, 40, "Keeper", true},
        {R"({"gold":"string$lots"})", "", 77777, 40, "Keeper", true},
        // What fits is still applied, next to what does not.
        {R"({"gold":"int$2147483647","xp":"float$2"})", R"({"xp":"int$-41"})", 2147483647, -1, "Keeper", true},
        {"", R"({"gold":"int$-2147483647","xp":"int$2147483647"})", 77777 - 2147483647, 40, "Keeper", true},
        {R"({"gold":"int$-5"})", R"({"xp":"int$2"})", -5, 42, "Keeper", false},
        {R"({"name":"string$  Ace:\u202e#1  "})", "", 77777, 40, "Ace1", false},
        {R"({"name":"string$)" + std::string(5000, 'n') + "\"}", "", 77777, 40, std::string(20, 'n'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set.substr(0, 60) + " " + c.add);
        // live is shared by the rows, so each starts from the same three values.
        live->gold = 77777;
        live->xp = 40;
        live->name = "Keeper";
        logLines.clear();
        sent.clear();
        PacketManager::ClientLaterUpdate();
        Frame();
        ASSERT_EQ(sent.size(), 1u);
        json answer = {{"later_set", c.set}, {"later_add", c.add}, {"later_support", ""}};
        sent.back().reply(200, answer.dump());
        EXPECT_EQ(live->gold, c.gold);
        EXPECT_EQ(live->xp, c.xp);
        EXPECT_EQ(live->name, c.name);
        EXPECT_EQ(Logged("does not parse or fit the field; ignored"), c.skipped);
        Frame();
        ASSERT_EQ(sent.size(), 2u) << "the whole profile follows";
        // The update is sent even when nothing was applied, and must then carry the kept values.
        json update = json::parse(sent.back().body);
        EXPECT_EQ(update["gold"], c.gold);
        EXPECT_EQ(update["xp"], c.xp);
        EXPECT_EQ(update["name"], c.name);
        // Completes the packet, so the next row's first Frame sends its own request.
        sent.back().reply(200, "ok");
    }
}
// Each packet carries one request key: the same on every resend of it, a new
// one for the next packet.
TEST_F(PacketQueueTest, ResendKeepsTheRequestKeyAndTheNextPacketHasAnother) {
    GameClient::SetMainId(kId);
    PacketManager::ClientUpdate({"gold"});
    PacketManager::ClientUpdate({"xp"});
    Frame();
    for (int i = 0; i < 60 * 11; ++i) Frame();
    ASSERT_EQ(sent.size(), 2u) << "sent again after ten silent seconds";
    const std::regex form("[0-9a-f]{32}");
    EXPECT_TRUE(std::regex_match(sent[0].key, form)) << sent[0].key;
    // The key belongs to the packet and not to the send, so the two sends can be recognised as one
    // request.
    EXPECT_EQ(sent[1].key, sent[0].key);
    sent[1].reply(200, "ok");
    Frame();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(std::regex_match(sent[2].key, form)) << sent[2].key;
    EXPECT_NE(sent[2].key, sent[0].key);
}
// Offline the queue tries nothing: one line says so, the profile changes wait
// in the local save, and what waits for an answer hears "no answer" at once.
TEST_F(PacketQueueTest, OfflineNothingIsTriedAndOneLineSaysSo) {
    GameClient::SetMainId(kId);
    live->gold = 4321;
    live->SaveToPrefs();
    int panel = 0;
    PacketManager::ShowNoConnection = [&] { ++panel; };
    std::vector<std::string> calls;
    PacketManager::Offline = true;
    // Each callback records its label when it gets nullopt. calls ends with "board" alone: the
    // leader board request is told there is no answer, while the update's callback is not run.
    PacketManager::ClientUpdate({"gold"},
                                [&](const std::optional<std::string>& a) { calls.push_back(a ? *a : "update"); });
    PacketManager::LeaderBoard(0, [&](const std::optional<std::string>& a) { calls.push_back(a ? *a : "board"); });
    // Twelve seconds pass the ten-second time-out, so a resend would show up in sent.
    for (int i = 0; i < 60 * 12; ++i) Frame();
    PacketManager::ClientUpdate({"xp"});
    Frame();
    // Offline is static and TearDown does not reset it, so it is put back before the checks; left
    // on, it would carry over into later tests.
    PacketManager::Offline = false;
    PacketManager::ShowNoConnection = nullptr;
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(PacketManager::Queue().empty());
    EXPECT_EQ(calls, std::vector<std::string>{"board"});
    EXPECT_EQ(panel, 0);
    int offlineLines = 0;
    for (auto& l : logLines) {
        if (l.find("offline") != std::string::npos) ++offlineLines;
        EXPECT_EQ(l.find("ReqUrl"), std::string::npos) << l;
        EXPECT_EQ(l.find("Is User Offline"), std::string::npos) << l;
    }
    // The update queued after the twelve seconds must not add a second line.
    EXPECT_LE(offlineLines, 1);
    GameClient saved;
    ASSERT_EQ(saved.LoadFromPrefs(), GameClient::LoadResult::Loaded);
    EXPECT_EQ(saved.gold, 4321) << "the change waits in the local save";
}
}  // namespace
