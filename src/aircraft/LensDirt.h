#pragma once
// The dirt on the camera's lens: a quad just in front of a camera that glows
// where the sun and the brightest recent explosion are on screen. It follows
// the camera's zoom by a small dolly along its view axis, keeps the screen's
// shape when the window changes, and feeds its material each frame (headless
// too: only the drawing is skipped).
#include <functional>

#include "engine/base/MathTypes.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class FlightCamera;
class SpecialEffectSample;

class LensDirt : public engine::Behaviour {
public:
    bool LastKillLens = false;    // follow the kill camera instead of the player camera
    engine::Vec3 InitScale{0.f};  // zero: covers the camera's view at InitScreenSize
    engine::Vec2 InitScreenSize{1280, 720};
    float InitCamFOV = 0;  // zero: the camera's own field of view when the overlay starts
    engine::MaterialPtr matLens;
    float DollyEffet = 1;
    engine::Handle<SpecialEffectSample> effExplosion;
    engine::Vec3 InitPos{0.f}, ZPos{0.f}, LocalScale{1.f}, SunPos{0.f}, ExpPos{0.f};

    // The camera the overlay sits in front of (its parent's).
    FlightCamera* View = nullptr;
    // The kill camera while it shows (its side fills it; empty or null: none).
    static std::function<FlightCamera*()> KillCamera;
    // Where the player is (explosions nearer it light the lens more).
    static std::function<engine::Vec3()> PlayerPosition;

    // The screen the overlay was last shaped for.
    int ScreenW = 0, ScreenH = 0;
    // False for a frame the camera's field of view could not be used (not positive).
    bool ViewUsable = true;

    void OnCreate() override;
    void LateUpdate() override;
    void SetSunIntensity(float intensity, float radius, engine::TexturePtr mainTex);
    // Shapes the overlay for a screen (width over height against InitScreenSize).
    void Rescale(int width, int height);
    // The dolly along z for a field of view; false (nothing moved) when f or InitCamFOV is not positive.
    bool Dolly(float f);
    // Registers an explosion to light the lens: taken when none lights it or the current one
    // started more than a second before `now`.
    bool Offer(SpecialEffectSample* explosion, double now);

    // Builds the overlay below a camera object (the quad, its material, this component).
    static LensDirt* Build(FlightCamera* camera, int layer, float initFov);

private:
    void Feed(const FlightCamera& cam);
};
