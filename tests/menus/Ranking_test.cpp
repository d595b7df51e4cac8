// The rankings against a scripted server: rows are made from the answer, the
// own row stands out, an empty, unreadable, failed or unanswered board says
// so, the spinners turn only while a board is asked, and Persian mirrors the
// columns. Also the gift and invitation dialogs' redeem paths.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "MenuFixture.h"
#include "core/Cipher.h"
#include "database/CommonDB.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextInput.h"
#include "flow/GameHooks.h"
#include "flow/GameManager.h"
#include "menus/WidgetGiftCode.h"
#include "menus/WidgetInviteCode.h"
#include "menus/WidgetRanking.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"
#include "services/TarvikAnalytics.h"

namespace {

using Board = WidgetRanking::Board;
using State = WidgetRanking::State;

// Drives the ranking popup and two code dialogs through the real menus, with the network cut off
// at PacketManager::Sender. Requests pile up in sent and nothing answers them by itself, so each
// test decides when a reply comes, what it holds, or that none comes at all.
class RankingTest : public menutest::MenuFixture {
protected:
    struct Sent {
        std::string url;
        // The queue's own callback, kept so that a test can call it later, even after the board
        // has given up waiting.
        std::function<void(int, const std::string&)> reply;
    };
    void SetUp() override {
        MenuFixture::SetUp();
        Cipher::SetPassPhrase("ranking-test");
        WireGameHooks();
        CommonDB::Game.Version = 1 << 30;
        std::string error;
        ASSERT_EQ(CommonDB::TryLoadInfo(CommonDB::CommonDBInfo(), &error), CommonDB::LoadOutcome::Loaded) << error;
        TarvikAnalytics::Initialize();
        GameClient::ResetDefaultClient();
        GameManager::Client = std::make_unique<GameClient>();
        GameManager::Client->LoadFromPrefs();
        PacketManager::ClearQueue();
        // Captures this, so TearDown has to take the sender away before the fixture is gone. The
        // callback is moved into sent and is run only when a test calls reply.
        PacketManager::Sender = [this](const PacketManager::Packet& p,
                                       std::function<void(int, const std::string&)> cb) {
            sent.push_back({p.Url, std::move(cb)});
        };
        MakeMenus();
        Run(1.f);
        // The toasts as their keys, caught here rather than shown.
        TarvikPlugin::ToastHook = [this](const std::string& t) { toasts.push_back(t); };
        TarvikPlugin::Text = nullptr;
        GUIManager::GoToSection(SECTION::Home);
        Run(1.f);
    }
    void TearDown() override {
        // The queue is emptied first, then the sender and the client are dropped, and the base
        // fixture comes down last, so no queued packet can reach a fixture that is being
        // destroyed.
        PacketManager::ClearQueue();
        PacketManager::Sender = nullptr;
        GameManager::Client.reset();
        MenuFixture::TearDown();
    }
    // Forgets earlier requests, so that sent.back() belongs to this opening. It waits with Run,
    // which does not serve the queue: the board is already asked for on return, but sent is still
    // empty until the first Step or Pump.
    WidgetRanking* OpenRanking(const std::string& data = "") {
        sent.clear();
        GUIManager::ShowPopupMessage(POPUP::Ranking, data);
        Run(0.6f);
        auto* w = GUIManager::Popup<WidgetRanking>();
        EXPECT_TRUE(Active(w));
        return w;
    }
    // A frame with the request queue served, as the game's loop does.
    void Step() {
        PacketManager::Update(1.f / 60.f);
        Frame();
    }
    // Advances in steps of a sixtieth of a second, the same step the queue is given, so Pump(1.f)
    // serves the queue about sixty times. Use it instead of Run wherever a request has to go out
    // or time out.
    void Pump(float seconds) {
        for (float t = 0; t < seconds; t += 1.f / 60.f) Step();
    }
    // Answers the last request once it has been sent.
    void Answer(int code, const std::string& body) {
        // The first Step lets the queue hand its request to Sender; the last one gives the widget
        // a frame to act on the reply. A failed assertion here leaves only this helper, and the
        // calling test carries on.
        Step();
        ASSERT_FALSE(sent.empty());
        sent.back().reply(code, body);
        Step();
    }
    static std::string Text(engine::GameObject* root, const char* name) {
        auto* l = engine::FindWidget<engine::Label>(root, name);
        // A missing label gives a text of its own, so it can't be mistaken for a label that is
        // there but empty.
        return l ? l->Text() : "<none>";
    }
    // Looks at the whole chain of parents, so an object under a hidden parent counts as off. A
    // name that isn't found also gives false.
    static bool On(engine::GameObject* root, const char* name) {
        engine::GameObject* o = root->FindDeep(name);
        return o && o->ActiveInHierarchy();
    }
    // Builds an answer in the server's form: an array whose first element carries the player's
    // rank and whose other elements are players. Rows(2) gives myRank 2, then P0 with 1000 and P1
    // with 999, so the scores fall in row order.
    static std::string Rows(int n, long long score = 1000) {
        std::string s = R"([{"myRank":2})";
        for (int i = 0; i < n; ++i)
            s += R"(,{"name":"P)" + std::to_string(i) + R"(","score":)" + std::to_string(score - i) +
                 R"(,"xp":0,"league_no":0,"avatar_no":-1})";
        return s + "]";
    }
    std::vector<Sent> sent;
    std::vector<std::string> toasts;
};

// Every case opens the popup afresh, answers its trophy request and checks state, row count,
// spinner and status line together. One row of the wrong type fails the whole board: its rows stay
// at 0 instead of showing the part that could be read.
TEST_F(RankingTest, EachAnswerGivesItsState) {
    struct Case {
        const char* what;
        int code;
        std::string body;
        State state;
        int rows;
        const char* status;  // the status line's key, or null when hidden
    };
    for (const Case& k : std::vector<Case>{
             {"three players", 200, Rows(3), State::Shown, 3, nullptr},
             {"more rows than the layout holds", 200, Rows(9), State::Shown, 9, nullptr},
             {"nobody ranked", 200, R"([{"myRank":-1}])", State::Empty, 0, "rank_empty"},
             {"unreadable", 200, "<html>502</html>", State::Failed, 0, "rank_failed"},
             {"a row of the wrong type", 200, R"([{"myRank":1},{"name":5}])", State::Failed, 0, "rank_failed"},
             {"not reached", 0, "", State::Failed, 0, "rank_failed"},
         }) {
        SCOPED_TRACE(k.what);
        WidgetRanking* w = OpenRanking();
        ASSERT_TRUE(w);
        // Pending is expected before any Step, so opening the popup sets the state itself and does
        // not wait for the packet to leave.
        EXPECT_EQ(w->StateOf(Board::Trophy), State::Pending);
        EXPECT_TRUE(On(w->gameObject(), "objWaiting")) << "a spinner while asked";
        Answer(k.code, k.body);
        // Ends as soon as the board leaves Pending. The limit of 40 rounds, about a second each,
        // keeps a board that never settles from hanging the test; the state check below then
        // fails.
        for (int i = 0; i < 40 && w->StateOf(Board::Trophy) == State::Pending && !sent.empty(); ++i) {
            // the queue may send a failed head again; answer each send alike
            Pump(1.f);
            sent.back().reply(k.code, k.body);
        }
        EXPECT_EQ(w->StateOf(Board::Trophy), k.state);
        EXPECT_EQ(w->RowsShown(Board::Trophy), k.rows);
        EXPECT_FALSE(On(w->gameObject(), "objWaiting")) << "no spinner once answered";
        EXPECT_EQ(On(w->gameObject(), "lblStatus"), k.status != nullptr);
        if (k.status) {
            // The label is compared with the key between percent signs, for example %rank_empty%,
            // so the check does not depend on the wording in a language.
            EXPECT_EQ(Text(w->gameObject(), "lblStatus"), std::string("%") + k.status + "%");
        }
        // Closes the popup and lets it go, so that the next case starts with a new opening and a
        // new request.
        GUIManager::GoBacK();
        Run(0.6f);
    }
}

TEST_F(RankingTest, RowsShowTheAnswerAndTheOwnRowStandsOut) {
    WidgetRanking* w = OpenRanking();
    ASSERT_TRUE(w);
    // Opening alone sends nothing; the request leaves with the first served frame.
    ASSERT_EQ(sent.size(), 0u);
    Step();
    ASSERT_FALSE(sent.empty());
    // rfind with position 0 tests for a prefix. Trophy asks under 0 here and the wave board under
    // 1 further down; the rest of the URL is left unchecked.
    EXPECT_EQ(sent.back().url.rfind("leader_board/0/", 0), 0u) << sent.back().url;
    sent.back().reply(200, R"([{"myRank":2},{"name":"Ace\u202e","score":1234567,"xp":0,"league_no":3,"avatar_no":2},)"
                           R"({"name":"Me","score":1000,"xp":0,"league_no":0,"avatar_no":-1}])");
    Step();
    ASSERT_EQ(w->RowsShown(Board::Trophy), 2);
    engine::GameObject* first = w->Row(Board::Trophy, 0);
    EXPECT_EQ(Text(first, "lblRank"), "1.") << "never \".1\" left to right";
    EXPECT_EQ(Text(first, "lblScore"), "1,234,567");
    EXPECT_EQ(Text(first, "lblName"), "Ace") << "the override mark is removed";
    EXPECT_EQ(Text(w->Row(Board::Trophy, 1), "lblScore"), "1,000");
    EXPECT_FALSE(On(w->Row(Board::Trophy, 1), "sprAvatar")) << "avatar -1 shows none";
    // Ranks count from 1 and rows from 0, so myRank 2 is row 1.
    EXPECT_EQ(w->OwnRow(Board::Trophy), 1);
    // Reads the tint of the row's own widget, not of its labels; the label colours have a test of
    // their own.
    auto color = [&](int i) { return w->Row(Board::Trophy, i)->GetComponent<engine::Widget>()->color; };
    EXPECT_EQ(color(1).r, w->OwnRowColor.r);
    EXPECT_EQ(color(1).b, w->OwnRowColor.b);
    // The other row is compared by blue alone, which is enough to show that it does not carry the
    // own row's tint.
    EXPECT_NE(color(0).b, w->OwnRowColor.b);
    EXPECT_EQ(Text(w->gameObject(), "lblMyRank"), "2");
    EXPECT_EQ(w->Row(Board::Trophy, 2), nullptr) << "no row past the answer";

    // The wave board is asked for its own; its late trophy answer changes nothing.
    w->btnTopWaves_Clicked();
    Step();
    EXPECT_EQ(sent.back().url.rfind("leader_board/1/", 0), 0u) << sent.back().url;
    // Each board keeps its own state: asking for the waves leaves the trophy board Shown with its
    // answer.
    EXPECT_EQ(w->StateOf(Board::Waves), State::Pending);
    EXPECT_EQ(w->StateOf(Board::Trophy), State::Shown);
}

// Opens the board twice with the own rank moved from 2 to 1. Row 1 is the own row at first and an
// ordinary one the second time, so a text colour left over from the first opening shows up as a
// failure.
TEST_F(RankingTest, TheOwnRowTextIsDarkOnItsColourAndReusedRowsGetTheirsBack) {
    // Only the tail of the array: the opening bracket and the rank element are put in front of it
    // in the loop.
    const char* rows = R"({"name":"A","score":900,"xp":0,"league_no":0,"avatar_no":0},)"
                       R"({"name":"B","score":800,"xp":0,"league_no":0,"avatar_no":0}])";
    auto nameColor = [](WidgetRanking* w, int i) {
        return engine::FindWidget<engine::Label>(w->Row(Board::Trophy, i), "lblName")->color;
    };
    for (int myRank : {2, 1}) {
        WidgetRanking* w = OpenRanking();
        ASSERT_TRUE(w);
        Step();
        ASSERT_FALSE(sent.empty());
        sent.back().reply(200, "[{\"myRank\":" + std::to_string(myRank) + "}," + rows);
        Step();
        ASSERT_EQ(w->RowsShown(Board::Trophy), 2);
        // With two rows the other index is 1 - own: rank 2 gives own 1 and other 0, rank 1 gives
        // own 0 and other 1.
        const int own = myRank - 1, other = 1 - own;
        EXPECT_EQ(nameColor(w, own).r, w->OwnRowTextColor.r) << myRank;
        EXPECT_NE(nameColor(w, other).r, w->OwnRowTextColor.r) << "a row once the own keeps no dark text";
        GUIManager::GoBacK();
        Run(0.6f);
    }
}

// Follows one request past its time limit. The limit ends the waiting but does not discard the
// request, so an answer that comes afterwards still fills the board and takes the failure text
// away.
TEST_F(RankingTest, AnUnansweredBoardStopsWaitingAndTakesALateAnswer) {
    WidgetRanking* w = OpenRanking();
    ASSERT_TRUE(w);
    w->btnLeaderBoard_Clicked();  // a second tap while asked sends nothing more
    Step();
    ASSERT_EQ(sent.size(), 1u);
    // Half the limit and then 0.6 of it add up to 1.1 limits, so the first check falls well before
    // the end and the second just after it. Both follow RequestTimeOut if it is changed.
    Pump(w->RequestTimeOut * 0.5f);
    EXPECT_EQ(w->StateOf(Board::Trophy), State::Pending);
    EXPECT_TRUE(On(w->gameObject(), "objWaiting"));
    Pump(w->RequestTimeOut * 0.6f);
    EXPECT_EQ(w->StateOf(Board::Trophy), State::Failed);
    EXPECT_FALSE(On(w->gameObject(), "objWaiting"));
    EXPECT_TRUE(On(w->gameObject(), "lblStatus"));
    // Answers the very first request, the one the board has already given up on.
    sent.front().reply(200, Rows(2));
    Step();
    EXPECT_EQ(w->StateOf(Board::Trophy), State::Shown);
    EXPECT_FALSE(On(w->gameObject(), "lblStatus"));
}

// Checks the mirrored layout by sign: positions count from the parent's centre, so a positive x is
// the right half. The first and the last of seven rows are looked at, and the rank's dot moves to
// the front, ".1" for row 0.
TEST_F(RankingTest, PersianMirrorsTheColumns) {
    SelectLanguage("fa");
    WidgetRanking* w = OpenRanking();
    ASSERT_TRUE(w);
    Answer(200, Rows(7));
    ASSERT_EQ(w->RowsShown(Board::Trophy), 7);
    for (int i : {0, 6}) {
        auto* name = engine::FindWidget<engine::Label>(w->Row(Board::Trophy, i), "lblName");
        ASSERT_TRUE(name);
        EXPECT_GT(name->Position().x, 0) << "row " << i << ": the name column stands on the right";
        EXPECT_EQ(Text(w->Row(Board::Trophy, i), "lblRank"), "." + std::to_string(i + 1));
    }
    auto* header = engine::FindWidget<engine::Label>(w->gameObject(), "hdrScore");
    ASSERT_TRUE(header);
    EXPECT_LT(header->Position().x, 0);
}

TEST_F(RankingTest, PersianColumnsHangFromTheirOtherEdgeAndTheTabsSwap) {
    // Where a widget's box lies across the row: left and right edge.
    auto span = [](engine::Widget* w) {
        const float left = w->Position().x - w->pivot.x * w->size.x;
        return std::pair<float, float>{left, left + w->size.x};
    };
    auto part = [](engine::GameObject* in, const char* name) {
        auto* w = engine::FindWidget<engine::Widget>(in, name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    };
    // Persian comes first, so the English round also proves that a mirrored popup returns to its
    // left-to-right layout.
    for (const char* lang : {"fa", "en"}) {
        SCOPED_TRACE(lang);
        const bool rtl = std::string(lang) == "fa";
        SelectLanguage(lang);
        WidgetRanking* w = OpenRanking();
        ASSERT_TRUE(w);
        Answer(200, Rows(3));
        Run(0.2f);
        ASSERT_EQ(w->RowsShown(Board::Trophy), 3);
        engine::GameObject* row = w->Row(Board::Trophy, 0);
        const auto name = span(part(row, "lblName")), avatar = span(part(row, "sprAvatar"));
        const auto score = span(part(row, "lblScore"));
        // Half the row's width is therefore the limit on either side for the score's edges.
        const float half = row->GetComponent<engine::Widget>()->size.x / 2;  // children sit around its centre
        ASSERT_GT(name.second - name.first, 0.f);
        if (rtl) EXPECT_LE(name.second, avatar.first) << "the name reads leftwards from its avatar";
        else EXPECT_GE(name.first, avatar.second);
        EXPECT_GE(score.first, -half) << "the score stays inside its row";
        EXPECT_LE(score.second, half);
        const float first = part(w->gameObject(), "btnLeaderBoard")->Position().x;
        const float last = part(w->gameObject(), "btnLeagueInfo")->Position().x;
        // One comparison covers both languages: the first tab has the larger x exactly when the
        // text runs right to left.
        EXPECT_EQ(first > last, rtl) << "the first tab stands where reading begins";
        EXPECT_EQ(part(w->gameObject(), "lblMyRankCaption")->Position().x > 0, rtl);
        GUIManager::GoBacK();
        Run(0.6f);
    }
}

// Runs the five codes in order against one client, and the order matters: the last case is refused
// only because the one before it was paid. Case and surrounding white space are ignored, but a
// code one letter short is not accepted.
TEST_F(RankingTest, GiftDialogRedeemsTheTypedCodeOnce) {
    CommonDB::GiftCode = "SkyGift";
    CommonDB::GiftGold = 250;
    GameClient* c = GameManager::Client.get();
    c->gift_code.clear();
    struct Case {
        const char* typed;
        const char* toast;
        int paid;
    };
    // Read once before the loop, so paid is the total since then and not the sum for one case. The
    // last case expects 250 again, which means that the second try added nothing.
    const int gold = c->gold;
    for (const Case& k : std::vector<Case>{{"", "gift_incorrect", 0},
                                           {"  \n", "gift_incorrect", 0},
                                           {"skygif", "gift_incorrect", 0},
                                           {" SKYGIFT\n", "gift_success", 250},
                                           {"skygift", "gift_used", 250}}) {
        SCOPED_TRACE(k.typed);
        GUIManager::ShowPopupMessage(POPUP::GiftCode, "");
        Run(0.6f);
        auto* w = GUIManager::Popup<WidgetGiftCode>();
        ASSERT_TRUE(Active(w));
        engine::FindWidget<engine::TextInput>(w->gameObject(), "txtCode")->SetValue(k.typed);
        // Cleared just before the tap, so the list compared below holds only what redeeming
        // showed, and exactly one toast.
        toasts.clear();
        w->btnRedeem_Clicked();
        EXPECT_EQ(toasts, std::vector<std::string>{k.toast});
        EXPECT_EQ(c->gold, gold + k.paid);
        GUIManager::GoBacK();
        Run(0.6f);
    }
}

// Redeems the same code twice and never replies, so the first request is still pending at the
// second tap and that tap must not send another.
TEST_F(RankingTest, InviteDialogSendsOneRedeemAtATime) {
    GameClient::SetMainId("5f0c1e2d3a4b5c6d7e8f9a0b");
    GameClient::SetMainNo(7);
    GameManager::Client->inv_redeem = false;
    // The code stands for client number 12, different from this client's own 7, and the number
    // comes back in the URL as client_inv/12/.
    const std::string code = GameClient::ClientNoToInvID(12);
    for (int tap = 0; tap < 2; ++tap) {
        GUIManager::ShowPopupMessage(POPUP::InviteCode, "");
        // Pump and not Run: the queue has to be served, or the first request would never be sent
        // and the count below would be 0.
        Pump(0.6f);
        auto* w = GUIManager::Popup<WidgetInviteCode>();
        ASSERT_TRUE(Active(w));
        engine::FindWidget<engine::TextInput>(w->gameObject(), "txtCode")->SetValue(code);
        w->btnRedeem_Clicked();
        Pump(0.6f);
    }
    int redeems = 0;
    // Adds 1 for each URL with the prefix. Nothing clears sent between the two rounds, so both
    // taps are counted, and other requests are left out.
    for (const Sent& s : sent) redeems += s.url.rfind("client_inv/12/", 0) == 0;
    EXPECT_EQ(redeems, 1);
    EXPECT_TRUE(PacketManager::InvRedeemPending());
}

}  // namespace
