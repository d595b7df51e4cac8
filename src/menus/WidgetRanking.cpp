/*
 * Shows two leader boards and a league information page in one dialog. Each board has its own
 * View, holding its rows, request state and ticket, so one can wait while the other is read. Open
 * shows a board and always requests it; the answer reaches UpdateLeaderBoard, which fills the rows
 * and clones the first one when more are needed. Update ends a wait that lasts too long. Rows
 * already shown stay through a refresh or a failure, and OnCreate must have gathered the template
 * rows before any of this can work.
 */
#include "menus/WidgetRanking.h"

#include <algorithm>
#include <iterator>

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "database/NameRules.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "menus/GUIWaiting.h"
#include "menus/HangarRules.h"
#include "menus/MenuParts.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"
#include "services/TarvikDebug.h"

using namespace MenuParts;

namespace {
// Indexed by int(Board), like views_ and the first two of kTabs, so the orders must agree.
const char* const kBoards[] = {"objLeaderBoard", "objTopWaves"};
const char* const kTabs[] = {"btnLeaderBoard", "btnTopWaves", "btnLeagueInfo"};
const char* const kColumns[] = {"hdrRank",   "hdrName", "hdrLevel", "hdrLeague", "hdrScore", "lblRank",
                                "sprAvatar", "lblName", "lblLevel", "sprLeague", "lblScore"};

}  // namespace

void WidgetRanking::OnCreate() {
    engine::GameObject* go = gameObject();
    Bind<WidgetRanking>(this, go, kTabs[0], [](WidgetRanking& w) { w.btnLeaderBoard_Clicked(); });
    Bind<WidgetRanking>(this, go, kTabs[1], [](WidgetRanking& w) { w.btnTopWaves_Clicked(); });
    Bind<WidgetRanking>(this, go, kTabs[2], [](WidgetRanking& w) { w.btnLeagueInfo_Clicked(); });
    for (int b = 0; b < 2; ++b) {
        View& v = views_[b];
        v.root = go->FindDeep(kBoards[b]);
        if (!v.root) continue;
        // The rows must be numbered without a gap, as the first missing number ends the search:
        // Row0, Row1 and Row3 give two rows.
        for (int i = 0;; ++i) {
            engine::GameObject* row = v.root->FindDeep("Row" + std::to_string(i));
            if (!row) break;
            v.rows.push_back(row);
        }
        if (v.rows.empty()) continue;
        // The first row's place and colours are saved while it is still as laid out. Later the own
        // row is painted over, and RowAt and UpdateLeaderBoard go back to these values.
        if (auto* w = v.rows[0]->GetComponent<engine::Widget>()) {
            v.origin = w->Position();
            v.rowColor = w->color;
        }
        if (auto* l = engine::FindWidget<engine::Label>(v.rows[0], "lblName")) v.textColor = l->color;
        for (engine::GameObject* row : v.rows) row->SetActive(false);
    }
    // The columns of the headers and the rows, as laid out (clones add theirs when made).
    for (View& v : views_)
        if (v.root) AddColumns(v.root);
}

// Records each named column with its left-to-right x, from which Mirror works out both directions.
// It must run once for every new row, or that row would be left out when the language changes.
void WidgetRanking::AddColumns(engine::GameObject* root) {
    for (engine::Widget* w : root->GetComponentsInChildren<engine::Widget>(true)) {
        const std::string& name = w->gameObject()->Name();
        if (std::find(std::begin(kColumns), std::end(kColumns), name) == std::end(kColumns)) continue;
        // A clone of a mirrored row carries mirrored places: keep the laid-out one.
        const float x = rightToLeft_ ? -w->Position().x : w->Position().x;
        // In a mirrored board a clone standing at -120 is stored as 120, the same as its template.
        columns_.emplace_back(w->gameObject(), x);
    }
}

void WidgetRanking::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    // Comes before Open, which places the arrow by its tab's position, and this may move the tabs.
    Mirror();
    const GameClient* c = GameManager::Client.get();
    const bool waves = Field(0) == "TopWaves";
    // The own score is known locally and shows at once; the rank comes with the server's answer,
    // hence the dash below.
    SetText(gameObject(), "lblMyScore", N0(c ? (waves ? c->wave : c->score) : 0));
    SetText(gameObject(), "lblMyRank", "-");
    Open(waves ? Board::Waves : Board::Trophy);
}

void WidgetRanking::Mirror() {
    const bool rtl = GameDic::RightToLeft();
    if (rtl == rightToLeft_) return;
    rightToLeft_ = rtl;
    for (auto& [o, x] : columns_) {
        auto* w = o->GetComponent<engine::Widget>();
        if (!w) continue;
        // The place is worked out from the stored x, but pivot and alignment are flipped from what
        // they are now, which is why an unchanged direction must return early. A column at 120
        // with pivot 0 goes to -120 with pivot 1, and back again.
        w->SetPosition({rtl ? -x : x, w->Position().y});
        // The edge a column hangs from changes sides too, or a name would run over
        // the avatar and a score out of its row.
        w->pivot.x = 1.f - w->pivot.x;
        if (auto* l = o->GetComponent<engine::Label>()) l->SetAlignment(MenuParts::FlippedAlign(l->Alignment()));
    }
    // The tabs and the own rank's line read from the right as well (the tab arrow follows its tab).
    MirrorParts(gameObject(),
                {"btnLeaderBoard", "btnTopWaves", "btnLeagueInfo", "lblMyRankCaption", "lblMyRank", "lblMyScore"});
}

