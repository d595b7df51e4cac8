/*
 * Flies an AI aircraft by keeping decisions apart from flight. The states of the animator graph
 * call the patrol, chase and dogfight updates, which set GoalPos, DesSpeed and the turn limits,
 * and ask for state changes through triggers and the CanDFC flag. FlightStep then steers and moves
 * toward those values in the same fixed step. For a Human pilot the graph is not stepped and
 * RemotePos supplies GoalPos. ResetFromDataBase prepares all of this, including the userData link
 * from the graph back to its aircraft. After OnDead, DeadFlightStep takes over until the wreck
 * hits the ground.
 */
#include "forces/AIAirForce.h"

#include <cmath>

#include "database/CommonDB.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/StateBehaviour.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "engine/world/MeshRenderer.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "forces/AbstractMissile.h"
#include "forces/MissionRoster.h"
#include "forces/Munitions.h"
#include "forces/SafeRotation.h"
#include "forces/SupportPosition.h"
#include "forces/SceneValues.h"
#include "services/TarvikDebug.h"

using engine::Mathf;
using engine::QuatUtil;
using engine::VecUtil;

namespace {
// The cast is unchecked, so userData must hold an AIAirForce pointer or null; ResetFromDataBase
// sets it.
AIAirForce* Owner(engine::Animator& a) { return static_cast<AIAirForce*>(a.userData); }
bool Runs(const AIAirForce* u) { return u && GameManager::GameMode == GameMODE::Strike && !u->IsDead; }

// Base of the other two behaviours: they inherit OnStateEnter, so entering patrol, chase or
// dogfight restarts StateTimer.
class AIAirForcePatrol : public engine::StateBehaviour {
public:
    void OnStateEnter(engine::Animator& a, const engine::StateInfo&) override {
        if (AIAirForce* u = Owner(a)) u->StateTimer = 0;
    }
    void OnStateUpdate(engine::Animator& a, const engine::StateInfo&, float dt) override {
        if (AIAirForce* u = Owner(a); Runs(u)) u->AI_Patrol_Update(dt);
    }
};
class AIAirForceChase : public AIAirForcePatrol {
public:
    void OnStateUpdate(engine::Animator& a, const engine::StateInfo&, float dt) override {
        if (AIAirForce* u = Owner(a); Runs(u)) u->AI_Chase_Update(dt);
    }
};
class AIAirForceDFC : public AIAirForcePatrol {
public:
    void OnStateUpdate(engine::Animator& a, const engine::StateInfo&, float dt) override {
        if (AIAirForce* u = Owner(a); Runs(u)) u->AI_DFC_Update(dt);
    }
};

engine::ControllerPtr OfflineGraph() {
    static engine::ControllerPtr c = engine::AnimatorController::Load("anim/ai_air.json");
    return c;
}
}  // namespace

void AIAirForce::RegisterBehaviours() {
    // The three are registered together, so finding the first name stands for all of them.
    if (engine::StateBehaviourRegistry::Has("AIAirForcePatrol")) return;
    engine::StateBehaviourRegistry::Register<AIAirForcePatrol>("AIAirForcePatrol");
    engine::StateBehaviourRegistry::Register<AIAirForceChase>("AIAirForceChase");
    engine::StateBehaviourRegistry::Register<AIAirForceDFC>("AIAirForceDFC");
}

void AIAirForce::ValidateSceneValues() {
    scene_values::Positive(EvadeDuration, 1.5f, "EvadeDuration");
    scene_values::Positive(curvEvade, engine::Curve::EaseInOut(0, 0, 1, 1), "curvEvade");
}

