/*
 * Builds, copies, searches and destroys scene objects that the world owns: each factory hands a
 * new object over through Adopt and gives back a raw pointer. Creation and instantiation assemble
 * the object first and call RefreshActivation afterwards, so activation starts from finished data.
 * Components come in through Attach or, for copies, through CopyNode; both store the owner, the
 * cloner and the type name, which later copying relies on. Destruction is passed on to the world,
 * and the hook loops and searches skip what is already marked.
 */
#include "engine/scene/GameObject.h"

#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/World.h"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
    GameObject* go = World::Get().Adopt(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
    World::Get().RefreshActivation(go);
    return go;
}

GameObject* GameObject::CreateTemplate(std::string name) {
    auto go = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    // Marked before the world takes it over, and not passed to RefreshActivation here, so
    // activeInHierarchy_ keeps its initial false.
    go->isTemplate_ = true;
    return World::Get().Adopt(std::move(go));
}

void GameObject::SetActive(bool active) {
    activeSelf_ = active;
    World::Get().RefreshActivation(this);
}

// The result points into the registry entry and ends up in typeName_ of a component, so that entry
// must stay in place while the component lives. Unregistered types give null.
const std::string* GameObject::RegisteredName(const std::type_info& type) {
    const ComponentTypeInfo* info = ComponentRegistry::Find(type);
    return info ? &info->name : nullptr;
}

// Both AddComponent forms end here. The back pointer, cloner, name and hook mask are filled in
// before ActivateComponent, because hooks may already use them.
Component* GameObject::Attach(std::unique_ptr<Component> c, Component* (*cloner)(const Component&),
                              std::uint8_t mask, const std::string* typeName) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    raw->cloner_ = cloner;
    raw->typeName_ = typeName;
    if (Behaviour* b = raw->asBehaviour_) b->hookMask_ = mask;
    components_.push_back(std::move(c));
    // A template's components are stored but not activated. On an object being destroyed the new
    // component is marked dead at once, yet still returned, so the caller gets a pointer instead
    // of null.
    if (isTemplate_ || destroying_) {
        if (destroying_) raw->MarkDead();
        return raw;
    }
    if (activeInHierarchy_) World::Get().ActivateComponent(raw);
    return raw;
}

Component* GameObject::AddComponent(std::string_view typeName) {
    const ComponentTypeInfo* info = ComponentRegistry::Find(typeName);
    if (!info) {
        Log::Error("Scene: unknown component '" + std::string(typeName) + "' on '" + name_ + "'");
        return nullptr;
    }
    return Attach(info->create(), info->clone, info->hookMask, &info->name);
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    const ComponentTypeInfo* info = ComponentRegistry::Find(typeName);
    if (!info) return nullptr;
    for (auto& c : components_)
        if (c->IsAlive() && info->isInstance(c.get())) return c.get();
    return nullptr;
}

GameObject* GameObject::FindChild(std::string_view nameOrPath) const {
    Transform* t = transform_.Find(nameOrPath);
    return t ? t->gameObject() : nullptr;
}

GameObject* GameObject::FindDeep(std::string_view name) const {
    Transform* t = transform_.FindDeep(name);
    return t ? t->gameObject() : nullptr;
}

void GameObject::SendTriggerEnter(Component* other) {
    if (other && !other->IsAlive()) return;  // a destroyed bullet hits nothing more
    World::HookScope scope;
    // Runs by index and rereads the size because a hook may add components and make the vector
    // reallocate, which would break iterators. Both sides are checked again before each call, so a
    // hook that destroys either one ends the delivery.
    for (std::size_t i = 0; i < components_.size() && !destroying_ && (!other || other->IsAlive()); ++i) {
        Behaviour* b = components_[i]->asBehaviour_;
        if (!b || !b->live_) continue;
        try {
            b->OnTriggerEnter(other);
        } catch (const std::exception& e) {
            Log::Error("Scene: exception in OnTriggerEnter of '" + name_ + "': " + e.what());
        }
    }
}

void GameObject::SendRenderImage() {
    World::HookScope scope;
    for (std::size_t i = 0; i < components_.size() && !destroying_; ++i) {
        Behaviour* b = components_[i]->asBehaviour_;
        if (!b || !b->live_) continue;
        try {
            b->OnRenderImage();
        } catch (const std::exception& e) {
            Log::Error("Scene: exception in OnRenderImage of '" + name_ + "': " + e.what());
        }
    }
}

void GameObject::Destroy(GameObject* object, double delay) {
    if (!object || !object->IsAlive()) return;
    // A zero or negative delay marks the object right away. The check above makes a second call on
    // a marked object do nothing.
    if (delay > 0)
        World::Get().DestroyLater(object, delay);
    else
        World::Get().MarkDestroy(object);
}

void GameObject::Destroy(Component* component, double delay) {
    if (!component || !component->IsAlive()) return;
    if (delay > 0)
        World::Get().DestroyLater(component, delay);
    else
        World::Get().MarkDestroy(component);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // The flag goes on the root, the one place KeptOnLoad looks, so calling this for a child keeps
    // the whole tree.
    object->transform_.Root()->gameObject_->keepOnLoad_ = true;
}

bool GameObject::KeptOnLoad() const {
    const Transform* t = &transform_;
    while (t->Parent()) t = t->Parent();
    return t->gameObject()->keepOnLoad_;
}

