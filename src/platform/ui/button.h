// A pressable control: runs its click binding when a pointer goes down and comes up on it.
//
// Other components of the same object that implement PointerListener hear its pointer going down and up (the
// game's touch buttons). Without an Image on the object the button draws itself in `shape` and `color`; with one,
// it only darkens the image while held. A button holding the keyboard focus is drawn with a ring around it.
#pragma once

#include "platform/base/math.h"
#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/render/painter.h"
#include "platform/ui/pointer_listener.h"
#include "platform/ui/ui_shape.h"
#include "platform/ui/ui_style.h"

namespace rt {

class Button : public Component, public CanvasDrawable, public PointerHandler {
public:
    /// Runs once per click: a pointer down and up on this button.
    Binding onClick;
    /// A button that is not interactable lets pointers pass and is drawn greyed.
    bool interactable = true;
    UiShape shape = UiShape::Rounded;  ///< the look when the object has no Image; "circle" for touch buttons
    Color color = ui_style::kButton;
    /// Escape (and a gamepad's back press) clicks it while it is on the front panel: a panel's Back, Resume.
    bool cancel = false;

    /// True while a pointer holds the button.
    [[nodiscard]] bool IsHeld() const { return held; }
    /// Runs the click binding, as a click does.
    void Click();

    void DrawOnCanvas(Painter& painter) override;
    [[nodiscard]] bool AcceptsPointers() const override { return interactable; }
    void OnPress(Vec2 position) override;
    void OnRelease(Vec2 position, bool over) override;
    void OnDisable() override { held = false; }

private:
    bool held = false;
};

}  // namespace rt
