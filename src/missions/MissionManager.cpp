/*
 * Carries one mission from setup to payout. InitMission clears the shared tallies, builds the
 * player and the world, prepares the operation's own part and starts StrikeBegins, which waits for
 * the intro and turns the mode to Strike; from then on FixedStep drives waves, scripts and crash
 * checks. Deaths enter through UnitDied, which leads to the tallies and score and may end the
 * mission. EndMission accepts one reason per mission, and its routine pays the results before the
 * end screen opens. Much of this hangs on GameState::Mode and the ended_ and paid_ flags.
 */
#include "missions/MissionManager.h"
#include "missions/StrikeScreens.h"

#include <algorithm>
#include <cmath>

#include "aircraft/MuzzleFlashBot.h"
#include "aircraft/FighterModels.h"
#include "aircraft/Player.h"
#include "aircraft/PlayerSpawn.h"
#include "core/GameState.h"
#include "engine/app/Services.h"
#include "engine/platform/Storage.h"
#include "database/CommonDB.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "forces/AIAirForce.h"
#include "forces/AIForce.h"
#include "forces/PilotIds.h"
#include "missions/CareerRunner.h"
#include "missions/CareerScript.h"
#include "net/ServerManager.h"
#include "missions/CareerWorld.h"
#include "missions/LastKillManager.h"
#include "missions/MissionSounds.h"
#include "missions/RadioCalls.h"
#include "missions/WidgetStrike.h"
#include "database/GameDic.h"
#include "missions/WidgetStrikeBegin.h"
#include "missions/TutorialRunner.h"
#include "profile/GameClient.h"
#include "profile/PacketManager.h"
#include "services/TarvikDebug.h"

MissionManager* MissionManager::Me = nullptr;
int MissionManager::MissionScore = 0;
int MissionManager::EnemySpawned = 0, MissionManager::EnemyKilled = 0;
int MissionManager::EnemyFighterSpawned = 0, MissionManager::EnemyFighterKilled = 0;
int MissionManager::AllySpawned = 0, MissionManager::AllyKilled = 0;
int MissionManager::AllyFighterSpawned = 0, MissionManager::AllyFighterKilled = 0;
int MissionManager::WaveNo = 0;
double MissionManager::StrikeStartTime = 0;
END_REASON MissionManager::EndReason = END_REASON::Defeat;
bool MissionManager::SkipIntro = false;
bool MissionManager::AutoDismissDialogs = false;
std::function<void(END_REASON)> MissionManager::ResultsOpened;
std::function<void()> MissionManager::StrikeStarted;
int MissionManager::LastPrize = 0;
std::string MissionManager::Objective;
int MissionManager::ResultGold = 0;
int MissionManager::ResultXP = 0;

MissionManager::MissionManager() = default;
MissionManager::~MissionManager() = default;

void MissionManager::OnCreate() {
    Me = this;
    ServerManager::CareerScriptValid = [](const std::string& script, std::string& why) {
        const std::vector<CareerError> errors = CareerScript::CheckDownload(script);
        // Reports the first broken rule and the count, and leaves why untouched for a valid
        // script.
        if (!errors.empty()) why = errors.front().Text() + " (" + std::to_string(errors.size()) + " broken rules)";
        return errors.empty();
    };
    RegisterStrikeScreens();
    Register();
    WireRealtimeHooks();
}

void MissionManager::OnDestroy() {
    if (Me == this) Me = nullptr;
    MissionSounds::Reset();
    RadioCalls::Reset();
    if (MissionRoster::Current == this) MissionRoster::Current = nullptr;
    // The active waypoint is static and would outlast this manager's world.
    if (world_) Player::ActiveWayPoint = nullptr;
}

