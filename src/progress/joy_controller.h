// Shows the movement control chosen on the settings screen in a game scene: the joystick or the arrow buttons.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <cstdint>

class JoyController : public rt::Component {
public:
    /// The most recently created instance.
    static inline rt::Keep<JoyController> joyController;

    /// The joystick control.
    rt::Ref<rt::GameObject> joyStick;
    /// The arrow-button control.
    rt::Ref<rt::GameObject> arrowM;
    /// The choice last read from the settings screen (0 before any settings screen existed).
    int32_t controller = 0;

    /// Becomes the static instance.
    void OnCreate() override;
    /// Shows the arrows for choice 1, the joystick for 0 or 2 and above; a negative choice changes nothing.
    void OnFrame() override;
};
