// A game controller as the keyboard the game already reads: the left stick and the D-pad are the arrow keys (the
// run's joystick or arrows, the menus' focus), A is the jump key (up) where a control listens to it and Enter (click
// the focused button) elsewhere, X and the right trigger the fire key (space), Start and B the escape key (pause and
// resume, back).
#pragma once

#include "platform/input/input.h"

#include <array>

namespace rt {

/// What the game reads of one controller.
struct GamepadState {
    float leftX = 0.0f;         ///< left stick, −1 (left) .. 1 (right)
    float rightTrigger = 0.0f;  ///< 0 (released) .. 1 (pulled)
    bool a = false;
    bool b = false;
    bool x = false;
    bool start = false;
    bool dpadLeft = false;
    bool dpadRight = false;
    bool dpadUp = false;
    bool dpadDown = false;
};

/// Keys held, indexed by rt::Key.
using HeldKeys = std::array<bool, static_cast<size_t>(Key::Count)>;

/// How far the stick or the trigger must go before it holds its key (of full travel).
constexpr float kGamepadThreshold = 0.5f;

/// The keys a controller in `state` holds; `upIsAControl`: an on-screen control listens to the up key (a run's jump
/// button), so A holds up rather than Enter.
[[nodiscard]] HeldKeys GamepadKeys(const GamepadState& state, bool upIsAControl);

}  // namespace rt
