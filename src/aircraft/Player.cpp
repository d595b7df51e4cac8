/*
 * Flies the player's aircraft and handles its damage, death and respawn. FixedStep runs its phases
 * in a fixed order: input turns the transforms, the flaps and effects react, then Kinematics_Step
 * turns and moves the aircraft. The root transform carries position and heading, the fighters'
 * transform below it carries the bank, and the fighter itself adds a roll for show that does not
 * affect the turn. ResetFromDataBase has to choose MyFighter before FixedStep moves anything, and
 * it re-activates the object that OnDead switches off.
 */
#include "aircraft/Player.h"

#include <algorithm>
#include <cmath>

#include "aircraft/FlightCamera.h"
#include "aircraft/InputControls.h"
#include "aircraft/Fighter.h"
#include "aircraft/PlayerFighters.h"
#include "aircraft/PlayerWeapons.h"
#include "database/CommonDB.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "flow/GameManager.h"
#include "forces/AIForce.h"
#include "forces/Munitions.h"
#include "forces/SceneValues.h"
#include "menus/GUIManager.h"
#include "core/MissionState.h"
#include "profile/GameClient.h"
#include "services/TarvikDebug.h"

using engine::Mathf;
using engine::QuatUtil;
using engine::VecUtil;

Player* Player::Me = nullptr;
int Player::FighterUID = -1, Player::Slot1UID = -1, Player::Slot2UID = -1, Player::Slot3UID = -1;
float Player::LevelMaxAltitude = 800;
float Player::LevelBuildingLights = 0;
std::function<void()> Player::OnEvadeMissiles;
int Player::QualityLevel = 1;
float Player::ScreenAspect = 16.f / 9.f;

void Player::OnCreate() {
    Me = this;
    Instrument::LocalPlayer = this;
    if (!MyWeapons) MyWeapons = GetComponent<PlayerWeapons>();
    if (!Fighters) Fighters = gameObject()->GetComponentInChildren<PlayerFighters>(true);
    // The evasive roll shakes off every missile aimed at the player.
    if (!OnEvadeMissiles)
        OnEvadeMissiles = [] {
            if (Munitions* m = Munitions::Existing(); m && Player::Me) m->DecoyMissilesAimedAt(Player::Me);
        };
}

void Player::OnDestroy() {
    // Cleared only if still pointing here, so that a newer player that has already registered
    // itself is not lost.
    if (Me == this) Me = nullptr;
    if (Instrument::LocalPlayer == this) Instrument::LocalPlayer = nullptr;
}

engine::Transform* Player::FightersTrans() const { return Fighters ? Fighters->transform() : nullptr; }

// ---------------------------------------------------------------- physics step

void Player::FixedStep() {
    const float dt = engine::Time::Delta();
    engine::Transform* myTrans = transform();
    LastStepPhases.clear();
    // During the opening the aircraft glides straight ahead at a tenth of its normal speed, and
    // the controls have no effect.
    if (GameManager::GameMode == GameMODE::StrikeBegining) {
        if (MyFighter) myTrans->Translate(myTrans->Forward() * (dt * 0.1f * MyFighter->NormalSpeed), engine::Space::World);
        return;
    }
    if (GameManager::GameMode != GameMODE::Strike || !MyFighter || IsDead) return;
    engine::Transform* fightersTrans = FightersTrans();
    if (!fightersTrans) return;
    // Taken before the roll and pitch, because Flaps_Step measures how far this step turned the
    // aircraft by comparing old axes with new ones.
    const engine::Vec3 oldRight = fightersTrans->Right();
    const engine::Vec3 oldUpward = fightersTrans->Up();

    FindTarget_Step(LockedEnemy.Get());
    Lock_DFC_Step(myTrans);
    EnemyLocked_Step(myTrans);
    AntiDFC_Step(myTrans);
    // DfcRoll joins the stick at four times its weight. With dt = 0.02, full stick and no DfcRoll,
    // the argument is 0.02 * 1 * 50 = 1, which RollArcade turns into a rotation of 4.
    RollArcade(myTrans, fightersTrans, dt * (InputControls::Axis.x + 4 * DfcRoll) * 50);
    PitchArcade(myTrans, fightersTrans, dt * (InputControls::Axis.y + 4 * DfcPitch) * 50);
    CameraLerp_Step();
    // Runs ahead of Kinematics_Step, so the levelling and yaw done there do not move the flaps.
    Flaps_Step(fightersTrans, oldRight, oldUpward);
    SpecialEffects_Step();
    Kinematics_Step(myTrans, fightersTrans, MyFighter->transform());
    HealthRecover_Step();
    Cockpit_Step();
    Late_Step(fightersTrans);
}

