/*
 * Builds a playable test scene without the game's normal start, and reports on it afterwards.
 * ParseSandbox fills a setup, and StartSandbox loads the level, makes sure the shared services
 * exist, places the player and then adds either plain flying targets or an armed battle with
 * ground units. The spawn helpers take their rows from CommonDB and hand each unit to the one
 * MissionManager, so services, manager and player must come first. The report members hold no
 * results of their own: they read the static counters and the live player, mission and munitions
 * objects when the report is built.
 */
#include "app/Sandbox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "aircraft/FighterModels.h"
#include "aircraft/InputControls.h"
#include "aircraft/MuzzleFlashBot.h"
#include "aircraft/SpecialEffects.h"
#include "aircraft/Player.h"
#include "aircraft/PlayerFighters.h"
#include "aircraft/PlayerRig.h"
#include "aircraft/PlayerSpawn.h"
#include "aircraft/PlayerWeapons.h"
#include "aircraft/TouchPads.h"
#include "aircraft/UnitModels.h"
#include "app/RunReport.h"
#include "app/SandboxAutopilot.h"
#include "app/SandboxDirector.h"
#include "app/SandboxHud.h"
#include "app/SandboxTarget.h"
#include "database/CommonDB.h"
#include "engine/app/Services.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneManager.h"
#include "engine/math/Random.h"
#include "flow/GameHooks.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "forces/AIAirForce.h"
#include "forces/AIForce.h"
#include "forces/AIGroundForce.h"
#include "forces/CombatSounds.h"
#include "forces/AIGroundSkin.h"
#include "forces/Munitions.h"
#include "forces/PilotIds.h"
#include "missions/MissionManager.h"
#include "profile/GameClient.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikDebug.h"

namespace {}  // namespace

// Each service is created only if it is not there yet, so a second call leaves an existing
// manager, database and profile as they are. Only WireGameHooks runs on every call.
void EnsureGameServices() {
    if (!GameManager::Me) {
        // The game manager's values without its start-up sequence.
        engine::GameObject* go = engine::GameObject::Create("GameManager");
        GameManager* gm = go->AddComponent<GameManager>();
        gm->SetEnabled(false);
        GameManager::Me = gm;
    }
    WireGameHooks();
    if (!TarvikAnalytics::IsInitialized()) TarvikAnalytics::Initialize();
    if (CommonDB::Fighters.empty()) {
        std::string error;
        if (CommonDB::TryLoadInfo(CommonDB::CommonDBInfo(), &error) != CommonDB::LoadOutcome::Loaded)
            TarvikDebug::LogError("Sandbox: the built-in database did not load: " + error);
    }
    // SpawnBattle takes its gun and missile from this profile, so it has to be loaded before any
    // battle is spawned.
    if (!GameManager::Client) {
        GameManager::Client = std::make_unique<GameClient>();
        GameManager::Client->LoadFromPrefs();
    }
}

