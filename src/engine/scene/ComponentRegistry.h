#pragma once
// Components that templates and scene files may name. Register each class once
// at start-up, with the fields a data file may set:
//
//   engine::ComponentRegistry::Register<MissileEngine>("MissileEngine")
//       .Field("speed", &MissileEngine::speed)
//       .Field("flameColor", &MissileEngine::flameColor);
//
// Field types: bool, int, float, double, std::string, Vec2, Vec3, Vec4, Color
// (arrays of numbers in data) and Quat (an array of three Euler angles in degrees).
// Reference fields (GameObject*, Transform*, Handle<GameObject>) name an object of
// the same template by its path from the template's root ("Body/Flame"; "." is
// the root). Instantiate points copied references into the copy, like the
// references of any registered component that lead inside the copied tree;
// references to objects outside the tree are kept as they are.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/scene/Component.h"

namespace engine {

// A value read from data: bool, number, text or an array of numbers.
using FieldValue = std::variant<bool, double, std::string, std::vector<double>>;

class GameObject;
class Transform;

struct FieldInfo {
    std::string name;
    // Value fields: assigns the value; false with a reason when it has the wrong shape.
    std::function<bool(Component&, const FieldValue&, std::string& error)> set;
    // Reference fields: read and write the object referred to.
    std::function<GameObject*(const Component&)> getRef;
    std::function<void(Component&, GameObject*)> setRef;
    bool IsReference() const { return static_cast<bool>(getRef); }
};

struct ComponentTypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    Component* (*clone)(const Component&) = nullptr;
    std::uint8_t hookMask = 0;
    bool (*isInstance)(const Component*) = nullptr;
    std::vector<FieldInfo> fields;
};

namespace detail {
bool AssignField(bool& out, const FieldValue& v, std::string& error);
bool AssignField(int& out, const FieldValue& v, std::string& error);
bool AssignField(float& out, const FieldValue& v, std::string& error);
bool AssignField(double& out, const FieldValue& v, std::string& error);
bool AssignField(std::string& out, const FieldValue& v, std::string& error);
bool AssignField(Vec2& out, const FieldValue& v, std::string& error);
bool AssignField(Vec3& out, const FieldValue& v, std::string& error);
bool AssignField(Vec4& out, const FieldValue& v, std::string& error);
bool AssignField(Color& out, const FieldValue& v, std::string& error);
bool AssignField(Quat& out, const FieldValue& v, std::string& error);
}  // namespace detail

namespace detail {
GameObject* RefTarget(GameObject* g);
GameObject* RefTarget(Transform* t);
GameObject* RefTarget(const Handle<GameObject>& h);
void RefAssign(GameObject*& out, GameObject* g);
void RefAssign(Transform*& out, GameObject* g);
void RefAssign(Handle<GameObject>& out, GameObject* g);
template <class M>
concept ReferenceField =
    std::is_same_v<M, GameObject*> || std::is_same_v<M, Transform*> || std::is_same_v<M, Handle<GameObject>>;
}  // namespace detail

template <class T>
class ComponentType {
public:
    explicit ComponentType(ComponentTypeInfo* info) : info_(info) {}
    template <detail::ReferenceField M>
    ComponentType& Field(std::string name, M T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.getRef = [member](const Component& c) { return detail::RefTarget(static_cast<const T&>(c).*member); };
        f.setRef = [member](Component& c, GameObject* g) { detail::RefAssign(static_cast<T&>(c).*member, g); };
        info_->fields.push_back(std::move(f));
        return *this;
    }
    template <class M>
    ComponentType& Field(std::string name, M T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.set = [member](Component& c, const FieldValue& v, std::string& err) {
            return detail::AssignField(static_cast<T&>(c).*member, v, err);
        };
        info_->fields.push_back(std::move(f));
        return *this;
    }

private:
    ComponentTypeInfo* info_;
};

class ComponentRegistry {
public:
    // Registers (or re-registers, replacing the fields) a component class by name.
    template <class T>
    static ComponentType<T> Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        ComponentTypeInfo info;
        info.name = std::move(name);
        info.type = typeid(T);
        info.create = [] { return std::unique_ptr<Component>(new T()); };
        info.clone = &detail::CloneAs<T>;
        info.hookMask = detail::HookMaskOf<T>();
        info.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        return ComponentType<T>(Add(std::move(info)));
    }

    static const ComponentTypeInfo* Find(std::string_view name);
    static const ComponentTypeInfo* Find(const std::type_info& type);
    // Creates the named component on the object; nullptr (logged) when unknown.
    static Component* Create(GameObject& object, std::string_view name);
    // Sets a field by name; false with a reason for unknown fields or bad values.
    static bool SetField(Component& component, std::string_view field, const FieldValue& value, std::string& error);
    // The field's description, or nullptr.
    static const FieldInfo* FindField(const Component& component, std::string_view field);
    static std::vector<std::string> Names();

private:
    static ComponentTypeInfo* Add(ComponentTypeInfo info);
};

}  // namespace engine
