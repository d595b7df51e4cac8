#include "app/Sandbox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "aircraft/Accelerometer.h"
#include "aircraft/FighterModels.h"
#include "aircraft/InputControls.h"
#include "aircraft/Keyboard.h"
#include "aircraft/Player.h"
#include "aircraft/PlayerFighters.h"
#include "aircraft/PlayerRig.h"
#include "aircraft/PlayerWeapons.h"
#include "aircraft/TouchPads.h"
#include "app/BattleEffects.h"
#include "app/RunReport.h"
#include "app/SandboxAutopilot.h"
#include "app/SandboxDirector.h"
#include "app/SandboxHud.h"
#include "app/SandboxTarget.h"
#include "database/CommonDB.h"
#include "engine/app/Services.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/SceneManager.h"
#include "engine/math/Random.h"
#include "flow/GameHooks.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "forces/AIAirForce.h"
#include "forces/AIForce.h"
#include "forces/Munitions.h"
#include "forces/PilotIds.h"
#include "missions/MissionManager.h"
#include "profile/GameClient.h"
#include "services/TarvikAnalytics.h"
#include "services/TarvikDebug.h"

namespace {

SharedPlayerData LocalPlayerData() {
    SharedPlayerData d;
    d.id = GameClient::MainId();
    d.name = GameClient::MainUsername();
    if (const auto& c = GameManager::Client) {
        d.fighter = c->fighter_id;
        d.slot1 = c->missile_slot_1;
        d.slot2 = c->missile_slot_2;
        d.slot3 = c->missile_slot_3;
        d.mm_score = c->mm_score;
    }
    return d;
}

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
    if (!GameManager::Client) {
        GameManager::Client = std::make_unique<GameClient>();
        GameManager::Client->LoadFromPrefs();
    }
}

void SpawnTargets(int count, MissionManager& mm) {
    const int rows = static_cast<int>(CommonDB::Fighters.size());
    for (int i = 0; i < count; ++i) {
        engine::GameObject* go = engine::GameObject::Create("Target" + std::to_string(i));
        SandboxTarget* t = go->AddComponent<SandboxTarget>();
        const int uid = rows > 0 ? i % rows : 0;
        const FighterData* rec = rows > 0 ? &CommonDB::Fighters[static_cast<std::size_t>(uid)] : nullptr;
        auto pilot = std::make_shared<Pilot>(rec ? rec->Name : "Target", PilotIds::AIAir(), 1, PILOT::AI,
                                             AI_MODE::Patroling);
        // Unarmed: the targets only fly.
        auto props = std::make_shared<InstrumentProps>(uid, rec ? rec->Health : 100.f, -1, -1, -1, 0.f, 0.f, 10.f,
                                                       30.f, 30.f, -1.f, -1.f, 30.f, 60.f, 0.f, 0.f, 0.5f);
        t->ResetFromDataBase(FORCE_KIND::Air, pilot, props);
        t->Speed = rec && rec->Speed > 0 ? rec->Speed * 0.8f : 20.f;
        if (i == 0) {
            // The first one flies slowly ahead of the player's spawn, in sight of the chase view.
            go->transform()->SetPosition({-14, 308, -780});
            go->transform()->SetForward({0.05f, 0, 1});
            t->Speed *= 0.7f;
        } else {
            const float a = 0.7f + 1.1f * static_cast<float>(i);
            go->transform()->SetPosition({700 * std::cos(a), 260 + 20.f * static_cast<float>(i), 700 * std::sin(a)});
            go->transform()->SetForward({std::sin(a), 0, -std::cos(a)});
        }
        // Worn once in place, so that its trails start where it flies.
        if (!t->WearSkin(uid)) TarvikDebug::LogWarning("Sandbox: no AI skin for fighter row " + std::to_string(uid));
        mm.AddUnit(t, true);
    }
}

// The look of a fighter row below an AI aircraft; its hit volume's size sets the unit's.
void DressFighter(AIAirForce* u, int row) {
    engine::GameObject* tpl = AIFighterSkinTemplate(row);
    if (!tpl) {
        TarvikDebug::LogWarning("Sandbox: no AI skin for fighter row " + std::to_string(row));
        return;
    }
    engine::GameObject* skin = engine::GameObject::Instantiate(tpl, u->transform());
    u->Model = skin->transform();
    if (engine::Transform* hit = skin->transform()->Find("HitVolume")) {
        const engine::Vec3 sc = hit->LocalScale();
        u->HitRadius = 0.5f * std::max({sc.x, sc.y, sc.z});
    }
}

