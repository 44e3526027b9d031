// Scene objects: a name, a tag, a layer, an active flag, a transform, a parent, children and components.
#pragma once

#include "platform/core/transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace rt {

class Component;
class Runtime;
class Scene;

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    GameObject(Runtime& runtime, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    std::string name;
    std::string tag;
    /// Physics layer number, 0..31.
    int layer = 0;
    Transform transform{*this};

    /// The object's own switch.
    [[nodiscard]] bool ActiveSelf() const { return activeSelf; }
    /// True when this object and every parent are switched on.
    [[nodiscard]] bool ActiveInHierarchy() const { return activeInHierarchy; }
    /// Switches the object on or off; components get OnEnable / OnDisable, routines stop when switched off.
    void SetActive(bool on);

    [[nodiscard]] GameObject* Parent() const { return parent; }
    [[nodiscard]] const std::vector<GameObject*>& Children() const { return children; }
    /// Moves the object under a new parent (nullptr: to the scene's root), keeping its world position.
    void SetParent(GameObject* newParent, bool keepWorldPosition = true);
    /// The first direct child of that name, or nullptr.
    [[nodiscard]] GameObject* FindChild(std::string_view childName) const;
    /// The names from the scene root down to this object, joined by '/'.
    [[nodiscard]] std::string Path() const;

    [[nodiscard]] const std::vector<std::shared_ptr<Component>>& Components() const { return components; }
    /// The first component of class T (or derived from it), or nullptr.
    template <class T>
    [[nodiscard]] T* GetComponent() const;
    /// The first component whose registered class name is typeName, or nullptr.
    [[nodiscard]] Component* GetComponent(std::string_view typeName) const;
    /// Every component of class T on this object and its descendants (depth first).
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// Adds a component of a registered class; it is created at once (and enabled if the object is active).
    template <class T>
    T& AddComponent();

    /// Marks the object, its children and their components for destruction at the end of the frame.
    void Destroy();
    /// True once marked for destruction (the object is still found until the frame ends).
    [[nodiscard]] bool IsDestroying() const { return destroying; }
    /// True once the object has been destroyed.
    [[nodiscard]] bool IsDestroyed() const { return destroyed; }

    /// True once the object's hooks run (false while its scene is still being built).
    [[nodiscard]] bool IsLive() const { return live; }
    [[nodiscard]] Runtime& GetRuntime() const { return runtime; }
    [[nodiscard]] Scene* GetScene() const { return scene; }

private:
    friend class Scene;
    friend class Runtime;
    friend class ObjectBuilder;

    Component& Attach(std::shared_ptr<Component> component);
    void UpdateActiveInHierarchy(bool parentActive);
    template <class T>
    [[nodiscard]] T* FindComponent() const;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

    Runtime& runtime;
    Scene* scene = nullptr;
    GameObject* parent = nullptr;
    std::vector<GameObject*> children;
    std::vector<std::shared_ptr<Component>> components;
    // What GetComponent<T> answered, by class (nullptr included): the answer only changes when a component is
    // added or the object ends, and both forget these. Without it every lookup tries a cast on every component.
    struct FoundComponent {
        const std::type_info* type;
        void* cast;  // the component as a T*, or nullptr
    };
    mutable std::vector<FoundComponent> found;
    bool hasPhysicsStep = false;  // some component has an OnPhysicsStep (or an unregistered class: maybe)
    bool hasFrame = false;        // some component has an OnFrame
    // The places in `components` of those with each hook (or maybe), in order: the frame loop visits only them.
    std::vector<uint32_t> physicsStepComponents;
    std::vector<uint32_t> frameComponents;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool live = false;  // hooks run: the object is in a running scene (false while a scene is still being built)
    bool destroying = false;
    bool destroyed = false;
};

template <class T>
T* GameObject::GetComponent() const {
    for (FoundComponent& entry : found) {
        if (entry.type != &typeid(T)) continue;
        auto* t = static_cast<T*>(entry.cast);
        if (!t || !t->IsDestroyed()) return t;
        t = FindComponent<T>();
        entry.cast = t;
        return t;
    }
    T* t = FindComponent<T>();
    found.push_back({&typeid(T), t});
    return t;
}

template <class T>
T* GameObject::FindComponent() const {
    for (const auto& c : components) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroyed()) return t;
    }
    return nullptr;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy) return;
    for (const auto& c : components) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroyed()) out.push_back(t);
    }
    for (const GameObject* child : children)
        child->CollectInChildren(out, includeInactive);
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
}

template <class T>
T& GameObject::AddComponent() {
    return static_cast<T&>(Attach(std::make_shared<T>()));
}

}  // namespace rt