void Player::RollArcade(engine::Transform* /*myTrans*/, engine::Transform* fightersTrans, float roll) {
    LastStepPhases.push_back("Roll");
    // Banks the fighters' transform and leaves the root alone. The heading changes later, when
    // Kinematics_Step turns the bank into yaw.
    fightersTrans->Rotate(VecUtil::Forward, 4 * roll, engine::Space::Self);
}

void Player::PitchArcade(engine::Transform* myTrans, engine::Transform* fightersTrans, float pitch) {
    LastStepPhases.push_back("Pitch");
    const float dt = engine::Time::Delta();
    const float fy = myTrans->Forward().y;
    // Zero or less switches the slope limit off and also keeps the divisions below valid.
    if (MaxSlope > 0) {
        // Negative pitch raises the nose. The command fades as the climb nears MaxSlope: with 0.8
        // and a slope of 0.6, (0.8 - 0.6) / 0.8 leaves a quarter of it. Past the limit the factor
        // turns negative and brings the nose back. Pitching towards level is not reduced.
        if (pitch < 0 && fy > 0)
            pitch *= (MaxSlope - fy) / MaxSlope;
        else if (pitch > 0 && fy < 0)
            pitch *= (fy + MaxSlope) / MaxSlope;
    }
    // Above the level's ceiling a climbing aircraft is pushed nose down, harder the steeper and
    // higher it is, up to 50 units over. At 20 units over, slope 0.5 and dt 0.02, this adds 2. It
    // comes after the slope limit, so that limit does not weaken it.
    if (fy > 0) pitch += dt * fy * 10 * Mathf::Clamp(myTrans->Position().y - LevelMaxAltitude, 0.f, 50.f);
    const float pitchSpeed = MyFighter ? MyFighter->PitchSpeed : 10.f;
    const float exaggeration = MyFighter ? MyFighter->PitchExaggeration : 1.f;
    myTrans->Rotate(VecUtil::Right, pitch * pitchSpeed, engine::Space::Self);
    // A smaller extra pitch on the fighters' transform exaggerates the movement on screen;
    // Kinematics_Step eases it out again.
    fightersTrans->Rotate(VecUtil::Right, pitch * exaggeration * 0.2f, engine::Space::Self);
}

float Player::BankAngle() const {
    const engine::Transform* f = FightersTrans();
    if (!f) return 0;
    float a = f->LocalEulerAngles().z;
    // Euler angles may come back as 0 to 360, so 350 has to be read as a bank of -10 before
    // clamping.
    if (a > 180) a -= 360;
    return Mathf::Clamp(a, -90.f, 90.f);
}

// A parabola through three points: -1 gives Min, 0 gives 1 and 1 gives Max. With Min 0.5 and Max
// 2, half throttle gives 0.0625 + 0.375 + 1 = 1.4375.
float Player::ThrottleFactor(float u) {
    const float Max = CommonDB::MaxSpeedMltplyr, Min = CommonDB::MinSpeedMltplyr;
    return u * u * ((Max + Min) / 2 - 1) + u * (Max - Min) / 2 + 1;
}