void WidgetRanking::Open(Board board) {
    current_ = board;
    engine::GameObject* go = gameObject();
    for (int b = 0; b < 2; ++b)
        if (views_[b].root) views_[b].root->SetActive(b == int(board));
    SetActive(go, "objLeagueInfo", false);
    if (auto* tab = engine::FindWidget<engine::Widget>(go, kTabs[int(board)]))
        if (auto* arrow = engine::FindWidget<engine::Widget>(go, "sprArrow"))
            arrow->SetPosition({tab->Position().x, arrow->Position().y});
    if (View& v = views_[int(board)]; v.root)
        if (auto* sv = engine::FindWidget<engine::ScrollView>(v.root, "scrRows")) sv->ResetPosition();
    // Asked on every opening, even when rows are there: they stay readable until the new answer
    // replaces them.
    Request(board);
}

void WidgetRanking::btnLeagueInfo_Clicked() {
    engine::GameObject* go = gameObject();
    for (View& v : views_)
        if (v.root) v.root->SetActive(false);
    SetActive(go, "objLeagueInfo", true);
    SetActive(go, "lblStatus", false);
    if (auto* tab = engine::FindWidget<engine::Widget>(go, kTabs[2]))
        if (auto* arrow = engine::FindWidget<engine::Widget>(go, "sprArrow"))
            arrow->SetPosition({tab->Position().x, arrow->Position().y});
}

void WidgetRanking::Request(Board board) {
    View& v = views_[int(board)];
    // A board already on its way is not asked again (a double tap on its tab).
    if (v.state == State::Pending) return ShowStatus();
    v.state = State::Pending;
    v.askedAt = Now();
    // Numbers the requests of this board. If request 1 times out and the board is asked again as
    // 2, a late answer to 1 no longer matches and is dropped.
    const std::uint64_t ticket = ++v.ticket;
    // Until the first answer the template rows stand in, empty, each with its spinner.
    if (v.shown == 0)
        for (int i = 0; i < int(v.rows.size()) && i < 6; ++i) {
            engine::GameObject* row = v.rows[i];
            row->SetActive(true);
            for (const char* l : {"lblRank", "lblName", "lblLevel", "lblScore"}) SetText(row, l, "");
            SetActive(row, "sprAvatar", false);
            SetActive(row, "sprLeague", false);
        }
    // Must follow the activation above, because spinners are lit only on active rows.
    ShowSpinners(v, true);
    ShowStatus();
    engine::Handle<WidgetRanking> self(this);
    PacketManager::LeaderBoard(int(board), [self, board, ticket](const std::optional<std::string>& body) {
        WidgetRanking* w = self.Get();
        // An answer for a board asked again since, or a screen gone, is dropped.
        if (!w || w->views_[int(board)].ticket != ticket) return;
        w->UpdateLeaderBoard(board, body);
    });
}

// Gives the row at an index, cloning row 0 until there are enough. The view must have at least one
// row, which UpdateLeaderBoard checks first.
engine::GameObject* WidgetRanking::RowAt(View& v, int index) {
    while (int(v.rows.size()) <= index) {
        engine::GameObject* row = engine::GameObject::Instantiate(v.rows[0], v.rows[0]->transform()->Parent());
        // The size is read before the row is added, so the name carries the row's own index.
        row->SetName("Row" + std::to_string(v.rows.size()));
        v.rows.push_back(row);
        AddColumns(row);
    }
    engine::GameObject* row = v.rows[index];
    // Places the row by its index from the saved origin, wherever a clone started out: with rows
    // 80 apart, index 3 sits 240 below the first.
    if (auto* w = row->GetComponent<engine::Widget>()) w->SetPosition({v.origin.x, v.origin.y - ItemDistant * index});
    return row;
}

void WidgetRanking::ShowSpinners(View& v, bool on) {
    for (engine::GameObject* row : v.rows) SetActive(row, "objWaiting", on && row->ActiveSelf());
}

