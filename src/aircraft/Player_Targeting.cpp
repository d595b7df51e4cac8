// Player's methods on one subject, kept apart from Player.cpp:
// the targeting phases of the player's step: the lock and its timer, the
// dogfight chase (DFC) it grows into, the enemy-on-the-tail warning and the
// anti-DFC manoeuvre that answers it.
#include "aircraft/Player.h"
#include "aircraft/Fighter.h"
#include "aircraft/PlayerWeapons.h"
#include "database/CommonDB.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "flow/GameManager.h"
#include "forces/AIForce.h"
#include "forces/CombatSounds.h"
#include "forces/MissionRoster.h"
#include "forces/SafeRotation.h"
#include "services/TarvikAnalytics.h"

using engine::Mathf;
using engine::QuatUtil;
using engine::VecUtil;

// Optional hook: while it is empty or returns null, no waypoint leads and the goal arrow falls to
// the lock or the first enemy found.
std::function<const engine::Transform*()> Player::ActiveWayPoint;
std::function<bool(const AIForce&)> Player::InDFCState;

// The lock's timer lives on the enemy, not on the player, so it must be zeroed while the handle
// still leads there.
void Player::DropLock() {
    if (AIForce* e = LockedEnemy.Get()) e->LockTimePassed = 0;
    LockedEnemy.Reset();
}

