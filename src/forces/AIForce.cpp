/*
 * Decides when an AI unit fires and turns the decision into rounds, missiles and a record of the
 * request. WeaponStep lets WeaponByAI run on every n-th physics step; that compares the game clock
 * with one timer per weapon, picks a target and passes it to OpenFire or LaunchPrimMissile.
 * EnemyToTurret and turretQuat carry the gun's target and line of fire from that decision to the
 * later shots of a burst. Remote participants' units bypass the timers: RemoteShot checks the
 * request, then Shoot fires it.
 */
#include "forces/AIForce.h"

#include "database/CommonDB.h"
#include "database/StaticClass.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "flow/GameManager.h"
#include "core/MissionState.h"
#include "forces/AbstractMissile.h"
#include "forces/CombatSounds.h"
#include "forces/MissionRoster.h"
#include "forces/Munitions.h"
#include "forces/SafeRotation.h"
#include "profile/GameClient.h"
#include "services/TarvikDebug.h"

using engine::Mathf;
using engine::QuatUtil;
using engine::VecUtil;

float AIForce::PlayerLastMissileAlertTime = -1e9f;

void AIForce::ResetFromDataBase(FORCE_KIND kind, PilotPtr pilot, InstrumentPropsPtr aiProps) {
    // Both pointers are moved away here, so the lines below must not read the parameters any more.
    Instrument::ResetFromDataBase(kind, std::move(pilot), std::move(aiProps));
    gameObject()->SetActive(true);
    IsInsight = false;
    IsInDFCMode = false;
    LockTimePassed = 0;
    SecLockTimePassed = 0;
    myUITarget = nullptr;
    NextTurretTime = NextMissleTime = NextEvadeTime = NextAntiMslTime = 0;
    LastMissileTarget.Reset();
    // A launch time this far back makes the time since the last launch huge, so a reused unit has
    // no recent launch; the same value below lets the first remote shot of each slot pass its
    // reload test.
    LastMissileTime = -1e18;
    for (double& t : lastRemoteShot_) t = -1e18;
    if (MissionRoster::IsOnlineOperation()) {
        int mm = GameManager::Client ? GameManager::Client->mm_score : 0;
        NextPlayerMissleTime = CommonDB::DBDiff(Diff::PlayerMissileAlert).Evaluate(static_cast<float>(mm));
    } else {
        NextAntiMslTime = 5;
    }
    // Gun rounds find the unit through its hit volume.
    if (Munitions* m = Munitions::Me()) m->RegisterTarget(this, HitRadius);
}

// Call this after ResetFromDataBase, which sets these timers to zero and would wipe the delays.
// The random 3 to 7 s spreads the first missiles of units placed together.
void AIForce::InitializeForStrike(const engine::Vec3& teamPosition) {
    transform()->SetPosition(teamPosition);
    const double now = engine::Time::Now();
    NextMissleTime = now + engine::SharedRandom().Range(3.f, 7.f);
    NextTurretTime = now + 5;
}

// Keeps the newest 64 requests: the 65th pushes out the oldest.
void AIForce::Record(int slot, Instrument* target, const engine::Quat& aim) {
    Requests.push_back({slot, target, engine::Time::Now(), aim});
    while (Requests.size() > MaxRecordedRequests) Requests.pop_front();
}

void AIForce::Shoot(Instrument* target, int slotNo) {
    switch (slotNo) {
        case 1:
            EnemyToTurret = target;
            // A commanded gun shot leaves along the unit's nose and is a single round, not the
            // burst that OpenFire starts.
            turretQuat = transform()->Rotation();
            ShootTurret();
            break;
        case 2: LaunchPrimMissile(target); break;
        case 4:
            Record(4, target, transform()->Rotation());
            LaunchFlares(true);
            break;
        default: break;
    }
}

