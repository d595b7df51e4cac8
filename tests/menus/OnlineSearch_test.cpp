// The search dialog of an online operation: it asks the match channel for a
// match, shows the search going on, gives the search up when closed, and
// goes back to the hangar with a toast when no match comes of it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "HangarFixture.h"
#include "engine/ui/Label.h"
#include "menus/GUIWaiting.h"
#include "menus/WidgetOnlineSearch.h"
#include "menus/WidgetToast.h"
#include "net/RealtimeManager.h"
#include "net/ServerManager.h"
#include "services/TarvikDebug.h"

namespace {

using RM = RealtimeManager;

class OnlineSearchTest : public menutest::HangarSpendingTest {
protected:
    void SetUp() override {
        HangarSpendingTest::SetUp();
        ServerManager::Settings.offline = true;         // no link is opened: the messages are captured
        TarvikDebug::CurrentMode = DebugMODE::NoDebug;  // as released: log lines make no toasts
        RM::Reset();
        RM::Emitter = [this](const std::string& e, const std::string& j, bool) {
            sent_.emplace_back(e, nlohmann::json::parse(j));
            return true;
        };
    }
    void TearDown() override {
        RM::Reset();
        RM::Emitter = nullptr;
        ServerManager::Settings.offline = false;
        TarvikDebug::CurrentMode = mode_;
        HangarSpendingTest::TearDown();
    }
    bool SpinnerTurns(WidgetOnlineSearch* w) {
        return w->gameObject()->FindDeep("sprSpinner")->GetComponent<GUIWaiting>()->Rotating;
    }
    bool Shown(WidgetOnlineSearch* w, const char* name) { return w->gameObject()->FindDeep(name)->ActiveSelf(); }
    std::vector<std::pair<std::string, nlohmann::json>> sent_;
    DebugMODE mode_ = TarvikDebug::CurrentMode;
};

TEST_F(OnlineSearchTest, SearchesShowsProgressAndMovesThePlane) {
    auto* w = Open<WidgetOnlineSearch>(POPUP::OnlineSearch, "3");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(RM::StartMatchMaked);
    EXPECT_EQ(RM::ReqOpUID, 3);
    EXPECT_TRUE(SpinnerTurns(w));
    EXPECT_FALSE(Shown(w, "lblConnecting"));
    const int first = w->HighlightedPlane();
    Run(3.1f);
    EXPECT_EQ(w->HighlightedPlane(), (first + 3) % WidgetOnlineSearch::PlaneIcons);
    // The server formed a match: "connecting" shows and the spinner stops.
    RM::SearchConnecting(true);
    EXPECT_TRUE(Shown(w, "lblConnecting"));
    EXPECT_FALSE(Shown(w, "lblSearching"));
    EXPECT_FALSE(SpinnerTurns(w));
}

TEST_F(OnlineSearchTest, ClosingTheDialogGivesTheSearchUp) {
    Open<WidgetOnlineSearch>(POPUP::OnlineSearch, "2");
    RM::Handle("connected", "{}");
    RM::Step();
    ASSERT_EQ(RM::CurrentPhase(), RM::Phase::Requested);
    GUIManager::GoBacK();
    Run(0.6f);
    ASSERT_FALSE(sent_.empty());
    EXPECT_EQ(sent_.back().first, "cancelMatch");
    EXPECT_EQ(RM::CurrentPhase(), RM::Phase::Idle);
}

TEST_F(OnlineSearchTest, NoMatchGoesBackWithAToastAndSpendsNothing) {
    auto* w = Open<WidgetOnlineSearch>(POPUP::OnlineSearch, "2");
    RM::Handle("connected", "{}");
    RM::Step();
    const auto queued = PacketManager::Queue().size();
    const int energyTime = static_cast<int>(c->energy_time);
    RM::Handle("requestMatch",
               R"({"match":"m1","matchId":"m1","host":"h","you":"me","operation":"2","playersData":""})");
    RM::Handle("matchCancelled", R"({"match":"m1","reason":"timeout"})");
    Run(0.6f);
    EXPECT_FALSE(Active(w));
    auto* label = engine::FindWidget<engine::Label>(g->ToastScreen->gameObject(), "lblToast");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), GameDic::tr("match_not_found"));
    EXPECT_EQ(PacketManager::Queue().size(), queued);
    EXPECT_EQ(static_cast<int>(c->energy_time), energyTime);
}

TEST_F(OnlineSearchTest, AnOfflineOperationIsNotSearchedFor) {
    Open<WidgetOnlineSearch>(POPUP::OnlineSearch, "1");
    EXPECT_FALSE(RM::StartMatchMaked);
}

}  // namespace
