#pragma once
// A fresh scene with one interface root on a virtual screen, and helpers to
// press and drag at interface positions.
#include "engine/ui/UIRoot.h"
#include "support/SceneFixture.h"

namespace uitest {

class UIFixture : public testsupport::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        root = engine::UIRoot::Create("UI", nullptr, nullptr);
        root->SetScreenSize(1280, 720);
    }
    // A press, optional moves and a release at interface positions.
    void Tap(engine::Vec2 ui, int finger = 0) {
        root->Layout();
        root->PointerEvent(finger, engine::TouchPhase::Began, root->UIToScreen(ui));
        root->PointerEvent(finger, engine::TouchPhase::Ended, root->UIToScreen(ui));
    }
    void Down(engine::Vec2 ui, int finger = 0) {
        root->Layout();
        root->PointerEvent(finger, engine::TouchPhase::Began, root->UIToScreen(ui));
    }
    void Move(engine::Vec2 ui, int finger = 0) { root->PointerEvent(finger, engine::TouchPhase::Moved, root->UIToScreen(ui)); }
    void Up(engine::Vec2 ui, int finger = 0) { root->PointerEvent(finger, engine::TouchPhase::Ended, root->UIToScreen(ui)); }

    engine::UIRoot* root = nullptr;
};

}  // namespace uitest