void Player::Kinematics_Step(engine::Transform* myTrans, engine::Transform* fightersTrans,
                             engine::Transform* myFighterTrans) {
    LastStepPhases.push_back("Kinematics");
    const float dt = engine::Time::Delta();
    // While AntiDFC is not zero this phase pins both rotations and returns, so it changes neither
    // speed nor position.
    if (AntiDFC != 0) {
        fightersTrans->SetLocalRotation(QuaternionZero);
        myFighterTrans->SetLocalRotation(QuaternionZero);
        return;
    }
    const engine::Vec3 e = fightersTrans->LocalEulerAngles();
    float a = e.z > 180 ? e.z - 360 : e.z;
    a = Mathf::Clamp(a, -90.f, 90.f);
    fightersTrans->SetLocalEulerAngles({e.x, e.y, a});

    float b = DfcRoll * 500 + InputControls::RollFast * MyFighter->RollExaggeration;
    // Keeps the roll for show from taking the total bank beyond 75 in the direction it rolls. With
    // a bank of 60, a wanted extra of 40 is cut to 15; with a bank of -60 the same 40 passes
    // unchanged.
    b = b >= 0 ? std::min(b, 75 - a) : std::max(b, -75 - a);
    myFighterTrans->SetLocalEulerAngles({0, 0, b});

    // Levels the aircraft a little each step, 4 % of the way at dt = 0.02, so it straightens out
    // when the stick is released. The bank was read into a beforehand, so the turn below uses the
    // value before levelling.
    fightersTrans->SetLocalRotation(QuatUtil::Slerp(fightersTrans->LocalRotation(), MyFighter->InitQuaternion, 2 * dt));
    UserSpeedMltplyr = ThrottleFactor(InputControls::UserAccBrake);
    // In other modes the pose and throttle are still updated, but the aircraft does not turn or
    // move.
    if (GameManager::GameMode != GameMODE::Strike && GameManager::GameMode != GameMODE::StrikeBegining) return;

    // The bank is what steers: yaw grows in proportion to it. At DFCPercent 1 only 30 % of the
    // normal turn rate remains.
    myTrans->RotateAround(myTrans->Position(), VecUtil::Up,
                          dt * a * MyFighter->RotSpeed * (1 - 0.7f * DFCPercent) * -50);
    const float target = MyFighter->NormalSpeed * DFCSpeedMltplyr * GroundTargetSpeedMltplyr * UserSpeedMltplyr;
    // The gap to the target speed serves as the acceleration, so the speed closes in ever more
    // gently. With a target of 60, a speed of 50, dt 0.02 and neither limit reached, the step adds
    // 0.2. Large gaps are held to the fighter's braking and acceleration limits.
    const float delta = Mathf::Clamp(target - Speed, -MyFighter->BrakeAcc,
                                     MyFighter->Acceleration * 10 * CommonDB::FighterSpeedMltplyr);
    Acceleration = delta;
    Speed += dt * delta;
    // Flight direction can differ from where the nose points. At DFCPercent 0 the weight is 0 and
    // the aircraft flies along its nose; the unclamped form lets a weight above 1 go past the
    // misaligned direction.
    const engine::Vec3 d = VecUtil::SlerpUnclamped(myTrans->Forward(), myTrans->TransformDirection(DFCMisalignLocalDir),
                                                   DFCCheatMisalaignDir * DFCPercent);
    myTrans->SetPosition(myTrans->Position() + d * (dt * Speed));
}

