/*
 * Runs the hangar: picks the fighter on the stand, passes its viewing distance to the camera, and
 * plays the celebration. OnCreate prepares the mounts, installs the HangarView hooks and shows the
 * first fighter, so the lists and the camera must be filled in before it runs. The menus reach the
 * hangar through those hooks, and Update then counts down the celebration and switches the light
 * cones.
 */
#include "aircraft/HangarManager.h"

#include <algorithm>

#include "aircraft/HangarCamera.h"
#include "aircraft/HangarFighter.h"
#include "aircraft/HangarMissile.h"
#include "aircraft/HangarPilot.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/world/ParticleEmitter.h"
#include "flow/GameManager.h"
#include "menus/GUIManager.h"
#include "menus/HangarView.h"
#include "menus/WidgetHome.h"
#include "profile/GameClient.h"

HangarManager* HangarManager::Me = nullptr;

void HangarManager::OnCreate() {
    Me = this;
    if (PilotAnims.size() > 0) StartPilotAnim(PilotAnims[0], 0.f);
    if (PilotAnims.size() > 1) StartPilotAnim(PilotAnims[1], 2.f);
    if (SampleMissile) SampleMissile->gameObject()->SetActive(false);
    for (HangarFighter* f : Fighters)
        if (f) {
            f->FindMounts();
            f->BuildMounts();
            // Hidden until ShowFighter picks one, after their mounts exist.
            f->gameObject()->SetActive(false);
        }
    if (objHangarAnimation) objHangarAnimation->SetActive(false);
    // The hooks hold a checked handle instead of this, so a call after the manager is gone does
    // nothing.
    engine::Handle<HangarManager> self(this);
    HangarView::UpdateFighterModels = [self] {
        if (HangarManager* h = self.Get()) h->UpdateFighterModels();
    };
    HangarView::Orbit = [self](engine::Vec2 axis) {
        if (HangarManager* h = self.Get(); h && h->HangCamera) h->HangCamera->Drag(axis);
    };
    HangarView::Zoom = [self](float d) {
        if (HangarManager* h = self.Get(); h && h->HangCamera) h->HangCamera->Zoom(d);
    };
    HangarView::Celebrate = [self](int id) {
        if (HangarManager* h = self.Get()) h->Celebrate(id);
    };
    UpdateFighterModels();
    // Snap comes after UpdateFighterModels, which sets the radius from the shown fighter's Dist;
    // the view then starts at the right distance.
    if (HangCamera) HangCamera->Snap();
}

void HangarManager::OnDestroy() {
    // Only the current manager clears the hooks, so destroying an older one leaves the hooks of
    // its successor in place.
    if (Me != this) return;
    Me = nullptr;
    HangarView::Clear();
}

void HangarManager::UpdateFighterModels() {
    // The home screen's 0 before it first showed stands for the profile's fighter.
    const WidgetHome* home = GUIManager::Section<WidgetHome>();
    const GameClient* c = GameManager::Client.get();
    int id = home ? home->CurrentFighterID : 0;
    // 0 is also a real fighter id, so DataWasSet tells a chosen 0 from one that was never set.
    if (id == 0 && c && (!home || !home->DataWasSet)) id = c->fighter_id;
    ShowFighter(id);
}

void HangarManager::ShowFighter(int uid) {
    for (HangarFighter* f : Fighters)
        if (f) f->MakeActive(false);
    // A fighter without a model leaves the stand empty rather than showing another.
    if (uid < 0 || uid >= static_cast<int>(Fighters.size()) || !Fighters[std::size_t(uid)]) {
        shown_ = -1;
        return;
    }
    HangarFighter* f = Fighters[std::size_t(uid)];
    // Showing the same fighter again does not restart the camera's aim easing.
    if (shown_ != uid && HangCamera) HangCamera->ChangeState();
    shown_ = uid;
    // This changes only the wanted radius; the camera drifts to it in Step.
    if (HangCamera) HangCamera->PromoCamInitDist = f->Dist;
    f->MakeActive(true);
}

void HangarManager::StartPilotAnim(HangarPilot* pilot, float delay) {
    if (!pilot) return;
    engine::Handle<HangarPilot> p(pilot);
    // The handle covers a pilot destroyed during the delay.
    Invoke(
        [p] {
            if (HangarPilot* h = p.Get()) h->SetTrigger("Start");
        },
        delay > 0 ? delay : 0.0);
}

void HangarManager::Celebrate(int fighterId) {
    ShowFighter(fighterId);
    celebrationLeft_ = CelebrationSeconds;
    if (!objHangarAnimation) return;
    // Restarting the object restarts its bursts.
    objHangarAnimation->SetActive(false);
    objHangarAnimation->SetActive(true);
}

void HangarManager::UpdateLightCones() {
    if (!HangCamera) return;
    const engine::Vec3 cam = HangCamera->transform()->Position();
    for (engine::GameObject* cone : LightCones) {
        if (!cone) continue;
        const engine::Vec3 d = cone->transform()->Position() - cam;
        // Squared distances avoid a square root: 100 stands for 10 units.
        const bool show = glm::dot(d, d) >= 100.f;
        if (cone->ActiveSelf() != show) cone->SetActive(show);
    }
}

void HangarManager::Update() {
    UpdateLightCones();
    if (celebrationLeft_ <= 0) return;
    // Unscaled time keeps the celebration running while game time is slowed or paused.
    const float dt = engine::Time::UnscaledDelta();
    celebrationLeft_ -= dt;
    // One eased full turn of the stand over the celebration.
    if (Turntable) {
        const float u = 1.f - std::clamp(celebrationLeft_ / std::max(CelebrationSeconds, 0.01f), 0.f, 1.f);
        // Smoothstep starts and ends the turn gently. After 1 of 4 seconds u is 0.25 and eased
        // 0.156, about 56 degrees; at half time it is exactly 180.
        const float eased = u * u * (3.f - 2.f * u);
        Turntable->SetLocalRotation(engine::QuatUtil::Euler(0.f, 360.f * eased, 0.f));
    }
    if (celebrationLeft_ <= 0) {
        celebrationLeft_ = 0;
        // 0 degrees is the same pose as the full 360, so the reset does not show.
        if (Turntable) Turntable->SetLocalRotation(engine::QuatUtil::Euler(0.f, 0.f, 0.f));
        if (objHangarAnimation) objHangarAnimation->SetActive(false);
    }
}
