// How components hear about pointers (mouse, fingers, scripted presses) that the UI system routes to their object.
//
// A pointer that goes down is given to the topmost object under it that takes pointers; that object keeps the
// pointer until it is released, wherever it moves. Every enabled component of the object that implements one of
// these interfaces is told.
#pragma once

#include "platform/base/math.h"

namespace rt {

/// For game components that only need to know whether their object is held (touch buttons):
///
///     class JoyButton : public rt::Component, public rt::PointerListener {
///         void OnPointerDown() override { Pressed = true; }
///         void OnPointerUp() override { Pressed = false; }
///     };
class PointerListener {
public:
    virtual ~PointerListener() = default;
    /// A pointer went down on this object.
    virtual void OnPointerDown() {}
    /// The pointer that went down on this object was released, over the object or not.
    virtual void OnPointerUp() {}
};

/// For controls that follow the pointer (buttons, sliders, the joystick). Positions are in canvas units.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    /// False while the control refuses pointers (a button that is not interactable); pointers then pass it by.
    [[nodiscard]] virtual bool AcceptsPointers() const { return true; }
    /// True when a canvas point lies on the control; by default its object's rectangle.
    [[nodiscard]] virtual bool HitTest(Vec2 point) const;
    /// A pointer went down on the control.
    virtual void OnPress(Vec2 position) = 0;
    /// The held pointer is at a position this frame (called every frame while held).
    virtual void OnDrag(Vec2 position) { (void)position; }
    /// The held pointer was released; `over` tells whether it was released over the control.
    virtual void OnRelease(Vec2 position, bool over) = 0;
    /// True while the control takes pointers before every other control of its canvas (an open list).
    [[nodiscard]] virtual bool TakesPointersFirst() const { return false; }
    /// While TakesPointersFirst() holds, a pointer went down elsewhere (a click outside an open list).
    virtual void OnPressElsewhere() {}
};

}  // namespace rt
