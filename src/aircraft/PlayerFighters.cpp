/*
 * Selects which fighter model is active and runs its evasive roll. SpecialManouver spends the
 * evade energy and either hands over to the player's anti-DFC move or starts RollSequence, a
 * routine that turns the model a little each physics step. Evading holds the roll's direction
 * while it runs and 0 otherwise.
 */
#include "aircraft/PlayerFighters.h"

#include "aircraft/Player.h"
#include "aircraft/Fighter.h"
#include "aircraft/PlayerRig.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "core/MissionState.h"
#include "forces/SceneValues.h"
#include "services/TarvikDebug.h"

void PlayerFighters::ValidateSceneValues() {
    scene_values::Positive(EvadeTime, 1.2f, "EvadeTime");
    scene_values::Positive(curvEvade, engine::Curve::EaseInOut(0, 0, 1, 1), "curvEvade");
}

Fighter* PlayerFighters::MyFighter() const {
    if (MyFighetrIndex < 0 || MyFighetrIndex >= static_cast<int>(Fighters.size())) return nullptr;
    return Fighters[static_cast<std::size_t>(MyFighetrIndex)];
}

void PlayerFighters::SetFighterIndex(int index) {
    for (Fighter* f : Fighters)
        if (f) f->gameObject()->SetActive(false);
    MyFighetrIndex = index;
    // A stopped roll never reaches its own ending, so Evading is cleared here and the chosen model
    // is levelled below.
    StopRoutine(roll_);
    Evading = 0;
    Fighter* f = MyFighter();
    if (!f) {
        TarvikDebug::LogError("No fighter model for index " + std::to_string(index));
        return;
    }
    f->gameObject()->SetActive(true);
    f->ShowPylonMissiles(Player::Slot2UID, Player::Slot3UID, PlayerRig::PlayerModelLayer);
    if (f->FighterModel) {
        engine::Vec3 e = f->FighterModel->LocalEulerAngles();
        f->FighterModel->SetLocalEulerAngles({e.x, e.y, 0});
    }
}

void PlayerFighters::SpecialManouver(int lr) {
    // Below 0.99 the request is ignored and nothing is spent.
    if (MissionState::EvadeEnergy < 0.99f) return;
    MissionState::EvadeEnergy = 0;
    // Incoming missiles lose the player as their goal.
    if (Player::OnEvadeMissiles) Player::OnEvadeMissiles();
    if (Player::Me && Player::Me->ManoeuvreAlertShowing) {
        Player::Me->DoAntiDFC();
        return;
    }
    DoRollManouver(lr);
}

void PlayerFighters::DoRollManouver(int lr) {
    if (Player::Me) Player::Me->DropLock();
    StopRoutine(roll_);
    roll_ = StartRoutine(RollSequence(lr));
}

// Where the curve gives 0.5, lr = 1 yields -180 degrees and lr = -1 yields 180.
float PlayerFighters::RollAngle(float t, int lr) const {
    return curvEvade.Evaluate(t) * -360.f * static_cast<float>(lr);
}

engine::Routine PlayerFighters::RollSequence(int lr) {
    Evading = lr;
    Fighter* f = MyFighter();
    engine::Transform* model = f ? f->FighterModel : nullptr;
    // Only x and y are reused, so a roll restarted midway begins from the curve's angle, not the
    // leftover one.
    const engine::Vec3 start = model ? model->LocalEulerAngles() : engine::Vec3(0.f);
    // A roll time of 0 or less would divide by zero: the roll then takes one step.
    const double dur = EvadeTime > 0 ? EvadeTime : engine::Time::FixedDelta();
    const double end = engine::Time::Now() + dur;
    while (engine::Time::Now() < end) {
        // With a duration of 1.2 and 0.3 seconds left, t is 0.75.
        const float t = static_cast<float>(1.0 - (end - engine::Time::Now()) / dur);
        if (model) model->SetLocalEulerAngles({start.x, start.y, RollAngle(t, lr)});
        co_await engine::NextFixedStep();
    }
    // The loop ends without drawing t = 1, so the level pose is set explicitly.
    if (model) model->SetLocalEulerAngles({start.x, start.y, 0});
    Evading = 0;
}