void AIAirForce::ResetFromDataBase(PilotPtr pilot, InstrumentPropsPtr aiProps) {
    ValidateSceneValues();
    AIForce::ResetFromDataBase(FORCE_KIND::Air, std::move(pilot), std::move(aiProps));
    // aiProps has been moved from by now, so the row number is read through MyAIProps.
    const int uid = MyAIProps->UID;
    const float speed = uid >= 0 && uid < static_cast<int>(CommonDB::Fighters.size())
                            ? CommonDB::Fighters[static_cast<std::size_t>(uid)].Speed
                            : 30.f;
    // Each reset draws a new factor: a row speed of 100 gives something between 80 and 120. A UID
    // outside the table starts from 30 instead.
    MyFighter.NormalSpeed = speed * engine::SharedRandom().Range(0.8f, 1.2f);
    if (Smoke1) Smoke1->SetActive(false);
    if (Fire1) Fire1->SetActive(false);
    MyPilot->AIMode = AI_MODE::Patroling;
    Crashed = false;
    // Concerns the local player's teammates; without a local player at this moment no slot is
    // sought.
    if (const Instrument* player = Instrument::LocalPlayer; player && player != this && Team() == player->Team())
        FindSupportPosition();
    // With the goal at its own position the aircraft is within GoalDist, so the first patrol
    // decision picks a fresh goal unless it is evading.
    GoalPos = transform()->Position();
    DesSpeed = MyFighter.NormalSpeed;
    Speed = MyFighter.NormalSpeed;
    // A random start spreads the decisions of different aircraft over different steps. The max
    // keeps the range from being empty when AISkipFrames is 0.
    AIFrames = engine::SharedRandom().Range(0, std::max(1, AISkipFrames));
    RegisterBehaviours();
    // Online games use the same graph: the states differ only in the noise they allow.
    AIStateMachine.SetController(OfflineGraph());
    AIStateMachine.userData = this;
    // A negative time means no report yet, which lets the first one skip the jump check in
    // RemotePos.
    lastRemotePos_ = -1;
}

// Tests the pilot and the numbers first, then clamps, then measures the jump with the clamped
// point. A refusal returns before GoalPos and lastRemotePos_ are written, so the allowed reach
// keeps growing until a report is accepted.
AIAirForce::RemotePosResult AIAirForce::RemotePos(const engine::Vec3& position) {
    const double now = engine::Time::Now();
    auto refuse = [&](const char* why) {
        if (now - lastRemoteRefusalLog_ >= 1) {
            lastRemoteRefusalLog_ = now;
            TarvikDebug::LogWarning("Remote position refused for " + (MyPilot ? MyPilot->Name : std::string("?")) +
                                    ": " + why);
        }
        return RemotePosResult::Refused;
    };
    if (IsDead || !MyPilot || MyPilot->PilotMode != PILOT::Human) return refuse("not a live person's aircraft");
    if (!safe_rotation::Finite(position)) return refuse("not a finite position");
    float size = 1000, ceiling = 800;
    if (const LevelManager* lm = LevelManager::Me) {
        size = lm->Data().TerrainSize;
        ceiling = lm->Data().MaxAltitude;
    }
    // x and z are clamped before the height lookup below, so the ground is read at the point that
    // will be used.
    engine::Vec3 p(Mathf::Clamp(position.x, -size, size), position.y, Mathf::Clamp(position.z, -size, size));
    const float floor = (LevelManager::Me ? LevelManager::Me->TerrainY(p) : 0.f) + 20;
    // Over high ground the flight floor can lie above the ceiling, and then the floor wins: ground
    // 790 with ceiling 800 gives a floor of 810 and a height of 810.
    p.y = Mathf::Clamp(p.y, floor, std::max(floor, ceiling));
    if (lastRemotePos_ >= 0) {
        // With a normal speed of 30 and no RemoteMaxSpeed, top is max(100, 90) = 100. Half a
        // second after the last report the reach is then 50 + 60 = 110 at the default slack.
        const float top = RemoteMaxSpeed > 0 ? RemoteMaxSpeed : std::max(100.f, 3 * MyFighter.NormalSpeed);
        const float reach = top * static_cast<float>(now - lastRemotePos_) + std::max(0.f, RemoteJumpSlack);
        if (VecUtil::Distance(p, GoalPos) > reach) return refuse("a jump further than the aircraft can fly");
    }
    const bool clamped = p != position;
    lastRemotePos_ = now;
    GoalPos = p;
    return clamped ? RemotePosResult::Clamped : RemotePosResult::Accepted;
}

// Copies the current state's turn values into the live ones that FlightStep reads. Patrol and
// chase call it on decision steps, the dogfight on each update.
void AIAirForce::UseTriple(float rot, float pitch, float sat) {
    MyFighter.RotSpeed = rot;
    MyFighter.PitchSpeed = pitch;
    MyFighter.RotSaturation = sat;
}

void AIAirForce::FindSupportPosition() {
    // The held slot is released first, so the aircraft does not occupy two and its old slot can be
    // found again.
    if (SupportPosition* held = MySupportPosition.Get()) held->UnOccupy();
    MySupportPosition = SupportPosition::TakeFirstFree(this);
}

