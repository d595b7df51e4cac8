/*
 * Blurs the picture by how the camera's view changed between fixed steps. FixedStep computes the
 * matrix from the current view to the previous one and stores it in the material; RenderImage
 * draws with whatever the last step left there. LateUpdate sets the strength before it calls
 * Refresh, because Refresh asks Wanted, which depends on the flag SetDistance writes. OnCreate
 * must come first, as it fills in the camera and the material when none were assigned.
 */
#include "aircraft/FastMotionBlur.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "aircraft/SimpleColorCorrection.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/world/CameraComponent.h"
#include "engine/world/RenderBridge.h"

void FastMotionBlur::SetDistance(float value) {
    Dist = value;
    on_ = value > 0.01f;
}

void FastMotionBlur::BlurSize(int screenW, int screenH, int fastFilter, int& w, int& h) {
    // A filter of 0 would divide by zero, so the least divisor is 1. A 1280 x 720 screen with a
    // filter of 4 gives 320 x 180.
    const int f = std::max(fastFilter, 1);
    w = std::max(screenW / f, 1);
    h = std::max(screenH / f, 1);
}

void FastMotionBlur::OnCreate() {
    if (!cam) cam = GetComponent<engine::CameraComponent>();
    if (!motionBlurMaterial) motionBlurMaterial = std::make_shared<engine::Material>("MotionBlur", "MotionBlur");
    static const engine::TexturePtr white = engine::Textures::Solid(255, 255, 255);
    engine::RenderBridge::Get().World().globals.SetTexture("_MaskTex", mask ? mask : white);
    // Without a mask of its own the last pass skips reading the white one.
    motionBlurMaterial->SetFloat("_UseMask", mask ? 1.f : 0.f);
}

void FastMotionBlur::FixedStep() {
    if (!cam) return;
    engine::Camera view;
    view.position = cam->transform()->Position();
    view.rotation = cam->transform()->Rotation();
    view.fieldOfView = cam->fieldOfView;
    view.nearClip = cam->nearClip;
    view.farClip = cam->farClip;
    const engine::RenderWorld& w = engine::RenderBridge::Get().World();
    view.SetScreenSize(w.ScreenWidth(), w.ScreenHeight());
    viewProj = view.ProjectionMatrix() * view.ViewMatrix();
    if (hasHistory_ && engine::VecUtil::Distance(view.position, lastPos_) > CutDistance) hasHistory_ = false;
    // With equal matrices the product below is the identity up to rounding, so the first step
    // after a cut carries no motion.
    if (!hasHistory_) previousViewProjection = viewProj;
    // Read right to left: from the current clip space back to the world, then into the previous
    // clip space.
    currentToPreviousViewProjectionMatrix = previousViewProjection * glm::inverse(viewProj);
    motionBlurMaterial->SetMatrix("_CurrentToPreviousViewProjectionMatrix", currentToPreviousViewProjectionMatrix);
    // A larger Dist gives a smaller value: 0.3 at scale 1 sends 0.7.
    motionBlurMaterial->SetFloat("_Distance", 1 - DistScale * Dist);
    previousViewProjection = viewProj;
    lastPos_ = view.position;
    hasHistory_ = true;
}

void FastMotionBlur::LateUpdate() {
    if (DistanceSource) SetDistance(DistanceSource());
    Refresh();
}

void FastMotionBlur::RenderImage(engine::RenderWorld& world, const engine::TexturePtr& src,
                                 const engine::TexturePtr& dst) {
    int w = 1, h = 1;
    BlurSize(world.ScreenWidth(), world.ScreenHeight(), FastFilter, w, h);
    const engine::TexturePtr blur = world.GetTemporary(w, h);
    // Pass 0 blurs into the small target; pass 1 combines that with the full-size source.
    world.Blit(src, blur, motionBlurMaterial.get(), 0);
    motionBlurMaterial->SetTexture("_BlurTex", blur);
    const SimpleColorCorrection* tint = GetComponent<SimpleColorCorrection>();
    motionBlurMaterial->SetColor("_Color", tint && tint->Tints() ? tint->ColorCorrection : engine::Color(1, 1, 1, 1));
    world.ReleaseTemporary(blur);
    world.Blit(src, dst, motionBlurMaterial.get(), 1);
}
