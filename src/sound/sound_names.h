// The sound names the game plays. Scene data names each manager's records; these are the names callers ask for.
#pragma once

#include <string_view>

namespace sounds {

/// The theme of the tutorial and multiplayer scenes.
inline constexpr std::string_view kTheme = "Theme";
/// The theme of the menu and single-player scenes (double e).
inline constexpr std::string_view kThemee = "Themee";
/// A gun firing, the player's or an enemy's.
inline constexpr std::string_view kPistolShot = "PistolShot";
/// A menu button press (spelled as the scenes spell it).
inline constexpr std::string_view kButtonCicck = "ButtonCicck";

}  // namespace sounds