void AIAirForce::AddDefaultSparkPositions(float radius) {
    // Local offsets, with z toward the nose: a radius of 5 puts the points at z = 4 and x = ±3.
    // Each call appends three more.
    const engine::Vec3 points[3] = {{0, 0, 0.8f * radius}, {0.6f * radius, 0, 0}, {-0.6f * radius, 0, 0}};
    for (const engine::Vec3& p : points) {
        engine::GameObject* go = engine::GameObject::Create("SparkPosition");
        go->transform()->SetParent(transform(), false);
        go->transform()->SetLocalPosition(p);
        SparkPositions.push_back(go->transform());
    }
}

void AIAirForce::FixedStep() {
    // Runs before the mode and death checks, so weapons are stepped in each mode and for dead
    // aircraft too.
    WeaponStep();
    // During the opening an ally holds its formation slot exactly.
    if (GameManager::GameMode == GameMODE::StrikeBegining && !IsDead)
        if (SupportPosition* slot = MySupportPosition.Get()) {
            transform()->SetPositionAndRotation(slot->transform()->Position(), slot->transform()->Rotation());
            return;
        }
    if (GameManager::GameMode != GameMODE::Strike) return;
    const float dt = engine::Time::Delta();
    if (IsDead) {
        DeadFlightStep(dt);
        return;
    }
    // Remote people follow their messages; everyone else follows the graph.
    if (MyPilot && MyPilot->PilotMode != PILOT::Human) AIStateMachine.Step(dt);
    FlightStep(dt);
}

// Works in a fixed order: steering noise, turn, bank, speed, then the move, which is checked
// before it is written. DeltaAngleSpeed, PassiveRoll and EscapeNoise carry over between steps to
// smooth the motion.
void AIAirForce::FlightStep(float dt) {
    engine::Transform* t = transform();
    engine::Random& rng = engine::SharedRandom();
    const float diff = MyAIProps ? MyAIProps->AIDiff : 0.5f;
    if (NoiseTimer > NoiseInterval) {
        const Instrument* player = Instrument::LocalPlayer;
        const bool lockedByPlayer = player && LockTimePassed > 0;
        // The noise is added to a direction of length 1, so its size decides how far the aircraft
        // strays. With skill 0.5 and the default values each axis reaches ±5 while locked and
        // ±0.25 otherwise.
        const float g = lockedByPlayer ? NoiseDifficultyLocked : NoiseDifficulty;
        const float u1 = rng.Range(-1.f, 1.f), u2 = rng.Range(-1.f, 1.f), u3 = rng.Range(-1.f, 1.f);
        DesEscapeNoise = engine::Vec3(u1, u2, u3) * (g * diff);
        NoiseTimer = 0;
    }
    NoiseTimer += dt;
    EscapeNoise = VecUtil::Lerp(EscapeNoise, DesEscapeNoise, Mathf::Clamp01(dt * NoiseLerp));
    engine::Vec3 n(0.f);
    if (MissionRoster::IsOnlineOperation() && AIStateMachine.CurrentStateHasTag("Patrol")) n = EscapeNoise;

    const engine::Quat R0 = t->Rotation();
    const engine::Vec3 toGoal = GoalPos - t->Position();
    const float dist = VecUtil::Magnitude(toGoal);
    // Avoids a division by zero when the aircraft sits on its goal.
    const engine::Vec3 d = dist > 1e-5f ? toGoal / dist : engine::Vec3(0.f);
    const engine::Quat T = safe_rotation::Look(R0, n + d);
    const float s = Mathf::Clamp(diff, 0.3f, 1.f);
    // Evading is -1, 0 or 1, so an evading aircraft gets three times the turn rate and cap.
    const float k = 2.f * static_cast<float>(std::abs(Evading)) + 1;
    const float cap = k * s * MyFighter.RotSaturation;
    const float a = std::fabs(QuatUtil::Dot(R0, T)) > 0.999999f ? 0.f : QuatUtil::Angle(R0, T);
    // The wanted rate grows with the angle left to turn, up to the cap. With the default 120 and
    // 90 and skill 0.5, a 45 degree error wants 120 degrees per second but is held to 45; while
    // evading it wants 360 and is held to 135.
    const float wanted = k * MyFighter.RotSpeed * a / 45;
    // The rate eases toward its limit, and more slowly for low skill, so such aircraft are also
    // later into a turn.
    DeltaAngleSpeed += Mathf::Clamp01(dt * s) * (std::min(wanted, cap) - DeltaAngleSpeed);
    t->SetRotation(a == 0 ? T : QuatUtil::RotateTowards(R0, T, DeltaAngleSpeed * dt));

    // Bank into the turn: the yaw of this step's rotation, wrapped to ±180.
    float y = QuatUtil::ToEuler(t->Rotation() * QuatUtil::Inverse(R0)).y;
    // Repeat moves the angle into 0 to 360 and the next line brings it back to a signed one: -3
    // becomes 357, then -3 again.
    float target = Mathf::Repeat(-y, 360.f);
    if (target > 180) target -= 360;
    PassiveRoll += Mathf::Clamp01(dt * PassiveRollEffect) * (target - PassiveRoll);
    // PassiveRoll is in degrees of yaw per step, so 0.5 banks 45 degrees and 1 or more gives the
    // full 90. During evasion Co_Evade drives the model's roll, so this must stay out of its way.
    if (Model && Evading == 0)
        Model->SetLocalRotation(QuatUtil::Slerp(
            Model->LocalRotation(), QuatUtil::Euler(0, 0, Mathf::Clamp(PassiveRoll * 90, -90.f, 90.f)), dt * 3));

    // The speed gap itself serves as the acceleration, within the two limits: at speed 30 with 45
    // wanted it is 15, and it shrinks as the gap closes.
    Acceleration = std::min(MyFighter.Acceleration, std::max(DesSpeed - Speed, -MyFighter.BrakeAcc));
    Speed += dt * Acceleration;
    engine::Vec3 p = t->Position() + t->Forward() * (Speed * dt);
    if (LevelManager::Me) p.y = std::max(p.y, LevelManager::Me->TerrainY(p) + 20);
    // The rotation has already been written and is put back to R0; the position has not, so
    // leaving here keeps the old one.
    if (!safe_rotation::Finite(p) || !safe_rotation::Finite(t->Rotation())) {
        ++Munitions::NonFinite;
        TarvikDebug::LogError("An AI aircraft's pose was not finite; it keeps its last one");
        t->SetRotation(R0);
        return;
    }
    t->SetPosition(p);
}

