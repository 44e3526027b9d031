// Input names the game reads: the virtual axis driven by the arrow controls and the held keyboard keys.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace catalogue {

/// Virtual axis from kAxisMin to kAxisMax, negative to the left.
inline constexpr std::string_view kHorizontalAxis = "Horizontal";
inline constexpr float kAxisMin = -1.0F;
inline constexpr float kAxisMax = 1.0F;

/// Keyboard keys the game reads as held.
enum class Key : uint8_t { RightArrow, LeftArrow, Space };

/// Every key the game reads, for input back ends that poll a fixed set.
inline constexpr std::array<Key, 3> kReadKeys{Key::RightArrow, Key::LeftArrow, Key::Space};

}  // namespace catalogue
