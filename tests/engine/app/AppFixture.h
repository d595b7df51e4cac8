#pragma once
// An App over a manual clock, with the scene state reset per test.
#include "engine/app/App.h"
#include "engine/app/ManualClock.h"
#include "engine/app/Services.h"
#include "support/SceneFixture.h"

namespace testsupport {

class AppFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        engine::Kernel() = engine::Services{};
        engine::Kernel().clock = &clock;
        engine::App::ClearQuit();
        app = std::make_unique<engine::App>();
    }
    void TearDown() override {
        app.reset();
        engine::Kernel() = engine::Services{};
        engine::App::ClearQuit();
        SceneFixture::TearDown();
    }
    // Frames of 1/60 s, the clock moving with them.
    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(dt);
            app->StepFrame(dt);
        }
    }

    engine::ManualClock clock;
    std::unique_ptr<engine::App> app;
};

}  // namespace testsupport
