/*
 * Shows a ground unit's state by switching effect objects on and off and plays its death as an
 * animation state. Initialize puts the skin back to its undamaged look and binds the animator to
 * it; the damage calls then add effects, and ShowEffDeadLife fires the trigger. From there
 * FixedStep advances the animator, whose AIGroundDeath state reaches the skin through userData and
 * moves its transform.
 */
#include "forces/AIGroundSkin.h"

#include <algorithm>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/StateBehaviour.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "flow/LevelManager.h"
#include "forces/Instrument.h"
#include "forces/Munitions.h"

namespace {
// Effect objects are optional, so a skin without one simply skips that stage.
void SetOn(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

// The "Dead" state: lowers and tilts the skin over its DeathDuration. On land
// the body also squashes (a collapse); at sea it lists and goes under (a sink).
class AIGroundDeath : public engine::StateBehaviour {
public:
    // Remembers the resting pose. Each update works from it rather than from the last frame, so
    // the motion does not add up or depend on the step length.
    void OnStateEnter(engine::Animator& a, const engine::StateInfo&) override {
        if (auto* s = static_cast<AIGroundSkin*>(a.userData)) {
            startPos_ = s->transform()->LocalPosition();
            startRot_ = s->transform()->LocalRotation();
        }
    }
    void OnStateUpdate(engine::Animator& a, const engine::StateInfo& info, float) override {
        auto* s = static_cast<AIGroundSkin*>(a.userData);
        if (!s) return;
        // A duration of zero or less would break the division below, so 1 s is used instead.
        const float dur = s->DeathDuration > 0 ? s->DeathDuration : 1.f;
        const float p = std::clamp(info.time / dur, 0.f, 1.f);
        // Starts and ends gently: a quarter of the time gives 0.156, half gives 0.5. With a
        // DeathDrop of 1.5 the body is then 0.23 m and 0.75 m down.
        const float eased = p * p * (3 - 2 * p);
        engine::Transform* t = s->transform();
        t->SetLocalPosition(startPos_ - engine::Vec3(0, s->DeathDrop * eased, 0));
        const engine::Vec3 tilt = s->Naval ? engine::Vec3(-7.f, 0, 18.f) : engine::Vec3(9.f, 0, -6.f);
        t->SetLocalRotation(startRot_ * engine::QuatUtil::Euler(tilt.x * eased, tilt.y, tilt.z * eased));
        // The height ends at 55 % of full scale.
        if (!s->Naval) t->SetLocalScale(engine::Vec3(1.f, 1.f - 0.45f * eased, 1.f));
    }

private:
    engine::Vec3 startPos_{0.f};
    engine::Quat startRot_{1, 0, 0, 0};
};

engine::ControllerPtr DeathGraph() {
    // Loaded at the first call and shared by all skins, so Register must have run before it to
    // make the AIGroundDeath behaviour known by name.
    static engine::ControllerPtr c = engine::AnimatorController::Load("anim/ground_unit.json");
    return c;
}
}  // namespace

// Lists its members by hand, so a new field must be added here or copies fall back to its default.
// MyAnim, hitVolume_ and turret_ are left out on purpose: Initialize sets them up for the copy
// itself.
AIGroundSkin::AIGroundSkin(const AIGroundSkin& o)
    : engine::Behaviour(o),
      DestroyAfterDead(o.DestroyAfterDead),
      objNight(o.objNight),
      EffHalfLife(o.EffHalfLife),
      EffMoreLife(o.EffMoreLife),
      EffDeadLife(o.EffDeadLife),
      WaterLine(o.WaterLine),
      MyInstrument(o.MyInstrument),
      HitRadius(o.HitRadius),
      Naval(o.Naval),
      DeathDrop(o.DeathDrop),
      DeathDuration(o.DeathDuration),
      TurretYawArc(o.TurretYawArc),
      TurretMinPitch(o.TurretMinPitch),
      TurretMaxPitch(o.TurretMaxPitch),
      TurretYawRate(o.TurretYawRate),
      TurretPitchRate(o.TurretPitchRate),
      FireTolerance(o.FireTolerance) {}

void AIGroundSkin::Register() {
    // The behaviour's name stands for the whole registration, so later calls return before adding
    // the component a second time.
    if (engine::StateBehaviourRegistry::Has("AIGroundDeath")) return;
    engine::StateBehaviourRegistry::Register<AIGroundDeath>("AIGroundDeath");
    engine::ComponentRegistry::Register<AIGroundSkin>("AIGroundSkin")
        .Field("DestroyAfterDead", &AIGroundSkin::DestroyAfterDead)
        .Field("objNight", &AIGroundSkin::objNight)
        .Field("EffHalfLife", &AIGroundSkin::EffHalfLife)
        .Field("EffMoreLife", &AIGroundSkin::EffMoreLife)
        .Field("EffDeadLife", &AIGroundSkin::EffDeadLife)
        .Field("WaterLine", &AIGroundSkin::WaterLine)
        .Field("HitRadius", &AIGroundSkin::HitRadius)
        .Field("Naval", &AIGroundSkin::Naval)
        .Field("DeathDrop", &AIGroundSkin::DeathDrop)
        .Field("DeathDuration", &AIGroundSkin::DeathDuration)
        .Field("TurretYawArc", &AIGroundSkin::TurretYawArc)
        .Field("TurretMinPitch", &AIGroundSkin::TurretMinPitch)
        .Field("TurretMaxPitch", &AIGroundSkin::TurretMaxPitch)
        .Field("TurretYawRate", &AIGroundSkin::TurretYawRate)
        .Field("TurretPitchRate", &AIGroundSkin::TurretPitchRate)
        .Field("FireTolerance", &AIGroundSkin::FireTolerance);
}

void AIGroundSkin::Initialize(Instrument* myInstrument) {
    SetOn(EffHalfLife, false);
    SetOn(EffMoreLife, false);
    SetOn(EffDeadLife, false);
    SetOn(WaterLine, true);
    // Without a level manager the value is 0 and the night lights stay off; exactly 0.7 is still
    // too little to switch them on.
    const float lights = LevelManager::Me ? LevelManager::Me->BuildingLights : 0.f;
    SetOn(objNight, lights > 0.7f);
    gameObject()->SetActive(true);
    Register();
    MyAnim.SetController(DeathGraph());
    MyAnim.userData = this;
    MyInstrument = myInstrument;
    // Only notes that the volume is active; the registration itself is done by the unit's own
    // reset.
    hitVolume_ = true;
    turret_ = transform()->Find("Turret");
}

void AIGroundSkin::ShowEffHalfLife() { SetOn(EffHalfLife, true); }

// Adds to the first stage without hiding it.
void AIGroundSkin::ShowEffMoreLife() { SetOn(EffMoreLife, true); }

void AIGroundSkin::ShowEffDeadLife() {
    // The wreck's body takes no more rounds.
    if (hitVolume_)
        if (Munitions* m = Munitions::Existing())
            if (Instrument* owner = MyInstrument.Get()) m->UnregisterTarget(owner);
    // Cleared so that a second call does not unregister the unit again.
    hitVolume_ = false;
    SetOn(EffDeadLife, true);
    SetOn(WaterLine, false);
    MyAnim.SetTrigger("Death");
}

void AIGroundSkin::FixedStep() { MyAnim.Step(engine::Time::FixedDelta()); }
