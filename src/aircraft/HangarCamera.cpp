/*
 * Moves the hangar camera on a circle around PromoTarget, given by an angle, a height and a
 * radius. Drag and Zoom only change those wanted values; Step, run from LateUpdate, limits them
 * and turns them into a pose, easing the radius, the field of view and the aim. Snap does the same
 * at once, without easing.
 */
#include "aircraft/HangarCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/world/CameraComponent.h"
#include "menus/GUIManager.h"

void HangarCamera::OnCreate() {
    if (!Camera) Camera = gameObject()->GetComponent<engine::CameraComponent>();
    PromoCamDist = PromoCamInitDist;
    ChangeState();
}

// Marks the start of the aim easing: Step reads Curve1 at the time passed since this moment.
void HangarCamera::ChangeState() { _Timer = engine::Time::RealSinceStartup(); }

void HangarCamera::Snap() {
    PromoHeight = std::clamp(PromoHeight, PromoMinHeight, PromoMaxHeight);
    PromoCamDist = PromoCamInitDist * std::clamp(ZoomScale, MinZoom, MaxZoom);
    const engine::Vec3 target = PromoTarget ? PromoTarget->Position() : engine::Vec3(0.f);
    transform()->SetPosition(
        target + engine::Vec3(PromoCamDist * std::sin(PromoAngle), PromoHeight, PromoCamDist * std::cos(PromoAngle)));
    transform()->LookAt(target);
    if (Camera) Camera->fieldOfView = PromoFOV;
}

void HangarCamera::Drag(engine::Vec2 smoothAxis) {
    PromoAngle += 0.015f * smoothAxis.x;
    // The height may leave its range here; Snap and Step clamp it before they use it.
    PromoHeight -= 0.3f * smoothAxis.y;
}

void HangarCamera::Zoom(float sqrDistanceChange) {
    // Fingers moving apart bring the view closer.
    ZoomScale = std::clamp(ZoomScale - sqrDistanceChange * ZoomPerSqrPixel, MinZoom, MaxZoom);
}

void HangarCamera::Step(float dt, SECTION section, double now) {
    if (section == SECTION::None) return;
    PromoHeight = std::clamp(PromoHeight, PromoMinHeight, PromoMaxHeight);
    const float wanted = PromoCamInitDist * std::clamp(ZoomScale, MinZoom, MaxZoom);
    // The clamp limits the speed to 3 units a second and slows the last unit. With dt 0.02 a gap
    // of 10 moves the radius by 0.06, a gap of 0.5 by 0.03.
    PromoCamDist += dt * 3.f * std::clamp(wanted - PromoCamDist, -1.f, 1.f);
    engine::Transform* self = transform();
    if (section == SECTION::Home || section == SECTION::FreeHangarCam) {
        if (Camera) Camera->fieldOfView += (PromoFOV - Camera->fieldOfView) * std::clamp(dt * 1.5f, 0.f, 1.f);
        PromoAngle += dt * StaticSpeed;
        const engine::Vec3 target = PromoTarget ? PromoTarget->Position() : engine::Vec3(0.f);
        const engine::Vec3 orbit = target + engine::Vec3(PromoCamDist * std::sin(PromoAngle), PromoHeight,
                                                         PromoCamDist * std::cos(PromoAngle));
        if (PromoTransform) PromoTransform->SetPosition(orbit);
        self->SetPosition(orbit);
        const engine::Vec3 look = target - orbit;
        // A camera sitting on its target has no direction to look in, and normalizing a zero
        // vector would give an invalid rotation.
        if (glm::dot(look, look) > 1e-6f) {
            const engine::Quat aim = engine::QuatUtil::LookRotation(glm::normalize(look));
            // The position jumps to the orbit but the rotation closes only this fraction of the
            // gap per frame: 0.02 right after ChangeState, 1 from two seconds on, when the aim is
            // locked to the target.
            const float f = std::clamp(Curve1.Evaluate(static_cast<float>(now - _Timer)), 0.f, 1.f);
            self->SetRotation(engine::QuatUtil::Slerp(self->Rotation(), aim, f));
        }
    } else if (section == SECTION::BuyFighter && BuyAnimationCamera) {
        self->SetPositionAndRotation(BuyAnimationCamera->Position(), BuyAnimationCamera->Rotation());
    }
}

void HangarCamera::LateUpdate() {
    Step(engine::Time::UnscaledDelta(), GUIManager::CurrentSection(), engine::Time::RealSinceStartup());
}