void Player::Flaps_Step(engine::Transform* fightersTrans, const engine::Vec3& oldRight, const engine::Vec3& oldUpward) {
    LastStepPhases.push_back("Flaps");
    const engine::Vec3 f = fightersTrans->Forward();
    const engine::Vec3 u = fightersTrans->Up();
    // The old up axis is at right angles to the old nose, so this product is the sine of the pitch
    // made in this step, and zero for a pure roll. One degree gives 0.0175 * 40, about 0.7 of
    // MaxElevatorAngle. Nothing clamps the result.
    const float elev = glm::dot(oldUpward, f) * MyFighter->MaxElevatorAngle * 40;
    const float flap = glm::dot(oldRight, u) * MyFighter->MaxFlapsAngle * 40;
    auto deflect = [](std::vector<engine::Transform*>& parts, const std::vector<engine::Vec3>& init, float z) {
        // Angles are set from the stored rest pose, so they do not accumulate; the shorter of the
        // two lists ends the loop.
        for (std::size_t i = 0; i < parts.size() && i < init.size(); ++i)
            parts[i]->SetLocalEulerAngles({init[i].x, init[i].y, init[i].z + z});
    };
    deflect(MyFighter->Elevators, MyFighter->InitElevatorsLocalRot, elev);
    // The two sides deflect in opposite directions, as ailerons do in a roll.
    deflect(MyFighter->FlapsL, MyFighter->InitFlapsLLocalRot, -flap);
    deflect(MyFighter->FlapsR, MyFighter->InitFlapsRLocalRot, flap);
}

void Player::SpecialEffects_Step() {
    LastStepPhases.push_back("SpecialEffects");
    const float dt = engine::Time::Delta();
    const float s = Mathf::Clamp01(2 * dt);
    const float uab = InputControls::UserAccBrake;
    Fighter& f = *MyFighter;
    // The wings follow the throttle: the left one aims for 55 at full throttle, 90 at neutral and
    // 125 at full brake. LerpAngle matters for the right one, whose target of -35 may read back as
    // 325.
    if (f.WingL) f.WingL->SetLocalEulerAngles({0, Mathf::LerpAngle(f.WingL->LocalEulerAngles().y, 90 - 35 * uab, s), 0});
    if (f.WingR) f.WingR->SetLocalEulerAngles({0, Mathf::LerpAngle(f.WingR->LocalEulerAngles().y, 35 * uab, s), 0});

    // Shock cones while the target speed is more than 10 % above the current
    // one (written without dividing by the speed, which is 0 after a spawn).
    const float ns = f.NormalSpeed;
    const float edp = std::fabs(ElevatorsDotProduct);
    const bool shocks = AntiDFC == 1 || edp > 0.02f || ns * UserSpeedMltplyr > 1.1f * Speed;
    if (shocks) {
        // How far the throttle asks for more than the current speed. At cruise speed with a
        // multiplier of 1.5 it is 0.5; once the speed is 1.5 times cruise it is 0. The clamp keeps
        // speeds below cruise from inflating it.
        const float ratio = ns > 0 ? ns / Mathf::Clamp(Speed, ns, 2 * ns) * UserSpeedMltplyr - 1 : 0.f;
        const float alpha = Mathf::Clamp01(std::max({(edp - 0.02f) * 100, ratio, static_cast<float>(AntiDFC)}));
        for (auto& sh : f.Shocks) {
            sh.alpha = alpha;
            sh.rate = std::max(edp * 1000, 50.f);
        }
    } else {
        for (auto& sh : f.Shocks) sh.rate = 0;
    }
    f.SmokeStartAlpha = DFCFOV * OtherFOV * f.SmokeAlpha;

    engine::Random& rng = engine::SharedRandom();
    // This phase precedes Kinematics_Step, so it shows the speed reached in the previous step.
    const float speedRatio = ns > 0 ? Speed / ns : 0.f;
    for (float& m : f.EngineMultipliers) m = Mathf::Clamp((speedRatio + rng.Range(-0.2f, 0.2f)) * EngineMatMulplyr, 0.1f, 10.f);
    // Zero at cruise speed, 1 at twice that, -1 at standstill; the flame's colour, length and
    // speed effect all build on it.
    const float k = speedRatio - 1;
    const int n = rng.Range(-1, 1);
    const float t = (k + f.AftColorMin) * f.AftColorMltplyr * (AfterBurnerNoise * static_cast<float>(n) + 1);
    const engine::Color c = Mathf::LerpUnclamped(AfterBurnerMinCol, AfterBurnerMaxCol, t);
    // Well below cruise speed (just after a spawn, braking) the formulas give a
    // negative length and tint: the flame would turn inside out through the
    // jet. It goes out instead.
    auto glow = [](float v) { return std::max(0.f, v * 0.7f); };
    f.AfterBurnerTint = {glow(c.r), glow(c.g), glow(c.b), glow(c.a)};
    for (engine::Transform* ab : f.AfterBurners) {
        const engine::Vec3 sc = ab->LocalScale();
        // Length runs from AftMin at cruise to AftMltply at twice cruise, with up to 10 % flicker.
        // At standstill with AftMin 1 and AftMltply 3 it would be -1 or less, which the line below
        // turns into 0.
        const float length = rng.Range(1.f, 1.1f) * (f.AftMin + k * (f.AftMltply - f.AftMin));
        ab->SetLocalScale({sc.x, std::max(0.f, length), sc.z});
    }
    f.AfterBurnerGlow = f.AfterBurnerTint.r * 1.5f;
    SpeedEffectRate = Mathf::Clamp(k * 100, 10.f, 100.f);
    JetPitch = speedRatio;
}

