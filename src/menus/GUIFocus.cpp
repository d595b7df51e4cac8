/*
 * Lets keys and a gamepad drive the menus by moving a focus between buttons and drawing a ring
 * around the focused one. Candidates gathers the usable buttons of the frontmost screen afresh for
 * each action; Move picks a neighbour by direction, Step goes through them in reading order, and
 * Confirm presses the focused one. focused_ says which button and shown_ whether the ring is
 * visible; they are separate so that hiding the ring does not lose the place. Update turns input
 * into these calls and ends by placing the ring.
 */
#include "menus/GUIFocus.h"

#include <algorithm>
#include <cmath>

#include "database/GameDic.h"
#include "engine/app/Services.h"
#include "engine/platform/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIRoot.h"
#include "menus/GUIManager.h"
#include "menus/WidgetAlert.h"

namespace {
constexpr float kStickThreshold = 0.6f;
// Seconds between moves while the stick is held.
constexpr float kStickRepeat = 0.35f;
// Gap between button and ring, and the ring's thickness, in interface units.
constexpr float kRingMargin = 6.f, kRingWidth = 4.f;
}  // namespace

// Returns the index of the best button in direction dir, or -1 if there is none. dir must have
// length 1, since the split into along and sideways parts relies on it.
int GUIFocus::Nearest(const std::vector<Spot>& spots, int from, engine::Vec2 dir) {
    if (from < 0 || from >= static_cast<int>(spots.size())) return -1;
    const engine::Vec2 o = spots[std::size_t(from)].centre;
    int best = -1;
    float bestScore = 0;
    for (int i = 0; i < static_cast<int>(spots.size()); ++i) {
        if (i == from) continue;
        const engine::Vec2 d = spots[std::size_t(i)].centre - o;
        const float along = d.x * dir.x + d.y * dir.y;
        // Drops buttons behind, level with or practically on top of the starting one.
        if (along <= 1.f) continue;
        const engine::Vec2 side = d - dir * along;
        const float perp = std::sqrt(side.x * side.x + side.y * side.y);
        // Within about 63 degrees of the key's direction; in line counts more than near.
        if (perp > 2.f * along) continue;
        // Going right, a button at (100, 0) scores 100 and one at (60, 30) scores 60 + 2 * 30 =
        // 120, so the aligned one wins although it is farther away. On a tie the earlier index
        // stays.
        const float score = along + 2.f * perp;
        if (best < 0 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// Returns indices into spots, top row first. Buttons are sorted by height, cut into rows, and each
// row is then sorted by x in the reading direction.
std::vector<int> GUIFocus::ReadingOrder(const std::vector<Spot>& spots, bool rightToLeft, float rowSlack) {
    std::vector<int> byHeight(spots.size());
    for (std::size_t i = 0; i < spots.size(); ++i) byHeight[i] = static_cast<int>(i);
    std::stable_sort(byHeight.begin(), byHeight.end(),
                     [&](int a, int b) { return spots[std::size_t(a)].centre.y > spots[std::size_t(b)].centre.y; });
    std::vector<int> out;
    std::size_t rowStart = 0;
    auto flush = [&](std::size_t end) {
        std::vector<int> row(byHeight.begin() + long(rowStart), byHeight.begin() + long(end));
        std::stable_sort(row.begin(), row.end(), [&](int a, int b) {
            const float xa = spots[std::size_t(a)].centre.x, xb = spots[std::size_t(b)].centre.x;
            return rightToLeft ? xa > xb : xa < xb;
        });
        out.insert(out.end(), row.begin(), row.end());
        rowStart = end;
    };
    // Heights are compared with the row's topmost button, not the previous one, so a staircase of
    // small steps cannot merge into one row. With a slack of 20, heights 100, 90 and 75 split
    // before 75.
    for (std::size_t i = 1; i < byHeight.size(); ++i)
        if (spots[std::size_t(byHeight[rowStart])].centre.y - spots[std::size_t(byHeight[i])].centre.y > rowSlack)
            flush(i);
    // The last row has no lower button to close it, so it is flushed here.
    if (!byHeight.empty()) flush(byHeight.size());
    return out;
}

GUIFocus::Spot GUIFocus::SpotOf(const engine::Button* b) {
    const engine::UIRect r = b->LocalRect();
    const engine::Mat4& m = b->RootMatrix();
    const engine::Vec2 lo(m * engine::Vec4(r.xMin, r.yMin, 0, 1)), hi(m * engine::Vec4(r.xMax, r.yMax, 0, 1));
    // The absolute value keeps the half-size positive when the matrix flips an axis.
    return {(lo + hi) * 0.5f, glm::abs(hi - lo) * 0.5f};
}

// Only the frontmost layer counts: an open alert hides all else, then a popup, and only without
// either do the section and the top bar offer their buttons together. This keeps the focus from
// reaching buttons behind a dialog.
std::vector<engine::Button*> GUIFocus::Candidates() const {
    GUIManager* g = GUIManager::Me;
    std::vector<engine::Button*> out;
    if (!g) return out;
    std::vector<engine::GameObject*> roots;
    if (g->AlertScreen && g->AlertScreen->IsOpen()) {
        roots.push_back(g->AlertScreen->gameObject());
    } else {
        const std::vector<POPUP> open = GUIManager::OpenPopups();
        POPUP top = POPUP::None;
        // The current popup counts only while it is in the open list; otherwise the last one in
        // that list is taken.
        if (std::find(open.begin(), open.end(), GUIManager::CurrentPopup()) != open.end())
            top = GUIManager::CurrentPopup();
        else if (!open.empty()) top = open.back();
        if (MenuWidget* p = top != POPUP::None ? GUIManager::PopupWidget(top) : nullptr) {
            roots.push_back(p->gameObject());
        } else {
            if (MenuWidget* s = GUIManager::SectionWidget(GUIManager::CurrentSection()))
                roots.push_back(s->gameObject());
            if (g->TopWidget) roots.push_back(g->TopWidget->gameObject());
        }
    }
    for (engine::GameObject* root : roots) {
        if (!root || !root->ActiveInHierarchy()) continue;
        // Buttons faded to 5% opacity or less are left out, so the focus does not land on
        // something the player can't see.
        for (engine::Button* b : root->GetComponentsInChildren<engine::Button>(false))
            if (b->interactive && b->IsEnabled() && b->FinalAlpha() > 0.05f && b->IsActive()) out.push_back(b);
    }
    return out;
}

engine::Button* GUIFocus::Focused() const { return focused_.Get(); }

void GUIFocus::Focus(engine::Button* b) {
    focused_ = b;
    shown_ = b != nullptr;
    PlaceRing();
}

// focused_ is kept, so the next arrow key brings the ring back on the same button if it is still a
// candidate.
void GUIFocus::Hide() {
    shown_ = false;
    PlaceRing();
}

void GUIFocus::Move(engine::Vec2 dir) {
    const std::vector<engine::Button*> list = Candidates();
    if (list.empty()) return Hide();
    std::vector<Spot> spots;
    for (const engine::Button* b : list) spots.push_back(SpotOf(b));
    // A focus that is null or belongs to a screen no longer in front is not found here, and Move
    // starts afresh.
    const auto at = std::find(list.begin(), list.end(), Focused());
    // The first key only shows where the focus is (the first button when none was).
    if (at == list.end() || !shown_)
        return Focus(at == list.end() ? list[std::size_t(ReadingOrder(spots, GameDic::RightToLeft())[0])] : *at);
    const int next = Nearest(spots, static_cast<int>(at - list.begin()), dir);
    // With nothing in that direction the focus stays put; Move does not wrap round, unlike Step.
    if (next >= 0) Focus(list[std::size_t(next)]);
}

void GUIFocus::Step(int step) {
    const std::vector<engine::Button*> list = Candidates();
    if (list.empty()) return Hide();
    std::vector<Spot> spots;
    for (const engine::Button* b : list) spots.push_back(SpotOf(b));
    const std::vector<int> order = ReadingOrder(spots, GameDic::RightToLeft());
    const auto at = std::find(list.begin(), list.end(), Focused());
    if (at == list.end()) return Focus(list[std::size_t(step >= 0 ? order.front() : order.back())]);
    // Translates the position in the candidate list into the position in reading order, which is
    // what step counts in.
    const int here = static_cast<int>(std::find(order.begin(), order.end(), int(at - list.begin())) - order.begin());
    const int n = static_cast<int>(order.size());
    // Adding n before the second remainder handles negative steps, as % keeps the sign in C++:
    // with n = 5, here = 0 and step = -1 it gives (-1 + 5) % 5 = 4, the last button.
    Focus(list[std::size_t(order[std::size_t(((here + step) % n + n) % n)])]);
}

bool GUIFocus::Confirm() {
    engine::Button* b = Focused();
    if (!shown_ || !b) return false;
    // The button may have been disabled or covered since it got the focus, so it is checked again
    // before the press.
    const std::vector<engine::Button*> list = Candidates();
    if (std::find(list.begin(), list.end(), b) == list.end()) {
        Hide();
        return false;
    }
    b->Press();
    return true;
}

void GUIFocus::OnCreate() {
    ring_ = engine::GameObject::Create("FocusRing");
    ring_->transform()->SetParent(transform(), false);
    auto* holder = ring_->AddComponent<engine::Widget>();
    holder->depth = 5000;
    for (int i = 0; i < 4; ++i) {
        auto* s = engine::Widget::Create<engine::Sprite>("Edge", ring_->transform());
        s->SetSpriteName("white");
        s->color = engine::Color(1.f, 0.82f, 0.2f, 1.f);
        edges_.push_back(s);
    }
    ring_->SetActive(false);
}

// Shows, hides and fits the ring to the focused button. It runs every frame as well as on each
// change of focus, so the ring follows a moving button and goes when the button's object is
// deactivated.
void GUIFocus::PlaceRing() {
    if (!ring_) return;
    engine::Button* b = Focused();
    const bool on = shown_ && b && b->gameObject()->ActiveInHierarchy();
    if (ring_->ActiveSelf() != on) ring_->SetActive(on);
    if (!on || edges_.size() < 4) return;
    const Spot s = SpotOf(b);
    const engine::Vec2 h = s.half + engine::Vec2(kRingMargin, kRingMargin);
    // The order is top, bottom, left, right, and must match the order in size.
    const engine::Vec2 at[4] = {{s.centre.x, s.centre.y + h.y},
                                {s.centre.x, s.centre.y - h.y},
                                {s.centre.x - h.x, s.centre.y},
                                {s.centre.x + h.x, s.centre.y}};
    // The extra kRingWidth closes the corners. A button with half-size 100 x 30 gets h = (106,
    // 36), so its top edge is 216 x 4 and its sides are 4 x 76.
    const engine::Vec2 size[4] = {{2 * h.x + kRingWidth, kRingWidth},
                                  {2 * h.x + kRingWidth, kRingWidth},
                                  {kRingWidth, 2 * h.y + kRingWidth},
                                  {kRingWidth, 2 * h.y + kRingWidth}};
    for (int i = 0; i < 4; ++i) {
        edges_[std::size_t(i)]->SetPosition(at[i]);
        edges_[std::size_t(i)]->size = size[i];
    }
}

void GUIFocus::Update() {
    const engine::IInput* in = engine::Kernel().input;
    GUIManager* g = GUIManager::Me;
    if (!in || !g) return;
    // The mouse (or a finger) takes over from the keys: the ring goes until the next key.
    const engine::Vec2 mouse = in->MousePosition();
    const engine::Vec2 moved = mouse - mouseAt_;
    mouseAt_ = mouse;
    // Compares squared lengths: movement of up to 2 units in a frame is ignored, so a trembling
    // mouse does not hide the ring.
    const bool pointer = moved.x * moved.x + moved.y * moved.y > 4.f ||
                         std::any_of(in->Touches().begin(), in->Touches().end(),
                                     [](const engine::Touch& t) { return t.phase == engine::TouchPhase::Began; });
    if (pointer && shown_) Hide();
    const bool typing = g->_UIRoot && g->_UIRoot->Focused();
    // Here the keys belong to flight, a text field or the screen itself. Clearing the timer makes
    // a stick still held afterwards count as a new push.
    if (GUIManager::FlightControlsActive > 0 || typing || g->ScreenCapturesKeys()) {
        stickHeld_ = 0;
        return PlaceRing();
    }
    // A held arrow key steps on with the platform's auto-repeat, as the stick does while held.
    auto down = [&](const char* key, const char* pad) { return in->GetKeyStrokes(key) > 0 || in->GetKeyDown(pad); };
    if (down("up", "pad:dpup")) Move({0, 1});
    if (down("down", "pad:dpdown")) Move({0, -1});
    if (down("left", "pad:dpleft")) Move({-1, 0});
    if (down("right", "pad:dpright")) Move({1, 0});
    if (in->GetKeyDown("tab")) Step(in->GetKey("left shift") || in->GetKey("right shift") ? -1 : 1);
    // The stick moves once as it crosses the threshold, then repeats while held.
    const engine::Vec2 stick(in->GetAxis("JHorizontal"), in->GetAxis("JVertical"));
    const float mag = std::max(std::fabs(stick.x), std::fabs(stick.y));
    if (mag < kStickThreshold) {
        stickHeld_ = 0;
    } else {
        const bool first = stickHeld_ == 0;
        // Unscaled time keeps the repeat going when game time is slowed or stopped.
        stickHeld_ += engine::Time::UnscaledDelta();
        if (first || stickHeld_ >= kStickRepeat) {
            // Restarts the interval with a tiny non-zero value, because zero means the stick was
            // released and would cause another move on the next frame.
            if (!first) stickHeld_ = 1e-4f;
            // The larger axis decides, so a diagonal push still gives one of four directions; an
            // exact tie goes vertical.
            Move(std::fabs(stick.x) > std::fabs(stick.y) ? engine::Vec2(stick.x > 0 ? 1.f : -1.f, 0.f)
                                                         : engine::Vec2(0.f, stick.y > 0 ? 1.f : -1.f));
        }
    }
    PlaceRing();
}
