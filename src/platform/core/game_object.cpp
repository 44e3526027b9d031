/*
 * Keeps the object tree, the active state that flows down it, and the list of components on each
 * object. Activity is cached in activeInHierarchy, so a switch or a change of parent pushes the
 * new state through the whole subtree and runs the hooks on the way. Hooks run only on live
 * objects, and they may change the very object being walked. Destruction here only marks objects;
 * the runtime is told through a pending flag.
 */
#include "platform/core/game_object.h"

#include "platform/core/component.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"

#include <algorithm>

namespace rt {

GameObject::GameObject(Runtime& runtime, std::string name) : name(std::move(name)), runtime(runtime) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool on) {
    if (activeSelf == on) return;
    activeSelf = on;
    // A root counts as having an active parent, so its own switch alone decides.
    UpdateActiveInHierarchy(parent ? parent->activeInHierarchy : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    const bool now = activeSelf && parentActive;
    if (now != activeInHierarchy) {
        activeInHierarchy = now;
        if (live && !destroyed) {
            // Walked by index with the size read anew each time: a hook may add a component, and
            // the grown vector would invalidate iterators.
            for (size_t i = 0; i < components.size(); ++i) {
                Component& c = *components[i];
                if (c.destroyed || !c.created) continue;
                if (now && c.enabled && !c.enableNotified) {
                    c.enableNotified = true;
                    runtime.QueueStart(c);
                    runtime.Guard(c, "OnEnable", [&] { c.OnEnable(); });
                } else if (!now) {
                    // Comes before the enableNotified test, so routines of a component that is
                    // itself switched off stop too.
                    runtime.Routines().StopAll(c);
                    if (c.enableNotified) {
                        c.enableNotified = false;
                        runtime.Guard(c, "OnDisable", [&] { c.OnDisable(); });
                    }
                }
            }
        }
    }
    // Children follow even when this object's state did not change, so that a hook above cannot leave them stale.
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->UpdateActiveInHierarchy(activeInHierarchy);
}

void GameObject::SetParent(GameObject* newParent, bool keepWorldPosition) {
    if (newParent == parent || newParent == this) return;
    for (GameObject* p = newParent; p; p = p->parent) {
        if (p == this) return;  // would make a cycle
    }
    // Read while the old parent is still linked, because the world placement depends on it.
    const Vec3 worldPos = transform.Position();
    const float worldRot = transform.Rotation();
    if (parent) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else if (scene) {
        scene->RemoveRoot(this);
    }
    parent = nullptr;
    if (newParent && scene && newParent->scene && newParent->scene != scene) {
        // With its parent already cleared, the object stands as a root during the move between
        // scenes; it leaves the roots again because it is about to become a child.
        scene->AddRoot(this);
        scene->MoveTo(*this, *newParent->scene);
        scene->RemoveRoot(this);
    }
    parent = newParent;
    transform.Forget();
    if (parent) {
        parent->children.push_back(this);
    } else if (scene) {
        scene->AddRoot(this);
    }
    if (keepWorldPosition) {
        transform.SetPosition(worldPos);
        transform.SetRotation(worldRot);
    }
    // Moving an active object under a switched-off parent runs OnDisable here, and the opposite
    // move runs OnEnable.
    UpdateActiveInHierarchy(parent ? parent->activeInHierarchy : true);
}

GameObject* GameObject::FindChild(std::string_view childName) const {
    for (GameObject* child : children) {
        if (child->name == childName && !child->destroyed) return child;
    }
    return nullptr;
}

std::string GameObject::Path() const {
    std::string path = name;
    // Climbs from the object and prepends: "Tip" becomes "Gun/Tip", then "Player/Gun/Tip".
    for (const GameObject* p = parent; p; p = p->parent)
        path = p->name + "/" + path;
    return path;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    for (const auto& c : components) {
        if (!c->IsDestroyed() && c->TypeName() == typeName) return c.get();
    }
    return nullptr;
}

Component& GameObject::Attach(std::shared_ptr<Component> component) {
    component->owner = this;
    const Component& added = *component;
    // ObjectBuilder sets the type beforehand; AddComponent leaves it null, so it is looked up by
    // the dynamic class, which typeid gives for a reference to a polymorphic object.
    if (!component->type) component->type = runtime.GetRegistry().FindComponent(typeid(added));
    const bool hooksBefore[] = {hasPhysicsStep, hasFrame};
    // An unregistered class counts as having both hooks, since no record says otherwise.
    hasPhysicsStep = hasPhysicsStep || !component->type || component->type->hasPhysicsStep;
    hasFrame = hasFrame || !component->type || component->type->hasFrame;
    if (scene && (hooksBefore[0] != hasPhysicsStep || hooksBefore[1] != hasFrame)) scene->LayoutChanged();
    // Taken before the push, so the size is the index the new component will get.
    const auto place = static_cast<uint32_t>(components.size());
    if (!component->type || component->type->hasPhysicsStep) physicsStepComponents.push_back(place);
    if (!component->type || component->type->hasFrame) frameComponents.push_back(place);
    components.push_back(component);
    // Remembered answers, nullptr included, may be wrong now that there is one more component.
    found.clear();
    Component& c = *component;
    if (live) {
        c.created = true;
        runtime.Created(c);
        runtime.Guard(c, "OnCreate", [&] { c.OnCreate(); });
        // Asked after OnCreate, which may have destroyed the component or switched it or its
        // object off.
        if (!c.destroyed && c.IsActiveAndEnabled()) {
            c.enableNotified = true;
            runtime.QueueStart(c);
            runtime.Guard(c, "OnEnable", [&] { c.OnEnable(); });
        }
    }
    return c;
}

void GameObject::Destroy() {
    // Ends the recursion early on a subtree that is already marked, so repeated calls do nothing.
    if (destroying || destroyed) return;
    destroying = true;
    runtime.destructionsPending = true;
    for (GameObject* child : children)
        child->Destroy();
}

}  // namespace rt
