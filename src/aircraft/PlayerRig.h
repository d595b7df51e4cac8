#pragma once
// Builds the player's aircraft object: Player and PlayerWeapons on the root,
// the fighters container with one Fighter per fighter row, the chase
// camera rig, the cockpit overlay, the far-camera rig and the spectator rig.
#include <functional>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class Player;
class Fighter;

struct PlayerRig {
    // Render layers: the own model (drawn by the fighter camera in the chase
    // view, hidden in the cockpit) and the cockpit overlay (cockpit view only).
    static constexpr int PlayerModelLayer = 8;
    static constexpr int CockpitLayer = 9;
    // The model template of a fighter row (the fighter-model library sets it);
    // null, or a row it has no model for, gets a plain stand-in rig with the
    // same part names.
    static std::function<engine::GameObject*(int row)> ModelTemplate;
    static Player* Build(int fighterRows, engine::Transform* parent = nullptr);
    // A model without art: the named parts only (FighterModel, surfaces, anchors).
    static engine::GameObject* BuildStandInModel(int row, engine::Transform* parent);
    // Gives a model copy its flight component with the template's tuning, its
    // effect glue and the own-model render layer.
    static Fighter* PrepareModel(engine::GameObject* model);
};
