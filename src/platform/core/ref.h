// Handles from components to objects and other components.
//
// Ref<T> is weak: it reads as empty once its target is destroyed, and following an empty one throws, which the
// frame loop catches and logs. Keep<T> is strong: a class's static "most recently created instance" keeps the
// component's memory, and so its last field values, after its scene has ended. Those are read through it
// (`->`, `*`, Get()); a change goes through Live(), which refuses a destroyed component with an error naming it, so
// nothing writes into an ended scene without a word.
#pragma once

#include "platform/base/error.h"

#include <memory>
#include <string>

namespace rt {

class GameObject;
class Component;

/// Builds the message for following an empty handle of the given type.
[[nodiscard]] std::string EmptyReferenceMessage(const char* what);
/// The path of a component's object ("Canvas/Panel"), or "?" once it has none.
[[nodiscard]] std::string ObjectPathOf(const Component& component);
/// Builds the message for changing a kept component that has been destroyed.
[[nodiscard]] std::string DestroyedTargetMessage(const Component& component, const std::string& objectPath);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    /// A handle to a live object or component.
    Ref(T* target) {
        if (target) {
            this->target = std::static_pointer_cast<T>(target->shared_from_this());
            raw = target;
        }
    }
    Ref(const std::shared_ptr<T>& target) : target(target), raw(target.get()) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Lock()) {}

    /// The target, or nullptr once it is destroyed or when never set. The runtime's objects live on its one
    /// thread, so a target that has not expired stays alive while this is read: no owner need be taken.
    [[nodiscard]] T* Get() const { return raw && !target.expired() && !raw->IsDestroyed() ? raw : nullptr; }
    [[nodiscard]] std::shared_ptr<T> Lock() const {
        auto p = target.lock();
        return p && !p->IsDestroyed() ? p : nullptr;
    }
    /// True while the target exists.
    [[nodiscard]] explicit operator bool() const { return Get() != nullptr; }
    /// True when the reference had a target that has been destroyed since (false when it was never set).
    [[nodiscard]] bool Lost() const {
        const std::weak_ptr<T> none;
        return !Get() && (target.owner_before(none) || none.owner_before(target));
    }
    /// The target; throws MissingReference when empty.
    T& operator*() const { return Checked(); }
    T* operator->() const { return &Checked(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    T& Checked() const {
        T* p = Get();
        if (!p) throw MissingReference(EmptyReferenceMessage(typeid(T).name()));
        return *p;
    }
    std::weak_ptr<T> target;
    T* raw = nullptr;  // what `target` points to, read only while it has not expired
};

template <class T>
class Keep {
public:
    Keep() = default;
    Keep(std::nullptr_t) {}
    /// Keeps the given component (normally `this`, in OnCreate).
    Keep(T* target) {
        if (!target) return;
        this->target = std::static_pointer_cast<T>(target->shared_from_this());
        objectPath = ObjectPathOf(*target);
    }

    /// True while the kept component has not been destroyed.
    [[nodiscard]] bool Alive() const { return target && !target->IsDestroyed(); }
    /// True once anything was kept, alive or not.
    [[nodiscard]] bool IsSet() const { return target != nullptr; }
    /// The kept component's last values, alive or not; nullptr when nothing was kept.
    [[nodiscard]] const T* Get() const { return target.get(); }
    /// Reads the kept component, alive or not; throws MissingReference when nothing was kept.
    const T& operator*() const { return Checked(); }
    const T* operator->() const { return &Checked(); }
    /// The kept component, to change it or call it; throws DestroyedTarget, naming the component and its object,
    /// once it has been destroyed (its scene has ended), and MissingReference when nothing was kept.
    [[nodiscard]] T& Live() const {
        T& kept = Checked();
        if (kept.IsDestroyed()) throw DestroyedTarget(DestroyedTargetMessage(kept, objectPath));
        return kept;
    }
    /// The kept component while it lives, else nullptr.
    [[nodiscard]] T* IfAlive() const { return Alive() ? target.get() : nullptr; }

private:
    T& Checked() const {
        if (!target) throw MissingReference(EmptyReferenceMessage(typeid(T).name()));
        return *target;
    }
    std::shared_ptr<T> target;
    std::string objectPath;  // its object's path when kept: the object may be gone when the name is wanted
};

}  // namespace rt
