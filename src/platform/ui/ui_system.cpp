#include "platform/ui/ui_system.h"

#include "platform/core/component_as.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/render/frame_drawer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_listener.h"

#include <algorithm>
#include <limits>

namespace rt {
namespace {

bool Usable(const GameObject& object) {
    return object.IsLive() && object.ActiveInHierarchy() && !object.IsDestroying() && !object.IsDestroyed();
}

bool Usable(const Component& component) {
    return component.Enabled() && !component.IsDestroyed();
}

}  // namespace

bool UiSystem::TakesPointerAt(const GameObject& object, Vec2 point) {
    bool listens = false;
    bool handles = false;
    bool hit = false;
    for (const auto& c : object.Components()) {
        if (!Usable(*c)) continue;
        if (const auto* handler = ComponentAs<PointerHandler>(c.get())) {
            if (!handler->AcceptsPointers()) return false;
            handles = true;
            hit = hit || handler->HitTest(point);
        } else if (ComponentAs<PointerListener>(c.get())) {
            listens = true;
        }
    }
    if (handles) return hit;
    return listens && CanvasRect(object).Contains(point);
}

namespace {

// The object drawn on top at a point: the highest canvas order wins, then the later one in hierarchy order (the
// order the frame is drawn in).
// An object that takes pointers first (an open list) beats the later objects of its canvas order.
struct Topmost {
    GameObject* object = nullptr;
    int order = 0;
    bool first = false;
};

bool TakesPointersFirst(const GameObject& object) {
    for (const auto& c : object.Components()) {
        if (const auto* handler = ComponentAs<PointerHandler>(c.get()); handler && Usable(*c))
            if (handler->TakesPointersFirst()) return true;
    }
    return false;
}

void FindTopmost(GameObject& object, bool onCanvas, int order, Vec2 point, Topmost& topmost) {
    if (!object.ActiveInHierarchy()) return;
    if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->Enabled()) {
        onCanvas = true;
        order = canvas->sortingOrder;
    }
    if (onCanvas && Usable(object) && (!topmost.object || order >= topmost.order) &&
        UiSystem::TakesPointerAt(object, point)) {
        const bool first = TakesPointersFirst(object);
        if (!topmost.object || order > topmost.order || first || !topmost.first) topmost = {&object, order, first};
    }
    for (GameObject* child : object.Children())
        FindTopmost(*child, onCanvas, order, point, topmost);
}

enum class Event { Press, Drag, Release };

void Deliver(Runtime& runtime, GameObject& object, Event event, Vec2 position) {
    // Index loop: a hook may add components to the object.
    const bool over = event == Event::Release && UiSystem::TakesPointerAt(object, position);
    for (size_t i = 0; i < object.Components().size(); ++i) {
        const std::shared_ptr<Component> c = object.Components()[i];
        if (!Usable(*c) || !Usable(object)) continue;
        if (auto* handler = ComponentAs<PointerHandler>(c.get())) {
            switch (event) {
                case Event::Press:
                    runtime.Guard(*c, "OnPress", [&] { handler->OnPress(position); });
                    break;
                case Event::Drag:
                    runtime.Guard(*c, "OnDrag", [&] { handler->OnDrag(position); });
                    break;
                case Event::Release:
                    runtime.Guard(*c, "OnRelease", [&] { handler->OnRelease(position, over); });
                    break;
            }
        }
        if (event == Event::Drag) continue;  // a listener hears only presses and releases
        if (auto* listener = ComponentAs<PointerListener>(c.get())) {
            if (event == Event::Press) runtime.Guard(*c, "OnPointerDown", [&] { listener->OnPointerDown(); });
            if (event == Event::Release) runtime.Guard(*c, "OnPointerUp", [&] { listener->OnPointerUp(); });
        }
    }
}

}  // namespace

GameObject* UiSystem::TopmostAt(Runtime& runtime, Vec2 point) const {
    Topmost topmost;
    for (const Scene* scene : {&runtime.Scenes().Active(), &runtime.Scenes().Survivors()}) {
        for (GameObject* root : scene->Roots())
            FindTopmost(*root, false, 0, point, topmost);
    }
    return topmost.object;
}

bool UiSystem::DismissPopups(Runtime& runtime, const GameObject* except) {
    std::vector<std::shared_ptr<Component>> open;
    for (const CanvasItem& item : CanvasItemsInDrawOrder(runtime)) {
        const auto* handler = ComponentAs<PointerHandler>(item.component);
        if (handler && handler->TakesPointersFirst() && &item.component->GetObject() != except)
            open.push_back(item.component->shared_from_this());
    }
    for (const auto& c : open)
        runtime.Guard(*c, "OnPressElsewhere", [&] { ComponentAs<PointerHandler>(c.get())->OnPressElsewhere(); });
    return !open.empty();
}

GameObject* UiSystem::Holder(int pointerId) const {
    const auto found = captures.find(pointerId);
    if (found == captures.end()) return nullptr;
    GameObject* object = found->second.lock().get();
    return object && Usable(*object) ? object : nullptr;
}

int UiSystem::BeginScriptPress(const GameObject& object) {
    const int id = nextScriptPointer++;
    if (nextScriptPointer == std::numeric_limits<int>::max()) nextScriptPointer = kFirstScriptPointer;
    scriptPresses[object.Path()] = id;
    return id;
}

int UiSystem::EndScriptPress(const GameObject& object) {
    const auto found = scriptPresses.find(object.Path());
    if (found == scriptPresses.end()) return -1;
    const int id = found->second;
    scriptPresses.erase(found);
    return id;
}

void UiSystem::ReadInput(Runtime& runtime) {
    Input* input = runtime.GetSystem<Input>();
    if (!input) return;
    // Copied: a hook may feed the input state while we walk it. Into a kept list, so that no frame allocates.
    pointersCopy = input->Pointers();
    const std::vector<Pointer>& pointers = pointersCopy;
    for (const Pointer& pointer : pointers) {
        // Let go and pressed again within one frame (a quick second tap): the old holder is released first, so
        // that the new press finds its own control.
        const bool pressedAgain = pointer.releasedThisFrame && pointer.down;
        if (GameObject* old = pressedAgain ? Holder(pointer.id) : nullptr) {
            captures.erase(pointer.id);
            Deliver(runtime, *old, Event::Release, pointer.position);
        }
        if (pointer.pressedThisFrame && !Holder(pointer.id)) {
            GameObject* target = TopmostAt(runtime, pointer.position);
            // A press outside an open list closes it and goes no further, as on a desktop.
            if (DismissPopups(runtime, target)) continue;
            if (target) {
                captures[pointer.id] = target->weak_from_this();
                Deliver(runtime, *target, Event::Press, pointer.position);
            }
        }
        GameObject* holder = Holder(pointer.id);
        if (!holder) {
            captures.erase(pointer.id);  // the holder was switched off or destroyed: the pointer is lost
            continue;
        }
        if (pointer.down && !pointer.pressedThisFrame) Deliver(runtime, *holder, Event::Drag, pointer.position);
        if (pointer.releasedThisFrame && !pressedAgain) {
            captures.erase(pointer.id);
            Deliver(runtime, *holder, Event::Release, pointer.position);
        }
    }
    // Pointers the input state no longer knows are gone for good.
    std::erase_if(captures, [&](const auto& entry) {
        return std::none_of(pointers.begin(), pointers.end(), [&](const Pointer& p) { return p.id == entry.first; });
    });
}

}  // namespace rt
