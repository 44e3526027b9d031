// The weapon code: the integer stored under the "weapon" preference and in the ownership marks.
#pragma once

#include <cstdint>
#include <optional>

namespace catalogue {

/// Weapon codes as stored; Nothing means no weapon has been chosen yet.
enum class WeaponCode : int32_t { Nothing = 0, Pistol = 1, Rifle = 2, Shotgun = 3, Knife = 4 };

/// The stored integer of a weapon code.
[[nodiscard]] constexpr int32_t ToCode(WeaponCode weapon) {
    return static_cast<int32_t>(weapon);
}

/// The weapon of a stored integer, or nothing for a value outside 0..4 (which must change nothing).
[[nodiscard]] constexpr std::optional<WeaponCode> WeaponFromCode(int32_t code) {
    if (code < ToCode(WeaponCode::Nothing) || code > ToCode(WeaponCode::Knife)) return std::nullopt;
    return static_cast<WeaponCode>(code);
}

/// The weapon a single-player run shows: no choice yet is shown as the pistol.
[[nodiscard]] constexpr WeaponCode ShownInSinglePlayer(WeaponCode weapon) {
    return weapon == WeaponCode::Nothing ? WeaponCode::Pistol : weapon;
}

}  // namespace catalogue
