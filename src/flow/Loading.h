#pragma once
// The first scene: keeps the screen awake, picks the render resolution from
// the stored "Resolution" setting, fades its panel in and, after a delay,
// loads the persistent "GUI" scene.
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/SceneManager.h"

class Loading : public engine::Behaviour {
public:
    float FadeSpeed = 2.f;   // alpha per second
    float FadeStart = 0.1f;  // engine times, seconds
    float AudioDelay = 0.2f;
    float LoadDelay = 0.5f;
    bool AudioPlayed = false;
    bool TryLoadGame = false;
    float PanelAlpha = 0, RingAlpha = 0;
    bool RingShown = false;
    std::shared_ptr<engine::AsyncOperation> op;

    void OnFirstRun() override;
    void Update() override;

    // The render height for the "Resolution" setting: 1 at most 480, 2 at most 720.
    static int TargetHeight(int resolution, int screenHeight);
};
