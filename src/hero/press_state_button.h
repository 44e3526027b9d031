// A touch button that only tells whether it is held: the one implementation behind JoyButton ("Jump Joystick") and
// ShootButton ("Shoot Joystick "), at the end of this file.
//
// It lets go when its object is switched off: a finger that was on it when it vanished never reaches it again (the
// routing forgets that pointer), so a finger still down when it reappears does not hold it; it must be lifted and
// pressed again. A key still held presses it again by itself, since its key control puts a fresh finger on it.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/pointer_listener.h"

#include <cstdint>

class PressStateButton : public rt::Component, public rt::PointerListener {
public:
    /// True while at least one pointer that went down on the button is held, wherever it has moved.
    bool Pressed = false;

    void OnPointerDown() override;
    void OnPointerUp() override;
    /// Lets go: the pointers holding it are lost to it.
    void OnDisable() override;

private:
    int32_t holds = 0;  // pointers that went down on the button and are not yet released
};

/// The jump button's press state, read by the player controllers for the jump.
class JoyButton final : public PressStateButton {};
/// The fire button's press state, read by every gun script of the scene.
class ShootButton final : public PressStateButton {};