// Makes the manager ready for another mission: without clearing ended_ and paid_, EndMission and
// ApplyResults would refuse to run. WaveNo is left alone here; InitMission loads it for endless
// missions.
void MissionManager::BeginMissionState() {
    GameState::Mode = GameMODE::StrikeBegining;
    WidgetStrike::NextWaveEffects.clear();
    MissionScore = 0;
    ResultGold = ResultXP = 0;
    EvadeEnergy = 1;
    EnemySpawned = EnemyKilled = EnemyFighterSpawned = EnemyFighterKilled = 0;
    AllySpawned = AllyKilled = AllyFighterSpawned = AllyFighterKilled = 0;
    DeathReports.clear();
    ended_ = paid_ = false;
    LastPrize = 0;
}

// Places teams on a ring around the origin, 45 degrees apart, and their members side by side along
// the ring, 50 units from slot to slot. With a speed factor of 1, team 0 at pos 2 has slot -1 and
// gets x = 2000, z = -50. Positions above 6 are clamped and share the last slot.
engine::Vec3 MissionManager::TeamPos(int team, int pos) {
    static constexpr int k[] = {0, 1, -1, 2, -2, 3, -3};
    const float slot = static_cast<float>(k[std::clamp(pos, 0, 6)]);
    const float a = static_cast<float>(team) * 6.283f * 0.125f;
    const float r = 2000.f * CommonDB::FighterSpeedMltplyr;
    const float minAlt = LevelManager::Me ? LevelManager::Me->Data().MinAltitude : 300.f;
    return {r * std::cos(a) - 50.f * slot * std::sin(a), minAlt + 10.f * engine::SharedRandom().Range(-1.f, 1.f),
            r * std::sin(a) + 50.f * slot * std::cos(a)};
}

// Scatters the point by up to spread on each axis, then fits it to the terrain; media other than
// Air and Ground gets the scatter only.
engine::Vec3 MissionManager::GenericSpawnPoin(const std::string& media, engine::Vec3 p, float spread) {
    engine::Random& rng = engine::SharedRandom();
    p.x += spread * rng.Range(-1.f, 1.f);
    p.y += spread * rng.Range(-1.f, 1.f);
    p.z += spread * rng.Range(-1.f, 1.f);
    if (media != "Air" && media != "Ground") return p;
    const LevelManager* lm = LevelManager::Me;
    const float size = lm ? lm->Data().TerrainSize : 1000.f;
    p.x = std::clamp(p.x, -size, size);
    p.z = std::clamp(p.z, -size, size);
    // Sampled after the clamp, so the height belongs to the final x and z.
    const float ground = lm ? lm->TerrainY(p) : 0.f;
    if (media == "Ground") {
        p.y = ground;
    } else if (p.y < ground + 40.f) {
        // Keeps 40 units of clearance: over ground at 120, a height of 130 becomes 160.
        p.y = ground + 40.f;
    } else if (lm) {
        p.y = std::min(p.y, lm->Data().MaxAltitude);
    }
    return p;
}

namespace {
// The look of a fighter row below an AI aircraft; its hit volume's size sets the unit's.
void DressFighter(AIAirForce* u, int row) {
    engine::GameObject* tpl = AIFighterSkinTemplate(row);
    if (!tpl) {
        TarvikDebug::LogWarning("Mission: no AI skin for fighter row " + std::to_string(row));
        return;
    }
    engine::GameObject* skin = engine::GameObject::Instantiate(tpl, u->transform());
    u->Model = skin->transform();
    if (engine::Transform* hit = skin->transform()->Find("HitVolume")) {
        const engine::Vec3 sc = hit->LocalScale();
        // Half the longest side: a scale of (4, 2, 10) gives a radius of 5.
        u->HitRadius = 0.5f * std::max({sc.x, sc.y, sc.z});
    }
    for (engine::Transform* child : skin->transform()->Children())
        if (child->gameObject()->Name().rfind("SparkPos", 0) == 0) u->SparkPositions.push_back(child);
    // The fallback uses HitRadius, so it has to come after the hit volume has been read.
    if (u->SparkPositions.empty()) u->AddDefaultSparkPositions(u->HitRadius);
    engine::Transform* muzzle = u->PrimMissileTrans ? u->PrimMissileTrans : u->transform();
    u->MuzzleFlash = MuzzleFlashBot::Build(muzzle, 2.f);
}

// A slot counts as free when its unit is gone or dead, so a wreck doesn't hold up a new spawn.
// With all slots alive, or no slots at all, the spawn is refused.
bool FreeSlot(const std::vector<engine::Handle<AIForce>>& slots) {
    return std::any_of(slots.begin(), slots.end(), [](const auto& h) {
        const AIForce* u = h.Get();
        return !u || u->IsDead;
    });
}

void CountSpawn(bool ally, bool air) {
    if (ally) {
        ++MissionManager::AllySpawned;
        if (air) ++MissionManager::AllyFighterSpawned;
    } else {
        ++MissionManager::EnemySpawned;
        if (air) ++MissionManager::EnemyFighterSpawned;
    }
}

int PlayerTeam() { return Instrument::LocalPlayer ? Instrument::LocalPlayer->Team() : 0; }
}  // namespace

