#include "platform/storage/prefs_database.h"

#include "platform/storage/utf8.h"

#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>
#include <vector>

namespace rt {
namespace {

// The one table of the store. Compared verbatim with the stored schema: any other shape is a broken file.
constexpr const char* kSchema =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT CHECK(kind IN ('int','string')), value)";
// SQLite's own name for the index that backs the primary key of prefs. It appears in sqlite_master
// beside the table, so CheckSchema has to accept it.
constexpr const char* kAutoIndex = "sqlite_autoindex_prefs_1";
// Kind and value are replaced together on a conflict, so a key can change from int to string
// without leaving a row whose kind contradicts its value.
constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";
constexpr const char* kSelectSql = "SELECT kind, value FROM prefs WHERE key = ?1";
// A batch takes the write lock at its start, so that it cannot fail half-way for want of it.
constexpr const char* kBeginSql = "BEGIN IMMEDIATE";
constexpr const char* kCommitSql = "COMMIT";
constexpr const char* kRollbackSql = "ROLLBACK";
constexpr int kBusyTimeoutMs = 2000;

// The low byte of an extended result code is its primary code: SQLITE_CORRUPT_INDEX is 779, and
// 779 & 0xFF gives 11, SQLITE_CORRUPT. Codes such as busy or I/O errors say nothing about the
// content, so they become Unavailable.
PrefsOpenStatus Classify(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? PrefsOpenStatus::Broken
                                                                 : PrefsOpenStatus::Unavailable;
}

// The text must be fetched before its byte count, because sqlite3_column_text may convert the
// value and the count then refers to the converted form. Using the count keeps embedded NUL bytes.
// A NULL column becomes an empty string, so callers that care check the column type first.
std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

// On failure SQLite leaves raw null, so the returned statement is empty and *rc holds the reason.
// Callers must test *rc before stepping.
SqliteStatement Prepare(sqlite3* db, const char* sql, int* rc) {
    sqlite3_stmt* raw = nullptr;
    *rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    return SqliteStatement(raw);
}

// The value of one row, given its kind and value columns; nothing (with *error) when the row is not valid.
std::optional<PreferenceValue> DecodeValue(sqlite3_stmt* statement, int kindColumn, int valueColumn,
                                           std::string* error) {
    // A NULL kind gets past the table's CHECK, since a CHECK that evaluates to NULL passes; hence
    // this test. Column types are read before any ColumnText call on the same column, because a
    // conversion would make the reported type meaningless.
    if (sqlite3_column_type(statement, kindColumn) != SQLITE_TEXT) {
        *error = "kind is not text";
        return std::nullopt;
    }
    const std::string kind = ColumnText(statement, kindColumn);
    const int valueType = sqlite3_column_type(statement, valueColumn);
    if (kind == "int") {
        if (valueType != SQLITE_INTEGER) {
            *error = "int value is not an integer";
            return std::nullopt;
        }
        const sqlite3_int64 value = sqlite3_column_int64(statement, valueColumn);
        // SQLite integers have 64 bits. Without this test 2147483648 would be narrowed to
        // -2147483648 instead of being reported.
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
            *error = "int value " + std::to_string(value) + " is out of 32-bit range";
            return std::nullopt;
        }
        return PreferenceValue(static_cast<int32_t>(value));
    }
    if (kind == "string") {
        if (valueType != SQLITE_TEXT) {
            *error = "string value is not text";
            return std::nullopt;
        }
        std::string value = ColumnText(statement, valueColumn);
        if (value.size() > Preferences::kMaxStringBytes) {
            *error = "string value of " + std::to_string(value.size()) + " bytes is too long";
            return std::nullopt;
        }
        return PreferenceValue(std::move(value));
    }
    *error = "unknown kind '" + kind.substr(0, 16) + "'";
    return std::nullopt;
}