// Armed aircraft of both sides, from the profile's own weapons.
void SpawnBattle(const SandboxSetup& setup, MissionManager& mm) {
    const int rows = static_cast<int>(CommonDB::Fighters.size());
    const auto& c = GameManager::Client;
    const int gun = c ? c->missile_slot_1 : -1, missile = c ? c->missile_slot_2 : -1;
    engine::Random& rng = engine::SharedRandom();
    auto spawn = [&](int team, int i, const engine::Vec3& pos, const engine::Vec3& fwd) {
        const int uid = rows > 0 ? (i + team) % rows : 0;
        const FighterData* rec = rows > 0 ? &CommonDB::Fighters[static_cast<std::size_t>(uid)] : nullptr;
        engine::GameObject* go = engine::GameObject::Create((team ? "Enemy" : "Ally") + std::to_string(i));
        go->transform()->SetPosition(pos);
        go->transform()->SetForward(fwd);
        auto* u = go->AddComponent<AIAirForce>();
        DressFighter(u, uid);
        const std::string id = team ? PilotIds::AIAir() : PilotIds::AISupport();
        auto pilot = std::make_shared<Pilot>((rec ? rec->Name : std::string("AI")) + " " + std::to_string(i), id, team,
                                             PILOT::AI, AI_MODE::Patroling);
        const float diff = rng.Range(0.4f, 0.9f);
        auto props = std::make_shared<InstrumentProps>(uid, rec ? rec->Health : 100.f, gun, missile, -1, 6.f, 30.f,
                                                       1.5f, 9.f, 0.f, 7.f, 4.f, 8.f, 25.f, 320.f, 700.f, diff);
        u->ResetFromDataBase(pilot, props);
        if (!mm.AddUnit(u, true)) TarvikDebug::LogWarning("Sandbox: no free air slot for " + pilot->Name);
    };
    const int enemies = std::max(0, setup.enemies), allies = std::max(0, setup.allies);
    for (int i = 0; i < enemies; ++i) {
        const float a = 6.2832f * static_cast<float>(i) / static_cast<float>(std::max(1, enemies));
        const engine::Vec3 pos(400 * std::sin(a), 320 + 15.f * static_cast<float>(i % 4), 300 + 400 * std::cos(a));
        spawn(1, i, pos, engine::Vec3(0, 0, -1));
    }
    for (int i = 0; i < allies; ++i) {
        const float side = (i % 2) ? 1.f : -1.f;
        const engine::Vec3 pos(side * 40.f * static_cast<float>(1 + i / 2), 300,
                               -900 - 30.f * static_cast<float>(1 + i / 2));
        spawn(0, i, pos, engine::Vec3(0, 0, 1));
    }
}

}  // namespace