AIAirForce* MissionManager::SpawnAIAirForce(std::shared_ptr<Pilot> pilot, const engine::Vec3& pos,
                                            std::shared_ptr<InstrumentProps> props, const engine::Vec3& forward) {
    if (!pilot || !props || !FreeSlot(AIAirForces)) return nullptr;
    engine::GameObject* go = engine::GameObject::Create(pilot->Name);
    go->transform()->SetPosition(pos);
    go->transform()->SetForward(forward);
    auto* u = go->AddComponent<AIAirForce>();
    DressFighter(u, props->UID);
    // Taken now because the next call moves pilot and props away.
    const bool ally = pilot->Team == PlayerTeam();
    u->ResetFromDataBase(std::move(pilot), std::move(props));
    AddUnit(u, true);
    CountSpawn(ally, true);
    return u;
}

AIForce* MissionManager::SpawnAIGroundForce(std::shared_ptr<Pilot> pilot, const engine::Vec3& pos,
                                            std::shared_ptr<InstrumentProps> props) {
    if (!pilot || !props || !FreeSlot(AIGroundForces)) return nullptr;
    engine::GameObject* go = engine::GameObject::Create(pilot->Name);
    go->transform()->SetPosition(pos);
    const auto& names = GroundUnitTemplateNames();
    if (!names.empty()) {
        // UIDs beyond the templates wrap around: 7 with three templates gives 1, and a negative
        // UID gives 0.
        const std::size_t skin = static_cast<std::size_t>(std::max(props->UID, 0)) % names.size();
        if (engine::GameObject* tpl = engine::Prefabs::Get(names[skin]))
            engine::GameObject::Instantiate(tpl, go->transform());
    }
    auto* u = go->AddComponent<AIForce>();
    const bool ally = pilot->Team == PlayerTeam();
    u->ResetFromDataBase(FORCE_KIND::Ground, std::move(pilot), std::move(props));
    AddUnit(u, false);
    CountSpawn(ally, false);
    return u;
}

// Sets up the mission in a fixed order: the state is reset before anything can score, the player
// exists before online setup takes it, and StrikeBegins comes last.
void MissionManager::InitMission() {
    TarvikDebug::Log("InitMission: operation " + std::to_string(OperationUID) + ", mission " +
                     std::to_string(MissionNo) + ", scene " + std::to_string(SceneNo));
    BeginMissionState();
    RadioCalls::Reset();
    built_ = true;
    // Runners left from an earlier mission were built on the old world, so they go before it is
    // replaced.
    runner_.reset();
    tutorial_.reset();
    world_ = std::make_unique<CareerWorld>(*this);
    PlayerSpawn spawn = PlayerSpawn::Build();
    if (!PlayerSpawn::WireLevel(Weather)) TarvikDebug::LogError("InitMission: the scene has no level manager");
    SharedPlayerData me = PlayerSpawn::LocalPlayerData();
    const bool tutorial = OperationUID == 0 && MissionNo == 0;
    // The tutorial flies the fighter it was written for.
    if (tutorial && CommonDB::Fighters.size() > 12) me.fighter = 12;
    spawn.player->ResetFromDataBase(me, TeamPos(0, 0));
    spawn.player->transform()->LookAt(engine::Vec3(0, spawn.player->transform()->Position().y, 0));
    // ContinueEndlessMission adds one before the first spawn, so a stored wave of 4 opens with
    // wave 5.
    if (OperationUID == 1 && GameManager::Client) WaveNo = GameManager::Client->wave;
    if (OperationUID == 0) StartCareer();
    if (IsOnlineOperation()) InitOnlineMission(*spawn.player);
    Player::SetCamView(CameraView::FarCamera);
    StartRoutine(StrikeBegins());
}

