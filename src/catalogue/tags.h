// Object tags the game compares on contact or searches for.
#pragma once

#include <string_view>

namespace catalogue {

/// The player's object, in every scene with a player.
inline constexpr std::string_view kPlayerTag = "Player";
/// Every enemy's object.
inline constexpr std::string_view kEnemyTag = "Enemy";
/// The player's health bar object in the match scene.
inline constexpr std::string_view kHealthbarTag = "Healthbar";

}  // namespace catalogue
