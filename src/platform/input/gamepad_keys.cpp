/*
 * Turns one controller snapshot into a fresh set of held keys, keeping nothing between calls, so
 * finding presses and releases is left to the caller.
 */
#include "platform/input/gamepad_keys.h"

namespace rt {

HeldKeys GamepadKeys(const GamepadState& state, bool upIsAControl) {
    HeldKeys held{};
    const auto hold = [&](Key key, bool down) { held[static_cast<size_t>(key)] |= down; };
    hold(Key::Left, state.dpadLeft || state.leftX <= -kGamepadThreshold);
    hold(Key::Right, state.dpadRight || state.leftX >= kGamepadThreshold);
    // A holds either Up or Enter, never both, depending on upIsAControl.
    hold(Key::Up, state.dpadUp || (state.a && upIsAControl));
    hold(Key::Enter, state.a && !upIsAControl);
    hold(Key::Down, state.dpadDown);
    hold(Key::Space, state.x || state.rightTrigger >= kGamepadThreshold);
    hold(Key::Escape, state.start || state.b);
    return held;
}

}  // namespace rt