// Sets up mission 0 as the tutorial and the others from a script. Missing limits and a missing
// playable script end the same way: load.Mission stays empty and the mission ends toward the
// hangar.
void MissionManager::StartCareer() {
    Objective.clear();
    if (MissionNo == 0) {
        tutorial_ = std::make_unique<TutorialRunner>(*world_);
        return;
    }
    const std::optional<std::string> downloaded = CareerScript::StoredFile(engine::Kernel().storage);
    const bool useLocal = GameManager::Me && GameManager::Me->UseLocalCareers;
    const std::optional<CareerLimits> limits = CareerScript::LimitsForMission(MissionNo);
    CareerLoad load;
    if (limits) load = CareerScript::LoadMission(MissionNo, downloaded, CareerScript::BuiltInFile(), useLocal, *limits);
    if (!load.Mission) {
        TarvikDebug::LogError("Career: mission " + std::to_string(MissionNo) + " has no playable script");
        EndMission(END_REASON::ToHangar, END_CAM::FarCamera, 0);
        return;
    }
    // Begins at CheckPoint, which ApplyResults takes from the runner when a mission ends, so a
    // repeat can go on from there.
    runner_ = std::make_unique<CareerRunner>(std::move(*load.Mission), *world_, CheckPoint);
}

engine::Routine MissionManager::StrikeBegins() {
    if (!SkipIntro) {
        // The intro screen makes the pilot ready at its end; without one a fixed wait stands in.
        const double until = engine::Time::Now() + IntroSeconds;
        // A ready pilot ends the wait at once. A playing intro holds it however long it takes;
        // without one, the fixed time decides.
        co_await engine::WaitUntil([until] {
            const Player* p = Player::Me;
            if (p && p->MyPilot && p->MyPilot->IsReady) return true;
            const WidgetStrikeBegin* intro = WidgetStrikeBegin::Me;
            const bool introRuns = intro && intro->Playing() && intro->gameObject()->ActiveInHierarchy();
            return !introRuns && engine::Time::Now() >= until;
        });
    }
    if (Player* p = Player::Me; p && p->MyPilot) p->MyPilot->IsReady = true;
    // StartCareer may have ended the mission before this routine began, and Strike mode must not
    // be entered over an ending.
    if (ended_) co_return;
    if (IsOnlineOperation()) OnlineStrikeBegins();
    GameState::Mode = GameMODE::Strike;
    StrikeStartTime = engine::Time::UnscaledTime();
    if (LevelManager::Me) {
        LevelManager::Me->LevelStrikeBegins();
        MissionSounds::PlayMusic(LevelManager::Me->Data().BackgroundMusicClip);
    }
    Player::SetCamView(CameraView::PlayerPref);
    if (GameManager::Screens) GameManager::Screens->GoToSection(SECTION::Strike, "");
    if (StrikeStarted) StrikeStarted();
    if (OperationUID == 1) ContinueEndlessMission(true);
}

