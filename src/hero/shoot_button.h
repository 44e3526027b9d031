// The fire button's press state ("Shoot Joystick ").
#pragma once

#include "hero/press_state_button.h"

/// Read by every gun script of the scene.
class ShootButton final : public PressStateButton {};
