// The on-screen joystick's accepted length and width: smaller makes the run unplayable, larger covers the screen.
#pragma once

#include <algorithm>
#include <cstdint>

namespace joy_stick_bounds {

/// Smallest accepted length or width, in canvas units.
inline constexpr int32_t kMin = 60;
/// Largest accepted length or width, in canvas units.
inline constexpr int32_t kMax = 400;

/// The nearest accepted size, for sizes saved before the bounds existed.
[[nodiscard]] constexpr int32_t Nearest(int32_t size) {
    return std::clamp(size, kMin, kMax);
}

}  // namespace joy_stick_bounds