// Integer division shapes the wave: one fighter more every four waves, up to eight, which is also
// the length of D, with each slot moving through the types at its own pace. Wave 10 has 3 fighters
// of types 2, 1 and 0 (10/5, 10/8, 10/16) and one ground unit; types stop at the last skin.
MissionManager::EndlessWave MissionManager::WaveMakeup(int wave, int aiSkins) {
    EndlessWave w;
    static constexpr int D[] = {5, 8, 16, 20, 24, 28, 32, 36};
    const int air = std::min((wave + 3) / 4, 8);
    for (int i = 0; i < air; ++i) w.AirTypes.push_back(std::clamp(wave / D[i], 0, std::max(aiSkins - 1, 0)));
    const int a = wave / 10;
    w.Ground = a >= 1 ? std::min(a, 3) : 0;
    const float curve = CommonDB::DifficultyMltplyr * std::pow(static_cast<float>(wave), CommonDB::DifficultyPower);
    w.GroundHP = 20.f * curve * CommonDB::DifficultyHealthMltplyr;
    // A product of 3.7 gives tier 2; the result is held between 0 and 4.
    w.Tier = std::clamp(static_cast<int>(std::floor(curve * CommonDB::DifficultyMissileMltplyr)) - 1, 0, 4);
    return w;
}

void MissionManager::ContinueEndlessMission(bool firstWave) {
    // Set before the wait so that FixedStep, seeing no enemies, doesn't ask for the wave again;
    // SpawnEndlessEnemies clears it.
    NextWaveRequested = true;
    ++WaveNo;
    const float d = firstWave ? FirstWaveDelay : WaveDelay;
    TarvikDebug::Log("Endless: wave " + std::to_string(WaveNo) + " in " + std::to_string(d) + " s");
    // The manager and delay are passed as arguments because a coroutine copies its parameters into
    // its frame; captures would stay in the temporary lambda, which is gone by the time the
    // routine resumes.
    StartRoutine([](MissionManager* mm, float delay) -> engine::Routine {
        // The banner comes halfway through the wait, the wave at its end.
        co_await engine::WaitSeconds(delay / 2);
        WidgetStrike::ShowNextWaveEffect(
            GameDic::Format(GameDic::tr(std::string_view("endless_wave")), {std::to_string(MissionManager::WaveNo)}));
        co_await engine::WaitSeconds(delay - delay / 2);
        mm->SpawnEndlessEnemies();
    }(this, d));
}

void MissionManager::SpawnEndlessEnemies() {
    // The mission may have ended during the wait. NextWaveRequested then stays set.
    if (GameState::Mode != GameMODE::Strike) return;
    NextWaveRequested = false;
    RadioCalls::Add(static_cast<int>(RADIO_COMMAND::CommanderStartWave));
    RadioCalls::Add(static_cast<int>(RADIO_COMMAND::PlayerStartWave));
    const Player* p = Player::Me;
    if (!p) return;
    const EndlessWave w = WaveMakeup(WaveNo, FighterShapeCount());
    engine::Random& rng = engine::SharedRandom();
    const engine::Transform* pt = p->transform();
    const float wave = static_cast<float>(WaveNo);
    for (int type : w.AirTypes) {
        if (type >= static_cast<int>(CommonDB::Fighters.size())) continue;
        const FighterData& rec = CommonDB::Fighters[static_cast<std::size_t>(type)];
        const float s = rng.Range(0.8f, 1.2f);
        // With a radar range of 1000 this lies 960 to 1440 ahead of the player, before the
        // scatter.
        engine::Vec3 at = pt->Position() + pt->Forward() * (s * rec.Radar * 1.2f);
        at.y = pt->Position().y + 50.f * rng.Range(-0.3f, 0.3f);
        auto pilot = std::make_shared<Pilot>(rec.Name, PilotIds::AIAir(), 1, PILOT::AI, AI_MODE::Patroling);
        auto props = std::make_shared<InstrumentProps>(type, rec.Health, w.Tier, w.Tier + 5, w.Tier + 10,
                                                       CommonDB::DBDiff(Diff::EndlessPatDur).Evaluate(wave),
                                                       CommonDB::DBDiff(Diff::EndlessChaseDur).Evaluate(wave), 10.f,
                                                       30.f, 30.f, 30.f, 3.f, 30.f, 60.f, rec.Radar / 2, rec.Radar,
                                                       CommonDB::DBDiff(Diff::EndlessDiff).Evaluate(wave));
        // Turned against the player's heading, so it comes toward the player. When no slot is free
        // the call returns null and this fighter is dropped from the wave.
        SpawnAIAirForce(pilot, GenericSpawnPoin("Air", at, 100.f), props, -pt->Forward());
    }
    for (int i = 0; i < w.Ground; ++i) {
        const int uid = SceneNo == 7 ? 3 : 0;
        const float s = rng.Range(0.8f, 1.2f);
        const float radar = CommonDB::Fighters.empty() ? 1000.f : CommonDB::Fighters.front().Radar;
        const engine::Vec3 at = pt->Position() + pt->Forward() * (s * radar * 1.5f);
        auto pilot = std::make_shared<Pilot>("Ground", PilotIds::AIGround(), 1, PILOT::AI, AI_MODE::Patroling);
        auto props = std::make_shared<InstrumentProps>(uid, w.GroundHP, w.Tier, w.Tier + 5, w.Tier + 10, 0.f, 20.f,
                                                       20.f, 60.f, 120.f, -1.f, -1.f, 90.f, 90.f, 500.f, 800.f, 0.5f);
        SpawnAIGroundForce(pilot, GenericSpawnPoin("Ground", at, 100.f), props);
    }
}

