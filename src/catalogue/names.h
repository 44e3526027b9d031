// Names of scene objects that components find by name. Compared exactly, trailing blanks included.
#pragma once

#include <string_view>

namespace catalogue {

/// Position marker behind the player's view; platforms behind it destroy themselves.
inline constexpr std::string_view kPlatformDestructionPoint = "PlatformDestructionPoint";
/// The on-screen fire button. The trailing blank is intentional: the scenes name the object this way.
inline constexpr std::string_view kShootJoystick = "Shoot Joystick ";
/// Text label showing the rounds left in the magazine.
inline constexpr std::string_view kMagazineLabel = "magazine";
/// The on-screen joystick.
inline constexpr std::string_view kFixedJoystick = "Fixed Joystick";
/// The on-screen jump button.
inline constexpr std::string_view kJumpJoystick = "Jump Joystick";
/// The on-screen arrow controls; while the left one is active the player moves by the arrows.
inline constexpr std::string_view kArrowLeft = "ArrowLeft";
inline constexpr std::string_view kArrowRight = "ArrowRight";

static_assert(kShootJoystick.ends_with(' '), "the fire button's name keeps its trailing blank");

}  // namespace catalogue
