/*
 * Runs a sandbox strike and measures it. OnFirstRun puts the game into the strike and clears the
 * counters, Update handles the keys, and FixedStep counts broken poses, sets each unit's IsInsight
 * flag and feeds the player's state into a running hash. The hash and counters are file-level
 * state shared with TrajectoryMeter, which calls the same static methods, so a run needs one of
 * the two: both together would add each step twice.
 */
#include "app/SandboxDirector.h"

#include <cmath>
#include <cstring>

#include "aircraft/FreeInspectorCamera.h"
#include "aircraft/Player.h"
#include "aircraft/PlayerFighters.h"
#include "engine/app/Services.h"
#include "engine/math/Random.h"
#include "engine/platform/Input.h"
#include "engine/platform/Window.h"
#include "engine/scene/GameObject.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "forces/AIForce.h"
#include "forces/MissionRoster.h"
#include "engine/scene/MathUtil.h"

namespace {
std::uint64_t hash_ = 1469598103934665603ull;  // FNV-1a offset basis
long long steps_ = 0;
long long nonFinite_ = 0;

bool Finite(const engine::Transform* t) {
    const engine::Vec3 p = t->Position();
    const engine::Quat q = t->Rotation();
    for (float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z})
        if (!std::isfinite(v)) return false;
    return true;
}

// Feeds the raw bits, lowest byte first: 1.0f (0x3f800000) goes in as 00, 00, 80, 3f. Bits are
// stricter than values, as 0 and -0 compare equal but hash differently. Order counts too, so a
// reordered field list gives another hash.
void Mix(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        hash_ ^= (bits >> (8 * i)) & 0xffu;
        hash_ *= 1099511628211ull;
    }
}

bool Pressed(const engine::IInput& in, const char* key, const char* pad) { return in.GetKeyDown(key) || in.GetKeyDown(pad); }
}  // namespace

std::uint64_t SandboxDirector::TrajectoryHash() { return hash_; }
long long SandboxDirector::TrajectorySteps() { return steps_; }
long long SandboxDirector::NonFinite() { return nonFinite_; }

void SandboxDirector::OnFirstRun() {
    GameManager::GameMode = GameMODE::Strike;
    if (LevelManager::Me) LevelManager::Me->LevelStrikeBegins();
    // PlayerPref, or any view but these two, leaves the player's stored camera in charge.
    if (FirstView == CameraView::Cockpit || FirstView == CameraView::ThirdPerson) {
        // This run only: the stored choice stays as it was.
        if (Player::Me) Player::Me->PlayerPrefCamera = static_cast<int>(FirstView);
    }
    Player::SetCamView(CameraView::PlayerPref);
    ResetTrajectory();
}

void SandboxDirector::ResetTrajectory() {
    hash_ = 1469598103934665603ull;
    steps_ = 0;
    nonFinite_ = 0;
}

void SandboxDirector::AddTrajectoryStep() {
    const Player* p = Player::Me;
    if (!p || GameManager::GameMode != GameMODE::Strike) return;
    const engine::Vec3 pos = p->transform()->Position();
    const engine::Quat rot = p->transform()->Rotation();
    // Speed joins the seven pose floats, so two runs that differ in speed alone already get
    // different hashes.
    for (float v : {pos.x, pos.y, pos.z, rot.w, rot.x, rot.y, rot.z, p->Speed}) Mix(v);
    ++steps_;
}

void SandboxDirector::Update() {
    const engine::Services& k = engine::Kernel();
    if (k.window && k.window->Height() > 0) Player::ScreenAspect = float(k.window->Width()) / float(k.window->Height());
    const engine::IInput* in = k.input;
    if (!in || !Player::Me) return;
    // Any view other than the cockpit, the free inspector included, switches to the cockpit.
    if (Pressed(*in, "c", "pad:rightstick"))
        Player::SetCamView(Player::GetCamView() == CameraView::Cockpit ? CameraView::ThirdPerson : CameraView::Cockpit);
    if (Pressed(*in, "v", "pad:guide") && Player::Me->Fighters)
        Player::Me->Fighters->SpecialManouver(engine::SharedRandom().Range(0, 2) == 0 ? -1 : 1);
    if (in->GetKeyDown("b")) WatchNextGroundUnit();
}

void SandboxDirector::WatchNextGroundUnit() {
    Player* p = Player::Me;
    MissionRoster* mm = MissionRoster::Current;
    if (!p || !p->FreeCamera || !mm) return;
    const auto& units = mm->AIGroundForces;
    // Starts one past the last watched unit and ends on that unit itself, so a sole survivor is
    // found again. watched_ begins at the largest size_t, and adding 1 wraps to 0, so the first
    // press tries unit 0. An empty list never enters the loop, which keeps the modulo from
    // dividing by zero.
    for (std::size_t k = 1; k <= units.size(); ++k) {
        const std::size_t i = (watched_ + k) % units.size();
        AIForce* u = units[i].Get();
        if (!u || u->IsDead) continue;
        watched_ = i;
        // From behind and to the right, a little above: the turret's turn and elevation both show.
        p->FreeCamera->pos = engine::Vec3(14, 7, -16);
        p->FreeCamera->SetAirForce(u);
        Player::SetCamView(CameraView::FreeInspector);
        return;
    }
}

void SandboxDirector::FixedStep() {
    const Player* p = Player::Me;
    if (GameManager::GameMode == GameMODE::Strike) {
        // Counted per step: one aircraft broken for 50 steps adds 50.
        if (p && !Finite(p->transform())) ++nonFinite_;
        // Without a player these are mere placeholders: the test on p below then makes IsInsight
        // false before the angle is worked out.
        const engine::Vec3 eye = p ? p->transform()->Position() : engine::Vec3(0.f);
        const engine::Vec3 look = p ? p->transform()->Forward() : engine::Vec3(0, 0, 1);
        if (MissionRoster* mm = MissionRoster::Current)
            for (auto* list : {&mm->AIAirForces, &mm->AIGroundForces})
                for (auto& h : *list)
                    if (AIForce* u = h.Get()) {
                        if (!Finite(u->transform())) ++nonFinite_;
                        // What the HUD markers would say: in front, inside the view's cone.
                        u->IsInsight = p && !u->IsDead &&
                                       engine::VecUtil::Angle(look, u->transform()->Position() - eye) < 30.f;
                    }
    }
    AddTrajectoryStep();
}
