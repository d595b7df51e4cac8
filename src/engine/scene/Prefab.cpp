/*
 * Builds template object trees from JSON and hands them out by name. Get looks in the cache first,
 * then reads the file and passes its text to FromJson, which parses it and lets BuildTemplate walk
 * the nodes; a node with "prefab" leads back into Get, so loading is recursive. References between
 * objects are collected on the way and set once the tree stands. Failures yield a placeholder
 * object instead of null, so callers need no null test. The cache, the loading set and the list of
 * references are shared without a lock, so calls must not run in parallel.
 */
#include "engine/scene/Prefab.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/base/Assets.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/SceneData.h"
#include "engine/scene/World.h"
#include "engine/base/JsonDepth.h"

namespace engine {

using nlohmann::json;

namespace {
struct PrefabState {
    std::string directory;
    // Weak handles: a template destroyed elsewhere reads as absent here, and Get then loads it
    // again.
    std::map<std::string, Handle<GameObject>, std::less<>> cache;
    std::set<std::string, std::less<>> loading;  // guards templates that include themselves
};
PrefabState& P() {
    static PrefabState s;
    return s;
}

// Returns true only when out was written. A missing key is silent, since every member is optional;
// a wrong shape such as [1, 2] is logged and leaves out as it was.
bool ReadVec3(const json& node, const char* key, Vec3& out, const std::string& where) {
    auto it = node.find(key);
    if (it == node.end()) return false;
    if (it->is_array() && it->size() == 3 && (*it)[0].is_number() && (*it)[1].is_number() && (*it)[2].is_number()) {
        out = Vec3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
        return true;
    }
    Log::Warning(where + ": \"" + key + "\" must be an array of three numbers; ignored");
    return false;
}

// Integers become double too, so 40 and 40.0 give the same value. Null, objects and arrays holding
// anything but numbers return false; an empty array passes as an empty list.
bool ToFieldValue(const json& v, FieldValue& out) {
    if (v.is_boolean()) {
        out = v.get<bool>();
    } else if (v.is_number()) {
        out = v.get<double>();
    } else if (v.is_string()) {
        out = v.get<std::string>();
    } else if (v.is_array()) {
        std::vector<double> nums;
        for (auto& e : v) {
            if (!e.is_number()) return false;
            nums.push_back(e.get<double>());
        }
        out = std::move(nums);
    } else {
        return false;
    }
    return true;
}

// May run several times on one object: the component is reused and the reasons are joined, as in
// "bad components; bad children". The decorator is called each time, so it must cope with an
// object it has already decorated.
void MarkPlaceholder(GameObject& obj, const std::string& reason) {
    auto* p = obj.GetComponent<Placeholder>();
    if (!p) p = obj.AddComponent<Placeholder>();
    if (!p->reason.empty()) p->reason += "; ";
    p->reason += reason;
    if (auto& decorate = Prefabs::PlaceholderDecorator()) decorate(obj);
}

// Reference fields name objects by path from the template's root; they are
// resolved once the whole tree exists.
struct PendingRef {
    // A handle, because the component may be gone by the time the references are resolved; such an
    // entry is skipped.
    Handle<Component> component;
    const FieldInfo* field;
    std::string path;
    std::string where;
};
// Points at a local vector of the outermost BuildTemplate call and is null outside it, so the
// pointer must not be kept. AddComponents can queue references only while it is set.
std::vector<PendingRef>* gPendingRefs = nullptr;

// One bad entry does not end the list: it is logged, marks the object where no component could be
// made, and the loop moves on.
void AddComponents(GameObject& obj, const json& list, const std::string& where) {
    if (!list.is_array()) {
        Log::Error(where + ": \"components\" must be an array");
        MarkPlaceholder(obj, "bad components");
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& c = list[i];
        std::string cwhere = where + " component " + std::to_string(i);
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            Log::Error(cwhere + ": needs a \"type\" name");
            MarkPlaceholder(obj, "component without type");
            continue;
        }
        std::string type = c["type"].get<std::string>();
        // Checked before AddComponent, so an unknown name adds nothing but the placeholder mark.
        if (!ComponentRegistry::Find(type)) {
            Log::Error(cwhere + ": unknown component '" + type + "'");
            MarkPlaceholder(obj, "unknown component " + type);
            continue;
        }
        Component* comp = obj.AddComponent(type);
        if (auto it = c.find("enabled"); it != c.end() && it->is_boolean())
            if (auto* b = dynamic_cast<Behaviour*>(comp)) b->SetEnabled(it->get<bool>());
        auto fields = c.find("fields");
        if (fields == c.end()) continue;
        if (!fields->is_object()) {
            Log::Warning(cwhere + " (" + type + "): \"fields\" must be an object; ignored");
            continue;
        }
        for (auto& [key, value] : fields->items()) {
            // References are sorted out before the plain values because the object a path names
            // may not be built yet, for instance a later sibling.
            if (const FieldInfo* f = ComponentRegistry::FindField(*comp, key); f && f->IsReference()) {
                if (value.is_string() && gPendingRefs)
                    gPendingRefs->push_back({Handle<Component>(comp), f, value.get<std::string>(), cwhere + " (" + type + ")"});
                else
                    Log::Warning(cwhere + " (" + type + "): field '" + key + "': expected a path text; left empty");
                continue;
            }
            // Only a successful SetField skips the warning; both kinds of failure leave their text
            // in error and share the log line below.
            FieldValue fv;
            std::string error;
            if (!ToFieldValue(value, fv))
                error = "unsupported value";
            else if (ComponentRegistry::SetField(*comp, key, fv, error))
                continue;
            Log::Warning(cwhere + " (" + type + "): field '" + key + "': " + error + "; default kept");
        }
    }
}
}  // namespace

