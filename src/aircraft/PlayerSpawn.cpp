/*
 * Puts the player's input object and aircraft into the scene and connects them to the level. Build
 * comes first; WireLevel then needs Player::Me for the effects and fills the static hooks that
 * flight and munitions call. Those hooks look up the current player or level at each call instead
 * of keeping a pointer, so they give a neutral value when there is none.
 */
#include "aircraft/PlayerSpawn.h"

#include "aircraft/Accelerometer.h"
#include "aircraft/FighterModels.h"
#include "aircraft/InputControls.h"
#include "aircraft/Keyboard.h"
#include "aircraft/MissionEffects.h"
#include "aircraft/Player.h"
#include "aircraft/PlayerFighters.h"
#include "aircraft/PlayerRig.h"
#include "aircraft/TouchPads.h"
#include "database/CommonDB.h"
#include "engine/scene/GameObject.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "forces/AIAirForce.h"
#include "forces/CombatSounds.h"
#include "forces/Munitions.h"
#include "profile/GameClient.h"
#include "services/TarvikDebug.h"

// Without a client profile the id and name are still filled, while fighter, slots and score keep
// the defaults of SharedPlayerData.
SharedPlayerData PlayerSpawn::LocalPlayerData() {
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

PlayerSpawn PlayerSpawn::Build() {
    PlayerSpawn out;
    engine::GameObject* inputGo = engine::GameObject::Create("InputControls");
    inputGo->AddComponent<Accelerometer>();
    inputGo->AddComponent<Keyboard>();
    engine::GameObject* lookGo = engine::GameObject::Create("LookTouchPad");
    lookGo->transform()->SetParent(inputGo->transform(), false);
    engine::GameObject* joyGo = engine::GameObject::Create("JoyPad");
    joyGo->transform()->SetParent(inputGo->transform(), false);
    out.controls = inputGo->AddComponent<InputControls>();
    out.controls->LookTouch = lookGo->AddComponent<GUILookTouchPad>();
    out.controls->JoyPad = joyGo->AddComponent<GUIMoveTouchPad>();
    // Runs after both touch pads have been assigned to the controls.
    InputControls::Initialize();

    // The player's models are the fighter-model templates (the first model for
    // a row without one); its cameras are the mission's cameras.
    PlayerRig::ModelTemplate = [](int row) { return PlayerFighterTemplate(row); };
    // One model is built per database row, so CommonDB::Fighters has to be loaded before this
    // call.
    out.player = PlayerRig::Build(static_cast<int>(CommonDB::Fighters.size()));
    return out;
}

// Without a level the altitude limit and building lights keep their former values, but the
// munitions, sounds and hooks are still set up.
bool PlayerSpawn::WireLevel(WeatherCondition weather) {
    InputControls::EvadingSource = [] {
        return Player::Me && Player::Me->Fighters ? Player::Me->Fighters->Evading : 0;
    };
    LevelManager::PlayerRotation = [] {
        return Player::Me ? Player::Me->transform()->Rotation() : engine::Quat(1, 0, 0, 0);
    };
    // The effects first: the level hands its lens dirt on when its cinematic begins.
    InstallMissionEffects(Player::Me, weather);
    bool level = false;
    if (LevelManager* lm = LevelManager::Me) {
        lm->LevelCinematicBegins(weather);
        Player::LevelMaxAltitude = lm->Data().MaxAltitude;
        Player::LevelBuildingLights = lm->BuildingLights;
        level = true;
    }
    Munitions::ResetStats();
    CombatSounds::Reset();
    Munitions::Me();
    Munitions::TerrainY = [](const engine::Vec3& p) { return LevelManager::Me ? LevelManager::Me->TerrainY(p) : 0.f; };
    Player::InDFCState = [](const AIForce& u) {
        // A unit that is not an AIAirForce fails the cast and counts as not in that state.
        const auto* air = dynamic_cast<const AIAirForce*>(&u);
        return air && air->InDFCState();
    };
    return level;
}