// Works in three parts: measure and time the present lock, look for a new one if there is none,
// then choose the arrow's goal. Enemy2Me, EnemyAngle and EnemyDist are written here for
// Lock_DFC_Step and DFC_Step, so this phase has to come before them. oldLockedEnemy serves only to
// notice a change of lock.
void Player::FindTarget_Step(AIForce* oldLockedEnemy) {
    LastStepPhases.push_back("FindTarget");
    const float dt = engine::Time::Delta();
    const float lockRange = MyWeapons ? MyWeapons->LockRange : 600.f;
    const engine::Vec3 myPos = transform()->Position();
    const engine::Vec3 fwd = transform()->Forward();
    AIForce* locked = LockedEnemy.Get();
    // A locked enemy that died or is gone is none at once: no speed factor or missile goes to a wreck.
    if (locked && locked->IsDead) {
        DropLock();
        locked = nullptr;
    }
    if (locked) {
        Enemy2Me = locked->transform()->Position() - myPos;
        EnemyAngle = VecUtil::Angle(fwd, Enemy2Me);
        EnemyDist = VecUtil::Magnitude(Enemy2Me);
        // Holding a lock is judged by LockAngleMax, taking one by LockAngleMin below. An enemy
        // nearer than a tenth of DFCMinDist is let go as well.
        if (EnemyAngle > CommonDB::LockAngleMax || EnemyDist > lockRange || EnemyDist < 0.1f * DFCMinDist) {
            DropLock();
        } else {
            // A reference, so the sum below goes straight into the enemy's timer. Up to
            // LockDuration it simply counts time; beyond that it measures how far the chase has
            // grown.
            float& T = locked->LockTimePassed;
            const float lockDur = CommonDB::LockDuration, start = CommonDB::DFCStartDuration;
            float inc = 0;
            if (T < lockDur) {
                inc = dt;
            } else {
                // The cone narrows as the chase grows: with DFCAngle 40 it is 50 degrees at
                // DFCPercent 0 and 10 degrees at DFCPercent 1.
                const float e = CommonDB::DFCAngle * (1.25f - DFCPercent);
                if (EnemyAngle < e && EnemyDist < DFCRange && T < lockDur + 3 * start) {
                    inc = dt;
                } else if ((EnemyAngle > e || EnemyDist > DFCRange) && T > lockDur + dt) {
                    // The reserve above 1.5 start durations is cut off first, so a long chase does
                    // not linger once the enemy leaves the cone. The drain then follows the
                    // overshoot: with DFCAngle 40, e 50 and an angle of 70, the timer loses half a
                    // second per second.
                    T = std::min(T, lockDur + 1.5f * start);
                    inc = CommonDB::DFCAngle > 0 ? dt * (e - EnemyAngle) / CommonDB::DFCAngle : 0.f;
                }
            }
            T += inc;
            LockLineValue = EnemyAngle;
            // Aims for 1.5 while the timer runs at full rate, for 0.5 while it stands still and
            // lower while it drains. The test on dt avoids a division by zero in a paused step.
            LockLineBlend = Mathf::Lerp(LockLineBlend, dt > 0 ? inc / dt + 0.5f : 0.5f, Mathf::Clamp01(5 * dt));
        }
    }
    // Read again, because DropLock above may have emptied the handle while the local pointer still
    // held the old enemy.
    locked = LockedEnemy.Get();
    Instrument* fallback = nullptr;
    // After a lost lock the search waits until Lock_DFC_Step has faded LockPercent below 0.1.
    // During the anti-DFC manoeuvre the enemy on the tail is the sole candidate, whatever its
    // angle or distance.
    if (!locked && LockPercent < 0.1f) {
        AIForce* candidate = nullptr;
        if (AntiDFC == 1) {
            candidate = EnemyLocked.Get();
        } else if (MissionRoster* mm = MissionRoster::Current) {
            const float range2 = lockRange * lockRange;
            // Takes the first enemy in list order that lies within cone and range, not the
            // nearest. The fallback is the first living enemy met at all, and as the air list is
            // scanned first, a ground unit becomes fallback only when no living air enemy exists.
            auto scan = [&](std::vector<engine::Handle<AIForce>>& list) {
                for (auto& h : list) {
                    AIForce* u = h.Get();
                    if (!u || u->IsDead || u->Team() == Team()) continue;
                    if (!fallback) fallback = u;
                    const engine::Vec3 to = u->transform()->Position() - myPos;
                    if (VecUtil::Angle(fwd, to) < CommonDB::LockAngleMin && VecUtil::SqrMagnitude(to) < range2) {
                        candidate = u;
                        return;
                    }
                }
            };
            scan(mm->AIAirForces);
            if (!candidate) scan(mm->AIGroundForces);
        }
        if (candidate && candidate->IsDead) candidate = nullptr;
        if (candidate && candidate != LockedEnemy.Get()) {
            LockedEnemy = candidate;
            // Starting from zero keeps Lock_DFC_Step inactive for this enemy until its timer has
            // passed 0.01, so a fresh lock is not acted on before it is measured.
            candidate->LockTimePassed = 0;
        }
    }
    locked = LockedEnemy.Get();
    if (locked && locked != oldLockedEnemy) {
        ++LockBeeps;
        CombatSounds::PlayLocal(CombatSound::LockTone);
    }
    // The goal arrow: the waypoint, else the lock, else the first enemy of the scan.
    const engine::Transform* way = ActiveWayPoint ? ActiveWayPoint() : nullptr;
    GoalIndicTrans = way ? nullptr : (locked ? static_cast<Instrument*>(locked) : fallback);
    // Slows the player over a ground target near the nose: an angle of 10 gives 0.25, raised to
    // 0.5, an angle of 30 gives 0.75, and from 40 on the speed is full.
    GroundTargetSpeedMltplyr = 1;
    if (locked && locked->Kind == FORCE_KIND::Ground && EnemyDist < DFCRange)
        GroundTargetSpeedMltplyr = Mathf::Clamp(EnemyAngle / 40, 0.5f, 1.f);
}