void MissionManager::FixedStep() {
    RadioCalls::Step();
    // Radio calls step even without a mission; the rest needs InitMission to have run and the game
    // to be out of the hangar.
    if (!built_ || GameState::Mode == GameMODE::Hangar) return;
    if (world_) world_->Step(engine::Time::FixedDelta());
    if (GameState::Mode != GameMODE::Strike && GameState::Mode != GameMODE::StrikeEnding) return;
    const double now = engine::Time::Now();
    // Looked at only every MissionCheckIntrvl; a wave already on its way or a mission that is
    // ending blocks a new one.
    if (OperationUID == 1 && now >= nextWaveCheck_) {
        nextWaveCheck_ = now + MissionCheckIntrvl;
        if (RemainingEnemies() <= 0 && !NextWaveRequested && GameState::Mode == GameMODE::Strike)
            ContinueEndlessMission(false);
    }
    if (GameState::Mode == GameMODE::Strike && IsOnlineOperation()) OnlineStep();
    if (runner_) runner_->Step(engine::Time::FixedDelta());
    if (tutorial_) tutorial_->Step(engine::Time::FixedDelta());
    Player* p = Player::Me;
    if (p && !p->IsDead && now >= nextCrashCheck_) {
        nextCrashCheck_ = now + 0.1;
        // Into the ground: a crash, with nobody to thank for it.
        if (LevelManager::Me && p->transform()->Position().y < LevelManager::Me->TerrainY(p->transform()->Position()))
            p->Kill(nullptr, nullptr, -1);
    }
    // Refills at EvadeRecharge per second and stops at 1: a rate of 0.1 takes 10 s from empty.
    EvadeEnergy = std::min(EvadeEnergy + engine::Time::FixedDelta() * CommonDB::EvadeRecharge, 1.f);
}

void MissionManager::Update() {
    if (GameState::Mode != GameMODE::Strike) return;
    const Player* p = Player::Me;
    MissionSounds::StepDogfight(engine::Time::Delta(), p && !p->IsDead ? p->DFCPercent : 0.f);
}

// The first caller decides the outcome. ended_ is set before the routine starts, so a second
// reason arriving during its delay, such as a death after a victory, is refused with false.
bool MissionManager::EndMission(END_REASON reason, END_CAM endCam, float delay) {
    if (ended_) {
        TarvikDebug::Log(std::string("EndMission: already ending; ") + EndReasonName(reason) + " ignored");
        return false;
    }
    ended_ = true;
    EndReason = reason;
    // Stopped but kept, since ApplyResults still reads the check point from it.
    if (runner_) runner_->Stop();
    if (tutorial_) tutorial_->Stop();
    TarvikDebug::Log(std::string("EndMission: ") + EndReasonName(reason));
    StartRoutine(EndSequence(reason, endCam, delay));
    return true;
}

