#pragma once
// Ground and naval units, the missile and the gun round, as templates (names in
// FighterModels.h). Called by RegisterFighterTemplates.
#include <string>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

void RegisterUnitTemplates();
// The template of a ground-unit skin index (the rows' Skin column); empty when none.
const std::string& GroundSkinTemplateName(int skin);
// Missile kinds with a look of their own (ids beyond wear kind 0's).
int MissileKindCount();
// A display copy of missile kind `missileId` (a pylon's load), below parent.
engine::GameObject* BuildMissileDisplay(int missileId, engine::Transform* parent);
