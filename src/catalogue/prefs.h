// Preference keys with their kind and the value a read of a missing key returns.
#pragma once

#include "catalogue/weapon.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace catalogue {

/// An integer preference (32-bit signed) and its default on read.
struct IntPref {
    std::string_view key;
    int32_t fallback;
};

/// A text preference and its default on read.
struct StringPref {
    std::string_view key;
    std::string_view fallback;
    bool readOnlyAfterHasKey;  ///< callers test that the key exists before reading; fallback is then unused
};

/// Coin balance.
inline constexpr IntPref kCoin{"coin", 0};
/// Weapon code of the equipped weapon (see WeaponCode).
inline constexpr IntPref kWeapon{"weapon", 0};
/// Ownership marks; each holds its own weapon's code once taken into use or bought, else 0.
inline constexpr IntPref kC1{"c1", 0};
inline constexpr IntPref kC2{"c2", 0};
inline constexpr IntPref kC3{"c3", 0};
inline constexpr IntPref kC4{"c4", 0};
/// Best single-player score.
inline constexpr IntPref kHighScore{"HighScore", 0};
/// Tutorial progress (see the kTutorial* values below).
inline constexpr IntPref kT12{"t12", 0};
/// The player's multiplayer name.
inline constexpr StringPref kUserName{"userName", "", true};
/// The match scoreboard as a JSON text.
inline constexpr StringPref kScores{"scores", "{}", false};
/// 1 once the match time is up.
inline constexpr IntPref kTimeEnd{"timeEnd", 0};
/// The room server the lobby connects to ("host:port"), as typed in the lobby; empty or missing: the built-in one.
inline constexpr StringPref kRoomServer{"roomServer", "", false};

/// Values stored under "t12".
inline constexpr int32_t kTutorialNoneDone = 0;
inline constexpr int32_t kTutorialFirstDone = 1;
inline constexpr int32_t kTutorialBothDone = 2;

/// Value stored under "timeEnd" when the match is over.
inline constexpr int32_t kMatchTimeUp = 1;

/// Which ownership mark belongs to which weapon.
struct WeaponMark {
    WeaponCode weapon;
    IntPref pref;
};

/// The four ownership marks, by weapon.
inline constexpr std::array<WeaponMark, 4> kWeaponMarks{{
    {WeaponCode::Pistol, kC1},
    {WeaponCode::Rifle, kC2},
    {WeaponCode::Shotgun, kC3},
    {WeaponCode::Knife, kC4},
}};

/// All integer preferences.
inline constexpr std::array<IntPref, 9> kIntPrefs{kCoin, kWeapon, kC1, kC2, kC3, kC4, kHighScore, kT12, kTimeEnd};
/// All text preferences.
inline constexpr std::array<StringPref, 3> kStringPrefs{kUserName, kScores, kRoomServer};

/// Every key the game stores; a reset deletes all of them.
inline constexpr std::array<std::string_view, kIntPrefs.size() + kStringPrefs.size()> kAllPrefKeys{
    kCoin.key,      kWeapon.key, kC1.key,      kC2.key,       kC3.key,     kC4.key,
    kHighScore.key, kT12.key,    kTimeEnd.key, kUserName.key, kScores.key, kRoomServer.key,
};

// The key list's own rules, checked as it compiles: it names every preference exactly once, and no key has a blank
// at either end (a lookup would miss it).
[[nodiscard]] constexpr bool PrefKeysAreConsistent() {
    const auto listedOnce = [](std::string_view key) {
        int count = 0;
        for (std::string_view listed : kAllPrefKeys)
            count += listed == key ? 1 : 0;
        return count == 1;
    };
    for (const IntPref& pref : kIntPrefs) {
        if (!listedOnce(pref.key)) return false;
    }
    for (const StringPref& pref : kStringPrefs) {
        if (!listedOnce(pref.key)) return false;
    }
    for (std::string_view key : kAllPrefKeys) {
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        if (key.empty() || blank(key.front()) || blank(key.back())) return false;
    }
    return true;
}
static_assert(PrefKeysAreConsistent(), "kAllPrefKeys lists every preference once, keys without outer blanks");

}  // namespace catalogue