bool AIForce::RemoteShot(Instrument* target, int slotNo, int weaponId) {
    auto refuse = [&](const char* why) {
        TarvikDebug::LogWarning("Remote shot refused (slot " + std::to_string(slotNo) + ", weapon " +
                                std::to_string(weaponId) + "): " + why);
        return false;
    };
    if (IsDead || !MyPilot || MyPilot->PilotMode != PILOT::Human || !MyAIProps) return refuse("not a live person");
    if (slotNo != 1 && slotNo != 2 && slotNo != 4) return refuse("no such slot");
    if (weaponId < 0 || weaponId >= static_cast<int>(CommonDB::Missiles.size())) return refuse("unknown weapon");
    // For flares the requested row counts as owned, so the next test cannot fail for slot 4; the
    // row still sets the reload time below.
    const int owned = slotNo == 1 ? MyAIProps->TurretID : slotNo == 2 ? MyAIProps->MissileID : weaponId;
    if (owned != weaponId) return refuse("not the unit's weapon");
    if (slotNo != 4 && target && !IsEnemyInstrument(target)) return refuse("the target is not a live enemy");
    const double now = engine::Time::Now();
    const double reload = CommonDB::Missiles[static_cast<std::size_t>(weaponId)].ReloadDur;
    // Slot numbers index the array directly, which is why it has five entries for slots up to 4.
    // The slot test above keeps the index in range.
    double& last = lastRemoteShot_[slotNo];
    if (now - last < reload) return refuse("faster than the weapon reloads");
    // Stamped only after every test has passed, so a refused request does not delay the next valid
    // one.
    last = now;
    Shoot(slotNo == 4 ? nullptr : target, slotNo);
    return true;
}

void AIForce::ApplyDamage(const PilotPtr& hitter, Instrument* hitterIns, float damage, int missileIndex) {
    Instrument::ApplyDamage(hitter, hitterIns, damage, missileIndex);
    const Instrument* player = Instrument::LocalPlayer;
    // The pilot's id is compared, not the instrument, so a hit is credited to the player whatever
    // hitterIns holds.
    if (hitter && player && player->MyPilot && hitter->id == player->MyPilot->id) {
        if (MissionRoster::Current) MissionRoster::Current->PlayerHitSth(damage);
        if (MissionRoster::PlayerHitFeedback) MissionRoster::PlayerHitFeedback();
    }
}

bool AIForce::IsEnemyInstrument(const Instrument* ins) const {
    return ins && ins != this && ins->IsAlive() && !ins->IsDead && ins->Team() != Team();
}

// Rebuilds the list from nothing. It holds raw pointers, so refresh it right before use, as
// WeaponByAI does, and do not rely on it in later steps.
void AIForce::RefreshEnemyList() {
    AllEnemies.clear();
    Instrument* player = Instrument::LocalPlayer;
    if (player && player->IsAlive() && player->Team() != Team()) AllEnemies.push_back(player);
    if (MissionRoster* mm = MissionRoster::Current) {
        for (auto& h : mm->AIGroundForces)
            if (AIForce* u = h.Get(); IsEnemyInstrument(u)) AllEnemies.push_back(u);
        const bool navy = MissionState::OperationUID == 4;
        for (auto& h : mm->AIAirForces) {
            AIForce* u = h.Get();
            if (!IsEnemyInstrument(u)) continue;
            // In the naval battle aircraft are enemies only while they go for a ship.
            if (navy) {
                Instrument* c = u->CandidatedEnemy.Get();
                if (!c || c->Kind != FORCE_KIND::Ground) continue;
            }
            AllEnemies.push_back(u);
        }
    }
    // The weapon loops take the first enemy that fits, so the shuffle makes their choice random;
    // without it the player, added first, would be preferred whenever in reach.
    StaticClass::Shuffle(AllEnemies);
}

// The chance of true is (AIDiff + 0.5) / 2: 25 % at 0, 50 % at 0.5 and 75 % at 1. Without
// properties it is 25 %.
bool AIForce::IsProbable() const {
    const float diff = MyAIProps ? MyAIProps->AIDiff : 0.f;
    return engine::SharedRandom().Range(-0.5f, 1.5f) < diff;
}

float AIForce::AngleTo(const Instrument& target) const {
    const engine::Transform* t = transform();
    return VecUtil::Angle(t->Forward(), target.transform()->Position() - t->Position());
}