// Tumbles the wreck with the rates drawn in OnDead and moves it along its nose until it reaches
// the ground.
void AIAirForce::DeadFlightStep(float dt) {
    engine::Transform* t = transform();
    if (Crashed) return;  // the wreck lies where it hit, smoking until it is removed
    t->Rotate(engine::Vec3(PitchSpeedAfterDeath, YawSpeedAfterDeath, RollSpeedAfterDeath) * dt, engine::Space::Self);
    // Adds pitch until the nose points at least 30 degrees below the horizon, where the dot
    // product is -0.5, so the wreck does come down.
    if (glm::dot(t->Forward(), VecUtil::Up) > -0.5f) t->Rotate(VecUtil::Right, 10 * dt, engine::Space::Self);
    const float ns = MyFighter.NormalSpeed;
    // Loses about half its speed per second but keeps between 0.3 and 1 times normal speed: 9 to
    // 30 for a normal speed of 30.
    Speed = Mathf::Clamp(Speed * (1 - 0.5f * dt), 0.3f * ns, ns);
    t->SetPosition(t->Position() + t->Forward() * (Speed * dt));
    const float ground = LevelManager::Me ? LevelManager::Me->TerrainY(t->Position()) : 0.f;
    if (t->Position().y > ground) return;
    // The wreck hits the ground: one more explosion where it lies.
    Crashed = true;
    // Crashed is set by now, so later steps return at the top and the explosion below is not
    // repeated.
    Speed = 0;
    Munitions::Effect(EffectName::ExplosionBig, t, engine::Vec3(0.f));
}

// Keeps the goal well inside the level: for a size of 1000, x and z stay within ±800. The height
// is taken from the ground under the aircraft, not under the goal: ground 100 and ceiling 800
// allow 150 to 750. Where the ground leaves no room below the ceiling, the lower limit wins.
void AIAirForce::FixGoalPosProblems() {
    float size = 1000, ceiling = 800, ground = 0;
    if (LevelManager* lm = LevelManager::Me) {
        size = lm->Data().TerrainSize;
        ceiling = lm->Data().MaxAltitude;
        ground = lm->TerrainY(transform()->Position());
    }
    const float lim = 0.8f * size;
    GoalPos.x = Mathf::Clamp(GoalPos.x, -lim, lim);
    GoalPos.z = Mathf::Clamp(GoalPos.z, -lim, lim);
    GoalPos.y = Mathf::Clamp(GoalPos.y, ground + 50, std::max(ground + 50, ceiling - 50));
}

