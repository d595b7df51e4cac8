#pragma once
// Everything game code usually needs from the scene layer in one include:
// objects and components, transforms, clocks, routines, math conventions,
// templates and scenes.
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
