// The room client's listeners: added with or without an owning component, removed by handle, and notified under
// the runtime's hook guard, so a throwing callback is logged and the others still run.
#pragma once

#include "platform/net/room_types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class Component;
class Runtime;

class RoomListeners {
public:
    /// `runtime` (optional) guards the callbacks; without one, a callback's exception reaches the caller.
    explicit RoomListeners(Runtime* runtime) : runtime(runtime) {}

    /// Adds a listener; returns a handle for Remove.
    int Add(RoomListener listener);
    /// Adds a listener that ends with `owner`.
    int Add(Component& owner, RoomListener listener);
    /// Removes a listener (after the notification running now, if any).
    void Remove(int handle);

    /// Calls `call(listener)` on every listener present now; a callback may add or remove listeners.
    template <class F>
    void Notify(F&& call);

private:
    struct Entry {
        int handle = 0;
        std::shared_ptr<RoomListener> callbacks;  // shared: a callback may remove its own listener while it runs
        std::weak_ptr<Component> owner;
        bool owned = false;
    };

    /// The listener of `handle` ready to be called, or nullptr (gone, or its owner destroyed).
    [[nodiscard]] std::shared_ptr<RoomListener> Callable(int handle, std::shared_ptr<Component>& owner);
    /// Runs a callback under the hook guard: a failure is logged under its owner like a hook's, or as the room
    /// client's when it has none.
    void Guarded(Component* owner, const std::function<void()>& callback);
    void Sweep();

    Runtime* runtime;
    std::vector<Entry> entries;
    int nextHandle = 1;
};

template <class F>
void RoomListeners::Notify(F&& call) {
    std::vector<int> handles;
    for (const auto& e : entries)
        handles.push_back(e.handle);
    for (const int handle : handles) {
        std::shared_ptr<Component> owner;
        const std::shared_ptr<RoomListener> callbacks = Callable(handle, owner);
        if (!callbacks) continue;
        if (runtime) {
            Guarded(owner.get(), [&] { call(*callbacks); });
        } else {
            call(*callbacks);
        }
    }
    Sweep();
}

}  // namespace rt