void AIAirForce::AI_Patrol_Update(float dt) {
    const float diff = MyAIProps->AIDiff;
    // Skill shortens the patrol: a PatrolDur of 15 lasts 10 seconds at skill 1 and 30 at skill 0.
    StateTimer += dt * (diff + 0.5f);
    if (StateTimer >= MyAIProps->PatrolDur) AIStateMachine.SetTrigger("TimerEnds");
    // The timer above advances on each update, while the decisions below wait for AISkipFrames
    // updates, so a goal stands for several steps.
    if (++AIFrames < AISkipFrames) return;
    AIFrames = 0;
    UseTriple(MyFighter.PatrolRotSpeed, MyFighter.PatrolPitchSpeed, MyFighter.PatrolRotSaturation);
    IsInDFCMode = false;
    DesSpeed = MyFighter.NormalSpeed;
    engine::Transform* t = transform();
    // Evasion outranks wandering: the goal is moved along sideways so the aircraft keeps turning.
    // Otherwise a reached goal is replaced by one 500 away in a random level direction.
    if (Evading != 0) {
        GoalPos = t->Position() + t->Right() * (200.f * static_cast<float>(Evading));
    } else if (VecUtil::Distance(GoalPos, t->Position()) < GoalDist) {
        const float a = engine::SharedRandom().Range(0.f, 6.28f);
        GoalPos = t->Position() + engine::Vec3(500 * std::sin(a), 0, 500 * std::cos(a));
    }
    FixGoalPosProblems();
}

// Takes the first enemy in list order inside the angle, not the nearest one. Without a match the
// candidate stays empty and the chase searches again at a later decision.
void AIAirForce::CandidateNewEnemy(float angle) {
    RefreshEnemyList();
    CandidatedEnemy.Reset();
    for (Instrument* e : AllEnemies)
        if (e && AngleTo(*e) < angle) {
            CandidatedEnemy = e;
            return;
        }
}

void AIAirForce::AI_Chase_Update(float dt) {
    const float diff = MyAIProps->AIDiff;
    // Runs the opposite way to patrol: skill lengthens the chase. A ChaseDur of 10 lasts 20
    // seconds at skill 1 and about 6.7 at skill 0.
    StateTimer += dt * (1.5f - diff);
    if (StateTimer >= MyAIProps->ChaseDur) AIStateMachine.SetTrigger("TimerEnds");
    if (++AIFrames < AISkipFrames) return;
    AIFrames = 0;
    UseTriple(MyFighter.ChaseRotSpeed, MyFighter.ChasePitchSpeed, MyFighter.ChaseRotSaturation);
    IsInDFCMode = false;
    DesSpeed = MyFighter.NormalSpeed;
    engine::Transform* t = transform();
    Instrument* c = CandidatedEnemy.Get();
    if (Evading != 0) {
        GoalPos = t->Position() + t->Right() * (200.f * static_cast<float>(Evading));
    } else if (!c) {
        // This decision just picks the target and keeps the old goal; pursuit starts with the next
        // one.
        CandidateNewEnemy(ChaseAngle);
    } else if (c->IsDead) {
        // The dead target is dropped so that a later chase decision looks for another.
        CandidatedEnemy.Reset();
        AIStateMachine.SetTrigger("EnemyDeath");
        return;
    } else {
        const engine::Transform* ct = c->transform();
        // Aims at where the target was about half a second ago, which leads onto its tail: 20
        // units behind it at speed 40.
        GoalPos = ct->Position() - ct->Forward() * (0.5f * c->Speed);
        const int uid = MyAIProps->UID;
        const float radar = uid >= 0 && uid < static_cast<int>(CommonDB::Fighters.size())
                                ? CommonDB::Fighters[static_cast<std::size_t>(uid)].Radar
                                : 300.f;
        // The dogfight needs the target near the nose and within half the radar range, 150 when
        // the UID has no row and 300 is assumed.
        if (AngleTo(*c) < DFCAngle && VecUtil::Distance(ct->Position(), t->Position()) < 0.5f * radar) {
            FixGoalPosProblems();
            AIStateMachine.SetBool("CanDFC", true);
            return;
        }
    }
    FixGoalPosProblems();
}

