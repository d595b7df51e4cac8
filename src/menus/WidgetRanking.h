#pragma once
// The rankings (popup Ranking): the trophy board and the best-wave board, each
// asked of the server when its tab opens. Rows are made from the answer (the
// layout's first row is the template), the player's own row is highlighted,
// and a board is in one of four states: asked (spinners, until the answer or
// RequestTimeOut), shown, empty, failed. The columns are mirrored for a
// right-to-left language.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/MathTypes.h"
#include "menus/MenuWidget.h"

namespace engine {
class GameObject;
}

class WidgetRanking : public MenuWidget {
public:
    enum class Board { Trophy = 0, Waves = 1 };
    enum class State { Idle, Pending, Shown, Empty, Failed };

    int TopPlayerCnt = 100;
    int TopWaveCnt = 100;
    float ItemDistant = 52;
    float RequestTimeOut = 12;  // seconds of real time before an unanswered board shows as failed
    engine::Color OwnRowColor{1.f, 0.85f, 0.29f, 1.f};
    // The own row's texts: dark on its light colour (white would barely show).
    engine::Color OwnRowTextColor{0.08f, 0.1f, 0.16f, 1.f};

    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void Update() override;

    void btnLeaderBoard_Clicked() { Open(Board::Trophy); }
    void btnTopWaves_Clicked() { Open(Board::Waves); }
    void btnLeagueInfo_Clicked();
    // The server's answer for a board (none: the request failed).
    void UpdateLeaderBoard(Board board, const std::optional<std::string>& body);

    Board Current() const { return current_; }
    State StateOf(Board board) const { return views_[int(board)].state; }
    // The rows filled from the last answer, and row i of a board (null past them).
    int RowsShown(Board board) const { return views_[int(board)].shown; }
    engine::GameObject* Row(Board board, int index) const;
    int OwnRow(Board board) const { return views_[int(board)].ownRow; }

private:
    struct View {
        engine::GameObject* root = nullptr;
        std::vector<engine::GameObject*> rows;  // made so far (the layout's and clones)
        engine::Vec2 origin{0, 0};
        engine::Color rowColor{1, 1, 1, 1};
        engine::Color textColor{1, 1, 1, 1};  // the other rows' texts
        State state = State::Idle;
        int shown = 0;
        int ownRow = -1;
        double askedAt = 0;
        std::uint64_t ticket = 0;  // the request whose answer counts
    };
    void Open(Board board);
    void Request(Board board);
    engine::GameObject* RowAt(View& view, int index);
    void ShowSpinners(View& view, bool on);
    void ShowStatus();
    void Mirror();
    void AddColumns(engine::GameObject* root);
    View views_[2];
    Board current_ = Board::Trophy;
    // Column x positions as laid out, mirrored for right to left.
    std::vector<std::pair<engine::GameObject*, float>> columns_;
    bool rightToLeft_ = false;
};
