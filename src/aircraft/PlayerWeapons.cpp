/*
 * Runs the timers and shots of the player's weapons. ResetFromDatabase must come first, as it
 * loads intervals, damage and range for the current fighter and slots; FixedStep then advances the
 * timers, reads the held buttons and launches. A gun or missile shot picks its mount, passes a
 * round to Munitions, tells an online operation, takes its unit from the profile and refreshes the
 * display. The salvo and its camera effect run on as routines after the step that started them.
 */
#include "aircraft/MuzzleFlashBot.h"
#include "aircraft/PlayerWeapons.h"

#include <algorithm>

#include "aircraft/InputControls.h"
#include "aircraft/Player.h"
#include "aircraft/Fighter.h"
#include "aircraft/PlayerFighters.h"
#include "database/CommonDB.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "flow/GameManager.h"
#include "forces/SceneValues.h"
#include "forces/AIForce.h"
#include "forces/AbstractMissile.h"
#include "forces/CombatSounds.h"
#include "forces/MissionRoster.h"
#include "forces/Munitions.h"
#include "net/RealtimeManager.h"
#include "profile/GameClient.h"
#include "services/TarvikAnalytics.h"

using engine::Mathf;
using engine::QuatUtil;
using engine::VecUtil;

PlayerWeapons* PlayerWeapons::Me = nullptr;
// The hooks may stay unset: a missing SpawnSupport counts as no aircraft placed, a missing
// RemainingSupports as 0.
std::function<bool(int, int, int, int)> PlayerWeapons::SpawnSupport;
std::function<int()> PlayerWeapons::RemainingSupports;
std::function<void()> PlayerWeapons::RefreshWeaponDisplay;
std::function<bool(const engine::Vec3&)> PlayerWeapons::OnScreen;

namespace {
// Gives null for an id outside the table, such as -1. The pointer leads into the database vector,
// so use it at once and do not keep it across a reload.
const MissileData* Record(int id) {
    return id >= 0 && id < static_cast<int>(CommonDB::Missiles.size())
               ? &CommonDB::Missiles[static_cast<std::size_t>(id)]
               : nullptr;
}
// A missing record or a reload time of 0 or less gives the fallback, so Reload(-1, 5) is 5.
float Reload(int id, float fallback) {
    const MissileData* r = Record(id);
    return r && r->ReloadDur > 0 ? r->ReloadDur : fallback;
}
int Spend(int id) { return GameManager::Client ? GameManager::Client->SpendMissileAmmo(id) : 0; }
// An empty list gives null even for index 0; the launch code then uses the aircraft's own
// transform.
engine::Transform* Pylon(const std::vector<engine::Transform*>& pylons, int index) {
    return index >= 0 && index < static_cast<int>(pylons.size()) ? pylons[static_cast<std::size_t>(index)] : nullptr;
}
}  // namespace

// Without a client the stock reads 0, which holds back all five weapons.
int PlayerWeapons::Ammo(int id) { return GameManager::Client ? GameManager::Client->MissileAmmo(id) : 0; }

void PlayerWeapons::OnCreate() { Me = this; }
void PlayerWeapons::OnDestroy() {
    // Cleared just when it still points here, so destroying an older instance does not remove a
    // newer one.
    if (Me == this) Me = nullptr;
}

void PlayerWeapons::Refresh() {
    if (RefreshWeaponDisplay) RefreshWeaponDisplay();
}

void PlayerWeapons::ValidateSceneValues() {
    scene_values::Positive(SupportInterval, 10, "SupportInterval");
    scene_values::Positive(AntMissileInterval, 3, "AntMissileInterval");
    // The x scale has to stay above 0: at 0 the time in SecMissileCamEffect would never reach 1
    // and its loop would not end.
    scene_values::Positive(adjSecCamEffect, {1.f, 1.f}, "adjSecCamEffect");
    scene_values::Positive(curvSecCamEffect, engine::Curve::EaseInOut(0, 0, 1, 0), "curvSecCamEffect");
}