// Decides on each update without skipping, since the distances are short. The state has no timer
// here; it ends by clearing CanDFC when the aircraft evades, the target is gone or dead, or it
// leaves the DFCAngle cone.
void AIAirForce::AI_DFC_Update(float dt) {
    UseTriple(MyFighter.DFCRotSpeed, MyFighter.DFCPitchSpeed, MyFighter.DFCRotSaturation);
    IsInDFCMode = true;
    engine::Transform* t = transform();
    Instrument* c = CandidatedEnemy.Get();
    if (Evading != 0) {
        GoalPos = t->Position() + t->Right() * (200.f * static_cast<float>(Evading));
        FixGoalPosProblems();
        AIStateMachine.SetBool("CanDFC", false);
        return;
    }
    if (!c) {
        FixGoalPosProblems();
        AIStateMachine.SetBool("CanDFC", false);
        return;
    }
    if (c->IsDead) {
        AIStateMachine.SetTrigger("EnemyDeath");
        AIStateMachine.SetBool("CanDFC", false);  // the graph leaves the dogfight through the chase
        return;
    }
    const engine::Transform* ct = c->transform();
    const engine::Vec3 v = ct->Position() - t->Position();
    // Keeps the speed ratio below from dividing by zero.
    const float ns = MyFighter.NormalSpeed > 0 ? MyFighter.NormalSpeed : 1.f;
    const float q = c->Speed / ns;
    const float v2 = VecUtil::SqrMagnitude(v);
    // Holds distance by speed. Behind a target that flies away at equal speed, with a normal speed
    // of 30, a gap of 10 gives factor 1 and speed 30, a gap of 20 hits the upper limit 1.5 and
    // gives 45, and a gap of 5 drops to the lower limit 0.7 and gives 21. A target coming head-on
    // also gives 0.7.
    DesSpeed = ns * Mathf::Clamp(Mathf::Clamp01(0.4f * glm::dot(v, ct->Forward()) + 0.6f) * v2 * q / 100, 0.7f,
                                 Mathf::Clamp(2 * q, 1.f, 1.5f));
    if (AngleTo(*c) < DFCAngle) {
        GoalPos = ct->Position();
        const float f = 5 * CommonDB::DFCMinDist * CommonDB::FighterSpeedMltplyr * 10;
        // The direct pull needs both headings within 60 degrees of each other and a distance under
        // f; f > 0 also protects the division below.
        if (glm::dot(ct->Forward(), t->Forward()) > 0.5f && v2 < f * f && f > 0) {
            // The pull is 0 at distance f and grows to 1 at the target: 0.75 at half of f.
            const float w = (f * f - v2) / (f * f);
            const bool atPlayer = c == Instrument::LocalPlayer;
            // The pull toward the slot behind the local player is 100 times stronger in position
            // and 20 times in rotation than behind other targets.
            const float pp = atPlayer ? 10.f : 0.1f, pr = atPlayer ? 10.f : 0.5f;
            t->SetPosition(VecUtil::Lerp(t->Position(), ct->Position() - ct->Forward() * f,
                                         Mathf::Clamp01(dt * w * pp * DFCPosLerp)));
            t->SetRotation(QuatUtil::Slerp(t->Rotation(), safe_rotation::Look(t->Rotation(), v),
                                           Mathf::Clamp01(dt * w * pr * DFCRotLerp)));
        }
        FixGoalPosProblems();
        return;
    }
    FixGoalPosProblems();
    AIStateMachine.SetBool("CanDFC", false);
}

void AIAirForce::Evade() {
    if (!IsProbable()) return;
    engine::Random& rng = engine::SharedRandom();
    const Instrument* player = Instrument::LocalPlayer;
    // A lock while a local player exists starts one evasion and ends here; otherwise one routine
    // starts per incoming missile, and none if there are none.
    if (player && LockTimePassed > 0) {
        TarvikDebug::Log("Evade For:" + MyPilot->Name);
        StartRoutine(Co_Evade(rng.Range(0, 2) == 0 ? -1 : 1, false));
        return;
    }
    Munitions* m = Munitions::Existing();
    if (!m) return;
    // The count is read once before the loop, because Co_Evade decoys missiles and the list could
    // change meanwhile.
    for (std::size_t i = 0, n = m->IncomingTo(this).size(); i < n; ++i)
        StartRoutine(Co_Evade(rng.Range(0, 2) == 0 ? -1 : 1, false));
}

