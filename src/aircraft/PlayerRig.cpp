/*
 * Assembles the object tree of the player's aircraft and hands the finished parts to its Player
 * component. Build makes one inactive model for each fighter row, from the template hook or from
 * bare named nodes, then the cameras, and then the components on the root. The Player pointers are
 * filled last, when all their targets exist. The render layer masks set at the end must agree with
 * the layers given to the models, the fighter camera and the cockpit overlay.
 */
#include "aircraft/PlayerRig.h"

#include <algorithm>
#include <string>

#include "aircraft/CockpitOverlay.h"
#include "aircraft/FighterEffects.h"
#include "aircraft/Fighter.h"
#include "aircraft/FlightCamera.h"
#include "aircraft/FreeInspectorCamera.h"
#include "aircraft/Player.h"
#include "aircraft/PlayerCollider.h"
#include "aircraft/PlayerFighters.h"
#include "aircraft/PlayerWeapons.h"
#include "engine/physics/TriggerCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/world/CameraComponent.h"
#include "forces/SupportPosition.h"

// Build asks this hook once per row, so it has to be set before Build runs; models already made
// are not revisited.
std::function<engine::GameObject*(int)> PlayerRig::ModelTemplate;

namespace {
// The position is set after the parent, so pos is an offset in the parent's own frame.
engine::GameObject* Child(engine::Transform* parent, const char* name, engine::Vec3 pos = engine::Vec3(0.f)) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent, false);
    go->transform()->SetLocalPosition(pos);
    return go;
}
// Makes a holder node with numbered parts under it: two offsets under "Elevators" become
// "Elevators0" and "Elevators1".
void Group(engine::Transform* parent, const char* name, std::initializer_list<engine::Vec3> parts) {
    engine::Transform* g = Child(parent, name)->transform();
    int i = 0;
    for (const auto& p : parts) Child(g, (std::string(name) + std::to_string(i++)).c_str(), p);
}
}  // namespace

// The camera anchors hang on the root beside FighterModel, not under it, so turning FighterModel
// alone leaves them in place. Negative z is behind the aircraft, as the chase anchor at -13 shows.
engine::GameObject* PlayerRig::BuildStandInModel(int row, engine::Transform* parent) {
    engine::GameObject* root = Child(parent, ("PlayerFighter" + std::to_string(row)).c_str());
    engine::Transform* model = Child(root->transform(), "FighterModel")->transform();
    Group(model, "Elevators", {{-1.5f, 0, -5}, {1.5f, 0, -5}});
    Group(model, "FlapsL", {{-3, 0, -1}});
    Group(model, "FlapsR", {{3, 0, -1}});
    Group(model, "AfterBurners", {{0, 0, -6.5f}});
    Group(model, "Trails", {{-5, 0, -1.5f}, {5, 0, -1.5f}});
    Group(model, "Smokes", {{0, 0.3f, -3}});
    Group(model, "Fires", {{0, 0.3f, -2}});
    Group(model, "Shocks", {{-4, 0, 0}, {4, 0, 0}});
    Child(model, "Lights");
    Child(root->transform(), "CamDefaultpos", {0, 2.2f, -13});
    Child(root->transform(), "CamSecPos", {0, 3.5f, -18});
    // The two positions mirror each other across the aircraft's middle, x 2.5 against -2.5, at the
    // same height and distance.
    engine::Transform* dfc = Child(root->transform(), "CamDFCPoses")->transform();
    Child(dfc, "0", {2.5f, 1.8f, -11});
    Child(dfc, "1", {-2.5f, 1.8f, -11});
    return root;
}

Fighter* PlayerRig::PrepareModel(engine::GameObject* model) {
    if (Fighter* f = model->GetComponent<Fighter>()) {
        // A fighter-model copy: it flies the template's own tuning and parts.
        FighterEffects::SetLayer(model, PlayerModelLayer);
        f->Resolve();
        // Effects are added and bound just when the copy has none, so a copy that carries them
        // does not get a second set.
        if (!model->GetComponent<FighterEffects>()) model->AddComponent<FighterEffects>()->Bind();
        return f;
    }
    Fighter* f = model->AddComponent<Fighter>();
    f->UseStandInTuning();
    f->Resolve();
    return f;
}