namespace {

void SpawnTargets(int count, MissionManager& mm) {
    const int rows = static_cast<int>(CommonDB::Fighters.size());
    for (int i = 0; i < count; ++i) {
        engine::GameObject* go = engine::GameObject::Create("Target" + std::to_string(i));
        SandboxTarget* t = go->AddComponent<SandboxTarget>();
        // Targets cycle through the fighter table: with 5 rows, targets 0 to 6 use rows 0, 1, 2,
        // 3, 4, 0, 1. An empty table gives row 0 with no record, and the fallback name, health and
        // speed apply.
        const int uid = rows > 0 ? i % rows : 0;
        const FighterData* rec = rows > 0 ? &CommonDB::Fighters[static_cast<std::size_t>(uid)] : nullptr;
        auto pilot = std::make_shared<Pilot>(rec ? rec->Name : "Target", PilotIds::AIAir(), 1, PILOT::AI,
                                             AI_MODE::Patroling);
        // Unarmed: the targets only fly.
        auto props = std::make_shared<InstrumentProps>(uid, rec ? rec->Health : 100.f, -1, -1, -1, 0.f, 0.f, 10.f,
                                                       30.f, 30.f, -1.f, -1.f, 30.f, 60.f, 0.f, 0.f, 0.5f);
        t->ResetFromDataBase(FORCE_KIND::Air, pilot, props);
        // A target flies at 80% of its record's speed, or at 20 without a usable one. The first
        // target is slowed again below: a record speed of 50 gives 40, then 28.
        t->Speed = rec && rec->Speed > 0 ? rec->Speed * 0.8f : 20.f;
        if (i == 0) {
            // The first one flies slowly ahead of the player's spawn, in sight of the chase view.
            go->transform()->SetPosition({-14, 308, -780});
            go->transform()->SetForward({0.05f, 0, 1});
            t->Speed *= 0.7f;
        } else {
            // The others start on a circle of radius 700 around the origin, 1.1 radians and 20
            // units of height apart. The forward vector is perpendicular to the radius, so they
            // set off along the circle. Target 1 has a = 1.8 and starts near (-159, 280, 682),
            // heading about (0.97, 0, 0.23).
            const float a = 0.7f + 1.1f * static_cast<float>(i);
            go->transform()->SetPosition({700 * std::cos(a), 260 + 20.f * static_cast<float>(i), 700 * std::sin(a)});
            go->transform()->SetForward({std::sin(a), 0, -std::cos(a)});
        }
        // Worn once in place, so that its trails start where it flies.
        if (!t->WearSkin(uid)) TarvikDebug::LogWarning("Sandbox: no AI skin for fighter row " + std::to_string(uid));
        mm.AddUnit(t, true);
    }
}

// Armed aircraft of both sides, from the profile's own weapons.
void SpawnBattle(const SandboxSetup& setup, MissionManager& mm) {
    const int rows = static_cast<int>(CommonDB::Fighters.size());
    const auto& c = GameManager::Client;
    // Without a profile both slots are -1, the same value SpawnTargets passes for its unarmed
    // aircraft.
    const int gun = c ? c->missile_slot_1 : -1, missile = c ? c->missile_slot_2 : -1;
    engine::Random& rng = engine::SharedRandom();
    // Team 1 is the enemy and team 0 the player's side. Adding the team to the index shifts the
    // enemy rows by one, so with 4 rows ally 3 gets row 3 and enemy 3 gets row 0.
    auto spawn = [&](int team, int i, const engine::Vec3& pos, const engine::Vec3& fwd) {
        const int uid = rows > 0 ? (i + team) % rows : 0;
        const FighterData* rec = rows > 0 ? &CommonDB::Fighters[static_cast<std::size_t>(uid)] : nullptr;
        const std::string id = team ? PilotIds::AIAir() : PilotIds::AISupport();
        auto pilot = std::make_shared<Pilot>((rec ? rec->Name : std::string("AI")) + " " + std::to_string(i), id, team,
                                             PILOT::AI, AI_MODE::Patroling);
        // One draw from the shared generator per aircraft, taken even when no slot is free
        // afterwards. Changing the number or order of spawns therefore changes what later users of
        // that generator receive.
        const float diff = rng.Range(0.4f, 0.9f);
        auto props = std::make_shared<InstrumentProps>(uid, rec ? rec->Health : 100.f, gun, missile, -1, 6.f, 30.f,
                                                       1.5f, 9.f, 0.f, 7.f, 4.f, 8.f, 25.f, 320.f, 700.f, diff);
        if (!mm.SpawnAIAirForce(pilot, pos, props, fwd))
            TarvikDebug::LogWarning("Sandbox: no free air slot for " + pilot->Name);
    };
    // A count of -1 means "not asked for" and is treated as none.
    const int enemies = std::max(0, setup.enemies), allies = std::max(0, setup.allies);
    for (int i = 0; i < enemies; ++i) {
        // Enemies are spread evenly on a circle of radius 400 around z = 300, all facing -z,
        // towards the player's start. With 4 of them the places are (0, 320, 700), (400, 335,
        // 300), (0, 350, -100) and (-400, 365, 300). The height pattern repeats after four
        // aircraft.
        const float a = 6.2832f * static_cast<float>(i) / static_cast<float>(std::max(1, enemies));
        const engine::Vec3 pos(400 * std::sin(a), 320 + 15.f * static_cast<float>(i % 4), 300 + 400 * std::cos(a));
        spawn(1, i, pos, engine::Vec3(0, 0, -1));
    }
    for (int i = 0; i < allies; ++i) {
        // Allies form a wedge behind the player's start at z = -900, even indices on the -x side
        // and odd ones on +x. Allies 0 and 1 stand at x = -40 and 40 with z = -930, ally 2 at x =
        // -80 with z = -960.
        const float side = (i % 2) ? 1.f : -1.f;
        const engine::Vec3 pos(side * 40.f * static_cast<float>(1 + i / 2), 300,
                               -900 - 30.f * static_cast<float>(1 + i / 2));
        spawn(0, i, pos, engine::Vec3(0, 0, 1));
    }
}

// Enemy ground units: land sites on the terrain, ships on the water of the sea level.
void SpawnGround(const SandboxSetup& setup, MissionManager& mm) {
    const bool naval = setup.level == 7;
    // Rows by their skin: convoy, SAM site, radar and gun site on land; frigate and destroyer at sea.
    const std::vector<int> landRows = {1, 0, 5, 2}, seaRows = {3, 4};
    const std::vector<int>& rows = naval ? seaRows : landRows;
    const int count = std::max(0, setup.ground);
    for (int i = 0; i < count; ++i) {
        engine::Vec3 at;
        // A unit without a fitting place is skipped with a warning, and the remaining ones still
        // get their turn.
        if (!GroundSpot(i, count, naval, at)) {
            TarvikDebug::LogWarning("Sandbox: no " + std::string(naval ? "water" : "land") + " for ground unit " +
                                    std::to_string(i));
            continue;
        }
        // The row list repeats when there are more units than rows: five land units get rows 1, 0,
        // 5, 2, 1.
        const int uid = rows[static_cast<std::size_t>(i) % rows.size()];
        // The record supplies only the name here. Health and weapons are set by row number below,
        // so a row missing from the table still gives a complete unit.
        const GroundUnitData* rec = uid < static_cast<int>(CommonDB::GroundUnits.size())
                                        ? &CommonDB::GroundUnits[static_cast<std::size_t>(uid)]
                                        : nullptr;
        engine::GameObject* go = engine::GameObject::Create("Ground" + std::to_string(i));
        go->transform()->SetPosition(at);
        // Facing the way the player comes in.
        go->transform()->SetForward(engine::Vec3(-at.x, 0, -900 - at.z));
        auto* u = go->AddComponent<AIGroundForce>();
        const int skin = AIGroundForce::SkinOf(uid);
        if (engine::GameObject* tpl = engine::Prefabs::Get(GroundSkinTemplateName(skin))) {
            engine::GameObject* look = engine::GameObject::Instantiate(tpl, u->transform());
            // Skins is indexed by skin number, so it is stretched just far enough to hold this
            // one: skin 3 gives four entries, of which only the last is filled.
            u->Skins.resize(static_cast<std::size_t>(std::max(skin + 1, 0)));
            u->Skins[static_cast<std::size_t>(skin)] = look->GetComponent<AIGroundSkin>();
            u->PrimMissileTrans = look->transform()->Find("Turret/LaunchPos");
            // A look without a Turret/LaunchPos node gets no muzzle flash.
            if (u->PrimMissileTrans) u->MuzzleFlash = MuzzleFlashBot::Build(u->PrimMissileTrans, 2.5f);
        }
        auto pilot = std::make_shared<Pilot>(rec ? rec->Name : std::string("Ground"), PilotIds::AIGround(), 1,
                                             PILOT::AI, AI_MODE::None);
        const bool radar = uid == 2, ship = uid == 3 || uid == 4;
        // Row 4 has 900 health, row 3 has 500 and every land row 220.
        const float hp = ship ? (uid == 4 ? 900.f : 500.f) : 220.f;
        // Rows 0, 2 and 5 get no missile (-1). Of the rows used here, that leaves 1, 3 and 4 with
        // missile 5.
        const int missile = radar || uid == 0 || uid == 5 ? -1 : 5;
        auto props = std::make_shared<InstrumentProps>(uid, hp, 0, missile, -1, 0.f, 20.f, 4.f, 12.f, -1.f, -1.f, -1.f,
                                                       90.f, 90.f, 500.f, 800.f, 0.5f);
        u->ResetFromDataBase(pilot, props);
        // A unit the mission has no slot for must not stay in the scene, so its object is
        // destroyed again.
        if (!mm.AddUnit(u, false)) {
            TarvikDebug::LogWarning("Sandbox: no free ground slot for " + pilot->Name);
            engine::GameObject::Destroy(go);
        }
    }
}
}  // namespace

