#pragma once
// One object of a model template under construction: placed in its parent's
// space, or, for the template's root, built inactive so nothing on it is
// created before it is copied.
#include <string>

#include "engine/base/MathTypes.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace models {

inline engine::GameObject* Node(engine::GameObject* parent, const std::string& name,
                                const engine::Vec3& pos = engine::Vec3(0.f),
                                const engine::Quat& rot = engine::Quat(1, 0, 0, 0)) {
    engine::GameObject* go = engine::GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    else go->SetActive(false);
    go->transform()->SetLocalPosition(pos);
    go->transform()->SetLocalRotation(rot);
    return go;
}

}  // namespace models