engine::Routine MissionManager::EndSequence(END_REASON reason, END_CAM endCam, float delay) {
    if (delay > 0) co_await engine::WaitSeconds(delay);
    // Ends wave checks and music steps, while FixedStep still moves the world and recharges the
    // evade energy.
    GameState::Mode = GameMODE::StrikeEnding;
    for (auto& h : AIAirForces)
        if (AIForce* u = h.Get()) u->SetEnabled(false);
    // Other end cameras, such as Explosion, keep the present view and skip the ending section.
    if (endCam == END_CAM::FarCamera) {
        Player::SetCamView(CameraView::FarCamera);
        if (GameManager::Screens) GameManager::Screens->GoToSection(SECTION::StrikeEnding, "");
    }
    // Counted in real time, so slow motion by the kill camera doesn't stretch this pause.
    co_await engine::WaitRealSeconds(1);
    ApplyResults();
    MissionSounds::PlayFinish(reason);
    if (GameManager::Screens) GameManager::Screens->GoToSection(SECTION::StrikeEnd, EndReasonName(reason));
    if (ResultsOpened) ResultsOpened(reason);
}

// Counts reports naming the player as killer, leaving out self-inflicted deaths. Without a main id
// nothing counts, as reports with an empty killer id would match it.
int MissionManager::PlayerKills() {
    const std::string id = GameClient::MainId();
    return static_cast<int>(std::count_if(DeathReports.begin(), DeathReports.end(), [&](const DeathReport& r) {
        return !id.empty() && r.killerId == id && r.killedId != id;
    }));
}

// Counts a self-inflicted death too, unlike PlayerKills.
int MissionManager::PlayerDeaths() {
    const std::string id = GameClient::MainId();
    return static_cast<int>(std::count_if(DeathReports.begin(), DeathReports.end(),
                                          [&](const DeathReport& r) { return !id.empty() && r.killedId == id; }));
}

// Score times a mission factor, GoldPerScore and a curve over the player's league. Career takes
// its stars as the factor; endless turns a prize of 20 into 1 and of 270 into 2; other operations,
// and mission numbers outside the tables, use 1.
int MissionManager::Gold4Score() {
    float f = 1;
    if (OperationUID == 0 && MissionNo >= 0 && MissionNo < static_cast<int>(CommonDB::CareerMissions.size()))
        f = CommonDB::CareerMissions[static_cast<std::size_t>(MissionNo)].Stars;
    else if (OperationUID == 1 && MissionNo >= 0 && MissionNo < static_cast<int>(CommonDB::EndlessMissions.size()))
        f = (static_cast<float>(CommonDB::EndlessMissions[static_cast<std::size_t>(MissionNo)].Prize) - 20) * 0.004f +
            1;
    const int league = GameManager::Client ? CommonDB::TrophyToLeague(GameManager::Client->score) : 0;
    const float gold = f * static_cast<float>(MissionScore) * CommonDB::GoldPerScore *
                       CommonDB::DBDiff(Diff::MissionGold).Evaluate(static_cast<float>(std::max(league, 0)));
    return static_cast<int>(std::nearbyint(gold));
}

bool MissionManager::ApplyResults() {
    if (paid_) return false;
    paid_ = true;
    PacketManager::MissionTally t;
    t.operation = OperationUID;
    t.missionNo = MissionNo;
    t.score = MissionScore;
    t.gold4Score = Gold4Score();
    t.waveNo = WaveNo;
    t.kills = PlayerKills();
    t.deaths = PlayerDeaths();
    if (runner_) CheckPoint = runner_->CheckPoint();
    const GameClient* c = GameManager::Client.get();
    const int goldBefore = c ? c->gold : 0, xpBefore = c ? c->xp : 0;
    LastPrize = PacketManager::MissionFinished(EndReason, t, EndReasonList);
    // Fetched again because the client object may have been replaced during the call.
    c = GameManager::Client.get();
    // The gain as booked, not as computed: gold going from 500 to 620 shows 120.
    ResultGold = c ? c->gold - goldBefore : 0;
    ResultXP = c ? c->xp - xpBefore : 0;
    return true;
}

