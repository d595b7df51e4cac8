#pragma once
// Templates (prefabs): object trees copied by Instantiate. They come from JSON
// files in data/prefabs/<name>.json or are built in code and registered.
//
// File format (every member optional except where noted):
//   { "name": "Missile", "tag": "Missile", "layer": 0, "active": true,
//     "position": [0,0,0], "rotation": [0,0,0] (Euler degrees), "scale": [1,1,1],
//     "components": [ { "type": "MissileEngine", "enabled": true,
//                       "fields": { "speed": 40, "flameColor": [1,0.5,0,1] } } ],
//     "children": [ { ...same shape... }, { "prefab": "Flame", "position": [0,0,-1] } ] }
// A child with "prefab" copies that template (its own members then override the
// copy's name and pose).
//
// Bad input never stops the game: a missing or malformed file, an unknown
// component or a bad field is logged with the file and the problem, and the
// object carries a Placeholder component (and is decorated by the renderer's
// hook, a magenta cube) so the gap is visible.
#include <functional>
#include <string>
#include <string_view>

#include "engine/base/MathTypes.h"
#include "engine/scene/Component.h"

namespace engine {

class GameObject;
class Transform;

// Marks an object that stands in for something that failed to load.
class Placeholder : public Component {
public:
    std::string reason;
};

class Prefabs {
public:
    // The template named name: cached, else read from <directory>/<name>.json;
    // on failure a placeholder template (logged once) so Instantiate still works.
    static GameObject* Get(std::string_view name);
    // Builds a template from JSON text; sourceName names it in log lines.
    static GameObject* FromJson(std::string_view text, std::string_view sourceName);
    // Code-built templates: the object becomes a template (inactive, kept) under that name.
    static void Register(std::string name, GameObject* templateObject);
    // Forgets cached templates and destroys them (tests).
    static void Clear();

    // Folder of the template files (default: the assets' "prefabs" folder).
    static void SetDirectory(std::string directory);
    static std::string Directory();

    // A visible stand-in (a template when asTemplate); parent may be null.
    static GameObject* MakePlaceholder(std::string_view what, bool asTemplate, Transform* parent = nullptr);
    // Filled by the render layer: gives placeholder objects their magenta look.
    static std::function<void(GameObject&)>& PlaceholderDecorator();
};

// Instantiate a template by name.
GameObject* Instantiate(std::string_view prefab, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);

}  // namespace engine