// Works in two passes, since a field may refer to an object that is copied later. Say A has a
// child B and a registered field of a component of A refers to B: after CopyNode the clone still
// refers to B, then the map entry for B redirects it to the copy of B. References to objects
// outside the tree stay as they are. No activation happens here; Instantiate calls
// RefreshActivation next.
GameObject* GameObject::CopyTree(const GameObject& src, Transform* parent, bool asTemplate) {
    std::unordered_map<const GameObject*, GameObject*> copies;
    GameObject* root = CopyNode(src, parent, asTemplate, copies);
    // Registered reference fields that lead inside the copied tree now lead into the copy.
    for (auto& [from, to] : copies)
        for (auto& c : to->components_) {
            if (c->TypeName().empty()) continue;
            const ComponentTypeInfo* info = ComponentRegistry::Find(c->TypeName());
            if (!info) continue;
            for (const FieldInfo& f : info->fields) {
                if (!f.IsReference()) continue;
                auto it = copies.find(f.getRef(*c));
                if (it != copies.end()) f.setRef(*c, it->second);
            }
        }
    return root;
}

GameObject* GameObject::CopyNode(const GameObject& src, Transform* parent, bool asTemplate,
                                 std::unordered_map<const GameObject*, GameObject*>& copies) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(src.name_));
    GameObject* copy = World::Get().Adopt(std::move(owned));
    // Taken from the parameter, not from the source, so a template can give a live copy.
    // keepOnLoad_ is not carried over.
    copy->isTemplate_ = asTemplate;
    copy->tag_ = src.tag_;
    copy->layer_ = src.layer_;
    copy->activeSelf_ = src.activeSelf_;
    copy->transform_.localPosition_ = src.transform_.localPosition_;
    copy->transform_.localRotation_ = src.transform_.localRotation_;
    copy->transform_.localScale_ = src.transform_.localScale_;
    if (parent) {
        copy->transform_.parent_ = parent;
        parent->children_.push_back(&copy->transform_);
    }
    for (auto& c : src.components_) {
        if (!c->IsAlive()) continue;
        Component* clone = c->cloner_ ? c->cloner_(*c) : nullptr;
        if (!clone) {
            Log::Warning("Scene: component " + (c->TypeName().empty() ? std::string("?") : c->TypeName()) + " of '" +
                         src.name_ + "' cannot be copied; the copy goes without it");
            continue;
        }
        clone->gameObject_ = copy;
        clone->cloner_ = c->cloner_;
        clone->typeName_ = c->typeName_;
        copy->components_.emplace_back(clone);
    }
    copies[&src] = copy;
    // Children already destroyed are left out, unless the source node is a template, whose
    // children are all copied.
    for (Transform* child : src.transform_.children_)
        if (child->gameObject_->IsAlive() || src.isTemplate_)
            CopyNode(*child->gameObject_, &copy->transform_, asTemplate, copies);
    return copy;
}

GameObject* GameObject::Instantiate(const GameObject* original, Transform* parent) {
    if (!original) {
        Log::Error("Scene: Instantiate of a missing object; a placeholder is used");
        return Prefabs::MakePlaceholder("missing template", false, parent);
    }
    GameObject* copy = CopyTree(*original, parent, false);
    World::Get().RefreshActivation(copy);
    return copy;
}

GameObject* GameObject::Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation,
                                    Transform* parent) {
    if (!original) {
        Log::Error("Scene: Instantiate of a missing object; a placeholder is used");
        GameObject* p = Prefabs::MakePlaceholder("missing template", false, parent);
        p->transform()->SetPositionAndRotation(position, rotation);
        return p;
    }
    GameObject* copy = CopyTree(*original, parent, false);
    // The pose is set before RefreshActivation, so hooks run by the activation already see the
    // final place.
    copy->transform_.SetPosition(position);
    copy->transform_.SetRotation(rotation);
    World::Get().RefreshActivation(copy);
    return copy;
}

// Scans the world's objects in their stored order, so the cost grows with the scene and the first
// match wins when names repeat.
GameObject* GameObject::Find(std::string_view name) {
    for (auto& go : World::Get().Objects())
        if (go->activeInHierarchy_ && !go->destroying_ && go->name_ == name) return go.get();
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (auto& go : World::Get().Objects())
        if (go->activeInHierarchy_ && !go->destroying_ && go->tag_ == tag) return go.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (auto& go : World::Get().Objects())
        if (go->activeInHierarchy_ && !go->destroying_ && go->tag_ == tag) out.push_back(go.get());
    return out;
}

std::vector<Component*> GameObject::FindObjectsOfTypeName(std::string_view typeName, bool includeInactive) {
    std::vector<Component*> out;
    const ComponentTypeInfo* info = ComponentRegistry::Find(typeName);
    if (!info) return out;
    for (auto& go : World::Get().Objects()) {
        // Templates need their own test, because includeInactive would otherwise let them through.
        if (go->isTemplate_ || go->destroying_ || (!includeInactive && !go->activeInHierarchy_)) continue;
        for (auto& c : go->components_)
            if (c->IsAlive() && info->isInstance(c.get())) out.push_back(c.get());
    }
    return out;
}

}  // namespace engine
