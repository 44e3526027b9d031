// A touch button that only tells whether it is held: the one implementation behind JoyButton and ShootButton.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/pointer_listener.h"

class PressStateButton : public rt::Component, public rt::PointerListener {
public:
    /// True from a pointer going down on the button until it goes up.
    bool Pressed = false;

    void OnPointerDown() override { Pressed = true; }
    void OnPointerUp() override { Pressed = false; }
};