bool ParseSandbox(const std::string& text, SandboxSetup& out, std::string& error) {
    const std::size_t colon = text.find(':');
    const std::string level = text.substr(0, colon);
    const std::string weather = colon == std::string::npos ? "" : text.substr(colon + 1);
    if (level.size() != 1 || level[0] < '1' || level[0] > '7') {
        error = "--sandbox takes a level 1..7, not '" + level + "'";
        return false;
    }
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
    MissionManager::OperationUID = 0;
    MissionManager::SceneNo = setup.level;
    MissionManager::Weather = setup.weather;
    if (!engine::SceneManager::LoadNow(scene)) return false;
    EnsureGameServices();

    engine::GameObject* mmGo = engine::GameObject::Create("MissionManager");
    MissionManager* mm = mmGo->AddComponent<MissionManager>();

    engine::GameObject* inputGo = engine::GameObject::Create("InputControls");
    inputGo->AddComponent<Accelerometer>();
    inputGo->AddComponent<Keyboard>();
    engine::GameObject* lookGo = engine::GameObject::Create("LookTouchPad");
    lookGo->transform()->SetParent(inputGo->transform(), false);
    engine::GameObject* joyGo = engine::GameObject::Create("JoyPad");
    joyGo->transform()->SetParent(inputGo->transform(), false);
    InputControls* ic = inputGo->AddComponent<InputControls>();
    ic->LookTouch = lookGo->AddComponent<GUILookTouchPad>();
    ic->JoyPad = joyGo->AddComponent<GUIMoveTouchPad>();
    InputControls::Initialize();

    // The player's models are the fighter-model templates (the first model for
    // a row without one); its cameras are the mission's cameras.
    PlayerRig::ModelTemplate = [](int row) { return PlayerFighterTemplate(row); };
    Player* player = PlayerRig::Build(static_cast<int>(CommonDB::Fighters.size()));
    mm->InitMission();
    InputControls::EvadingSource = [] { return Player::Me && Player::Me->Fighters ? Player::Me->Fighters->Evading : 0; };

    // The level's weather, ceiling and night lights before the spawn reads them.
    LevelManager::PlayerRotation = [] { return Player::Me ? Player::Me->transform()->Rotation() : engine::Quat(1, 0, 0, 0); };
    if (LevelManager* level = LevelManager::Me) {
        level->LevelCinematicBegins(setup.weather);
        Player::LevelMaxAltitude = level->Data().MaxAltitude;
        Player::LevelBuildingLights = level->BuildingLights;
    } else {
        TarvikDebug::LogError("Sandbox: " + scene + " has no level manager; no weather, flat ground");
    }
    Munitions::ResetStats();
    Munitions* munitions = Munitions::Me();
    Munitions::TerrainY = [](const engine::Vec3& p) { return LevelManager::Me ? LevelManager::Me->TerrainY(p) : 0.f; };
    const bool windowed = !engine::Kernel().headless;
    munitions->ShowTracers = windowed;
    if (windowed) engine::GameObject::Create("BattleEffects")->AddComponent<BattleEffects>()->Install();
    Player::InDFCState = [](const AIForce& u) {
        const auto* air = dynamic_cast<const AIAirForce*>(&u);
        return air && air->InDFCState();
    };
    player->ResetFromDataBase(LocalPlayerData(), {0, 300, -900});
    if (setup.Battle()) {
        SpawnBattle(setup, *mm);
        // A support call brings one more ally next to the player.
        PlayerWeapons::SpawnSupport = [mm](int fighterUID, int turretId, int missileId, int /*missile4Id*/) {
            Player* p = Player::Me;
            if (!p) return false;
            engine::Transform* pt = p->transform();
            engine::GameObject* go = engine::GameObject::Create("Support");
            go->transform()->SetPosition(pt->Position() - pt->Forward() * 60.f + pt->Right() * 30.f);
            go->transform()->SetRotation(pt->Rotation());
            auto* u = go->AddComponent<AIAirForce>();
            DressFighter(u, fighterUID);
            const FighterData* rec = fighterUID >= 0 && fighterUID < static_cast<int>(CommonDB::Fighters.size())
                                         ? &CommonDB::Fighters[static_cast<std::size_t>(fighterUID)]
                                         : nullptr;
            auto pilot = std::make_shared<Pilot>("Support", PilotIds::AISupport(), p->Team(), PILOT::AI,
                                                 AI_MODE::Patroling);
            u->ResetFromDataBase(pilot,
                                 std::make_shared<InstrumentProps>(fighterUID, rec ? rec->Health : 100.f, turretId,
                                                                   missileId, -1, 4.f, 30.f, 1.5f, 9.f, 0.f, 7.f, 4.f,
                                                                   8.f, 25.f, 320.f, 700.f, 0.8f));
            if (mm->AddUnit(u, true)) return true;
            engine::GameObject::Destroy(go);
            return false;
        };
        PlayerWeapons::RemainingSupports = [] { return 0; };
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

void AddSandboxReportMembers() {
    auto vec = [](const engine::Vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); };
    RunReport::AddMember("player", [vec] {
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
            char hash[17];
            std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(SandboxDirector::TrajectoryHash()));
            j["trajectory_hash"] = hash;
            j["targets"] = MissionManager::Me ? static_cast<int>(std::count_if(MissionManager::Me->AIAirForces.begin(),
                                                    MissionManager::Me->AIAirForces.end(),
                                                    [](auto& h) { return static_cast<bool>(h); }))
                                              : 0;
        }
        return j.dump();
    });
    RunReport::AddMember("battle", [] {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        nlohmann::ordered_json teams = nlohmann::ordered_json::object();
        teams["0"] = {{"kills", 0}, {"deaths", 0}};
        teams["1"] = {{"kills", 0}, {"deaths", 0}};
        for (const auto& r : MissionRoster::DeathReports) {
            const std::string killed = std::to_string(r.killedTeam), killer = std::to_string(r.killerTeam);
            if (!teams.contains(killed)) teams[killed] = {{"kills", 0}, {"deaths", 0}};
            if (!teams.contains(killer)) teams[killer] = {{"kills", 0}, {"deaths", 0}};
            teams[killed]["deaths"] = teams[killed]["deaths"].get<int>() + 1;
            if (!r.killerId.empty() && r.killerTeam != r.killedTeam)
                teams[killer]["kills"] = teams[killer]["kills"].get<int>() + 1;
        }
        j["teams"] = teams;
        nlohmann::ordered_json weapons = nlohmann::ordered_json::object();
        for (const auto& [kind, st] : Munitions::Stats) weapons[kind] = {{"shots", st.shots}, {"hits", st.hits}};
        j["weapons"] = weapons;
        int units = Player::Me && !Player::Me->IsDead ? 1 : 0;
        if (MissionManager* mm = MissionManager::Me)
            for (auto* list : {&mm->AIAirForces, &mm->AIGroundForces})
                for (auto& h : *list)
                    if (AIForce* u = h.Get(); u && !u->IsDead) ++units;
        const Munitions* m = Munitions::Existing();
        j["alive"] = {{"units", units},
                      {"missiles", m ? m->LiveMissileCount() : 0},
                      {"bullets", m ? m->LiveBulletCount() : 0}};
        j["non_finite"] = Munitions::NonFinite + SandboxDirector::NonFinite();
        return j.dump();
    });
}
