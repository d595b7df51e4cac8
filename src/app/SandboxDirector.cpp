#include "app/SandboxDirector.h"

#include <cstring>

#include "aircraft/Player.h"
#include "aircraft/PlayerFighters.h"
#include "engine/app/Services.h"
#include "engine/math/Random.h"
#include "engine/platform/Input.h"
#include "engine/platform/Window.h"
#include "engine/scene/GameObject.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"

namespace {
std::uint64_t hash_ = 1469598103934665603ull;  // FNV-1a offset basis
long long steps_ = 0;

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

void SandboxDirector::OnFirstRun() {
    GameManager::GameMode = GameMODE::Strike;
    if (LevelManager::Me) LevelManager::Me->LevelStrikeBegins();
    if (FirstView == CameraView::Cockpit || FirstView == CameraView::ThirdPerson) {
        // This run only: the stored choice stays as it was.
        if (Player::Me) Player::Me->PlayerPrefCamera = static_cast<int>(FirstView);
    }
    Player::SetCamView(CameraView::PlayerPref);
    hash_ = 1469598103934665603ull;
    steps_ = 0;
}

void SandboxDirector::Update() {
    const engine::Services& k = engine::Kernel();
    if (k.window && k.window->Height() > 0) Player::ScreenAspect = float(k.window->Width()) / float(k.window->Height());
    const engine::IInput* in = k.input;
    if (!in || !Player::Me) return;
    if (Pressed(*in, "c", "pad:rightstick"))
        Player::SetCamView(Player::GetCamView() == CameraView::Cockpit ? CameraView::ThirdPerson : CameraView::Cockpit);
    if (Pressed(*in, "v", "pad:guide") && Player::Me->Fighters)
        Player::Me->Fighters->SpecialManouver(engine::SharedRandom().Range(0, 2) == 0 ? -1 : 1);
}

void SandboxDirector::FixedStep() {
    const Player* p = Player::Me;
    if (!p || GameManager::GameMode != GameMODE::Strike) return;
    const engine::Vec3 pos = p->transform()->Position();
    const engine::Quat rot = p->transform()->Rotation();
    for (float v : {pos.x, pos.y, pos.z, rot.w, rot.x, rot.y, rot.z, p->Speed}) Mix(v);
    ++steps_;
}
