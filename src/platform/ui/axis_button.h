// An on-screen arrow control: while held, it pushes a virtual axis ("Horizontal") towards its value.
#pragma once

#include "platform/core/component.h"
#include "platform/render/painter.h"
#include "platform/ui/pointer_listener.h"

#include <string>

namespace rt {

class AxisButton : public Component, public CanvasDrawable, public PointerHandler {
public:
    /// The virtual axis it drives.
    std::string axis = "Horizontal";
    /// What it contributes while held, −1..1 (−1 for the left arrow, 1 for the right).
    float value = 1.0f;

    /// True while a pointer holds it.
    [[nodiscard]] bool IsHeld() const { return held; }

    void DrawOnCanvas(Painter& painter) override;
    void OnPress(Vec2 position) override;
    void OnRelease(Vec2 position, bool over) override;
    void OnDisable() override;

private:
    void Feed(float contribution);
    bool held = false;
};

}  // namespace rt