// Turns the enemy's timer into LockPercent and, for an air enemy in range with DFCAssist on, into
// the chase share that DFC_Step works with. Without a chase the values ease back to rest.
void Player::Lock_DFC_Step(engine::Transform* myTrans) {
    LastStepPhases.push_back("Lock_DFC");
    const float dt = engine::Time::Delta();
    // Clamped so that a long frame lands on the target instead of overshooting it.
    const float a4 = Mathf::Clamp01(4 * dt), a2 = Mathf::Clamp01(2 * dt);
    AIForce* e = LockedEnemy.Get();
    const bool active = GameManager::GameMode == GameMODE::Strike && e && !e->IsDead && e->LockTimePassed > 0.01f;
    engine::Vec3 pathTarget = VecUtil::Forward;
    bool chase = false;
    if (active) {
        const float dur = CommonDB::LockDuration > 0 ? CommonDB::LockDuration : 0.5f;
        LockPercent = Mathf::Clamp01(e->LockTimePassed / dur);
        if (e->Kind == FORCE_KIND::Air && EnemyDist < DFCRange && DFCAssist) {
            const float start = CommonDB::DFCStartDuration > 0 ? CommonDB::DFCStartDuration : 2.f;
            // With a start duration of 2, one second past LockDuration gives 0.5. The value may
            // reach 3 while DFCPercent stops at 1, and this surplus lets the timer drain for a
            // while before the chase weakens.
            DFCPercentUnclamped = Mathf::Clamp((e->LockTimePassed - CommonDB::LockDuration) / start, 0.f, 3.f);
            DFC_Step(myTrans);
            pathTarget = DFCDesMisalignLocalDir;
            chase = true;
        }
    } else {
        LockPercent = Mathf::Lerp(LockPercent, 0, Mathf::Clamp01(5 * dt));
    }
    if (!chase) {
        DFCPercentUnclamped = Mathf::Lerp(DFCPercentUnclamped, 0, a4);
        DfcRoll = Mathf::Lerp(DfcRoll, 0, a2);
        DfcPitch = Mathf::Lerp(DfcPitch, 0, a2);
        DFCDesMisalignLocalDir = VecUtil::Forward;
        DFCSpeedMltplyr = 1;
    }
    // Set after DFC_Step has run, so that method works with the share of the previous step.
    DFCPercent = Mathf::Clamp01(DFCPercentUnclamped);
    DfcBeeps.Step(DFCPercent);
    DFCMisalignLocalDir = VecUtil::Slerp(DFCMisalignLocalDir, pathTarget, 10 * dt);
}

