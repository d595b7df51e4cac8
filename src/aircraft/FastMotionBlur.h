#pragma once
// Motion blur of the camera's turning: each physics step the change of the
// view-projection since the step before is handed to the blur material; the
// picture is blurred along it in a small target (screen ÷ FastFilter) and
// mixed back by "_Distance". On only while Distance is above 0.01; a camera
// cut (a jump or a change of view) starts the history again, so the first
// picture after it is not smeared across the cut.
#include <functional>

#include "aircraft/CameraImageEffect.h"
#include "engine/base/MathTypes.h"
#include "engine/render/Material.h"

class FastMotionBlur : public CameraImageEffect {
public:
    float DistScale = 1;
    float Dist = 0;
    int FastFilter = 4;
    engine::MaterialPtr motionBlurMaterial;
    engine::TexturePtr mask;
    engine::Mat4 previousViewProjection{1.f}, viewProj{1.f}, currentToPreviousViewProjectionMatrix{1.f};
    // A move of the camera farther than this in one step is a cut.
    float CutDistance = 50;
    // Where Distance comes from each frame (the game fills it; empty: left as set).
    std::function<float()> DistanceSource;

    float Distance() const { return Dist; }
    void SetDistance(float value);
    // Forgets the previous view: the next step blurs nothing.
    void ResetHistory() { hasHistory_ = false; }

    // The small target's size for a screen: at least one pixel each way.
    static void BlurSize(int screenW, int screenH, int fastFilter, int& w, int& h);

    void OnCreate() override;
    void FixedStep() override;
    void LateUpdate() override;
    bool Wanted() const override { return IsActiveAndEnabled() && on_; }
    void RenderImage(engine::RenderWorld& world, const engine::TexturePtr& src, const engine::TexturePtr& dst) override;

private:
    bool on_ = false;
    bool hasHistory_ = false;
    engine::Vec3 lastPos_{0.f};
};