void AIForce::WeaponStep() {
    FixedUpdateChecker += 1;
    SecLockTimePassed -= engine::Time::FixedDelta();
    if (IsDead || !MyPilot || MyPilot->PilotMode != PILOT::AI) return;
    int every = GameManager::Me ? GameManager::Me->EnemyWeaponCheckPerFixedUpdate : 10;
    if (every <= 0) every = 1;  // a bad scene value must not divide by zero
    // The weapon timers are looked at only on these steps. With a value of 10 and steps of 0.02 s
    // that is every 0.2 s, so a shot can come that much later than its timer.
    if (FixedUpdateChecker % every == 0) WeaponByAI();
}

void AIForce::WeaponByAI() {
    if (!MyAIProps) return;
    const InstrumentProps& p = *MyAIProps;
    const double now = engine::Time::Now();
    const engine::Vec3 myPos = transform()->Position();

    if (p.HasTurret && now >= NextTurretTime) {
        // The gun's timer is spent before the search, so a check without a target also waits a
        // full interval. Offline, skill shortens it: a TurrIntrvl of 6 s becomes 12 s at AIDiff 0,
        // 6 s at 0.5 and 4 s at 1.
        NextTurretTime = now + (IsInDFCMode ? CommonDB::DBDiff(Diff::OnlineTurIntvl).ClampMin
                                            : p.TurrIntrvl / (p.AIDiff + 0.5f));
        RefreshEnemyList();
        // Cleared first, so that a search without a result leaves no old target; a ground unit's
        // waiting burst is then dropped too.
        EnemyToTurret.Reset();
        for (Instrument* e : AllEnemies) {
            if (!e || e->IsDead) continue;
            if (VecUtil::Distance(e->transform()->Position(), myPos) >= p.TurrRange) continue;
            if (CanAim(*e, p.TurrAngle)) {
                EnemyToTurret = e;
                break;
            }
        }
        if (Instrument* target = EnemyToTurret.Get()) OpenFire(*target);
    }

    if (p.HasMissile && now >= NextMissleTime) {
        // The interval runs from a launch: a check that finds nothing to shoot at costs nothing. Spent at every
        // check, the first one (before any target is in sight) would hold the next missile back a whole interval,
        // and each later check would again land on a moment without a target in reach.
        Instrument* target = nullptr;
        // Ground units search the whole list for a missile target, while other kinds fire only at
        // the CandidatedEnemy chosen elsewhere.
        if (Kind == FORCE_KIND::Ground) {
            RefreshEnemyList();
            for (Instrument* e : AllEnemies) {
                if (!e || e->IsDead) continue;
                if (VecUtil::Distance(e->transform()->Position(), myPos) >= p.MslRange) continue;
                if (CanAim(*e, p.MslAngle)) {
                    target = e;
                    break;
                }
            }
        } else if (Instrument* c = CandidatedEnemy.Get(); c && !c->IsDead) {
            const bool atPlayer = c == Instrument::LocalPlayer;
            // The alert time is static, so one missile at the player holds back every unit that
            // takes this branch, each for its own NextPlayerMissleTime.
            if (!atPlayer || now >= PlayerLastMissileAlertTime + NextPlayerMissleTime) {
                if (VecUtil::Distance(c->transform()->Position(), myPos) < p.MslRange && AngleTo(*c) < p.MslAngle)
                    target = c;
            }
        }
        if (target) {
            // Offline, an MslIntrvl of 10 s gives 20 s at AIDiff 0 and 10 s at AIDiff 1.
            NextMissleTime = now + (IsInDFCMode ? CommonDB::DBDiff(Diff::OnlineMslIntvl).ClampMin
                                                : p.MslIntrvl * (2 - p.AIDiff));
            LaunchPrimMissile(target);
        }
    }

    if (p.CanEvade && now >= NextEvadeTime) {
        NextEvadeTime = now + p.EvadeIntrvl;
        ++EvadeCount;
        Evade();
    }
    if (p.HasAA && now >= NextAntiMslTime) {
        NextAntiMslTime = now + p.AAIntrvl / (p.AIDiff + 0.5f);
        LaunchFlares(false);
    }
}

void AIForce::OpenFire(Instrument& target) {
    const engine::Transform* muzzle = PrimMissileTrans ? PrimMissileTrans : transform();
    // The line of fire is fixed here for the whole burst and does not follow a moving target,
    // unless a subclass rewrites turretQuat meanwhile.
    turretQuat = QuatUtil::LookRotation(target.transform()->Position() - muzzle->Position());
    StartRoutine(TurretBurst());
}