// Player::Me, its MyFighter, FighterUID and the three slot ids must be set before this call. An
// unknown fighter gets a damage factor of 1 and keeps the former LockRange.
void PlayerWeapons::ResetFromDatabase() {
    ValidateSceneValues();
    Me = this;
    ++Resets;
    Player* p = Player::Me;
    myFighter = p ? p->MyFighter : nullptr;
    const int uid = Player::FighterUID;
    const bool known = uid >= 0 && uid < static_cast<int>(CommonDB::Fighters.size());
    // FirePower is a percentage on top of the base: 25 gives a factor of 1.25.
    DamageMltplyr = known ? 1 + 0.01f * CommonDB::Fighters[static_cast<std::size_t>(uid)].FirePower : 1.f;
    if (known) LockRange = CommonDB::Fighters[static_cast<std::size_t>(uid)].Radar;
    TurretInterval = Reload(Player::Slot1UID, 0.1f);
    PrimInterval = Reload(Player::Slot2UID, 1.f);
    SecInterval = Reload(Player::Slot3UID, 5.f);
    MuzzleFlash = false;
    ShellRate = 0;
    // Gun, primary missile, support and flares start with full timers and can be used at once. The
    // salvo starts at 0, so its first launch waits a whole SecInterval.
    TurretTimer = TurretInterval;
    PrimMissleTimer = PrimInterval;
    SecMissleTimer = 0;
    SupportTimer = SupportInterval;
    AntMissileTimer = AntMissileInterval;
    SecCamEffPercent = 0;
    TurretEff = 0;
    PrimMissileIdx = SecMissileIdx = 0;
    InputControls::TurretButtonDown = InputControls::PrimMissleButtonDown = InputControls::SecMissleButtonDown = false;
    InputControls::CallSupport = InputControls::AntiMissile = false;
    Refresh();
}

// Outside the two strike modes, or with the player dead, the timers stand still as well as the
// weapons.
void PlayerWeapons::FixedStep() {
    if (GameManager::GameMode != GameMODE::Strike && GameManager::GameMode != GameMODE::StrikeEnding) return;
    Player* p = Player::Me;
    if (!p || p->IsDead) return;
    const float dt = engine::Time::Delta();
    SupportTimer += dt;
    AntMissileTimer += dt;
    // A gun or missile timer rests while its stock is empty and goes on from the same value when
    // units arrive.
    if (Ammo(Player::Slot1UID) > 0) TurretTimer += dt;
    if (Ammo(Player::Slot2UID) > 0) PrimMissleTimer += dt;
    if (Ammo(Player::Slot3UID) > 0) SecMissleTimer += dt;

    if (InputControls::TurretButtonDown) {
        if (Ammo(Player::Slot1UID) <= 0) {
            MuzzleFlash = false;
            ShellRate = 0;
        } else {
            if (TurretTimer >= TurretInterval) {
                // The timer restarts at 0 and drops any excess, so shots fall on whole steps: an
                // interval of 0.05 s with 0.02 s steps gives a round each 0.06 s.
                TurretTimer = 0;
                ShootTurret(Player::Slot1UID);
            }
            // Stays on between rounds while the button is held and stock remains, so the flash and
            // sound do not flicker with the timer. An interval of 0.1 s gives a ShellRate of 10.
            MuzzleFlash = true;
            ShellRate = TurretInterval > 0 ? 1 / TurretInterval : 0;
        }
        // Follows the button with easing: at 0.02 s steps it covers 6% of the remaining way, so 0,
        // 0.06, then about 0.116. The camera code reads it for its gun view.
        TurretEff = Mathf::Lerp(TurretEff, 1, Mathf::Clamp01(3 * dt));
    } else {
        MuzzleFlash = false;
        ShellRate = 0;
        TurretEff = Mathf::Lerp(TurretEff, 0, Mathf::Clamp01(3 * dt));
    }
    if (Ammo(Player::Slot2UID) > 0 && InputControls::PrimMissleButtonDown && PrimMissleTimer >= PrimInterval) {
        PrimMissleTimer = 0;
        LaunchPrimMissile(Player::Slot2UID);
    }
    if (Ammo(Player::Slot3UID) > 0 && InputControls::SecMissleButtonDown && SecMissleTimer >= SecInterval) {
        SecMissleTimer = 0;
        LaunchSecMissile(Player::Slot3UID);
    }
    if (InputControls::CallSupport) CallSupport();
    if (InputControls::AntiMissile && Ammo(FlareStock) > 0 && AntMissileTimer >= AntMissileInterval) {
        AntMissileTimer = 0;
        LaunchFlare();
    }
}