// Steers towards a point ahead of the enemy, matches speed to the distance, and sets the roll and
// pitch shares. It relies on Enemy2Me and EnemyDist from FindTarget_Step.
void Player::DFC_Step(engine::Transform* myTrans) {
    LastStepPhases.push_back("DFC");
    AIForce* enemy = LockedEnemy.Get();
    if (!enemy || !myTrans) return;
    const float dt = engine::Time::Delta();
    const float len = VecUtil::Magnitude(Enemy2Me);
    const engine::Vec3 u = len > 0.00001f ? Enemy2Me / len : engine::Vec3(0.f);
    const engine::Transform* et = enemy->transform();
    const engine::Vec3 fE = et->Forward(), pE = et->Position();
    const float vE = enemy->Speed;
    const float dot = glm::dot(u, fE);
    // dot is 1 when the enemy flies straight away and -1 when it comes head-on. The lead is full
    // from dot 0 upwards and shrinks to nothing at -1: with speed 200 and the curve at 1 it is 20
    // units, at dot -0.5 only 10.
    const engine::Vec3 L = pE + fE * (Mathf::Clamp(dot + 1, 0.f, 1.f) * curvEnemyDist.Evaluate(EnemyDist) * vE * 0.1f);
    const engine::Vec3 D = L - myTrans->Position();
    const float dist = VecUtil::Magnitude(D);
    const engine::Vec3 dL = dist > 0.00001f ? D / dist : engine::Vec3(0.f);

    const float ns = MyFighter && MyFighter->NormalSpeed > 0 ? MyFighter->NormalSpeed : 1.f;
    const float g = vE / ns;
    const float h = Mathf::Clamp(2 * g, 1.5f, 2.f);
    float s;
    if (EnemyDist > DFCMinDist && DFCRange > DFCMinDist) {
        // Runs linearly from the enemy's speed ratio g at DFCMinDist to the ceiling h at DFCRange.
        // With limits 100 and 500, g 1 and h 2, a distance of 300 gives 1.5.
        s = g + (EnemyDist - DFCMinDist) * (h - g) / (DFCRange - DFCMinDist);
        const float l = DFCSpeedEnemyDist.Evaluate(DFCMinDist > 0 ? EnemyDist / DFCMinDist : 1.f);
        float m = Mathf::Clamp(1.2f * dot + 0.2f, 0.f, 1.f);
        // The heading factor is full from a dot of about 0.67. A curve value l above 2 lifts it
        // further, and at 5 the heading no longer matters.
        m = Mathf::Clamp(m + (1 - m) / 3 * (l - 2), 0.f, 1.f);
        s = s * l * m;
    } else {
        // Inside DFCMinDist the value falls with the distance: at half of it, s is half the
        // enemy's ratio.
        s = DFCMinDist > 0 ? EnemyDist * g / DFCMinDist : g;
    }
    DFCSpeedMltplyr = Mathf::Clamp(DFCSpeedChngScale.Evaluate(s), 0.2f, h);

    // An enemy with the player on its tail gives up its attack.
    if (dot > 0 && enemy->CandidatedEnemy.Get() == this) enemy->CandidatedEnemy.Reset();

    // In a close head-on pass roll and pitch are not recomputed; they keep their last values,
    // still subject to the limit below.
    if (!(dot < -0.8f && dist < 2 * DFCMinDist)) {
        const float k = CommonDB::DFCControlOverride * DFCPercent * 0.5f * curvDFCHead2HeadDot.Evaluate(dot);
        DfcRoll = -glm::dot(myTrans->Right(), dL) * k;
        DfcPitch = -glm::dot(myTrans->Up(), dL) * k;
    }
    const float sat = DFCOverrideSat * dt;
    DfcRoll = Mathf::Clamp(DfcRoll, -sat, sat);
    DfcPitch = Mathf::Clamp(DfcPitch, -sat, sat);

    DesCamDFCRot = safe_rotation::Look(DesCamDFCRot, Enemy2Me);
    const engine::Quat Q = safe_rotation::Look(myTrans->Rotation(), D);
    // Must be taken before SetRotation below, or this step's turn would already be missing from
    // the misalignment.
    DFCDesMisalignLocalDir = myTrans->InverseTransformDirection(Q * VecUtil::Forward);
    const float turret = MyWeapons ? MyWeapons->TurretEff : 0.f;
    // The 0.1 keeps some turn even when AntiDFCNormTCurved is 0. In that case, with dot 1,
    // DFCPercent 1, DFCCheatPlaneDir 1 and no turret effect, f is 0.3.
    const float f = (AntiDFCNormTCurved + 0.1f) * (2 - dot) * DFCPercent * 3 * DFCCheatPlaneDir * (1 + 2 * turret);
    myTrans->SetRotation(QuatUtil::Slerp(myTrans->Rotation(), Q, f));
}

void Player::EnemyLocked_Step(engine::Transform* myTrans) {
    LastStepPhases.push_back("EnemyLocked");
    const float dt = engine::Time::Delta();
    float target = 0;
    // While the manoeuvre runs, EnemyLocked is kept, because AntiDFC_Step flies around that enemy;
    // the warning itself fades, as target stays 0.
    if (AntiDFC != 1) {
        EnemyLocked.Reset();
        if (MissionRoster* mm = MissionRoster::Current) {
            const engine::Vec3 fwd = myTrans ? myTrans->Forward() : transform()->Forward();
            for (auto& h : mm->AIAirForces) {
                AIForce* u = h.Get();
                if (!u || u->IsDead || u->CandidatedEnemy.Get() != this) continue;
                // Keeps only enemies heading roughly the player's way, within about 45 degrees.
                if (glm::dot(u->transform()->Forward(), fwd) <= 0.7f) continue;
                if (!InDFCState || !InDFCState(*u)) continue;
                EnemyLocked = u;
                target = 1;
                break;
            }
        }
    }
    DesEnemyLockedPercent = target;
    EnemyLockedPercent = Mathf::Lerp(EnemyLockedPercent, target, Mathf::Clamp01(2 * dt));
    // Reaches its top of 1.5 when the warning is only half faded in.
    EnemyLockFOV = Mathf::Clamp(1 + EnemyLockedPercent, 1.f, 1.5f);
}