// SQLite deletes the WAL beside a file it cannot read when it closes it; a file that does not even start like a
// database is recognised here first, so that it and its WAL are moved aside untouched.
bool LooksLikeDatabaseOrEmpty(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return true;  // missing or unreadable: let SQLite create it or report why
    // The explicit length keeps the final NUL, which is the sixteenth byte of the header; building
    // the view from the literal alone would stop at 15.
    constexpr std::string_view kHeader("SQLite format 3\0", 16);
    std::string start(kHeader.size(), '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    const auto got = static_cast<size_t>(in.gcount());
    // Zero bytes means a new or empty file, which SQLite can initialise. A file of 1 to 15 bytes
    // yields a shorter view that cannot equal the header, so it is rejected.
    return got == 0 || std::string_view(start.data(), got) == kHeader;
}

struct Failure {
    PrefsOpenStatus status;
    std::string error;
};

// Always returns a filled optional, so that a check can return it directly. The message is copied
// before the caller's statement is finalized, while the connection still describes the failed
// call.
std::optional<Failure> SqliteFailure(sqlite3* db, int rc, std::string_view what) {
    return Failure{Classify(rc), std::string(what) + ": " + sqlite3_errmsg(db)};
}

// Checks that the file holds exactly our table (or nothing yet); *empty tells which.
std::optional<Failure> CheckSchema(sqlite3* db, bool* empty) {
    int rc = SQLITE_OK;
    SqliteStatement statement = Prepare(db, "SELECT type, name, sql FROM sqlite_master", &rc);
    if (rc != SQLITE_OK) return SqliteFailure(db, rc, "cannot read the schema");
    // A finished store gives two rows here, the table and its automatic index, and a new file
    // gives none. Any other object, or a prefs table with different SQL text, ends the scan as
    // Broken.
    bool haveTable = false;
    size_t objects = 0;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        ++objects;
        const std::string type = ColumnText(statement.get(), 0);
        const std::string name = ColumnText(statement.get(), 1);
        if (type == "table" && name == "prefs" && ColumnText(statement.get(), 2) == kSchema) {
            haveTable = true;
        } else if (!(type == "index" && name == kAutoIndex)) {
            return Failure{PrefsOpenStatus::Broken,
                           "wrong schema: unexpected " + type + " '" + name.substr(0, 64) + "'"};
        }
    }
    if (rc != SQLITE_DONE) return SqliteFailure(db, rc, "cannot read the schema");
    // Reached when the index entry is listed without its table.
    if (objects > 0 && !haveTable) return Failure{PrefsOpenStatus::Broken, "wrong schema: no prefs table"};
    *empty = objects == 0;
    return std::nullopt;
}

std::optional<Failure> QuickCheck(sqlite3* db) {
    int rc = SQLITE_OK;
    SqliteStatement statement = Prepare(db, "PRAGMA quick_check", &rc);
    if (rc != SQLITE_OK) return SqliteFailure(db, rc, "cannot check the file");
    rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW) return SqliteFailure(db, rc, "cannot check the file");
    // The first row is enough: it is either "ok" or the first problem found.
    const std::string verdict = ColumnText(statement.get(), 0);
    if (verdict != "ok") return Failure{PrefsOpenStatus::Broken, "corrupt: " + verdict.substr(0, 200)};
    return std::nullopt;
}

std::optional<Failure> LoadRows(sqlite3* db, PrefsDatabase::Rows* rows) {
    int rc = SQLITE_OK;
    SqliteStatement statement = Prepare(db, "SELECT key, kind, value FROM prefs", &rc);
    if (rc != SQLITE_OK) return SqliteFailure(db, rc, "cannot read the rows");
    // Counts from 1 in the order SQLite returns the rows, and serves only to name a row in errors.
    size_t index = 0;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        ++index;
        const std::string where = "row " + std::to_string(index);
        if (sqlite3_column_type(statement.get(), 0) != SQLITE_TEXT) {
            return Failure{PrefsOpenStatus::Broken, where + ": key is not text"};
        }
        std::string key = ColumnText(statement.get(), 0);
        // SQLite does not verify that TEXT is valid UTF-8, so it is checked here, before the key
        // is put into an error message below.
        if (key.empty() || key.size() > Preferences::kMaxKeyBytes || !IsValidUtf8(key)) {
            return Failure{PrefsOpenStatus::Broken, where + ": key is empty, too long or not UTF-8"};
        }
        std::string error;
        std::optional<PreferenceValue> value = DecodeValue(statement.get(), 1, 2, &error);
        if (!value) return Failure{PrefsOpenStatus::Broken, where + " (key '" + key + "'): " + error};
        rows->emplace(std::move(key), std::move(*value));
    }
    if (rc != SQLITE_DONE) return SqliteFailure(db, rc, "cannot read the rows");
    return std::nullopt;
}