void PlayerWeapons::CallSupport() {
    const int remaining = RemainingSupports ? RemainingSupports() : 0;
    // Two remaining supports still allow a call, three refuse it.
    if (Ammo(SupportStock) <= 0 || remaining > 2 || SupportTimer < SupportInterval) return;
    // The wait restarts even when no aircraft can then be placed, so a held button does not try
    // again at each step.
    SupportTimer = 0;
    // The call costs a unit only when an aircraft was actually placed.
    if (SpawnSupport && SpawnSupport(Player::FighterUID, Player::Slot1UID, Player::Slot2UID, Player::Slot3UID)) {
        Spend(SupportStock);
        Munitions::CountShot("support");
    }
    Refresh();
}

namespace {
// In an online operation the other participants replay the player's shots.
// A gun burst is told once per the gun's reload: the receivers fire no faster.
void TellShot(int slot, const Instrument* target) {
    if (!MissionRoster::IsOnlineOperation()) return;
    // Starts far in the past so that the first burst is told at once.
    static double lastGun = -1e18;
    if (slot == 1) {
        const int gun = Player::Slot1UID;
        const double reload = gun >= 0 && gun < static_cast<int>(CommonDB::Missiles.size())
                                  ? CommonDB::Missiles[static_cast<std::size_t>(gun)].ReloadDur
                                  : 0.0;
        const double now = engine::Time::Now();
        // With a reload of 0.1 s, rounds at 1.00 and 1.06 send one message. If the clock has gone
        // back below lastGun, the first test fails and the shot is told, so a restarted clock does
        // not silence the gun. An unknown gun has reload 0 and tells each round.
        if (now >= lastGun && now - lastGun < reload) return;
        lastGun = now;
    }
    const std::string id = target && target->MyPilot ? target->MyPilot->id : std::string();
    RealtimeManager::SendShot(GameClient::MainId(), slot, id);
}
}  // namespace

// Fires one round without testing stock or timer; FixedStep does that before calling.
void PlayerWeapons::ShootTurret(int turretMissileNo) {
    Player* p = Player::Me;
    if (!p) return;
    engine::Random& rng = engine::SharedRandom();
    const engine::Transform* gun = myFighter && myFighter->TurretPos ? myFighter->TurretPos : p->transform();
    const MissileData* rec = Record(turretMissileNo);
    TurretBullet b;
    b.SenderPilot = p->MyPilot;
    b.SenderInstrument = p;
    b.TurretId = turretMissileNo;
    b.Damage = (rec ? rec->Damage : 0.f) * DamageMltplyr;
    b.Speed = p->Speed;
    Munitions* m = Munitions::Me();
    const float tplSpeed = m ? m->SampleBullet.Speed : 100.f;
    // The round flies with the aircraft's heading; the gun mount only gives the muzzle point.
    const engine::Quat rot = p->transform()->Rotation();
    // The round starts a hundredth of the template speed ahead of the muzzle: speed 100 puts it 1
    // unit forward.
    b.Position = gun->Position() + (rot * VecUtil::Forward) * (tplSpeed * 0.01f);
    // The three draws are separate declarations because C++ does not fix the order in which
    // function arguments are evaluated; this way x, y and z take the random numbers in a fixed
    // order.
    const float x = rng.Range(-0.2f, 0.2f), y = rng.Range(-0.2f, 0.2f), z = rng.Range(-0.2f, 0.2f);
    b.Rotation = rot * QuatUtil::Euler(x, y, z);
    b.GoalBody = p->LockedEnemy.Get();
    b.PlayerFiredMe = true;
    CombatSounds::PlayAt(CombatSound::Gun, b.Position);
    TellShot(1, p->LockedEnemy.Get());
    if (m) m->FireBullet(std::move(b));
    // The flash belongs to one gun mount. When the fighter changes, its parent no longer matches,
    // so it is destroyed and built anew on the current mount.
    engine::GameObject* flash = GunFlash.Get();
    if (!flash || flash->transform()->Parent() != gun) {
        if (flash) engine::GameObject::Destroy(flash);
        flash = MuzzleFlashBot::Build(const_cast<engine::Transform*>(gun), 1.6f);
        GunFlash = flash;
    }
    MuzzleFlashBot::Shoot(flash);
    // Assigned, not added, so steady fire does not build up the shake. Player::CameraLerp_Step
    // uses it and lets it fade.
    p->CamHitNoise = 0.0015f;
    Spend(turretMissileNo);
    Refresh();
}

