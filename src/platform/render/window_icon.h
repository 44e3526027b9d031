// The window's icon, drawn in code: a flame-orange runner's arrow on a night-blue disc, so the game is told apart
// in a task bar without an image file.
#pragma once

#include <cstdint>
#include <vector>

namespace rt {

/// The icon's side, in pixels.
inline constexpr int kWindowIconSize = 64;

/// The icon's pixels, kWindowIconSize² of them row by row, as 0xAARRGGBB; the corners are transparent.
[[nodiscard]] std::vector<uint32_t> WindowIconPixels();

}  // namespace rt