// Needs 0 <= i < count for the units to get different places. When it returns false, out is left
// untouched.
bool GroundSpot(int i, int count, bool naval, engine::Vec3& out) {
    const LevelManager* level = LevelManager::Me;
    // The loaded level decides whether there is sea. Without a level manager the ground counts as
    // height 0 and a naval request as sea, so the first candidate is accepted for either kind.
    const bool sea = level ? level->Data().Sea : naval;
    // A spiral around the battle's centre, walked outward until the ground fits.
    const float golden = 2.39996f;
    for (int k = 0; k < 64; ++k) {
        // Each unit steps through the spiral by count, so two units of one group can't try the
        // same candidate. With count 4, unit 1 tries n = 1, 5, 9 and so on, at radii 225, 405 and
        // 585.
        const float n = static_cast<float>(i + k * std::max(1, count));
        const float a = golden * n, r = 180.f + 45.f * n;
        const float x = r * std::cos(a), z = r * std::sin(a);
        const float h = level ? level->GridHeight(x, z) : 0.f;
        const bool water = sea && h <= 0.f;
        // Ships accept only water. Land units refuse water and also ground below 0, even in a
        // level without sea. Height exactly 0 is water in a sea level but valid land elsewhere.
        if (naval ? !water : (water || h < 0.f)) continue;
        out = engine::Vec3(x, naval ? 0.f : h, z);
        return true;
    }
    return false;
}