void PlayerWeapons::LaunchPrimMissile(int primMissileNo) {
    Player* p = Player::Me;
    Munitions* m = Munitions::Me();
    if (!p || !m) return;
    const std::vector<engine::Transform*> none;
    const auto& pylons = myFighter ? myFighter->PrimMissilePos : none;
    // The index moves on before use: after a reset, four pylons fire in the order 1, 2, 3, 0. The
    // remainder also brings an index from a fighter with more pylons back into range.
    PrimMissileIdx = pylons.empty() ? 0 : (PrimMissileIdx + 1) % static_cast<int>(pylons.size());
    // A model without pylons launches from the aircraft itself.
    const engine::Transform* at = Pylon(pylons, PrimMissileIdx);
    if (!at) at = p->transform();
    AIForce* locked = p->LockedEnemy.Get();
    // The missile gets a target just when the lock has lasted the full LockDuration on a living
    // enemy; otherwise it is fired with none.
    const bool complete = locked && !locked->IsDead && locked->LockTimePassed >= CommonDB::LockDuration;
    AbstractMissile* missile = m->SpawnMissile(at->Position(), p->transform()->Rotation());
    missile->Kind = "missile";
    TellShot(2, complete ? locked : nullptr);
    missile->FireMissile(p->MyPilot, p, p->Speed, complete ? locked : nullptr, p, primMissileNo, DamageMltplyr,
                         p->DFCPercent);
    if (myFighter) myFighter->HidePylon(true, PrimMissileIdx, 0.5f * Reload(primMissileNo, 1.f));
    Spend(primMissileNo);
    Refresh();
}

// Rebuilds the list from living enemies in sight, in the air and on the ground, at a distance up
// to and including LockRange. Without a player or roster it stays empty.
void PlayerWeapons::RefreshEnemyInsightList() {
    AllInsightEnemies.clear();
    Player* p = Player::Me;
    MissionRoster* mm = MissionRoster::Current;
    if (!p || !mm) return;
    const engine::Vec3 me = p->transform()->Position();
    for (auto* list : {&mm->AIAirForces, &mm->AIGroundForces})
        for (auto& h : *list) {
            AIForce* u = h.Get();
            if (!u || u->IsDead || !u->IsInsight || u->Team() == p->Team()) continue;
            if (VecUtil::Distance(u->transform()->Position(), me) > LockRange) continue;
            AllInsightEnemies.push_back(u);
        }
}

void PlayerWeapons::LaunchSecMissile(int secMissileNo) {
    // The list is made once for the whole salvo; the delayed missiles pick their targets from it.
    RefreshEnemyInsightList();
    const int n = std::min(Ammo(secMissileNo), 4);
    // Up to four missiles start after 0.5, 0.7, 0.9 and 1.1 s. Stock is not taken here: each
    // missile takes its own unit when it leaves.
    for (int i = 0; i < n; ++i) StartRoutine(LunchOneMissile(0.5f + 0.2f * static_cast<float>(i)));
    StartRoutine(SecMissileCamEffect());
}

