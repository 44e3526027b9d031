/*
 * Keeps listeners by handle and settles, for each notification, whether one may still be called.
 * Notify copies the handles, resolves each through Callable, runs it through Guarded when there is
 * a runtime, then sweeps. Removal only zeroes a handle, so entries are erased in Sweep alone.
 */
#include "platform/net/room_listeners.h"

#include "platform/core/runtime.h"

#include <algorithm>

namespace rt {

int RoomListeners::Add(RoomListener listener) {
    entries.push_back({nextHandle, std::make_shared<RoomListener>(std::move(listener)), {}, false});
    return nextHandle++;
}

int RoomListeners::Add(Component& owner, RoomListener listener) {
    // The weak reference does not keep the owner alive, and the true flag lets Callable tell an
    // expired owner from a listener that had none.
    entries.push_back({nextHandle, std::make_shared<RoomListener>(std::move(listener)), owner.weak_from_this(), true});
    return nextHandle++;
}

void RoomListeners::Remove(int handle) {
    for (auto& e : entries) {
        if (e.handle == handle) e.handle = 0;  // swept after the current notification
    }
}

std::shared_ptr<RoomListener> RoomListeners::Callable(int handle, std::shared_ptr<Component>& owner) {
    // Notify's copy can hold zeros from earlier removals; without this check the search would
    // match a removed entry.
    if (handle == 0) return nullptr;
    const auto it =
        std::find_if(entries.begin(), entries.end(), [handle](const Entry& e) { return e.handle == handle; });
    if (it == entries.end()) return nullptr;
    if (it->owned) {
        // Handed out through the parameter, so Notify's shared pointer keeps the component alive
        // while its callback runs.
        owner = it->owner.lock();
        if (!owner || owner->IsDestroyed()) {
            it->handle = 0;
            return nullptr;
        }
    }
    return it->callbacks;
}

void RoomListeners::Guarded(Component* owner, const std::function<void()>& callback) {
    if (owner) {
        runtime->Guard(*owner, "room callback", callback);
        return;
    }
    try {
        callback();
    } catch (const std::exception& e) {
        runtime->GetLog().Error(std::string("room client: listener: ") + e.what());
    } catch (...) {
        runtime->GetLog().Error("room client: listener: unknown exception");
    }
}

void RoomListeners::Sweep() {
    std::erase_if(entries, [](const Entry& e) { return e.handle == 0; });
}

}  // namespace rt
