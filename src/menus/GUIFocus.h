#pragma once
// Keyboard and controller navigation of the menus. The buttons of the screen
// on top (a desktop dialog, else the current popup, else the current section
// with the top bar) can take the focus: the arrow keys, the d-pad and the
// left stick move it to the nearest button that way, Tab and Shift+Tab step
// through them in reading order (right to left in a right-to-left language),
// Enter presses the focused one. A ring marks it; the mouse hides the ring
// until the next navigation key.
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/scene/Component.h"

namespace engine {
class Button;
class GameObject;
class Sprite;
}  // namespace engine

class GUIFocus : public engine::Behaviour {
public:
    // Where a button stands: its centre and half size in interface units.
    struct Spot {
        engine::Vec2 centre{0, 0};
        engine::Vec2 half{0, 0};
    };
    // The spot nearest `from` in direction `dir` (a unit axis), favouring
    // spots in line with it; -1 when none lies that way.
    static int Nearest(const std::vector<Spot>& spots, int from, engine::Vec2 dir);
    // Spot indices in reading order: rows from the top (centres within rowSlack
    // of each other share a row), left to right or right to left.
    static std::vector<int> ReadingOrder(const std::vector<Spot>& spots, bool rightToLeft, float rowSlack = 20.f);

    // The focusable buttons of the screen on top, and where they stand.
    std::vector<engine::Button*> Candidates() const;
    engine::Button* Focused() const;
    bool RingShown() const { return shown_; }
    void Move(engine::Vec2 dir);
    // +1: the next in reading order, -1: the previous.
    void Step(int step);
    // Presses the focused button; false when the ring is hidden or nothing is focused.
    bool Confirm();
    void Hide();

    void OnCreate() override;
    void Update() override;

private:
    static Spot SpotOf(const engine::Button* b);
    void Focus(engine::Button* b);
    void PlaceRing();
    engine::Handle<engine::Button> focused_;
    std::vector<engine::Sprite*> edges_;
    engine::GameObject* ring_ = nullptr;
    bool shown_ = false;
    float stickHeld_ = 0;  // seconds the stick has been held over the threshold
    engine::Vec2 mouseAt_{0, 0};
};
