/*
 * Moves a target straight ahead by Speed times the step length, turns it at the border and then
 * runs its weapon step, all only while it lives and the strike is on.
 */
#include "app/SandboxTarget.h"

#include <cmath>

#include "aircraft/FighterModels.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "flow/GameManager.h"

bool SandboxTarget::WearSkin(int row) {
    engine::GameObject* tpl = AIFighterSkinTemplate(row);
    if (!tpl) return false;
    engine::GameObject::Instantiate(tpl, transform());
    return true;
}

void SandboxTarget::FixedStep() {
    if (IsDead || GameManager::GameMode != GameMODE::Strike) return;
    engine::Transform* t = transform();
    t->SetPosition(t->Position() + t->Forward() * (Speed * engine::Time::Delta()));
    const engine::Vec3 p = t->Position();
    // At (2600, 300, 100) the new heading is (-2600, 0, -100): level, toward the middle.
    if (std::fabs(p.x) > Extent || std::fabs(p.z) > Extent) t->SetForward(engine::Vec3(-p.x, 0, -p.z));
    WeaponStep();
}
