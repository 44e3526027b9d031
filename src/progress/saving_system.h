// The save-file writers and readers: "player.data" and "numbers.data" in the per-application data directory, each
// one record written crash-safely by the runtime's files service.
#pragma once

#include "platform/storage/entry_watch.h"
#include "platform/storage/files.h"
#include "progress/player_data.h"

#include <memory>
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

/// "player.data" as SavingSystem::LoadPlayer reads it, for a reader that asks every frame: while the file's stamp
/// (device, inode, size, modification time) stays the one this object last read, the answer comes from memory at
/// the cost of one stat, or less: while a watch on the data folder reports nothing about the file, the last
/// answer (the record, or the file missing) stands without a stat. A missing file is still logged on every call,
/// and anything unreadable or broken is read (and logged, or moved aside) again on every call, as LoadPlayer does.
class PlayerDataReader {
public:
    [[nodiscard]] std::optional<PlayerData> Load(rt::Runtime& runtime);

private:
    std::optional<rt::FileStamp> stamp;  // of the file `data` was read from
    PlayerData data;
    std::unique_ptr<rt::EntryWatch> watch;  // made on the first call, for the runtime's data folder
    std::string path;                       // the file's path and the line that tells it is missing, made then too
    std::string missingLine;
    bool missing = false;  // the last call found no file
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
