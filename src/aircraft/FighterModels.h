#pragma once
// The game's own low-poly models, built in code from data/models/fighters.json
// and registered as templates:
//   "PlayerFighter{row}"   the player's model of fighter row `row`, with the
//                          Fighter and its parts (see Fighter.h)
//   "AIFighterSkin{row}"   the AI aircraft's look of that row: MainBodyLods/LOD0
//                          and LOD1 (materials with "_Burn"), Trails, AfterBurners,
//                          HitVolume (its scale is the body's size)
//   "Ground_SAM", "Ground_Tank", "Ground_Radar", "Ground_AAGun",
//   "Ground_ShipMedium", "Ground_ShipBig"   ground and naval units: Body
//                          ("_Burn"), Turret, LaunchPos, objNight
//   "Missile", "Bullet"    a missile (AbstractMissile; Body/<kind> one look per
//                          missile kind, Flame, Trail, Smoke) and a gun round (a tracer streak)
// Shared materials are in the MeshLibrary: "Mat/Engine" ("_Scroll2X",
// "_MMultiplier"), "Mat/AfterBurner" ("_TintColor").
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

struct FighterShape;  // one row of fighters.json

// Builds and registers every template above (again: rebuilt). Returns the
// number of fighter rows. A missing or bad fighters.json is logged and one
// default fighter is built, so there is always a row 0.
int RegisterFighterTemplates();
int FighterModelCount();
// The rows that have (or will have, once built) a model: the built count, else
// fighters.json's rows read without building anything (at least 1).
int FighterShapeCount();
std::string PlayerFighterTemplateName(int row);
std::string AIFighterSkinTemplateName(int row);
// The template of a row, or row 0's (logged once per row) when the row has no model.
engine::GameObject* PlayerFighterTemplate(int row);
engine::GameObject* AIFighterSkinTemplate(int row);
const std::vector<std::string>& GroundUnitTemplateNames();
// The display name of a row's model ("" when none).
std::string FighterModelName(int row);
