// Pointer dispatch: the top-most widget gets the press, a click fires once,
// a disabled button fires nothing, dragging off a button cancels it.
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/platform/InputState.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextInput.h"

using namespace engine;

namespace {
// Clicks from every button made here land in one list, in the order they fire, so a test can check
// both which button fired and how often.
class DispatchTest : public uitest::UIFixture {
protected:
    // The position is the centre: a button at x = 0 covers -50 to 50 across and -25 to 25 up and
    // down. Without a parent it hangs directly under the root.
    Button* MakeButton(const std::string& name, Vec2 pos, Transform* parent = nullptr) {
        auto* b = Widget::Create<Button>(name, parent ? parent : root->transform());
        b->size = {100, 50};
        b->SetPosition(pos);
        b->SetStateSprites("btn main green", "btn main green hover", "btn main green pressed", "btn main disabled");
        // The name is captured by copy, because the parameter is a reference that may be gone when
        // the click arrives.
        b->OnClick([this, name] { clicks.push_back(name); });
        return b;
    }
    std::vector<std::string> clicks;
};

TEST_F(DispatchTest, TopMostWidgetByDepthTakesThePress) {
    Button* low = MakeButton("low", {0, 0});
    Button* high = MakeButton("high", {20, 0});
    // The button created later gets the lower depth, so creation order alone would give the wrong
    // winner.
    high->depth = 1;
    low->depth = 2;  // drawn last: on top where they overlap
    Tap({10, 0});
    EXPECT_EQ(clicks, (std::vector<std::string>{"low"}));
    // "low" ends at x = 50 while "high" reaches 70.
    Tap({65, 0});  // only "high" is there
    EXPECT_EQ(clicks, (std::vector<std::string>{"low", "high"}));
    Tap({400, 300});  // nothing there
    EXPECT_EQ(clicks.size(), 2u);
    // A transparent or inactive widget on top is not hit.
    low->alpha = 0.f;
    Tap({10, 0});
    EXPECT_EQ(clicks.back(), "high");
    // Alpha is restored first, so that only the inactive flag can explain the next miss.
    low->alpha = 1.f;
    low->SetActive(false);
    Tap({10, 0});
    // The four are low, high, high, high: both hidden states let the press through to the button
    // below.
    EXPECT_EQ(clicks.size(), 4u);
    EXPECT_EQ(clicks.back(), "high");
}

TEST_F(DispatchTest, PressAndReleaseClickOnceWithPressHandlers) {
    Button* b = MakeButton("play", {0, 0});
    std::vector<bool> presses;
    b->onPress = [&](bool down) { presses.push_back(down); };
    Down({0, 0});
    EXPECT_EQ(b->State(), ButtonState::Pressed);
    EXPECT_EQ(b->SpriteName(), "btn main green pressed");
    // The pointer counts as over the interface while its press is held, and no longer after the
    // release below.
    EXPECT_TRUE(root->IsPointerOverUI(0));
    Move({5, 5});  // a small move on the button keeps it pressed
    Up({5, 5});
    EXPECT_EQ(clicks, (std::vector<std::string>{"play"}));
    EXPECT_EQ(presses, (std::vector<bool>{true, false}));
    EXPECT_EQ(b->SpriteName(), "btn main green");
    EXPECT_FALSE(root->IsPointerOverUI(0));
    // A release without a press (finger began elsewhere) does nothing.
    Down({400, 300});
    // The press began on empty space, so sliding onto the button does not hand it over.
    Move({0, 0});
    Up({0, 0});
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(DispatchTest, DisabledButtonFiresNothing) {
    Button* b = MakeButton("buy", {0, 0});
    bool pressed = false;
    b->onPress = [&](bool) { pressed = true; };
    b->SetEnabled(false);
    EXPECT_EQ(b->SpriteName(), "btn main disabled");
    Tap({0, 0});
    // Press bypasses the pointer, so the disabled check has to hold on this path as well.
    b->Press();
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(pressed);
    b->SetEnabled(true);
    // One call makes the whole click; no release follows it.
    b->Press();  // the confirm key
    EXPECT_EQ(clicks, (std::vector<std::string>{"buy"}));
    EXPECT_EQ(b->State(), ButtonState::Pressed);  // drawn pressed for a moment
}

TEST_F(DispatchTest, DraggingOffAButtonCancelsIt) {
    Button* b = MakeButton("fire", {0, 0});
    std::vector<bool> presses;
    b->onPress = [&](bool down) { presses.push_back(down); };
    Down({0, 0});
    Move({200, 0});  // off the button
    EXPECT_EQ(b->State(), ButtonState::Normal);
    Move({0, 0});  // back on it: still cancelled
    Up({0, 0});
    EXPECT_TRUE(clicks.empty());
    // The handler hears a single false, although the pointer both left the button and was later
    // released.
    EXPECT_EQ(presses, (std::vector<bool>{true, false}));
}

TEST_F(DispatchTest, FingersAreIndependentAndTheInputIsRead) {
    Button* a = MakeButton("a", {-200, 0});
    Button* b = MakeButton("b", {200, 0});
    Input input;
    // From here the touches travel through the input object and Update instead of the fixture's
    // pointer helpers. Each round injects first, then begins the frame, then updates.
    root->Bind(nullptr, &input);
    // Touches are given in screen coordinates, hence the conversion from interface units.
    input.InjectTouch(1, TouchPhase::Began, root->UIToScreen({-200, 0}));
    input.InjectTouch(2, TouchPhase::Began, root->UIToScreen({200, 0}));
    input.BeginFrame(0);
    root->Update();
    EXPECT_EQ(root->Pressed(1), a);
    EXPECT_EQ(root->Pressed(2), b);
    // The second finger lifts first, so the clicks must follow the order of release, not of
    // pressing.
    input.InjectTouch(2, TouchPhase::Ended, root->UIToScreen({200, 0}));
    input.BeginFrame(0.1);
    root->Update();
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
    input.InjectTouch(1, TouchPhase::Ended, root->UIToScreen({-200, 0}));
    input.BeginFrame(0.2);
    root->Update();
    EXPECT_EQ(clicks, (std::vector<std::string>{"b", "a"}));
}

TEST_F(DispatchTest, MouseHoverFollowsTheTopWidget) {
    Button* b = MakeButton("hover", {0, 0});
    root->Layout();
    root->MouseMoved(root->UIToScreen({0, 0}));
    EXPECT_EQ(root->Hovered(), b);
    EXPECT_EQ(b->SpriteName(), "btn main green hover");
    root->MouseMoved(root->UIToScreen({300, 0}));
    EXPECT_EQ(root->Hovered(), nullptr);
    EXPECT_EQ(b->SpriteName(), "btn main green");
}

TEST_F(DispatchTest, RotatedAndScaledWidgetsAreHitInTheirOwnShape) {
    Button* b = MakeButton("tilted", {0, 0});
    b->size = {200, 20};
    b->SetZRotation(90.f);  // now tall and thin
    // Turned by 90 degrees, the 200 by 20 button reaches 100 up and down but only 10 to each side.
    // This point hits and the next one misses; without the rotation it would be the other way
    // round.
    Tap({0, 80});
    EXPECT_EQ(clicks.size(), 1u);
    Tap({80, 0});
    EXPECT_EQ(clicks.size(), 1u);
    b->SetZRotation(0.f);
    b->SetScale(2.f);
    // The scaled half width is 200, against 100 before.
    Tap({190, 0});  // inside the doubled width only
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(DispatchTest, SliderFollowsTheDragInSteps) {
    auto* s = Widget::Create<Slider>("volume", root->transform());
    s->size = {200, 20};
    // The steps count the positions including both ends, so five of them lie 0.25 apart.
    s->steps = 5;  // 0, .25, .5, .75, 1
    std::vector<float> changes;
    s->onChange = [&](float v) { changes.push_back(v); };
    Down({-100, 0});
    EXPECT_FLOAT_EQ(s->Value(), 0.f);
    // The slider spans -100 to 100, so x = -40 is 60 of 200 along it.
    Move({-40, 0});  // 0.3 -> 0.25
    EXPECT_FLOAT_EQ(s->Value(), 0.25f);
    Move({400, 50});  // far off the slider: still dragged, clamped
    EXPECT_FLOAT_EQ(s->Value(), 1.f);
    Up({400, 50});
    // Only real changes are reported: the press that left the value at 0 is not in the list, and
    // the release does not repeat the 1.
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 1.f}));
}

