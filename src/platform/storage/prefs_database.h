// The SQLite side of the preference store: opening and checking the file, loading rows, and durable writes.
#pragma once

#include "platform/storage/preferences.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

/// How opening the file went.
enum class PrefsOpenStatus {
    Ok,
    Broken,       ///< the file is not a valid store (garbage, corrupt, wrong schema, bad rows)
    Unavailable,  ///< the file could not be opened or read (permissions, I/O, locked); it may be fine
};

struct SqliteCloser {
    void operator()(sqlite3* db) const;
};
struct SqliteFinalizer {
    void operator()(sqlite3_stmt* statement) const;
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

/// One open, checked preference file. Statements are prepared once; every value is a bound parameter.
class PrefsDatabase {
public:
    using Rows = std::map<std::string, PreferenceValue, std::less<>>;

    struct OpenResult {
        PrefsOpenStatus status = PrefsOpenStatus::Unavailable;
        std::string error;                        ///< the reason when status is not Ok
        std::unique_ptr<PrefsDatabase> database;  ///< set when status is Ok
        Rows rows;                                ///< every row, when status is Ok
    };

    /// Opens or creates the file in WAL mode with synchronous=FULL, checks the schema and loads every row.
    [[nodiscard]] static OpenResult Open(const std::filesystem::path& file);

    /// Inserts or replaces one value in its own transaction; false with *error on failure.
    [[nodiscard]] bool Upsert(std::string_view key, const PreferenceValue& value, std::string* error);
    /// Inserts or replaces several values in one transaction (all or none); false with *error on failure.
    [[nodiscard]] bool UpsertAll(const std::vector<PreferenceEntry>& entries, std::string* error);
    /// Deletes one key; false with *error on failure.
    [[nodiscard]] bool Delete(std::string_view key, std::string* error);
    /// Deletes every key; false with *error on failure.
    [[nodiscard]] bool DeleteAll(std::string* error);
    /// Reads one key back from the file: nothing when the read failed, an empty value when it is absent.
    [[nodiscard]] std::optional<std::optional<PreferenceValue>> Read(std::string_view key);

private:
    explicit PrefsDatabase(std::unique_ptr<sqlite3, SqliteCloser> connection);
    bool Run(sqlite3_stmt* statement, std::string* error);
    void BindUpsert(std::string_view key, const PreferenceValue& value);

    // Declared first so that it is closed after the statements are finalized.
    std::unique_ptr<sqlite3, SqliteCloser> connection;
    SqliteStatement upsert;
    SqliteStatement remove;
    SqliteStatement removeAll;
    SqliteStatement select;
    SqliteStatement begin;
    SqliteStatement commit;
    SqliteStatement rollback;
};

}  // namespace rt