namespace detail {
// Builds the node and, through recursion, its children. Here path is the parent's path and is
// empty for the root, so child "Gun" of root "Ship" is logged as "Ship/Gun".
GameObject* BuildTemplate(const json& node, Transform* parent, const std::string& source, const std::string& path,
                          int depth) {
    // The first call at depth 0 only sets up the list and calls itself again with the same
    // arguments. The second call finds gPendingRefs set, falls through and does the building.
    if (depth == 0 && !gPendingRefs) {
        std::vector<PendingRef> refs;
        gPendingRefs = &refs;
        GameObject* root = BuildTemplate(node, parent, source, path, depth);
        gPendingRefs = nullptr;
        for (const PendingRef& r : refs) {
            Component* c = r.component.Get();
            if (!c) continue;
            GameObject* target = (r.path.empty() || r.path == ".") ? root : root->FindChild(r.path);
            if (!target) Log::Warning(r.where + ": field '" + r.field->name + "': no object '" + r.path + "' in the template");
            // Also called when the target was not found, which sets the reference to null.
            r.field->setRef(*c, target);
        }
        return root;
    }
    std::string where = source + ": " + (path.empty() ? std::string("root") : path);
    // The root has depth 0, so levels 0 to 32 are built and a node at depth 33 becomes a
    // placeholder, its own children unread.
    if (depth > 32) {
        Log::Error(where + ": objects nested too deep");
        return Prefabs::MakePlaceholder("nested too deep", true, parent);
    }
    if (!node.is_object()) {
        Log::Error(where + ": an object node must be a JSON object");
        return Prefabs::MakePlaceholder("bad node in " + source, true, parent);
    }
    GameObject* obj = nullptr;
    if (auto it = node.find("prefab"); it != node.end()) {
        if (!it->is_string()) {
            Log::Error(where + ": \"prefab\" must be a template name");
            obj = Prefabs::MakePlaceholder("bad prefab reference", true, parent);
        } else {
            // Get gives a placeholder on failure, so it can be dereferenced directly. Working on a
            // copy keeps the overrides below out of the cached template.
            obj = GameObject::CopyTree(*Prefabs::Get(it->get<std::string>()), parent, true);
        }
    } else {
        obj = GameObject::CreateTemplate("GameObject");
        if (parent) obj->transform()->SetParent(parent, false);
    }
    // Only members present with the right type are applied, so a copied template keeps its own
    // values for the rest. Components and children further down are added to those it already has.
    if (auto it = node.find("name"); it != node.end() && it->is_string()) obj->SetName(it->get<std::string>());
    if (auto it = node.find("tag"); it != node.end() && it->is_string()) obj->SetTag(it->get<std::string>());
    if (auto it = node.find("layer"); it != node.end() && it->is_number_integer()) obj->SetLayer(it->get<int>());
    if (auto it = node.find("active"); it != node.end() && it->is_boolean()) obj->SetActive(it->get<bool>());
    Vec3 v;
    if (ReadVec3(node, "position", v, where)) obj->transform()->SetLocalPosition(v);
    if (ReadVec3(node, "rotation", v, where)) obj->transform()->SetLocalRotation(QuatUtil::Euler(v));
    if (ReadVec3(node, "scale", v, where)) obj->transform()->SetLocalScale(v);
    // Taken after the name was applied, so log lines and the children's paths show the final name.
    std::string here = path.empty() ? obj->Name() : path + "/" + obj->Name();
    if (auto it = node.find("components"); it != node.end()) AddComponents(*obj, *it, source + ": " + here);
    if (auto it = node.find("children"); it != node.end()) {
        if (!it->is_array()) {
            Log::Error(source + ": " + here + ": \"children\" must be an array");
            MarkPlaceholder(*obj, "bad children");
        } else {
            for (auto& child : *it) BuildTemplate(child, obj->transform(), source, here, depth + 1);
        }
    }
    return obj;
}
}  // namespace detail

