// The save-file writers and readers: "player.data" and "numbers.data" in the per-application data directory, each
// one record written crash-safely by the runtime's files service.
#pragma once

#include "progress/player_data.h"

#include <optional>
#include <string>

namespace rt {
class Runtime;
}
class SavingNumbers;

class SavingSystem {
public:
    /// The data directory's path followed by "/player.data".
    [[nodiscard]] static std::string PlayerPath(rt::Runtime& runtime);
    /// Writes a PlayerData built from `numbers` to "player.data" (create or replace).
    static void SavePlayer(const SavingNumbers& numbers);
    /// The PlayerData in "player.data"; nothing when there is none (with the error line "Save file not found in"
    /// followed by the path) or when the file holds something else.
    [[nodiscard]] static std::optional<PlayerData> LoadPlayer(rt::Runtime& runtime);
};

class NumSavingSystem {
public:
    /// The data directory's path followed by "/numbers.data".
    [[nodiscard]] static std::string NumbersPath(rt::Runtime& runtime);
    /// Writes a NumbersData built from `numbers` to "numbers.data" (create or replace).
    static void NumSaving(const SavingNumbers& numbers);
    /// The NumbersData in "numbers.data", by the same rules as SavingSystem::LoadPlayer.
    [[nodiscard]] static std::optional<NumbersData> LoadPlayer(rt::Runtime& runtime);
};
