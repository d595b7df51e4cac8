#pragma once
// A unit roster (the mission manager's part the units see), a disabled game
// manager (its values without its start)
// and helpers that spawn units with pilots and properties, in the strike.
#include <memory>
#include <string>

#include "database/CommonDB.h"
#include "engine/app/AppFixture.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "flow/GameManager.h"
#include "forces/AIForce.h"
#include "core/MissionState.h"
#include "forces/MissionRoster.h"

namespace testsupport {

class ForcesFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        CommonDB::Reset();
        CommonDB::ScorePerDamage = 1;
        engine::SeedRandomGenerators(11);
        auto* gmGo = engine::GameObject::Create("GameManager");
        gm = gmGo->AddComponent<GameManager>();
        gm->SetEnabled(false);
        GameManager::Me = gm;
        roster_ = std::make_unique<MissionRoster>();
        mm = roster_.get();
        mm->Register();
        MissionRoster::DeathReports.clear();
        MissionState::OperationUID = 1;
        GameManager::GameMode = GameMODE::Strike;
        Instrument::LocalPlayer = nullptr;
        AIForce::PlayerLastMissileAlertTime = -1e9f;  // each test's clock starts again at 0
    }
    void TearDown() override {
        Instrument::LocalPlayer = nullptr;
        GameManager::Me = nullptr;
        GameManager::GameMode = GameMODE::Hangar;
        MissionState::OperationUID = 0;
        CommonDB::Reset();
        AppFixture::TearDown();
    }

    // A unit of `team` at pos facing forward (+z), with the given props.
    template <class T = AIForce>
    T* Unit(const std::string& id, int team, std::shared_ptr<InstrumentProps> props, engine::Vec3 pos = engine::Vec3(0.f),
            FORCE_KIND kind = FORCE_KIND::Air, PILOT mode = PILOT::AI, bool listed = true) {
        auto* go = engine::GameObject::Create(id);
        go->transform()->SetPosition(pos);
        T* u = go->AddComponent<T>();
        u->ResetFromDataBase(kind, std::make_shared<Pilot>("Name" + id, id, team, mode, AI_MODE::Patroling),
                             std::move(props));
        if (listed) mm->AddUnit(u, kind == FORCE_KIND::Air);
        return u;
    }
    // The database's one fighter row: speed 50, radar 600, health 100.
    static void OneFighter() {
        FighterData f;
        f.Speed = 50;
        f.Radar = 600;
        f.Health = 100;
        CommonDB::Fighters = {f};
    }
    // The local player's unit (not in the mission's AI arrays).
    AIForce* PlayerUnit(int team = 0) {
        AIForce* p = Unit("player-id", team, Unarmed(), {}, FORCE_KIND::Air, PILOT::Player, false);
        Instrument::LocalPlayer = p;
        return p;
    }
    static std::shared_ptr<InstrumentProps> Unarmed(float hp = 100) {
        return std::make_shared<InstrumentProps>(0, hp, -1, -1, -1, 0.f, 0.f, 1.f, 1.f, 1.f, -1.f, -1.f, 30.f, 60.f,
                                                 500.f, 800.f, 0.5f);
    }
    static std::shared_ptr<InstrumentProps> Gunner(float turrIntrvl = 10, float aiDiff = 0.5f) {
        return std::make_shared<InstrumentProps>(0, 100.f, 0, -1, -1, 0.f, 0.f, turrIntrvl, 30.f, 30.f, -1.f, -1.f,
                                                 30.f, 60.f, 500.f, 800.f, aiDiff);
    }

    GameManager* gm = nullptr;
    std::unique_ptr<MissionRoster> roster_;
    MissionRoster* mm = nullptr;
};

// A unit that runs the weapon step every physics step, as the air and ground AI do.
class SteppingUnit : public AIForce {
public:
    int evades = 0, flares = 0;
    void FixedStep() override { WeaponStep(); }
    void Evade() override { ++evades; }
    void LaunchFlares(bool) override { ++flares; }
};

}  // namespace testsupport