void MissionManager::UnitDied(PilotPtr killed, PilotPtr killer, Instrument* killedIns, Instrument* killerIns,
                              int missileIndex) {
    StartRoutine(SomeOneIsDead(std::move(killed), std::move(killer), killedIns, killerIns, missileIndex));
}

// Books one death. The tallies come first, since the kill camera's test needs this kill counted:
// with 5 enemy fighters spawned, the fifth kill brings the difference to 0. The routine holds the
// pilots as shared pointers; the instruments are plain pointers and have to be alive while it
// runs.
engine::Routine MissionManager::SomeOneIsDead(std::shared_ptr<Pilot> killed, std::shared_ptr<Pilot> killer,
                                              Instrument* killedIns, Instrument* killerIns, int missileIndex) {
    (void)killerIns;
    const Instrument* player = Instrument::LocalPlayer;
    const int playerTeam = player ? player->Team() : 0;
    const bool killedIsPlayer = killed && player && player->MyPilot && killed->id == player->MyPilot->id;
    // A death without an instrument counts as an aircraft.
    const bool air = !killedIns || killedIns->Kind == FORCE_KIND::Air;
    if (!killedIsPlayer && killed) {
        if (killed->Team == playerTeam) {
            ++AllyKilled;
            if (air) ++AllyFighterKilled;
        } else {
            ++EnemyKilled;
            if (air) ++EnemyFighterKilled;
        }
    }
    const bool byPlayer = killer && player && player->MyPilot && killer->id == player->MyPilot->id;
    if (byPlayer && !killedIsPlayer) MissionSounds::Play(MissionSounds::Cue::Kill);
    // The radio: a kill by the player's side, or a loss of one of its aircraft, is called every other time.
    if (killer && killer->Team == playerTeam && !(killed && killed->Team == playerTeam) && RadioCalls::Chance(0.5f))
        RadioCalls::Add(static_cast<int>(RADIO_COMMAND::Kill));
    if (killed && killed->Team == playerTeam && air && RadioCalls::Chance(0.5f))
        RadioCalls::Add(static_cast<int>(RADIO_COMMAND::Death));
    // The last enemy fighter of an offline mission falls: the kill camera films it.
    if (built_ && !IsOnlineOperation() && killer && killed && !killedIsPlayer && killed->Team != playerTeam && air &&
        killedIns && EnemyFighterSpawned - EnemyFighterKilled <= 0)
        LastKillManager::StartEffect(killedIns);
    // Pays for the victim's full hitpoints, capped by MaxFighterHealth and rounded up: at 0.5 a
    // point, 300 hitpoints under a cap of 200 bring 100.
    if (byPlayer && killedIns && !killedIsPlayer)
        MissionScore += static_cast<int>(
            std::ceil(CommonDB::ScorePerKill * std::min(CommonDB::MaxFighterHealth, killedIns->MaxHitpoint())));
    (void)missileIndex;  // already in the report
    // The newest report must be this death's, added before the routine runs; back() on an empty
    // list is undefined.
    TarvikDebug::Log("Killed: " + DeathReports.back().killedName + " by " +
                     (killer ? killer->Name : std::string("-")));
    if (built_ && IsOnlineOperation()) OnlineDeath(killed, killer, killedIns, killedIsPlayer);
    // Only offline does the player's death end the mission here; online it goes to OnlineDeath
    // instead.
    if (killedIsPlayer && built_ && !IsOnlineOperation()) EndMission(END_REASON::Defeat, END_CAM::Explosion, 0);
    co_return;
}

// Rounds up on each hit, so even a scratch scores 1: damage 12 at 0.1 a point gives 2.
void MissionManager::PlayerHitSth(float damage) {
    MissionScore += static_cast<int>(std::ceil(CommonDB::ScorePerDamage * damage));
}