bool ParseSandbox(const std::string& text, SandboxSetup& out, std::string& error) {
    // Without a colon, substr(0, npos) takes the whole text as the level. "3:Rain" splits into "3"
    // and "Rain", while "3" and "3:" both leave the weather empty, which means Sunny.
    const std::size_t colon = text.find(':');
    const std::string level = text.substr(0, colon);
    const std::string weather = colon == std::string::npos ? "" : text.substr(colon + 1);
    // The length check refuses "" and "12" before the single digit is compared.
    if (level.size() != 1 || level[0] < '1' || level[0] > '7') {
        error = "--sandbox takes a level 1..7, not '" + level + "'";
        return false;
    }
    // The level is stored before the weather is checked, so after a false return out may already
    // be changed.
    out.level = level[0] - '0';
    if (weather.empty()) out.weather = WeatherCondition::Sunny;
    else if (auto w = ParseWeatherCondition(weather)) out.weather = *w;
    else {
        error = "--sandbox weather is Sunny, Rain or Night, not '" + weather + "'";
        return false;
    }
    return true;
}

bool StartSandbox(const SandboxSetup& setup) {
    const std::string scene = "Level " + std::to_string(setup.level);
    // These statics are set before the load, so code that runs while the scene loads already sees
    // this run's level and weather.
    MissionManager::OperationUID = 0;
    MissionManager::SceneNo = setup.level;
    MissionManager::Weather = setup.weather;
    // A missing scene ends the start here, before any sandbox object or service is created.
    if (!engine::SceneManager::LoadNow(scene)) return false;
    EnsureGameServices();

    engine::GameObject* mmGo = engine::GameObject::Create("MissionManager");
    MissionManager* mm = mmGo->AddComponent<MissionManager>();

    PlayerSpawn spawn = PlayerSpawn::Build();
    Player* player = spawn.player;
    InputControls* ic = spawn.controls;
    // The mission state begins before the player is reset and before any unit is added to the
    // mission.
    mm->BeginMissionState();
    // The level's weather, ceiling and night lights before the spawn reads them.
    if (!PlayerSpawn::WireLevel(setup.weather))
        TarvikDebug::LogError("Sandbox: " + scene + " has no level manager; no weather, flat ground");
    Munitions* munitions = Munitions::Me();
    // Tracers are drawn only when there is a window to show them.
    const bool windowed = !engine::Kernel().headless;
    munitions->ShowTracers = windowed;
    // The other start positions are laid out around this point: the first target ahead of it, the
    // allies behind it and the ground units turned towards it. Move it and those have to move too.
    player->ResetFromDataBase(PlayerSpawn::LocalPlayerData(), {0, 300, -900});
    // A support call (G) brings one more armed ally next to the player, among the targets too.
    PlayerWeapons::SpawnSupport = [mm](int fighterUID, int turretId, int missileId, int /*missile4Id*/) {
        // The callback outlives this function and holds a plain pointer to the mission manager, so
        // it may be called only while that manager exists. The player is looked up on each call
        // instead, and support is refused without one.
        Player* p = Player::Me;
        if (!p) return false;
        engine::Transform* pt = p->transform();
        // A fighter number outside the table gives no record, and the ally then has 100 health.
        const FighterData* rec = fighterUID >= 0 && fighterUID < static_cast<int>(CommonDB::Fighters.size())
                                     ? &CommonDB::Fighters[static_cast<std::size_t>(fighterUID)]
                                     : nullptr;
        auto pilot = std::make_shared<Pilot>("Support", PilotIds::AISupport(), p->Team(), PILOT::AI,
                                             AI_MODE::Patroling);
        auto props = std::make_shared<InstrumentProps>(fighterUID, rec ? rec->Health : 100.f, turretId, missileId, -1,
                                                       4.f, 30.f, 1.5f, 9.f, 0.f, 7.f, 4.f, 8.f, 25.f, 320.f, 700.f,
                                                       0.8f);
        // It joins ahead and to the right, where the chase view sees it arrive.
        const engine::Vec3 at = pt->Position() + pt->Forward() * 45.f + pt->Right() * 22.f + pt->Up() * 4.f;
        // False tells the caller that no air slot was free and nothing joined.
        return mm->SpawnAIAirForce(pilot, at, props, pt->Forward()) != nullptr;
    };
    PlayerWeapons::RemainingSupports = [] { return 0; };
    // One battle option is enough to leave the plain flight mode. With ground = 3 alone there are
    // three ground units and no AI aircraft, because the counts left at -1 spawn nothing.
    if (setup.Battle()) {
        SpawnBattle(setup, *mm);
        SpawnGround(setup, *mm);
        if (setup.autopilot) {
            engine::GameObject::Create("Autopilot")->AddComponent<SandboxAutopilot>();
            ic->SetEnabled(false);  // the autopilot holds the controls
        }
    } else {
        // The flight sandbox compares flight models: the chase assist stays out of its fingerprint.
        player->DFCAssist = false;
        SpawnTargets(setup.targets, *mm);
    }
    SandboxDirector* director = engine::GameObject::Create("SandboxDirector")->AddComponent<SandboxDirector>();
    director->FirstView = setup.camera;
    OpenSandboxHud();
    TarvikDebug::Log("Sandbox: " + scene + " (" + WeatherConditionName(setup.weather) + "), fighter " +
                     std::to_string(Player::FighterUID) + " (" + FighterModelName(Player::FighterUID) + ")");
    return true;
}