// ---------------------------------------------------------------- health

void Player::HealthRecover_Step() {
    LastStepPhases.push_back("HealthRecover");
    // Health comes back only while OperationUID is 0.
    if (MissionState::OperationUID != 0) return;
    const double now = engine::Time::Now();
    // Recovery is paid out in whole portions, so at most one RecoverPerSec is added per step,
    // however long the gap was.
    if (now - recoverTimer > 1) {
        const int uid = FighterUID;
        const float perSec = uid >= 0 && uid < static_cast<int>(CommonDB::Fighters.size())
                                 ? CommonDB::Fighters[static_cast<std::size_t>(uid)].RecoverPerSec
                                 : 0.f;
        RecoverHealth(perSec);
        recoverTimer = now;
    }
}

void Player::SetSmokeRate(float rate) {
    if (!MyFighter) return;
    // Works from InitRate, so repeated calls do not compound. Negative rates become zero, which
    // the health formulas rely on to put the fire out.
    for (auto& s : MyFighter->Smokes) s.Rate = Mathf::Clamp01(rate) * s.InitRate;
}

void Player::SetFireRate(float rate) {
    if (!MyFighter) return;
    for (auto& s : MyFighter->Fires) s.Rate = Mathf::Clamp01(rate) * s.InitRate;
}

void Player::RecoverHealth(float addedHP) {
    const float maxHp = MaxHitpoint();
    Hitpoint = std::min(Hitpoint + addedHP, maxHp);
    const float r = maxHp > 0 ? Hitpoint / maxHp : 1.f;
    // Mirrors ApplyDamage while health rises. At 0.3 the fire drops to 0.4 and the smoke stays as
    // it was; at 0.6 the fire formula gives -0.2, clamped to 0, and the smoke drops to 0.4. At
    // 0.25 or below neither is changed.
    if (r > 0.25f) {
        SetFireRate(1 - 2 * r);
        if (r > 0.5f) SetSmokeRate(1 - r);
    }
}

void Player::ApplyDamage(const PilotPtr& hitter, Instrument* hitterIns, float damage, int missileIndex) {
    // The base class goes first, because the ratio below has to reflect the health after the hit.
    Instrument::ApplyDamage(hitter, hitterIns, damage, missileIndex);
    const float maxHp = MaxHitpoint();
    const float r = maxHp > 0 ? Hitpoint / maxHp : 0.f;
    // Smoke begins under half health and fire under a quarter. At 0.4 the smoke is 0.6; at 0.1 the
    // smoke is 0.9 and the fire 0.8.
    if (r < 0.5f) {
        SetSmokeRate(1 - r);
        if (r < 0.25f) SetFireRate(1 - 2 * r);
    }
}