TEST_F(DispatchTest, ARightToLeftSliderGrowsTowardTheLeft) {
    auto* s = Widget::Create<Slider>("volume", root->transform());
    s->size = {200, 20};
    s->SetFromRight(true);
    Down({60, 0});  // 40 from the right end
    // No steps are set, so 40 / 200 stays 0.2 without snapping.
    EXPECT_FLOAT_EQ(s->Value(), 0.2f);
    Move({-100, 0});
    EXPECT_FLOAT_EQ(s->Value(), 1.f);
    Move({300, 0});
    EXPECT_FLOAT_EQ(s->Value(), 0.f);
    Up({300, 0});
    s->SetFromRight(false);  // the value stays; only where it is drawn and read changes
    EXPECT_FLOAT_EQ(s->Value(), 0.f);
    Down({60, 0});
    // Read from the left again, the same point is 160 of 200 along.
    EXPECT_FLOAT_EQ(s->Value(), 0.8f);
}

TEST_F(DispatchTest, ScrollViewTakesTheDragFromAButtonInside) {
    auto* view = Widget::Create<ScrollView>("list", root->transform());
    view->size = {300, 200};
    view->contentSize = {300, 1000};
    Transform* content = view->Content();
    // The item's centre is 25 below the content's top, so its upper edge touches that top.
    Button* item = MakeButton("item", {150, -25}, content);
    root->Layout();
    EXPECT_FLOAT_EQ(view->VisibleFraction().y, 0.2f);
    // The item's own position is relative to the content. The last matrix column gives its place
    // under the root, where the pointer works.
    Vec2 itemPos = Vec2(item->RootMatrix()[3]);
    Down(itemPos);
    Move(itemPos + Vec2(0, 100));  // drag up by 100: the list scrolls
    Up(itemPos + Vec2(0, 100));
    EXPECT_TRUE(clicks.empty());
    // The bound is loose on purpose of the check: more than half of the 100 unit drag must reach
    // the list.
    EXPECT_GT(view->Offset().y, 50.f);
    view->SetOffset({0, 5000});
    EXPECT_FLOAT_EQ(view->Offset().y, 800.f);  // clamped to content - view
    // Scrolling back puts the item under itemPos again, which the tap below needs.
    view->ResetPosition();
    EXPECT_FLOAT_EQ(view->Offset().y, 0.f);
    Tap(itemPos);  // a tap without a drag still clicks the item
    EXPECT_EQ(clicks, (std::vector<std::string>{"item"}));
}

TEST_F(DispatchTest, DestroyedPressedWidgetIsForgotten) {
    Button* b = MakeButton("gone", {0, 0});
    Down({0, 0});
    // The button goes while its press is still held. The pointer b must not be used after this;
    // the root has to drop its own reference before the next move.
    Destroy(b->gameObject());
    World::Get().EndPhase();
    Move({1, 1});
    Up({1, 1});
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(root->IsPointerOverUI(0));
}
}  // namespace