// Runs a statement that returns at most one row and no result we need (pragmas, DDL).
std::optional<Failure> Execute(sqlite3* db, const char* sql) {
    int rc = SQLITE_OK;
    SqliteStatement statement = Prepare(db, sql, &rc);
    if (rc != SQLITE_OK) return SqliteFailure(db, rc, sql);
    rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return SqliteFailure(db, rc, sql);
    return std::nullopt;
}

}  // namespace

void SqliteCloser::operator()(sqlite3* db) const {
    // The _v2 form tolerates statements that are still open and postpones the real close until
    // they are finalized.
    sqlite3_close_v2(db);
}
void SqliteFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

PrefsDatabase::PrefsDatabase(std::unique_ptr<sqlite3, SqliteCloser> connection) : connection(std::move(connection)) {}

PrefsDatabase::OpenResult PrefsDatabase::Open(const std::filesystem::path& file) {
    OpenResult result;
    std::error_code ec;
    // A bare file name has no parent, and asking to create an empty path would report an error.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        result.error = "cannot create directory " + file.parent_path().string() + ": " + ec.message();
        return result;
    }
    if (!LooksLikeDatabaseOrEmpty(file)) {
        result.status = PrefsOpenStatus::Broken;
        result.error = "not a SQLite database";
        return result;
    }
    sqlite3* raw = nullptr;
    const int openRc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands back a connection even when opening fails, and it must still be closed,
    // so it gets its owner before the result is tested. It is null when no memory was available,
    // which is why the message below has a second source.
    std::unique_ptr<sqlite3, SqliteCloser> db(raw);
    if (openRc != SQLITE_OK) {
        result.status = Classify(openRc);
        result.error = std::string("cannot open: ") + (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(openRc));
        return result;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    // Waits up to two seconds for another connection's lock before a call gives up as busy.
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // The file comes from disk: refuse schema tricks a hand-made file could carry.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);

    // Check everything before changing anything, so that a broken file is moved aside as it was found.
    bool empty = false;
    // Each later step runs only while failure is empty, so the first problem is the one reported.
    std::optional<Failure> failure = CheckSchema(db.get(), &empty);
    if (!failure) failure = QuickCheck(db.get());
    if (!failure && !empty) failure = LoadRows(db.get(), &result.rows);
    // WAL with synchronous=FULL: a commit is one append plus one fsync of the log, and survives power loss.
    if (!failure) failure = Execute(db.get(), "PRAGMA journal_mode=WAL");
    // Unlike WAL mode, this setting is not stored in the file, so each open has to make it again.
    if (!failure) failure = Execute(db.get(), "PRAGMA synchronous=FULL");
    if (!failure && empty) failure = Execute(db.get(), kSchema);
    if (failure) {
        result.status = failure->status;
        result.error = std::move(failure->error);
        // LoadRows may have added rows before it met a bad one; a failed open must not hand out
        // that partial set.
        result.rows.clear();
        return result;
    }

    // Preparing comes after the table exists, since SQLite resolves table names at that point.
    // Plain new is used because std::make_unique cannot reach the private constructor.
    auto database = std::unique_ptr<PrefsDatabase>(new PrefsDatabase(std::move(db)));
    sqlite3* handle = database->connection.get();
    const char* statements[] = {kUpsertSql, kDeleteSql, kDeleteAllSql, kSelectSql, kBeginSql, kCommitSql, kRollbackSql};
    // Paired with statements by index: a new statement needs its entry at the same position in
    // both arrays.
    SqliteStatement* targets[] = {&database->upsert, &database->remove, &database->removeAll, &database->select,
                                  &database->begin,  &database->commit, &database->rollback};
    for (size_t i = 0; i < std::size(statements); ++i) {
        int rc = SQLITE_OK;
        *targets[i] = Prepare(handle, statements[i], &rc);
        if (rc != SQLITE_OK) {
            result.status = Classify(rc);
            result.error = std::string("cannot prepare a statement: ") + sqlite3_errmsg(handle);
            result.rows.clear();
            return result;
        }
    }
    result.status = PrefsOpenStatus::Ok;
    result.database = std::move(database);
    return result;
}

