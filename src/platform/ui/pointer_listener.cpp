/*
 * Supplies the default hit test, against the canvas rectangle of the handler's object.
 */
#include "platform/ui/pointer_listener.h"

#include "platform/core/component.h"
#include "platform/ui/canvas.h"

namespace rt {

bool PointerHandler::HitTest(Vec2 point) const {
    // PointerHandler is not itself a Component, hence the cross-cast; without one nothing is hit.
    const auto* component = dynamic_cast<const Component*>(this);
    return component && CanvasRect(component->GetObject()).Contains(point);
}

}  // namespace rt
