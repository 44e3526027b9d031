// The base of every behaviour component, with the hooks the frame loop calls.
//
// Hooks, in the order the runtime calls them:
//   OnCreate        when created: for scene objects once every object of the scene exists and fields are set;
//                   for clones inside the clone call
//   OnEnable        right after OnCreate when the object is active, and whenever it becomes active again
//   OnStart         before the component's first frame, only while active
//   OnPhysicsStep   every physics step (1/50 s of game time)
//   OnContactBegin  another body starts touching this object's body
//   OnTriggerEnter  another shape enters a trigger of this object
//   OnFrame         every frame while active
//   OnDisable       when the object is switched off, and before OnDestroy
//   OnDestroy       at the end of the frame in which the object was destroyed, or when its scene ends
#pragma once

#include "platform/core/ref.h"
#include "platform/core/routine.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rt {

class GameObject;
class Transform;
class Runtime;
class Clock;
class Log;
class Random;
class Preferences;
class SceneManager;
class Collider;
struct ComponentType;

/// A contact that has just begun between this object's body and another.
struct Contact {
    GameObject* other = nullptr;        ///< the other body's object
    Collider* otherCollider = nullptr;  ///< the other body's shape that touched
    float normalX = 0.0f;               ///< contact normal pointing from this body to the other
    float normalY = 0.0f;
};

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnPhysicsStep() {}
    virtual void OnContactBegin(const Contact&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnFrame() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    /// The object this component sits on; throws MissingReference once the object is gone.
    [[nodiscard]] GameObject& GetObject() const {
        if (!owner) ThrowWithoutObject();
        return *owner;
    }
    [[nodiscard]] Transform& GetTransform() const;
    /// The runtime that runs this component; throws MissingReference once the object is gone.
    [[nodiscard]] Runtime& GetRuntime() const;
    /// Shortcuts to the runtime's services.
    [[nodiscard]] Clock& Time() const;
    [[nodiscard]] Log& Logger() const;
    [[nodiscard]] Random& Rand() const;
    [[nodiscard]] Preferences& Prefs() const;
    [[nodiscard]] SceneManager& Scenes() const;

    /// The first component of class T on the same object, or nullptr.
    template <class T>
    [[nodiscard]] T* GetComponent() const;

    /// The registered class name ("PlayerM"); "?" for an unregistered class.
    [[nodiscard]] const std::string& TypeName() const;
    [[nodiscard]] const ComponentType* Type() const { return type; }

    /// The component's own switch; a switched-off component gets no frames and no events.
    [[nodiscard]] bool Enabled() const { return enabled; }
    void SetEnabled(bool on);
    /// True when the component is enabled and its object is active in the hierarchy.
    [[nodiscard]] bool IsActiveAndEnabled() const;
    /// True once the component or its object has been destroyed (or its scene has ended).
    [[nodiscard]] bool IsDestroyed() const { return destroyed; }

    /// Starts a timed routine owned by this component; it runs at once up to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    /// Stops every routine of this component.
    void StopAllRoutines();

private:
    friend class GameObject;
    friend class Runtime;
    friend class RoutineScheduler;
    friend class ObjectBuilder;

    [[noreturn]] void ThrowWithoutObject() const;

    GameObject* owner = nullptr;
    const ComponentType* type = nullptr;
    bool enabled = true;
    bool created = false;
    bool started = false;
    bool enableNotified = false;  // OnEnable ran and OnDisable has not since
    bool destroyed = false;
    int routineCount = 0;     // routines waiting, so that stopping none costs nothing
    uint64_t startOrder = 0;  // creation order: components that are due start in it
};

}  // namespace rt

#include "platform/core/game_object.h"

// Asked by most hooks, so kept inline: the object's own transform.
inline rt::Transform& rt::Component::GetTransform() const {
    return GetObject().transform;
}

template <class T>
T* rt::Component::GetComponent() const {
    return GetObject().GetComponent<T>();
}