// Rolls the model once around over the evasion's duration, to the side given by lr (-1 or 1), one
// update per fixed step. While Evading is set, the state updates steer sideways and FlightStep
// leaves the roll alone. A fake evasion skips the turn-back goal and the decoys.
engine::Routine AIAirForce::Co_Evade(int lr, bool fake) {
    Evading = lr;
    engine::Transform* t = transform();
    if (!fake) {
        // As far behind as to the side, so the goal lies 135 degrees off the nose and forces a
        // hard turn back.
        GoalPos = t->Position() + t->Right() * (2000.f * static_cast<float>(lr)) - t->Forward() * 2000.f;
        if (Munitions* m = Munitions::Existing()) m->DecoyMissilesAimedAt(this);
    }
    const double dur = EvadeDuration > 0 ? EvadeDuration : 1.5;
    const double end = engine::Time::Now() + dur;
    while (engine::Time::Now() < end) {
        // Runs from 0 to 1; with the default curve the halfway point is a roll of 180 degrees.
        const float tt = static_cast<float>(1 - (end - engine::Time::Now()) / dur);
        if (Model) {
            const engine::Vec3 e = Model->LocalEulerAngles();
            Model->SetLocalEulerAngles({e.x, e.y, curvEvade.Evaluate(tt) * -360.f * static_cast<float>(lr)});
        }
        co_await engine::NextFixedStep{};
    }
    // The last pass of the loop can stop short of a full turn, so the roll is set to 0 here.
    if (Model) {
        const engine::Vec3 e = Model->LocalEulerAngles();
        Model->SetLocalEulerAngles({e.x, e.y, 0});
    }
    Evading = 0;
}

void AIAirForce::LaunchFlares(bool forceShow) {
    if (!IsProbable()) return;
    int n = 0;
    if (Munitions* m = Munitions::Existing()) n = m->DecoyMissilesAimedAt(this, std::sqrt(5000.f));
    // Without a decoyed missile no flares are shown, unless the caller forces them.
    if (n == 0 && !forceShow) return;
    for (double d : {0.0, 0.1, 0.2, 0.5}) Invoke([this] { ShowFlaresEffect(); }, d);
}

void AIAirForce::ApplyDamage(const PilotPtr& hitter, Instrument* hitterIns, float damage, int missileIndex) {
    // The base applies the damage first, since the checks below read the remaining Hitpoint. With
    // a maximum of 100, smoke starts below 60 and fire below 30; a reset turns both off.
    AIForce::ApplyDamage(hitter, hitterIns, damage, missileIndex);
    if (Smoke1 && Hitpoint < 0.6f * MaxHitpoint()) Smoke1->SetActive(true);
    if (Fire1 && Hitpoint < 0.3f * MaxHitpoint()) Fire1->SetActive(true);
}

void AIAirForce::OnDead(const PilotPtr& killer, Instrument* killerIns, int missileIndex) {
    AIForce::OnDead(killer, killerIns, missileIndex);
    // Frees the formation slot at once, so another ally can take it while the wreck still falls.
    if (SupportPosition* slot = MySupportPosition.Get()) slot->UnOccupy();
    MySupportPosition.Reset();
    engine::Random& rng = engine::SharedRandom();
    // These rates, in degrees per second, feed DeadFlightStep; the roll is the fastest and goes
    // either way.
    PitchSpeedAfterDeath = static_cast<float>(rng.Range(-40, 40));
    YawSpeedAfterDeath = static_cast<float>(rng.Range(-40, 40));
    const float sign = rng.Range(0, 2) == 0 ? -1.f : 1.f;
    RollSpeedAfterDeath = static_cast<float>(rng.Range(200, 360)) * sign;
    // The skin burns black.
    for (engine::MeshRenderer* r : gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true))
        if (engine::Material* m = r->InstanceMaterial()) m->SetFloat("_Burn", 1.f);
    RefreshEnemyList();
    Munitions::Effect(EffectName::ExplosionBig, transform(), transform()->Forward() * (0.2f * Speed));
    // The smoke trails the falling wreck.
    Munitions::PutEffect(EffectName::SmokeBlack, transform());
    // The delay leaves time for the fall and the smoking wreck before the object goes.
    engine::GameObject::Destroy(gameObject(), 10.0);
}
