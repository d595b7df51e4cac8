#pragma once
// A game object: name, tag, layer, an active flag, a transform and components.
// Objects are owned by the engine's world; game code holds raw pointers inside
// one hook and Handle<GameObject> across frames.
//
// Destroy is deferred: from the call on the object reads as destroyed (handles
// are empty, IsAlive() false, finds skip it, no further hooks are dispatched to
// it, trigger volumes should ignore it), and its OnDisable/OnDestroy run and its
// memory is freed at the end of the current phase (after the fixed step, the
// trigger pass, Update, the routines or LateUpdate). So a bullet destroyed by its
// first hit cannot hit a second volume in the same step.
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/MathTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class GameObject final : public Object {
public:
    // A new, active object at the scene root.
    static GameObject* Create(std::string name = "GameObject");
    // A template (prefab) object: never active, never found, never updated; only
    // copied by Instantiate. Kept across scene loads.
    static GameObject* CreateTemplate(std::string name);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool IsTemplate() const { return isTemplate_; }

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }

    // ---- components ----
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    // By registered type name; nullptr (logged) when the name is unknown.
    Component* AddComponent(std::string_view typeName);
    template <class T>
    T* GetComponent() const;  // includes disabled components
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    Component* GetComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Direct child by name or '/' path; FindDeep searches all descendants.
    GameObject* FindChild(std::string_view nameOrPath) const;
    GameObject* FindDeep(std::string_view name) const;

    // Sends a trigger contact to every live behaviour of this object (physics pass).
    // Nothing is sent once either side was destroyed, even earlier in the same pass.
    void SendTriggerEnter(Component* other);
    // Camera post-processing: calls OnRenderImage on every live behaviour.
    void SendRenderImage();

    // ---- world-wide operations ----
    // Destroy (deferred, see above) or after delay seconds of scaled time.
    static void Destroy(GameObject* object, double delay = 0.0);
    static void Destroy(Component* component, double delay = 0.0);
    // Keeps a root object (and its children) across scene loads.
    static void DontDestroyOnLoad(GameObject* object);
    bool KeptOnLoad() const;

    // Copies a template or a live object. The clone gets OnCreate/OnEnable inside
    // this call when it ends up active; otherwise on its first activation.
    // Component fields are copied as they are (copy constructor; a component
    // class that cannot be copied is left out of the copy, logged); registered
    // reference fields pointing inside the copied tree are pointed into the copy
    // (see ComponentRegistry). Names are kept (no "(Clone)" suffix). Without a
    // parent the copy is a scene root; with one, the first form keeps the
    // template's local pose relative to it.
    static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
    static GameObject* Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation,
                                   Transform* parent = nullptr);

    // First active object with that name (root or not); nullptr when none.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    // Every component of type T (excluding templates); inactive ones on request.
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    // By registered type name (derived classes included).
    static std::vector<Component*> FindObjectsOfTypeName(std::string_view typeName, bool includeInactive = false);

    // Copies src's tree below parent without running any hook (templates, Instantiate).
    static GameObject* CopyTree(const GameObject& src, Transform* parent, bool asTemplate);

    ~GameObject() override;

private:
    friend class World;
    friend class Transform;
    explicit GameObject(std::string name);
    Component* Attach(std::unique_ptr<Component> c, Component* (*cloner)(const Component&), std::uint8_t mask,
                      const std::string* typeName);
    static const std::string* RegisteredName(const std::type_info& type);
    static GameObject* CopyNode(const GameObject& src, Transform* parent, bool asTemplate,
                                std::unordered_map<const GameObject*, GameObject*>& copies);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool isTemplate_ = false;
    bool keepOnLoad_ = false;
    bool destroying_ = false;
    bool freeing_ = false;  // inside the destroy that frees it
    std::size_t worldIndex_ = 0;
    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;
};

// ---- templates ----

inline Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), &detail::CloneAs<T>, detail::HookMaskOf<T>(), RegisteredName(typeid(T)));
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (c->IsAlive())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (c->IsAlive())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.Children())
        if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_.Children())
        for (T* t : child->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

namespace detail {
const std::vector<std::unique_ptr<GameObject>>& AllObjects();
}

template <class T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (auto& go : detail::AllObjects()) {
        if (go->isTemplate_ || go->destroying_ || (!includeInactive && !go->activeInHierarchy_)) continue;
        for (T* t : go->GetComponents<T>()) out.push_back(t);
    }
    return out;
}

template <class T>
T* GameObject::FindObjectOfType(bool includeInactive) {
    for (auto& go : detail::AllObjects()) {
        if (go->isTemplate_ || go->destroying_ || (!includeInactive && !go->activeInHierarchy_)) continue;
        if (T* t = go->GetComponent<T>()) return t;
    }
    return nullptr;
}

// Short forms for game code.
inline GameObject* Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation,
                               Transform* parent = nullptr) {
    return GameObject::Instantiate(original, position, rotation, parent);
}
inline GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr) {
    return GameObject::Instantiate(original, parent);
}
inline void Destroy(GameObject* object, double delay = 0.0) { GameObject::Destroy(object, delay); }
inline void Destroy(Component* component, double delay = 0.0) { GameObject::Destroy(component, delay); }

}  // namespace engine