// Returned by reference so that it can be assigned; while it is empty, placeholders are simply
// left undecorated.
std::function<void(GameObject&)>& Prefabs::PlaceholderDecorator() {
    static std::function<void(GameObject&)> decorate;
    return decorate;
}

// Tag and parent are set before the marking, because that step runs the decorator, which then sees
// the object in place.
GameObject* Prefabs::MakePlaceholder(std::string_view what, bool asTemplate, Transform* parent) {
    GameObject* obj = asTemplate ? GameObject::CreateTemplate("Placeholder") : GameObject::Create("Placeholder");
    obj->SetTag("Placeholder");
    if (parent) obj->transform()->SetParent(parent, false);
    MarkPlaceholder(*obj, std::string(what));
    return obj;
}

// Affects later file reads only; templates already cached are still served. An empty string brings
// back the default folder.
void Prefabs::SetDirectory(std::string directory) { P().directory = std::move(directory); }

std::string Prefabs::Directory() { return P().directory.empty() ? AssetPath("prefabs") : P().directory; }

// The depth check throws so that text nested too deep ends in the same catch as a syntax error.
// The result is not cached here; that is left to Get.
GameObject* Prefabs::FromJson(std::string_view text, std::string_view sourceName) {
    std::string source(sourceName);
    json doc;
    try {
        if (!JsonDepthWithin(text)) throw std::runtime_error("nested deeper than the game reads");
        doc = json::parse(text);
    } catch (const std::exception& e) {
        Log::Error(source + ": malformed JSON (" + e.what() + "); using a placeholder");
        return MakePlaceholder("malformed " + source, true);
    }
    return detail::BuildTemplate(doc, nullptr, source, "");
}

GameObject* Prefabs::Get(std::string_view name) {
    auto& s = P();
    if (auto it = s.cache.find(name); it != s.cache.end())
        if (GameObject* t = it->second.Get()) return t;
    std::string key(name);
    std::string path = Directory() + "/" + key + ".json";
    GameObject* t = nullptr;
    // Example: A contains B and B contains A. Loading A, then B, leaves both names in the set, so
    // the inner request for A ends here. This placeholder is not cached, as the outer call will
    // store the real A.
    if (s.loading.count(key)) {
        Log::Error(path + ": template includes itself");
        return MakePlaceholder("template includes itself: " + key, true);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error(path + ": template file not found; using a placeholder");
        t = MakePlaceholder("missing template " + key, true);
    } else {
        std::ostringstream ss;
        ss << in.rdbuf();
        s.loading.insert(key);
        t = FromJson(ss.str(), path);
        s.loading.erase(key);
        // A root without a name of its own still has the default from CreateTemplate and takes the
        // template's name instead.
        if (t->Name() == "GameObject") t->SetName(key);
    }
    if (t->GetComponent<Placeholder>() && t->Name() == "Placeholder") t->SetName(key);
    // Placeholders are cached as well, so a missing file is not looked up and logged again at each
    // request.
    s.cache[key] = t;
    return t;
}

void Prefabs::Register(std::string name, GameObject* templateObject) {
    if (!templateObject) return;
    // An object that is not a template is copied, so the caller's object stays in the scene and
    // later changes to it do not reach the template.
    GameObject* t = templateObject->IsTemplate() ? templateObject : GameObject::CopyTree(*templateObject, nullptr, true);
    P().cache[std::move(name)] = t;
}

// Templates are marked while the cache can still reach them, and ending the phase then frees them.
// Call it only where no raw pointer to a destroyed object is still in use.
void Prefabs::Clear() {
    for (auto& [name, h] : P().cache)
        if (GameObject* t = h.Get()) World::Get().MarkDestroy(t);
    P().cache.clear();
    World::Get().EndPhase();
}

GameObject* Instantiate(std::string_view prefab, const Vec3& position, const Quat& rotation, Transform* parent) {
    return GameObject::Instantiate(Prefabs::Get(prefab), position, rotation, parent);
}

}  // namespace engine
