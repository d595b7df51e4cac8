#include "missions/CareerWorld.h"

#include <algorithm>
#include <cmath>

#include "aircraft/InputControls.h"
#include "aircraft/Player.h"
#include "core/GameState.h"
#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "flow/GameManager.h"
#include "forces/AIAirForce.h"
#include "forces/AIForce.h"
#include "forces/PilotIds.h"
#include "menus/GUIManager.h"
#include "missions/LastKillManager.h"
#include "missions/MissionManager.h"
#include "missions/MissionSounds.h"
#include "missions/WidgetStrike.h"
#include "profile/GameClient.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikDebug.h"

namespace {
// The objective lines of the tutorial live with its texts, the career's with the career's.
std::string ScriptText(const std::string& key) {
    // A lookup that returns its own key counts as a miss, so the career text wins when both tables
    // hold the key.
    const std::string career = GameDic::careerScript(key);
    return career != key ? career : GameDic::tutScript(key);
}

std::string SpeakerName(ASSISTANT assistant) {
    switch (assistant) {
        case ASSISTANT::Girl: return GameDic::careerScript("girl_name");
        case ASSISTANT::Pilot: return GameDic::careerScript("david_name");
        case ASSISTANT::Ground: return GameDic::careerScript("ground_name");
        case ASSISTANT::Enemy: return GameDic::careerScript("kevil_name");
        case ASSISTANT::Admiral: return GameDic::careerScript("admiral_name");
        case ASSISTANT::Blank: break;
    }
    return "";
}

std::string PortraitName(ASSISTANT assistant) {
    // The order has to match the values of ASSISTANT, since the enum value is the index; a value
    // outside 0 to 5 falls back to Blank.
    static const char* names[] = {"Blank", "Girl", "Pilot", "Ground", "Enemy", "Admiral"};
    const int i = static_cast<int>(assistant);
    return std::string("portrait ") + (i >= 0 && i < 6 ? names[i] : names[0]);
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains the token is not
    // expanded again. The token must not be empty, or the loop would never end.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// Null for a uid outside the fighter table, so callers need their own fallback values. The result
// points into the table and is meant for immediate use.
const FighterData* FighterRow(int uid) {
    return uid >= 0 && uid < static_cast<int>(CommonDB::Fighters.size())
               ? &CommonDB::Fighters[static_cast<std::size_t>(uid)]
               : nullptr;
}
}  // namespace

CareerWorld::CareerWorld(MissionManager& mm) : mm_(mm) {
    wayPoint_ = engine::GameObject::Create("CareerWayPoint");
    // The hook captures this world, so it must not outlive it; the destructor clears it. It yields
    // null while the waypoint is inactive.
    Player::ActiveWayPoint = [this]() -> const engine::Transform* {
        return wayActive_ && wayPoint_ ? wayPoint_->transform() : nullptr;
    };
}

CareerWorld::~CareerWorld() { Player::ActiveWayPoint = nullptr; }

void CareerWorld::Step(float dt) {
    const Player* p = Player::Me;
    // Counts how long some enemy has been locked without a break. A direct change from one target
    // to another keeps the count running; losing the lock or the player resets it to zero.
    lockTime_ = p && p->LockedEnemy ? lockTime_ + dt : 0.f;
    // Unscaled time lets the dialog expire even when game time is slowed or stopped. With
    // AutoDismissDialogs the limit is 0, so the next step closes it.
    if (dialogOpen_ &&
        engine::Time::UnscaledTime() - dialogAt_ >= (MissionManager::AutoDismissDialogs ? 0.0 : MessageSeconds))
        dialogOpen_ = false;
}

bool CareerWorld::PilotReady() { return GameState::Mode == GameMODE::Strike; }

std::string CareerWorld::FillNames(std::string text) {
    // The player's own name as the screens show it (the server's user name is
    // "-" until an account exists).
    ReplaceAll(text, "#PLAYERNAME#",
               GameManager::Client ? GUIManager::LangFix(GameManager::Client->name) : std::string());
    ReplaceAll(text, "#PILOTNAME#", GameDic::careerScript("david_name"));
    ReplaceAll(text, "#GROUNDNAME#", GameDic::careerScript("ground_name"));
    ReplaceAll(text, "#ENEMYNAME#", GameDic::careerScript("kevil_name"));
    ReplaceAll(text, "#ADMIRALNAME#", GameDic::careerScript("admiral_name"));
    return text;
}

// The overlay keeps track of its own message, so that path leaves dialogOpen_ alone; DialogOpen
// combines both states.
void CareerWorld::Show(ASSISTANT assistant, const std::string& text) {
    TarvikDebug::Log("Message: " + text);
    // Without the overlay on screen the message only goes to the log and closes itself.
    if (WidgetStrike::CanShowMessages()) {
        WidgetStrike::Me->OpenMessage(SpeakerName(assistant), text, PortraitName(assistant));
        return;
    }
    dialogOpen_ = true;
    dialogAt_ = engine::Time::UnscaledTime();
}

void CareerWorld::ShowDialog(ASSISTANT assistant, const std::string& message) {
    // The key is looked up first, because the name tokens stand in the text and not in the key.
    Show(assistant, FillNames(GameDic::careerScript(message)));
}

bool CareerWorld::DialogOpen() { return dialogOpen_ || (WidgetStrike::Me && WidgetStrike::Me->MessageOpen()); }

void CareerWorld::SetObjective(const std::string& objective) {
    MissionManager::Objective = ScriptText(objective);
    TarvikDebug::Log("Objective: " + MissionManager::Objective);
}

void CareerWorld::ShowCheckpoint() {
    TarvikDebug::Log("Checkpoint " + std::to_string(MissionManager::CheckPoint));
    MissionSounds::Play(MissionSounds::Cue::CheckPoint);
    WidgetStrike::ShowCheckpointEffect(GameDic::tr(std::string_view("checkpoint")));
}

void CareerWorld::RestoreHealth() {
    if (Player* p = Player::Me) p->Hitpoint = p->MaxHitpoint();
}

void CareerWorld::SetWayPoint(const engine::Vec3& at, bool active) {
    wayActive_ = active;
    if (wayPoint_) wayPoint_->transform()->SetPosition(at);
    // Forgets the last position, so the path flown before this waypoint was set cannot count as
    // reaching it.
    havePos_ = false;
}

// Takes the point of the flown segment closest to the waypoint. Flying from (0,0,0) to (0,0,20)
// past (3,0,10) gives u = 200/400 = 0.5 and the point (0,0,10); the squared distance 9 is below
// 16, so it is reached although both ends are over 10 units away. The sound plays on every call
// that returns true.
bool CareerWorld::WayPointReached(const engine::Vec3& at) {
    const Player* p = Player::Me;
    if (!p) return false;
    const engine::Vec3 now = p->transform()->Position();
    const engine::Vec3 from = havePos_ ? lastPos_ : now;
    lastPos_ = now;
    havePos_ = true;
    // Within 4 units of the segment flown since the last step: a fast aircraft cannot pass through.
    const engine::Vec3 seg = now - from;
    const float len2 = engine::VecUtil::SqrMagnitude(seg);
    // On the first test, or when the player has not moved, the segment has no length; u stays 0
    // and avoids a division by zero.
    const float u = len2 > 0 ? std::clamp(glm::dot(at - from, seg) / len2, 0.f, 1.f) : 0.f;
    const bool reached = engine::VecUtil::SqrMagnitude(from + seg * u - at) < 16.f;
    if (reached) MissionSounds::Play(MissionSounds::Cue::WayPoint);
    return reached;
}

void CareerWorld::Teleport(const engine::Vec3& to) {
    if (Player* p = Player::Me) p->transform()->SetPosition(to);
}

// Returns the index of the new group, which is valid even if nothing spawned. Units that fail to
// spawn are left out, so GroupSize counts those that really appeared.
int CareerWorld::SpawnFight(const CareerTask& task, int team) {
    groups_.emplace_back();
    auto& group = groups_.back();
    engine::Random& rng = engine::SharedRandom();
    const Player* p = Player::Me;
    for (const AIProp& b : task.Batches) {
        engine::Vec3 base = b.Position;
        // Without a player the offset is used as level coordinates. Otherwise x, y and z run along
        // the player's right, up and forward axes, so z = 200 lies 200 units ahead of the nose.
        if (b.Relative == RelativeTo::relPlyr && p) {
            const engine::Transform* t = p->transform();
            base = t->Position() + t->Forward() * b.Position.z + t->Right() * b.Position.x + t->Up() * b.Position.y;
            // Aircraft ignore the height from the offset and start within 15 units of the player's
            // altitude: at 80 that is 65 to 95. The roll is made once per batch.
            if (b.IsAir()) base.y = t->Position().y + 50.f * rng.Range(-0.3f, 0.3f);
        }
        const FighterData* rec = FighterRow(b.UID);
        // Only aircraft use this value; ground units get fixed ranges below.
        const float radar = rec ? rec->Radar : 1000.f;
        for (int i = 0; i < b.Count; ++i) {
            const std::string name = GameDic::careerScript(b.Name);
            auto pilot = std::make_shared<Pilot>(name, b.IsAir() ? PilotIds::AIAir() : PilotIds::AIGround(), team,
                                                 PILOT::AI, AI_MODE::Patroling);
            // Each unit rolls its own durations within 20 percent, so a PatrolDur of 10 becomes 8
            // to 12 and a batch does not change mode in step.
            const float patrol = b.PatrolDur * rng.Range(0.8f, 1.2f), chase = b.ChaseDur * rng.Range(0.8f, 1.2f);
            // An aircraft set to 0.5 gets 0.3 to 0.7, and never less than 0.2. Ground units keep
            // the scripted value, limited to 0 to 1.
            const float diff = b.IsAir() ? std::clamp(b.AIDifficulty + rng.Range(-0.2f, 0.2f), 0.2f, 1.f)
                                         : std::clamp(b.AIDifficulty, 0.f, 1.f);
            // Evade and AA intervals of zero or less are passed on as -1. An aircraft with radar
            // 1000 gets the ranges 500 and 1000.
            auto props = std::make_shared<InstrumentProps>(
                b.UID, b.HP, b.TurretId, b.MissileId, -1, patrol, chase, b.TurretIntrvl, b.MslIntrvl, -1.f,
                b.EvadeIntrvl > 0 ? b.EvadeIntrvl : -1.f, b.AAIntrvl > 0 ? b.AAIntrvl : -1.f, b.IsAir() ? 30.f : 90.f,
                b.IsAir() ? 60.f : 90.f, b.IsAir() ? radar / 2 : 500.f, b.IsAir() ? radar : 800.f, diff);
            const engine::Vec3 at = MissionManager::GenericSpawnPoin(b.Media, base, b.SpreadDist);
            AIForce* u = b.IsAir() ? static_cast<AIForce*>(mm_.SpawnAIAirForce(pilot, at, props))
                                   : mm_.SpawnAIGroundForce(pilot, at, props);
            if (u) group.emplace_back(u);
        }
    }
    return static_cast<int>(groups_.size()) - 1;
}

int CareerWorld::GroupSize(int group) {
    return group >= 0 && group < static_cast<int>(groups_.size())
               ? static_cast<int>(groups_[static_cast<std::size_t>(group)].size())
               : 0;
}

// A handle that yields null counts as not alive, just like a unit marked dead. An unknown index
// gives 0.
int CareerWorld::GroupAlive(int group) {
    if (group < 0 || group >= static_cast<int>(groups_.size())) return 0;
    const auto& g = groups_[static_cast<std::size_t>(group)];
    return static_cast<int>(std::count_if(g.begin(), g.end(), [](const auto& h) {
        const AIForce* u = h.Get();
        return u && !u->IsDead;
    }));
}

void CareerWorld::RemoveGroup(int group) {
    if (group < 0 || group >= static_cast<int>(groups_.size())) return;
    // Cleared allies leave silently: their slots are free again, no death is reported.
    for (auto& h : groups_[static_cast<std::size_t>(group)])
        if (AIForce* u = h.Get()) engine::GameObject::Destroy(u->gameObject());
    // The group is emptied but its slot stays, so the indexes of later groups do not shift.
    groups_[static_cast<std::size_t>(group)].clear();
}

int CareerWorld::RemainingEnemies() { return mm_.RemainingEnemies(); }

void CareerWorld::End(END_REASON reason) { mm_.EndMission(reason, END_CAM::FarCamera, 0); }

bool CareerWorld::KillCameraShowing() { return LastKillManager::IsShowing; }

void CareerWorld::MarkFinished() { TarvikAnalytics::SetTag("tut_finished", 1); }

void CareerWorld::ShowMessage(const std::string& key) { Show(ASSISTANT::Girl, FillNames(GameDic::tutScript(key))); }

void CareerWorld::ShowHint(const std::string& hint, bool on) {
    TarvikDebug::Log("Hint " + hint + (on ? " on" : " off"));
}

void CareerWorld::InitInput() { InputControls::Initialize(); }

std::string CareerWorld::InputHint() {
    switch (InputControls::InputMethod) {
        case INPUT_METHOD::TouchLook: return "tutHandTouch";
        case INPUT_METHOD::JoyPad: return "tutHandJoy";
        case INPUT_METHOD::Accelerometer: return "tutAccel";
        default: return "tutKeyboard";
    }
}

// The joypad has its own hint in InputHint but shares the default message here.
std::string CareerWorld::InputMessage() {
    switch (InputControls::InputMethod) {
        case INPUT_METHOD::TouchLook: return "tut_2";
        case INPUT_METHOD::Accelerometer: return "tut_2.2";
        default: return "tut_2.1";
    }
}

// Each axis is tested alone: 0.08 and 0.09 together do not count as movement.
bool CareerWorld::StickMoved() {
    return std::fabs(InputControls::Axis.x) > 0.1f || std::fabs(InputControls::Axis.y) > 0.1f;
}

void CareerWorld::SpawnTarget() {
    const Player* p = Player::Me;
    if (!p) return;
    const engine::Transform* t = p->transform();
    const engine::Vec3 at = t->Position() + t->Forward() * (1000.f * CommonDB::FighterSpeedMltplyr);
    const FighterData* rec = FighterRow(0);
    const float radar = rec ? rec->Radar : 1000.f;
    auto pilot = std::make_shared<Pilot>(rec ? rec->Name : std::string("Target"), PilotIds::AISupport(), 1, PILOT::AI,
                                         AI_MODE::Patroling);
    // Same argument order as in SpawnFight: no turret or missile id, a patrol of 100 against a
    // chase of 0.1, and difficulty 0.1.
    auto props = std::make_shared<InstrumentProps>(0, 1000.f, -1, -1, -1, 100.f, 0.1f, 2.f, 5.f, 30.f, -1.f, -1.f, 30.f,
                                                   60.f, radar / 2, radar, 0.1f);
    if (AIForce* u = mm_.SpawnAIAirForce(pilot, at, props, t->Forward())) target_ = engine::Handle<AIForce>(u);
    else TarvikDebug::LogError("Tutorial: the target could not be spawned");
}

// A missing target counts as dead, so a failed first spawn does not hold up a caller waiting for
// the kill. Ask only after SpawnTarget, since the answer is also true before it.
bool CareerWorld::TargetDead() {
    const AIForce* u = target_.Get();
    return !u || u->IsDead;
}

void CareerWorld::ShowNamePopup() {
    if (!MissionManager::AutoDismissDialogs && GameManager::Screens)
        GameManager::Screens->ShowPopupMessage(POPUP::ChangeName, "");
}