engine::Routine PlayerWeapons::LunchOneMissile(float delay) {
    co_await engine::WaitSeconds(delay);
    // Player, munitions and slot id are read after the wait, since they can change while the
    // routine sleeps.
    Player* p = Player::Me;
    Munitions* m = Munitions::Me();
    const int id = Player::Slot3UID;
    // The stock may have run out while the salvo was waiting: it never goes below 0.
    if (!p || p->IsDead || !m || Ammo(id) <= 0) co_return;
    const std::vector<engine::Transform*> none;
    const auto& pylons = myFighter ? myFighter->SecMissilePos : none;
    SecMissileIdx = pylons.empty() ? 0 : (SecMissileIdx + 1) % static_cast<int>(pylons.size());
    const engine::Transform* at = Pylon(pylons, SecMissileIdx);
    if (!at) at = p->transform();
    AIForce* target = nullptr;
    // Entries may have died or gone since the list was made: skip to a live one.
    for (std::size_t tries = 0; tries < AllInsightEnemies.size() && !target; ++tries) {
        // The index carries over between missiles and spreads the salvo: three living targets from
        // index 0 are taken as 1, 2, 0, 1. An empty list skips the loop and so avoids a remainder
        // by 0.
        SecMissileEnemyIdx = (SecMissileEnemyIdx + 1) % static_cast<int>(AllInsightEnemies.size());
        AIForce* e = AllInsightEnemies[static_cast<std::size_t>(SecMissileEnemyIdx)].Get();
        if (e && !e->IsDead) target = e;
    }
    if (target) target->SecLockTimePassed = 3;
    AbstractMissile* missile = m->SpawnMissile(at->Position(), p->transform()->Rotation());
    missile->Kind = "salvo";
    TellShot(3, target);
    missile->FireMissile(p->MyPilot, p, p->Speed, target, p, id, DamageMltplyr, p->DFCPercent);
    if (myFighter) myFighter->HidePylon(false, SecMissileIdx, 0.5f * Reload(id, 5.f));
    Spend(id);
    Refresh();
}

// Plays the curve over a time scaled by x and a strength scaled by y: an x of 2 ends it after half
// a second.
engine::Routine PlayerWeapons::SecMissileCamEffect() {
    const double start = engine::Time::Now();
    float prev = 0;
    while (true) {
        co_await engine::NextFrame{};
        // Tests the previous frame's time, so the value at the curve's end is shown for a frame
        // before the reset to 0.
        if (prev >= 1) break;
        const float t = static_cast<float>(engine::Time::Now() - start) * adjSecCamEffect.x;
        SecCamEffPercent = curvSecCamEffect.Evaluate(t) * adjSecCamEffect.y;
        prev = t;
    }
    SecCamEffPercent = 0;
}

void PlayerWeapons::LaunchFlare() {
    Player* p = Player::Me;
    if (!p) return;
    // Certain decoy: every missile aimed at the player loses it.
    if (Munitions* m = Munitions::Existing()) m->DecoyMissilesAimedAt(p);
    Munitions::Tally("flare", "player", nullptr, false);
    TellShot(4, nullptr);
    // Four bursts over 0.6 s belong to one launch and cost a single unit. Each looks up the player
    // again, as the aircraft may be gone by then.
    for (double d : {0.0, 0.2, 0.4, 0.6}) Invoke([this] { ShowFlaresEffect(); }, d);
    Spend(FlareStock);
    TarvikAnalytics::MakeUse("antimissile");
    Refresh();
}

void PlayerWeapons::ShowFlaresEffect() {
    if (Player* p = Player::Me)
        Munitions::Effect(EffectName::Flare, p->transform(), p->transform()->Forward() * p->Speed);
}