// With fighterRows at 0 the list of models stays empty. A null parent leaves the aircraft and the
// spectator object without a parent.
Player* PlayerRig::Build(int fighterRows, engine::Transform* parent) {
    engine::GameObject* root = engine::GameObject::Create("Player");
    if (parent) root->transform()->SetParent(parent, false);
    engine::GameObject* fightersGo = Child(root->transform(), "Fighters");
    PlayerFighters* fighters = fightersGo->AddComponent<PlayerFighters>();
    for (int row = 0; row < fighterRows; ++row) {
        engine::GameObject* tpl = ModelTemplate ? ModelTemplate(row) : nullptr;
        engine::GameObject* model = tpl ? engine::GameObject::Instantiate(tpl, fightersGo->transform())
                                        : BuildStandInModel(row, fightersGo->transform());
        // One entry is pushed per row in order, so Fighters[row] is that row's model. Each is
        // switched off after its preparation.
        fighters->Fighters.push_back(PrepareModel(model));
        model->SetActive(false);
    }

    // Chase camera rig; the main camera and the camera that draws the own model.
    engine::GameObject* rig = Child(root->transform(), "ThrdPerCamPos");
    // The fighter camera and the cockpit plane are children of this camera, so they go along when
    // Player::ApplyView hangs it elsewhere.
    engine::GameObject* camGo = Child(rig->transform(), "PlayerCamera");
    FlightCamera* cam = camGo->AddComponent<FlightCamera>();
    cam->Output = camGo->AddComponent<engine::CameraComponent>();
    cam->Output->farClip = 9000.f;
    // Draws the own model over the main camera's picture, at its own field of view.
    engine::GameObject* fighterCamGo = Child(camGo->transform(), "FighterCamera");
    FlightCamera* fighterCam = fighterCamGo->AddComponent<FlightCamera>();
    fighterCam->Output = fighterCamGo->AddComponent<engine::CameraComponent>();
    fighterCam->Output->depth = 1.f;
    fighterCam->Output->farClip = 500.f;
    fighterCam->DrawOver = true;
    fighterCam->cullingMask = 1u << PlayerModelLayer;
    engine::GameObject* cockpit = Child(camGo->transform(), "CockpitPlane", {0, 0, 0.76f});
    engine::GameObject* cockpitRenderer = Child(cockpit->transform(), "CockpitRenderer");
    CockpitOverlay* overlay = cockpitRenderer->AddComponent<CockpitOverlay>();
    overlay->Build(CockpitLayer);
    cockpit->SetActive(false);
    engine::GameObject* far = Child(root->transform(), "FarCamera", {0, 30, -120});
    far->SetActive(false);
    // Created beside the aircraft and not under it, so the aircraft's movement does not carry the
    // spectator camera.
    engine::GameObject* spectator = engine::GameObject::Create("FreeInspectorCamera");
    if (parent) spectator->transform()->SetParent(parent, false);
    FreeInspectorCamera* free = spectator->AddComponent<FreeInspectorCamera>();
    spectator->SetActive(false);

    engine::TriggerCollider* vol = root->AddComponent<engine::TriggerCollider>();
    vol->shape = engine::TriggerShape::Sphere(4.f);
    root->AddComponent<PlayerCollider>();
    PlayerWeapons* weapons = root->AddComponent<PlayerWeapons>();
    Player* player = root->AddComponent<Player>();
    player->Fighters = fighters;
    player->MyWeapons = weapons;
    player->PlayerCamera = cam;
    player->FighterCamera = fighterCam;
    player->ThrdPerCamPos = rig->transform();
    player->CockpitPlane = cockpit;
    player->CockpitRenderer = cockpitRenderer->transform();
    player->FarAnimTrans = far->transform();
    player->FreeCamera = free;
    // Formation slots behind and beside the player, alternating sides, nearest first.
    SupportPosition::PlayerSlots().clear();
    // i / 2 is a whole-number division, so two slots share a rank. Slot 0 lies at (-28, 2, -22),
    // slot 1 at (28, 2, -22) and slot 4, of rank 3, at (-84, 6, -66). The shared list was cleared
    // first, so slots of an earlier aircraft do not remain in it.
    for (int i = 0; i < 6; ++i) {
        const float side = i % 2 ? 1.f : -1.f, rank = static_cast<float>(1 + i / 2);
        engine::GameObject* slotGo = Child(root->transform(), ("SupportPosition" + std::to_string(i)).c_str(),
                                           {side * 28.f * rank, 2.f * rank, -22.f * rank});
        SupportPosition* slot = slotGo->AddComponent<SupportPosition>();
        player->SupportPositions.push_back(slot);
        SupportPosition::PlayerSlots().push_back(slot);
    }
    overlay->Owner = player;
    // Each mask is all layers minus some. The chase view drops the own model because the fighter
    // camera draws it; the far view keeps it, since ApplyView switches the fighter camera off
    // there.
    player->CockpitCullMask = ~(1u << PlayerModelLayer);
    player->ThrdPerCullMask = ~((1u << PlayerModelLayer) | (1u << CockpitLayer));
    player->FarCullMask = ~(1u << CockpitLayer);
    player->CockpitMovement = 0.03f;
    // The own model at a little more than its natural size in the chase view.
    player->NormalFighterFOV = 56;
    // Used as a rate per second: with a 0.02 s step the camera's roll and pitch close 6% of their
    // gap each step.
    player->FastCamRollYAngle = 3;
    player->CamCurveX = engine::Curve::Linear(0, 0, 1, 0);
    player->CamCurveY = engine::Curve::Linear(0, 0, 1, 0);
    return player;
}