void Player::DoAntiDFC() {
    // Only against an enemy that really sits on the tail; otherwise the evade
    // button does the roll and keeps its energy.
    if (!EnemyLocked || AntiDFCAnimDurs.empty()) return;
    // One index picks both the duration and the camera trigger, so the two lists belong together
    // entry by entry.
    const int i = engine::SharedRandom().Range(0, static_cast<int>(AntiDFCAnimDurs.size()));
    const double now = engine::Time::Now();
    AntiDFC = 1;
    AntiDFCAnimDur = AntiDFCAnimDurs[static_cast<std::size_t>(i)] > 0 ? AntiDFCAnimDurs[static_cast<std::size_t>(i)]
                                                                      : 1.f;
    AntiDFCNormT = 0;
    AntiDFCStartTime = now;
    AntiDFCEndTime = now + AntiDFCAnimDur;
    DropLock();
    // Zeroed at once rather than eased, so the player's own chase does not run on into the
    // manoeuvre.
    DFCPercent = DFCPercentUnclamped = 0;
    TarvikAnalytics::MakeUse("antidfc");
    if (static_cast<std::size_t>(i) < AntiDFCTriggers.size())
        FarCameraTrigger = AntiDFCTriggers[static_cast<std::size_t>(i)];
}

// Progress comes from the clock, not from summed steps. Each step draws the player towards a place
// behind the enemy, and the manoeuvre ends when time is up or the enemy is dead or gone.
void Player::AntiDFC_Step(engine::Transform* myTrans) {
    LastStepPhases.push_back("AntiDFC");
    if (AntiDFC == 0) return;
    const float dt = engine::Time::Delta();
    const double now = engine::Time::Now();
    AntiDFCNormT = AntiDFCAnimDur > 0 ? static_cast<float>((now - AntiDFCStartTime) / AntiDFCAnimDur) : 1.f;
    AntiDFCNormTCurved = curvAntiDFCCam.Evaluate(AntiDFCNormT);
    if (MyFighter) MyFighter->ClearTrails();
    AIForce* enemy = EnemyLocked.Get();
    // Repeated in each step, so an enemy that picks the player again loses it at once.
    if (enemy && !enemy->IsDead) enemy->CandidatedEnemy.Reset();
    if (AntiDFCNormT >= 1 || !enemy || enemy->IsDead) {
        AntiDFC = 0;
        SetCamView(CameraView::PlayerPref);
        FarCameraTrigger = "Init";
        return;
    }
    const engine::Transform* et = enemy->transform();
    // The pull grows with progress: at half time and a dt of 0.02 it covers a tenth of the
    // remaining way.
    const float k = Mathf::Clamp01(10 * dt * AntiDFCNormT);
    myTrans->SetPosition(VecUtil::Lerp(myTrans->Position(), et->Position() - et->Forward() * (2 * DFCMinDist), k));
    // Without the height part the player levels out instead of copying the enemy's climb or dive.
    const engine::Vec3 heading(et->Forward().x, 0, et->Forward().z);
    myTrans->SetRotation(QuatUtil::Slerp(myTrans->Rotation(), safe_rotation::Look(myTrans->Rotation(), heading),
                                         10 * dt * AntiDFCNormT));
    // Hands over to the chase: with LockDuration 0.5 and DFCStartDuration 2 the timer is 6, which
    // Lock_DFC_Step turns into 2.75, a full chase if this enemy is the lock.
    enemy->LockTimePassed = 3 * CommonDB::DFCStartDuration;
}
