// The game's preference store: 32-bit ints and strings by key, cached in memory, every write durable on return.
#pragma once

#include "platform/base/log.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rt {

class PrefsDatabase;

/// A stored preference value: an int or a string.
using PreferenceValue = std::variant<int32_t, std::string>;

/// One key and its value, as listed by Preferences::Entries().
struct PreferenceEntry {
    std::string key;
    PreferenceValue value;

    friend bool operator==(const PreferenceEntry&, const PreferenceEntry&) = default;
};

/// Preferences in one SQLite file. Reads come from the cache; writes go to disk first, then to the cache.
/// A file that is not a valid store is renamed to "<file>.broken-<unix seconds>" and the store starts empty;
/// when the file cannot be opened at all the store works in memory only. Neither stops the game.
class Preferences {
public:
    /// The file name inside the data directory.
    static constexpr std::string_view kFileName = "prefs.sqlite3";
    /// Longest accepted key, in bytes of UTF-8.
    static constexpr size_t kMaxKeyBytes = 256;
    /// Longest accepted string value, in bytes.
    static constexpr size_t kMaxStringBytes = 1 << 20;

    /// Opens (or creates, with its directory) the store; problems are logged, never thrown.
    Preferences(const std::filesystem::path& file, Log& log);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    /// The int stored under key, or fallback when the key is missing or holds a string.
    [[nodiscard]] int32_t GetInt(std::string_view key, int32_t fallback) const;
    /// The string stored under key, or fallback when the key is missing or holds an int.
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view fallback) const;
    /// True when the key holds a value of either kind.
    [[nodiscard]] bool HasKey(std::string_view key) const;
    /// Every entry, sorted by key (bytewise).
    [[nodiscard]] std::vector<PreferenceEntry> Entries() const;

    /// Stores an int; false (with an error line) when the key is refused or the disk write failed.
    bool SetInt(std::string_view key, int32_t value);
    /// Stores a string; false (with an error line) when key or value is refused or the disk write failed.
    bool SetString(std::string_view key, std::string_view value);
    /// Stores several values in one transaction: afterwards either all of them are stored or none is changed.
    /// False (with an error line) when a key or value is refused (nothing is written) or the disk write failed.
    bool SetAll(const std::vector<PreferenceEntry>& entries);
    /// Removes a key; true when it is gone afterwards.
    bool DeleteKey(std::string_view key);
    /// Removes every key; true when the store is empty afterwards.
    bool DeleteAll();

    /// False when the file could not be opened and changes last only until exit.
    [[nodiscard]] bool IsPersistent() const { return database != nullptr; }
    /// Number of write statements sent to the database so far (skipped writes do not count).
    [[nodiscard]] uint64_t DiskWrites() const { return diskWrites; }

private:
    bool Store(std::string_view key, PreferenceValue value, std::string_view operation);
    [[nodiscard]] bool CheckKey(std::string_view key, std::string_view operation) const;
    [[nodiscard]] bool CheckString(std::string_view key, std::string_view value) const;
    void ResyncKey(const std::string& key);
    void Open();

    std::filesystem::path file;
    Log& log;
    std::unique_ptr<PrefsDatabase> database;
    std::map<std::string, PreferenceValue, std::less<>> cache;
    uint64_t diskWrites = 0;
};

}  // namespace rt