// Five shots 0.15 s apart; they run even if the target dies meanwhile.
engine::Routine AIForce::TurretBurst() {
    // The first round goes without a wait, so the fifth follows 4 x 0.15 = 0.6 s after it.
    for (int i = 0; i < 5; ++i) {
        if (i > 0) co_await engine::WaitSeconds(0.15);
        ShootTurret();
    }
}

void AIForce::ShootTurret() {
    engine::Random& rng = engine::SharedRandom();
    const engine::Vec3 muzzle = (PrimMissileTrans ? PrimMissileTrans : transform())->Position();
    if (rng.Range(0, 10) == 0) CombatSounds::PlayAt(CombatSound::Gun, muzzle, rng.Range(0.9f, 1.1f));
    const float x = rng.Range(-1.f, 1.f), y = rng.Range(-1.f, 1.f), z = rng.Range(-1.f, 1.f);
    ++ShotCount;
    // Multiplying on the right applies the scatter in the gun's own frame, with at most 1 on each
    // axis. The same aim is recorded and given to the round, so both agree.
    const engine::Quat aim = turretQuat * QuatUtil::Euler(x, y, z);
    Record(1, EnemyToTurret.Get(), aim);
    // The shot is already counted and recorded at this point, so a unit without properties or with
    // a negative TurretID still shows up in ShotCount and Requests.
    if (!MyAIProps) return;
    const int id = MyAIProps->TurretID;
    if (id < 0) return;
    if (engine::GameObject* flash = MuzzleFlash.Get()) {
        // Switching off and on again restarts a flash that is still showing from the previous
        // round.
        flash->SetActive(false);
        flash->SetActive(true);
    }
    TurretBullet b;
    b.SenderPilot = MyPilot;
    b.SenderInstrument = this;
    b.TurretId = id;
    // An id beyond the table gives a round without damage instead of a read past the end.
    b.Damage = id < static_cast<int>(CommonDB::Missiles.size())
                   ? CommonDB::Missiles[static_cast<std::size_t>(id)].Damage
                   : 0.f;
    b.Speed = Speed;
    b.Position = muzzle;
    b.Rotation = aim;
    b.GoalBody = EnemyToTurret.Get();
    b.PlayerFiredMe = false;
    if (Munitions* m = Munitions::Me()) m->FireBullet(std::move(b));
}

// Without an enemy the missile leaves along the nose. The direction is taken from the unit's own
// position, though the missile starts at PrimMissileTrans when there is one.
void AIForce::LaunchPrimMissile(Instrument* enemy) {
    const engine::Vec3 from = transform()->Position();
    const engine::Quat rot = enemy ? safe_rotation::Look(transform()->Rotation(), enemy->transform()->Position() - from)
                                   : transform()->Rotation();
    ++MissileCount;
    // Set before the munitions are looked up, so a ground unit's turret turns after this target
    // even if no missile could be spawned.
    LastMissileTarget = enemy;
    LastMissileTime = engine::Time::Now();
    Record(2, enemy, rot);
    Munitions* m = Munitions::Me();
    if (!m || !MyAIProps) return;
    const engine::Vec3 at = (PrimMissileTrans ? PrimMissileTrans : transform())->Position();
    if (AbstractMissile* missile = m->SpawnMissile(at, rot)) {
        missile->Kind = "missile";  // a pooled copy may last have flown as the player's salvo
        missile->FireMissile(MyPilot, this, Speed, enemy, this, MyAIProps->MissileID, 1.f, 1.f);
    }
}

// Counts, records and shows one flare drop. The vector passed to the effect is 90 % of the unit's
// speed along its nose, for example 180 at a Speed of 200.
void AIForce::ShowFlaresEffect() {
    ++FlareCount;
    Record(4, nullptr, transform()->Rotation());
    Munitions::Tally("flare", Munitions::UnitKindOf(this), nullptr, false);
    Munitions::Effect(EffectName::Flare, transform(), transform()->Forward() * (0.9f * Speed));
}