bool PrefsDatabase::Run(sqlite3_stmt* statement, std::string* error) {
    const int rc = sqlite3_step(statement);
    const bool ok = rc == SQLITE_DONE;
    // The message is copied first, because later calls on the connection may replace it.
    if (!ok) *error = sqlite3_errmsg(connection.get());
    sqlite3_reset(statement);
    // Drops the pointers to the caller's memory that were bound with SQLITE_STATIC. The reset must
    // come first, as SQLite refuses new bindings on a statement that is still running.
    sqlite3_clear_bindings(statement);
    return ok;
}

// The text is bound without a copy, so key and value must stay alive until Run has stepped the
// statement. For key "volume" and int 7 the row becomes ('volume', 'int', 7), the shape
// DecodeValue expects.
void PrefsDatabase::BindUpsert(std::string_view key, const PreferenceValue& value) {
    sqlite3_stmt* statement = upsert.get();
    sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (const auto* number = std::get_if<int32_t>(&value)) {
        sqlite3_bind_text(statement, 2, "int", -1, SQLITE_STATIC);
        sqlite3_bind_int(statement, 3, *number);
    } else {
        const auto& text = std::get<std::string>(value);
        sqlite3_bind_text(statement, 2, "string", -1, SQLITE_STATIC);
        sqlite3_bind_text64(statement, 3, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
}

bool PrefsDatabase::Upsert(std::string_view key, const PreferenceValue& value, std::string* error) {
    BindUpsert(key, value);
    return Run(upsert.get(), error);
}

bool PrefsDatabase::UpsertAll(const std::vector<PreferenceEntry>& entries, std::string* error) {
    // When this fails no transaction was opened, so there is nothing to roll back. An empty list
    // simply commits an empty transaction, and for a repeated key the later entry wins.
    if (!Run(begin.get(), error)) return false;
    for (const PreferenceEntry& entry : entries) {
        BindUpsert(entry.key, entry.value);
        if (!Run(upsert.get(), error)) {
            // A failed statement may already have ended the transaction; a rollback then fails harmlessly.
            std::string ignored;
            // Rollback writes to its own string so that *error keeps the reason of the original
            // failure.
            static_cast<void>(Run(rollback.get(), &ignored));
            return false;
        }
    }
    if (Run(commit.get(), error)) return true;
    std::string ignored;
    // A commit that fails, for example as busy, can leave the transaction open, and the next BEGIN
    // on this connection would then be refused.
    static_cast<void>(Run(rollback.get(), &ignored));
    return false;
}

bool PrefsDatabase::Delete(std::string_view key, std::string* error) {
    sqlite3_bind_text64(remove.get(), 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    // A key that is not stored still counts as success, since a DELETE matching no row finishes
    // normally.
    return Run(remove.get(), error);
}

bool PrefsDatabase::DeleteAll(std::string* error) {
    return Run(removeAll.get(), error);
}

std::optional<std::optional<PreferenceValue>> PrefsDatabase::Read(std::string_view key) {
    sqlite3_stmt* statement = select.get();
    sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    std::optional<std::optional<PreferenceValue>> result;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) {
        // Fills the outer optional and leaves the inner one empty: the read worked and the key is
        // absent.
        result.emplace();
    } else if (rc == SQLITE_ROW) {
        std::string ignored;
        std::optional<PreferenceValue> value = DecodeValue(statement, 0, 1, &ignored);
        // An invalid row leaves the outer optional empty, like a failed read. Without the test,
        // the empty value would be passed on and look like an absent key.
        if (value) result.emplace(std::move(value));
    }
    // After a row the statement is still active and holds its read transaction open; the reset
    // ends it. The decoded value is already a copy, so it survives this.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return result;
}

}  // namespace rt