void Player::OnDead(const PilotPtr& killer, Instrument* killerIns, int missileIndex) {
    // The camera stays where it is in the world.
    if (PlayerCamera) PlayerCamera->transform()->SetParent(transform()->Parent(), true);
    Instrument::OnDead(killer, killerIns, missileIndex);
    Munitions::Effect(EffectName::ExplosionBigPlayer, transform(), engine::Vec3(0.f));
    DropLock();
    // Comes last, after the camera has been detached and the explosion placed at the aircraft's
    // position. The object is kept, and ResetFromDataBase switches it on again.
    gameObject()->SetActive(false);
}

// ---------------------------------------------------------------- spawn

namespace {
// -1 stands for an empty slot and is valid; any other id must index the missile table.
bool ValidMissile(int id) { return id == -1 || (id >= 0 && id < static_cast<int>(CommonDB::Missiles.size())); }
}  // namespace

void Player::ValidateSceneValues() {
    scene_values::Positive(AntiDFCAnimDurs, {2.5f, 3.f}, "AntiDFCAnimDurs");
    scene_values::Positive(curvEnemyDist, engine::Curve::Linear(0, 0.5f, 200, 1.5f), "curvEnemyDist");
    scene_values::Positive(curvDFCHead2HeadDot, engine::Curve::Linear(-1, 0.4f, 1, 1), "curvDFCHead2HeadDot");
    scene_values::Positive(DFCSpeedChngScale, engine::Curve::Linear(0, 0, 3, 3), "DFCSpeedChngScale");
    scene_values::Positive(DFCSpeedEnemyDist, engine::Curve::Linear(1, 0.8f, 20, 2.5f), "DFCSpeedEnemyDist");
    scene_values::Positive(curvAntiDFCCam, engine::Curve::EaseInOut(0, 0, 1, 1), "curvAntiDFCCam");
    scene_values::Positive(curvDFCFOV, engine::Curve::Constant(0, 1, 1), "curvDFCFOV");
    if (Fighters) Fighters->ValidateSceneValues();
}

