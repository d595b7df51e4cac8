/*
 * Runs the startup scene on a timeline: one-time setup writes missing settings and sizes the
 * render target, then each frame compares engine time with the delays to fade the panel and start
 * the scene load.
 */
#include "flow/Loading.h"

#include <algorithm>

#include "engine/app/Services.h"
#include "engine/platform/Device.h"
#include "engine/platform/Storage.h"
#include "engine/platform/Window.h"
#include "engine/scene/Time.h"

int Loading::TargetHeight(int resolution, int h) {
    if (resolution == 1) return std::min(h, 480);
    if (resolution == 2) return h >= 720 ? 720 : h;
    return h;
}

void Loading::OnFirstRun() {
    engine::Services& k = engine::Kernel();
    if (k.device) k.device->SetKeepAwake(true);
    TryLoadGame = false;
    PanelAlpha = RingAlpha = 0;
    RingShown = false;
    if (k.storage) {
        if (!k.storage->HasKey("Graphics")) k.storage->SetInt("Graphics", 2);
        if (!k.storage->HasKey("Resolution")) k.storage->SetInt("Resolution", 2);
    }
    // A window of zero height is skipped, as the width below divides by it.
    if (k.window && k.window->Height() > 0) {
        int h = TargetHeight(k.storage ? k.storage->GetInt("Resolution", 2) : 2, k.window->Height());
        // Keeps the window's aspect, truncated to whole pixels: 1920x1080 at setting 1 gives
        // 853x480.
        int w = static_cast<int>(double(k.window->Width()) / k.window->Height() * h);
        k.window->SetRenderResolution(w, h);
    }
}

void Loading::Update() {
    double t = engine::Time::Now();
    float dt = engine::Time::Delta();
    if (t > FadeStart) PanelAlpha = std::min(PanelAlpha + FadeSpeed * dt, 1.f);
    if (t > AudioDelay && !AudioPlayed) AudioPlayed = true;  // the loading sound plays once
    if (op && !op->IsDone()) RingAlpha = std::min(PanelAlpha + FadeSpeed * dt, 1.f);
    // The handle doubles as the started flag, so later frames do not request the load again.
    if (t > LoadDelay && !op) {
        RingShown = true;
        op = engine::SceneManager::LoadAsync("GUI");
    }
}