void WidgetRanking::UpdateLeaderBoard(Board board, const std::optional<std::string>& body) {
    View& v = views_[int(board)];
    // Without a template row there is nothing to fill or clone.
    if (v.rows.empty()) return;
    std::optional<HangarRules::Board> parsed;
    // No body means the request brought nothing; a body that does not parse ends the same way but
    // is logged as well.
    if (body) parsed = HangarRules::ParseBoard(*body);
    if (!parsed) {
        // What was shown before stays; a board never shown says it failed.
        if (body) TarvikDebug::LogWarning("Leader board " + std::to_string(int(board)) + ": the answer is unreadable");
        v.state = v.shown > 0 ? State::Shown : State::Failed;
        if (v.shown == 0)
            for (engine::GameObject* row : v.rows) row->SetActive(false);
        ShowSpinners(v, false);
        ShowStatus();
        return;
    }
    const int cap = std::max(0, board == Board::Trophy ? TopPlayerCnt : TopWaveCnt);
    // With 130 rows in the answer and a cap of 100, the first 100 are shown.
    const int count = std::min(int(parsed->rows.size()), cap);
    const bool rtl = GameDic::RightToLeft();
    // The server counts the players strictly above: the own row is the one at that rank.
    v.ownRow = parsed->myRank >= 1 && parsed->myRank <= count ? parsed->myRank - 1 : -1;
    // The rank shown is the row's position in the answer, so the rows must arrive already sorted.
    for (int i = 0; i < count; ++i) {
        const HangarRules::BoardRow& r = parsed->rows[i];
        engine::GameObject* row = RowAt(v, i);
        row->SetActive(true);
        SetText(row, "lblRank", HangarRules::RankText(i + 1, rtl));
        SetText(row, "lblName", GUIManager::LangFix(CleanName(r.name)));
        SetText(row, "lblLevel", N0(CommonDB::XPtoLevel(r.xp)));
        SetText(row, "lblScore", N0(r.score));
        // Switched on again because the waiting rows of the first request had it hidden.
        SetActive(row, "sprLeague", true);
        SetSprite(row, "sprLeague", GameDic::Format(GameDic::tr("rank_icon"), {std::to_string(r.league)}));
        SetActive(row, "sprAvatar", r.avatar >= 0);
        if (r.avatar >= 0)
            SetSprite(row, "sprAvatar", GameDic::Format(GameDic::tr("pilot_av"), {std::to_string(r.avatar)}));
        // myRank counts from 1, so rank 7 marks row 6. A rank below 1 or beyond the rows shown
        // leaves ownRow at -1, which no row matches.
        const bool own = i == v.ownRow;
        // Both colours are written to every row, not just the own one, because rows are reused and
        // the previous own row would keep its highlight.
        if (auto* w = row->GetComponent<engine::Widget>()) w->color = own ? OwnRowColor : v.rowColor;
        for (const char* text : {"lblRank", "lblName", "lblLevel", "lblScore"})
            if (auto* l = engine::FindWidget<engine::Label>(row, text)) l->color = own ? OwnRowTextColor : v.textColor;
    }
    // Surplus rows from a longer answer are hidden, not destroyed, and serve again when the board
    // grows.
    for (int i = count; i < int(v.rows.size()); ++i) v.rows[i]->SetActive(false);
    v.shown = count;
    v.state = count > 0 ? State::Shown : State::Empty;
    ShowSpinners(v, false);
    // The content is never shorter than the view itself. With rows 80 apart, ten of them give 820.
    if (auto* sv = engine::FindWidget<engine::ScrollView>(v.root, "scrRows"))
        sv->contentSize = {sv->size.x, std::max(sv->size.y, ItemDistant * float(count) + 20.f)};
    // An answer for the board not in front fills its rows but must not replace the rank on
    // display. A rank of -1 shows as a dash.
    if (board == current_) SetText(gameObject(), "lblMyRank", parsed->myRank == -1 ? "-" : N0(parsed->myRank));
    ShowStatus();
}

void WidgetRanking::Update() {
    Step();
    for (View& v : views_) {
        // Ending the wait leaves the ticket alone, so a late answer still passes the check in
        // Request. Leaving Pending is also what lets the next tap ask again.
        if (v.state != State::Pending || Now() - v.askedAt < RequestTimeOut) continue;
        // No answer in time: the board stops waiting; a late answer is still taken.
        v.state = v.shown > 0 ? State::Shown : State::Failed;
        if (v.shown == 0)
            for (engine::GameObject* row : v.rows) row->SetActive(false);
        ShowSpinners(v, false);
        ShowStatus();
    }
}

// Speaks only for the current board, whichever one changed. While a request is pending the text is
// hidden and the spinners stand for it.
void WidgetRanking::ShowStatus() {
    const State s = views_[int(current_)].state;
    const bool on = s == State::Empty || s == State::Failed;
    SetActive(gameObject(), "lblStatus", on);
    if (on) SetText(gameObject(), "lblStatus", GameDic::tr(s == State::Empty ? "rank_empty" : "rank_failed"));
}

engine::GameObject* WidgetRanking::Row(Board board, int index) const {
    const View& v = views_[int(board)];
    // Bounded by shown as well as by the row count, so a hidden spare row or a waiting template
    // gives null.
    return index >= 0 && index < v.shown && index < int(v.rows.size()) ? v.rows[index] : nullptr;
}