void Player::ResetFromDataBase(const SharedPlayerData& sharedData, const engine::Vec3& pos) {
    ValidateSceneValues();
    // The ids may come from another device: check them against the database,
    // the models and the missile table before using them.
    auto fighterOk = [this](int id) {
        return id >= 0 && id < static_cast<int>(CommonDB::Fighters.size()) && Fighters &&
               id < static_cast<int>(Fighters->Fighters.size()) && Fighters->Fighters[std::size_t(id)];
    };
    SharedPlayerData d = sharedData;
    // One bad id discards all four, so the profile's fighter and missiles are taken together. The
    // team still comes from the shared data.
    if (!fighterOk(d.fighter) || !ValidMissile(d.slot1) || !ValidMissile(d.slot2) || !ValidMissile(d.slot3)) {
        TarvikDebug::LogError("Spawn with a bad fighter or weapon id (fighter " + std::to_string(d.fighter) +
                              "); using the profile's own");
        if (const auto& c = GameManager::Client) {
            d.fighter = c->fighter_id;
            d.slot1 = c->missile_slot_1;
            d.slot2 = c->missile_slot_2;
            d.slot3 = c->missile_slot_3;
        }
        // The profile's fighter is checked as well; if it fails, the first one with both a record
        // and a model is used.
        if (!fighterOk(d.fighter)) {
            d.fighter = -1;
            for (int i = 0; i < static_cast<int>(CommonDB::Fighters.size()); ++i)
                if (fighterOk(i)) {
                    d.fighter = i;
                    break;
                }
        }
        if (!ValidMissile(d.slot1)) d.slot1 = -1;
        if (!ValidMissile(d.slot2)) d.slot2 = -1;
        if (!ValidMissile(d.slot3)) d.slot3 = -1;
        if (d.fighter < 0) {
            TarvikDebug::LogError("No fighter of the database has a model: the player is not spawned");
            // Returns before any id, pilot or position is stored, so an earlier fighter choice
            // stays in place.
            return;
        }
    }
    FighterUID = d.fighter;
    Slot1UID = d.slot1;
    Slot2UID = d.slot2;
    Slot3UID = d.slot3;
    const FighterData& rec = CommonDB::Fighters[static_cast<std::size_t>(FighterUID)];

    // The pilot carries the player's own name as the screens show it (the
    // markers, the kill feed), not the server's user name.
    const std::string name = GameManager::Client ? GUIManager::LangFix(GameManager::Client->name) : std::string();
    auto pilot = std::make_shared<Pilot>(name, GameClient::MainId(), d.team, PILOT::Player, AI_MODE::None);
    auto props = std::make_shared<InstrumentProps>(FighterUID, rec.Health, Slot1UID, Slot2UID, Slot3UID, 0.f, 0.f,
                                                   0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 1.f);
    Instrument::ResetFromDataBase(FORCE_KIND::Air, pilot, props);

    // The index has to be set before MyFighter is read, since everything below works on the chosen
    // fighter.
    Fighters->SetFighterIndex(props->UID);
    MyFighter = Fighters->MyFighter();
    if (MyFighter && MyFighter->FighterModel) {
        const engine::Vec3 e = MyFighter->FighterModel->LocalEulerAngles();
        MyFighter->FighterModel->SetLocalEulerAngles({e.x, e.y, 0});
    }
    engine::Transform* myTrans = transform();
    myTrans->SetLocalRotation(QuatUtil::Identity());
    myTrans->SetPosition(pos);
    // Faces the world's vertical axis with a level nose: from (300, 100, 400) the direction is
    // (-300, 0, -400).
    myTrans->SetRotation(QuatUtil::LookRotation(engine::Vec3(-pos.x, 0, -pos.z), VecUtil::Up));

    MyFighter->NormalSpeed = rec.Speed;
    recoverTimer = 0;
    // Adding the full amount and capping it fills the health. At full health this also sets smoke
    // and fire to zero, which needs MyFighter to be set.
    RecoverHealth(MaxHitpoint());
    for (auto& sh : MyFighter->Shocks) sh.rate = 0;
    MyFighter->QualityLevel = QualityLevel;

    ResetCameraState();
    gameObject()->SetActive(true);
    LockedEnemy.Reset();
    EnemyLocked.Reset();
    EnemyLockedPercent = DesEnemyLockedPercent = 0;
    AntiDFC = 0;
    UserSpeedMltplyr = 1;

    DFCRange = rec.Radar * 0.5f;
    // Both cheat factors scale with the fighter's cruise speed; a speed of 100 multiplies the
    // database value by 3.
    DFCCheatPlaneDir = CommonDB::DFCCheatPlaneDir * rec.Speed * 0.03f;
    DFCCheatMisalaignDir = CommonDB::DFCCheatMisalignDir * rec.Speed * 0.03f;
    DFCMinDist = CommonDB::DFCMinDist * CommonDB::FighterSpeedMltplyr * 10;
    // With both directions straight ahead, Kinematics_Step flies along the nose whatever
    // DFCPercent is.
    DFCMisalignLocalDir = DFCDesMisalignLocalDir = VecUtil::Forward;
    if (MyWeapons) MyWeapons->ResetFromDatabase();
    if (Munitions* m = Munitions::Me()) m->RegisterTarget(this, HitRadius);

    SetSmokeRate(0);
    SetFireRate(0);
    SpeedEffectRate = 100;
    if (MyFighter->Lights) MyFighter->Lights->SetActive(LevelBuildingLights > 0.7f);
    // Neutral throttle makes ThrottleFactor return 1, matching the UserSpeedMltplyr set above.
    InputControls::UserAccBrake = 0;
}
