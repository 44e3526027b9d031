// The jump button's press state ("Jump Joystick").
#pragma once

#include "hero/press_state_button.h"

/// Read by the player controllers for the jump.
class JoyButton final : public PressStateButton {};