// Only registers the providers; their values are read when RunReport::Build runs. Calling it again
// replaces the members instead of doubling them.
void AddSandboxReportMembers() {
    // Captured by value below, because the providers are called long after this local is gone.
    auto vec = [](const engine::Vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); };
    RunReport::AddMember("player", [vec] {
        // Without a player the text is "null", which is valid JSON, so the member stays in the
        // report and no error is logged.
        nlohmann::ordered_json j = nullptr;
        if (Player* p = Player::Me) {
            j = nlohmann::ordered_json::object();
            j["position"] = vec(p->transform()->Position());
            j["rotation"] = vec(p->transform()->EulerAngles());
            j["speed"] = p->Speed;
            j["hit_points"] = p->Hitpoint;
        }
        return j.dump();
    });
    RunReport::AddMember("flight", [vec] {
        nlohmann::ordered_json j = nullptr;
        if (Player* p = Player::Me) {
            j = nlohmann::ordered_json::object();
            j["fighter"] = Player::FighterUID;
            j["position"] = vec(p->transform()->Position());
            j["speed"] = p->Speed;
            j["heading"] = p->transform()->EulerAngles().y;
            j["pitch"] = p->transform()->EulerAngles().x;
            j["bank"] = p->BankAngle();
            j["health"] = p->Hitpoint;
            j["camera"] = static_cast<int>(Player::GetCamView());
            j["locked"] = static_cast<bool>(p->LockedEnemy);
            j["lock_percent"] = p->LockPercent;
            j["dfc_percent"] = p->DFCPercent;
            j["trajectory_steps"] = SandboxDirector::TrajectorySteps();
            // Sixteen hex digits and the terminator. The hash is written as text because many JSON
            // readers hold numbers as doubles, which can't keep all 64 bits. Zeros pad it to a
            // fixed width: 255 becomes 00000000000000ff.
            char hash[17];
            std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(SandboxDirector::TrajectoryHash()));
            j["trajectory_hash"] = hash;
            // Counts the air slots whose handle is set, without looking at IsDead. The "alive"
            // figure in the battle member does make that check.
            j["targets"] = MissionManager::Me ? static_cast<int>(std::count_if(MissionManager::Me->AIAirForces.begin(),
                                                    MissionManager::Me->AIAirForces.end(),
                                                    [](auto& h) { return static_cast<bool>(h); }))
                                              : 0;
        }
        return j.dump();
    });
    // What the effects service showed: copies spawned, alive now, back in their pools, gone with their unit.
    RunReport::AddMember("effects", [] {
        nlohmann::ordered_json j = nullptr;
        if (const SpecialEffects* fx = SpecialEffects::Me) {
            j = nlohmann::ordered_json::object();
            j["spawned"] = fx->Spawned;
            j["live"] = fx->LiveCount();
            j["retired"] = fx->Retired;
            j["dropped"] = fx->Dropped;
            j["particles"] = fx->ParticleCount();
            j["lens_oil"] = fx->LensOilShown;
        }
        return j.dump();
    });
    // Where the ground units stand: their position, the ground's height there and whether it is sea.
    RunReport::AddMember("ground", [vec] {
        // Starts as an array, so a run without a mission or ground units reports [] and not null.
        nlohmann::ordered_json j = nlohmann::ordered_json::array();
        if (MissionManager* mm = MissionManager::Me)
            for (auto& h : mm->AIGroundForces)
                if (AIForce* u = h.Get()) {
                    const engine::Vec3 p = u->transform()->Position();
                    const LevelManager* level = LevelManager::Me;
                    // Read afresh under the unit's present position, so it can be compared with
                    // the reported height. The "water" value below uses the same test as
                    // GroundSpot: a sea level and ground at or below 0.
                    const float ground = level ? level->GridHeight(p.x, p.z) : 0.f;
                    j.push_back({{"name", u->MyPilot ? u->MyPilot->Name : ""},
                                 {"uid", u->MyAIProps ? u->MyAIProps->UID : -1},
                                 {"position", vec(p)},
                                 {"ground_height", ground},
                                 {"water", level && level->Data().Sea && ground <= 0.f},
                                 {"shots", u->ShotCount},
                                 {"missiles", u->MissileCount},
                                 {"dead", u->IsDead}});
                    const Munitions* m = Munitions::Existing();
                    // A reference into the array, good only until the next push_back, which may
                    // move the rows.
                    auto& row = j.back();
                    row["gun_range"] = u->MyAIProps ? u->MyAIProps->TurrRange : 0.f;
                    row["gun_reach"] = m ? m->GunReach() : 0.f;
                    row["missile_range"] = u->MyAIProps ? u->MyAIProps->MslRange : 0.f;
                    // Two plain numbers in braces become a JSON array, here yaw and then pitch.
                    // Units of another class have no "turret" key.
                    if (const auto* g = dynamic_cast<const AIGroundForce*>(u))
                        row["turret"] = {g->Aim.Yaw, g->Aim.Pitch};
                }
        return j.dump();
    });
    RunReport::AddMember("battle", [] {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        nlohmann::ordered_json teams = nlohmann::ordered_json::object();
        // Both sides are listed from the start, so a battle without losses still shows zeros.
        // Braced pairs that each begin with a string become a JSON object.
        teams["0"] = {{"kills", 0}, {"deaths", 0}};
        teams["1"] = {{"kills", 0}, {"deaths", 0}};
        for (const auto& r : MissionRoster::DeathReports) {
            const std::string killed = std::to_string(r.killedTeam), killer = std::to_string(r.killerTeam);
            // Other team numbers get their entry on first sight. Without it the get<int>() below
            // would throw on a null value, and Build would turn the whole battle member into null.
            if (!teams.contains(killed)) teams[killed] = {{"kills", 0}, {"deaths", 0}};
            if (!teams.contains(killer)) teams[killer] = {{"kills", 0}, {"deaths", 0}};
            teams[killed]["deaths"] = teams[killed]["deaths"].get<int>() + 1;
            // Every report counts as a death, but a kill needs a known killer from another team.
            // If team 0 downs a team 1 unit, team 1 gains a death and team 0 a kill; a loss to its
            // own side adds only the death.
            if (!r.killerId.empty() && r.killerTeam != r.killedTeam)
                teams[killer]["kills"] = teams[killer]["kills"].get<int>() + 1;
        }
        j["teams"] = teams;
        // One shape for the three tables below: all shots, shots by unit and shots at the player.
        auto stats = [](const std::map<std::string, Munitions::WeaponStat>& m) {
            nlohmann::ordered_json o = nlohmann::ordered_json::object();
            for (const auto& [kind, st] : m) o[kind] = {{"shots", st.shots}, {"hits", st.hits}};
            return o;
        };
        j["weapons"] = stats(Munitions::Stats);
        nlohmann::ordered_json byUnit = nlohmann::ordered_json::object();
        for (const auto& [unit, m] : Munitions::ByUnit) byUnit[unit] = stats(m);
        j["by_unit"] = byUnit;
        j["at_player"] = stats(Munitions::AtPlayer);
        // The player is counted here on its own; the loops add the living units of the two AI
        // lists. Handles that no longer lead to a unit are skipped.
        int units = Player::Me && !Player::Me->IsDead ? 1 : 0;
        if (MissionManager* mm = MissionManager::Me)
            for (auto* list : {&mm->AIAirForces, &mm->AIGroundForces})
                for (auto& h : *list)
                    if (AIForce* u = h.Get(); u && !u->IsDead) ++units;
        const Munitions* m = Munitions::Existing();
        j["alive"] = {{"units", units},
                      {"missiles", m ? m->LiveMissileCount() : 0},
                      {"bullets", m ? m->LiveBulletCount() : 0}};
        // One total for the bad numbers met by the munitions and by the director.
        j["non_finite"] = Munitions::NonFinite + SandboxDirector::NonFinite();
        nlohmann::ordered_json sounds = nlohmann::ordered_json::object();
        for (const auto& [name, n] : CombatSounds::Played) sounds[name] = n;
        // Shares the object with the sound names, so it would overwrite a sound of the same name.
        sounds["out_of_earshot"] = CombatSounds::OutOfEarshot;
        j["sounds"] = sounds;
        return j.dump();
    });
}
