/*
 * Keeps the table of component types and turns values read from data into writes to typed members.
 * Registration goes through Add, which replaces an entry of the same name in place; both Find
 * versions scan the table in order. SetField goes from a component's type name to its entry, then
 * to the field's setter, which ends in the AssignField overload for the member's type. A value of
 * the wrong shape leaves the member as it was and fills the error text.
 */
#include "engine/scene/ComponentRegistry.h"

#include <deque>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"

namespace engine {

namespace {
// A deque keeps the entries in place, so the name pointers held by components stay valid.
std::deque<ComponentTypeInfo>& Entries() {
    // Built on the first call, so a class can be registered even while other static objects are
    // still being constructed.
    static std::deque<ComponentTypeInfo> entries;
    return entries;
}

bool Numbers(const FieldValue& v, std::size_t minCount, std::size_t maxCount, std::vector<double>& out,
             std::string& error) {
    // The alternative must be an array and its length must lie within both limits; out is
    // untouched otherwise.
    if (auto* a = std::get_if<std::vector<double>>(&v); a && a->size() >= minCount && a->size() <= maxCount) {
        out = *a;
        return true;
    }
    // Equal limits print one count and unequal ones a range: "3 numbers" for a Vec3, "3-4 numbers"
    // for a Color.
    error = "expected an array of " + std::to_string(minCount) +
            (maxCount != minCount ? "-" + std::to_string(maxCount) : std::string()) + " numbers";
    return false;
}

bool Number(const FieldValue& v, double& out, std::string& error) {
    if (auto* d = std::get_if<double>(&v)) {
        out = *d;
        return true;
    }
    // Numeric fields also take true and false, as 1 and 0.
    if (auto* b = std::get_if<bool>(&v)) {
        out = *b ? 1 : 0;
        return true;
    }
    error = "expected a number";
    return false;
}
}  // namespace

namespace detail {
bool AssignField(bool& out, const FieldValue& v, std::string& error) {
    if (auto* b = std::get_if<bool>(&v)) {
        out = *b;
        return true;
    }
    if (auto* d = std::get_if<double>(&v)) {
        // Any number but 0 counts as true, so 0.5 does too.
        out = *d != 0;
        return true;
    }
    error = "expected true or false";
    return false;
}
bool AssignField(int& out, const FieldValue& v, std::string& error) {
    double d;
    if (!Number(v, d, error)) return false;
    // The cast cuts toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    out = static_cast<int>(d);
    return true;
}
bool AssignField(float& out, const FieldValue& v, std::string& error) {
    double d;
    if (!Number(v, d, error)) return false;
    out = static_cast<float>(d);
    return true;
}
bool AssignField(double& out, const FieldValue& v, std::string& error) { return Number(v, out, error); }
bool AssignField(std::string& out, const FieldValue& v, std::string& error) {
    if (auto* s = std::get_if<std::string>(&v)) {
        out = *s;
        return true;
    }
    error = "expected a text";
    return false;
}
bool AssignField(Vec2& out, const FieldValue& v, std::string& error) {
    std::vector<double> n;
    if (!Numbers(v, 2, 2, n, error)) return false;
    out = Vec2(n[0], n[1]);
    return true;
}
bool AssignField(Vec3& out, const FieldValue& v, std::string& error) {
    std::vector<double> n;
    if (!Numbers(v, 3, 3, n, error)) return false;
    out = Vec3(n[0], n[1], n[2]);
    return true;
}
bool AssignField(Vec4& out, const FieldValue& v, std::string& error) {
    std::vector<double> n;
    if (!Numbers(v, 4, 4, n, error)) return false;
    out = Vec4(n[0], n[1], n[2], n[3]);
    return true;
}
bool AssignField(Color& out, const FieldValue& v, std::string& error) {
    std::vector<double> n;
    if (!Numbers(v, 3, 4, n, error)) return false;
    // With three numbers the colour is opaque.
    out = Color(n[0], n[1], n[2], n.size() > 3 ? n[3] : 1.0);
    return true;
}
// The RefTarget and RefAssign overloads convert each kind of reference field to and from a
// GameObject pointer, so FieldInfo needs one signature for the three of them. A Transform is
// reached through its object, and null stays null both ways.
GameObject* RefTarget(GameObject* g) { return g; }
GameObject* RefTarget(Transform* t) { return t ? t->gameObject() : nullptr; }
GameObject* RefTarget(const Handle<GameObject>& h) { return h.Get(); }
void RefAssign(GameObject*& out, GameObject* g) { out = g; }
void RefAssign(Transform*& out, GameObject* g) { out = g ? g->transform() : nullptr; }
void RefAssign(Handle<GameObject>& out, GameObject* g) { out = Handle<GameObject>(g); }

bool AssignField(Quat& out, const FieldValue& v, std::string& error) {
    std::vector<double> n;
    // Exactly three angles are accepted; the four numbers of a raw quaternion are refused.
    if (!Numbers(v, 3, 3, n, error)) return false;
    out = QuatUtil::Euler(float(n[0]), float(n[1]), float(n[2]));
    return true;
}
}  // namespace detail

// The returned pointer is what the Field calls after Register append to, so the entry must not
// move when more types are added.
ComponentTypeInfo* ComponentRegistry::Add(ComponentTypeInfo info) {
    for (auto& e : Entries())
        if (e.name == info.name) {
            if (e.type != info.type) Log::Warning("Scene: component name '" + info.name + "' registered again for another class");
            // Assigning into the old entry keeps its address, and with it the address of its name.
            // The new info arrives without fields, so the old list is gone and the Field calls
            // that follow fill it afresh.
            e = std::move(info);
            return &e;
        }
    Entries().push_back(std::move(info));
    return &Entries().back();
}

const ComponentTypeInfo* ComponentRegistry::Find(std::string_view name) {
    for (auto& e : Entries())
        if (e.name == name) return &e;
    return nullptr;
}

// Matches the exact class, not a base of it. If a class was registered under two names, the
// earlier entry is found.
const ComponentTypeInfo* ComponentRegistry::Find(const std::type_info& type) {
    std::type_index t(type);
    for (auto& e : Entries())
        if (e.type == t) return &e;
    return nullptr;
}

Component* ComponentRegistry::Create(GameObject& object, std::string_view name) {
    const ComponentTypeInfo* info = Find(name);
    // The lookup serves to report an unknown name together with its object; the creation itself
    // goes by name through AddComponent.
    if (!info) {
        Log::Error("Scene: unknown component '" + std::string(name) + "' on '" + object.Name() + "'");
        return nullptr;
    }
    return object.AddComponent(name);
}

bool ComponentRegistry::SetField(Component& c, std::string_view field, const FieldValue& value, std::string& error) {
    // A component of an unregistered class has an empty type name and therefore no entry.
    const ComponentTypeInfo* info = c.TypeName().empty() ? nullptr : Find(c.TypeName());
    if (!info) {
        error = "component has no registered fields";
        return false;
    }
    for (auto& f : info->fields)
        if (f.name == field) {
            // Reference fields are registered with getRef and setRef but no set, so an empty set
            // tells them apart. Plain data cannot fill them.
            if (f.set) return f.set(c, value, error);
            error = "field '" + f.name + "' is a reference (a path in the template)";
            return false;
        }
    error = "unknown field '" + std::string(field) + "' of " + info->name;
    return false;
}

// Gives nullptr for an unregistered component as well as for an unknown field. The result points
// into the type's field list, so adding fields or registering the type again can invalidate it.
const FieldInfo* ComponentRegistry::FindField(const Component& c, std::string_view field) {
    const ComponentTypeInfo* info = c.TypeName().empty() ? nullptr : Find(c.TypeName());
    if (!info) return nullptr;
    for (auto& f : info->fields)
        if (f.name == field) return &f;
    return nullptr;
}

// Names come in order of first registration, as a replaced entry keeps its place.
std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& e : Entries()) out.push_back(e.name);
    return out;
}

}  // namespace engine
