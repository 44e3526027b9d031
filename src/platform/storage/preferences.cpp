/*
 * Keeps preferences in a map that mirrors a SQLite store. Opening loads the rows into the cache,
 * and from then on reads touch only the cache. A change is validated, compared with the cache,
 * sent to the database and only then put in the cache, so a failed write is not shown as stored.
 * After a failed set or single delete, ResyncKey asks the database what it really holds. A null
 * database means memory-only mode, in which the same methods skip the disk step.
 */
#include "platform/storage/preferences.h"

#include "platform/storage/move_aside.h"
#include "platform/storage/prefs_database.h"
#include "platform/storage/utf8.h"

#include <system_error>

namespace rt {
namespace {

// SQLite keeps a WAL file beside the database; it belongs to the broken file and must move with it, or a fresh
// file of the same name would replay it. The shared-memory index is derived data and is simply removed.
std::optional<std::filesystem::path> MoveBrokenStoreAside(const std::filesystem::path& file, std::string* error) {
    std::optional<std::filesystem::path> target = MoveAside(file, error);
    if (!target) return std::nullopt;
    std::error_code ec;
    // The WAL file's new name is built from the name the store received, so the two still match as
    // a pair: "p.broken-5" goes with "p.broken-5-wal".
    const std::filesystem::path wal = file.string() + "-wal";
    if (std::filesystem::exists(wal, ec)) std::filesystem::rename(wal, target->string() + "-wal", ec);
    std::filesystem::remove(file.string() + "-shm", ec);
    return target;
}

}  // namespace

Preferences::Preferences(const std::filesystem::path& file, Log& log) : file(file), log(log) {
    Open();
}

// Defined here because the header only declares PrefsDatabase, and unique_ptr needs the complete
// type to delete it.
Preferences::~Preferences() = default;

// Makes at most two attempts: a broken store is moved aside and the open is repeated once. If that
// fails too, for whatever reason, the status check below leaves database null and the cache empty.
void Preferences::Open() {
    PrefsDatabase::OpenResult opened = PrefsDatabase::Open(file);
    if (opened.status == PrefsOpenStatus::Broken) {
        std::string moveError;
        const std::optional<std::filesystem::path> aside = MoveBrokenStoreAside(file, &moveError);
        const std::string prefix =
            "Preferences file " + file.string() + " is not a valid store (" + opened.error + "); ";
        if (!aside) {
            // Never write over a file that could not be kept.
            log.Error(prefix + "could not move it aside (" + moveError + "); preferences last until exit only");
            return;
        }
        log.Error(prefix + "moved it to " + aside->string() + " and starting empty");
        opened = PrefsDatabase::Open(file);
    }
    if (opened.status != PrefsOpenStatus::Ok) {
        log.Error("Preferences file " + file.string() + " is unavailable (" + opened.error +
                  "); preferences last until exit only");
        return;
    }
    database = std::move(opened.database);
    cache = std::move(opened.rows);
}

// A value of the other kind is not converted: get_if gives null for a stored string, even "5", and
// the fallback is returned.
int32_t Preferences::GetInt(std::string_view key, int32_t fallback) const {
    const auto it = cache.find(key);
    if (it == cache.end()) return fallback;
    const auto* value = std::get_if<int32_t>(&it->second);
    return value ? *value : fallback;
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
    const auto it = cache.find(key);
    if (it == cache.end()) return std::string(fallback);
    const auto* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string(fallback);
}

bool Preferences::HasKey(std::string_view key) const {
    return cache.find(key) != cache.end();
}

std::vector<PreferenceEntry> Preferences::Entries() const {
    std::vector<PreferenceEntry> entries;
    entries.reserve(cache.size());
    // The map iterates in key order, which gives the sorted result without a separate sort.
    for (const auto& [key, value] : cache)
        entries.push_back({key, value});
    return entries;
}

bool Preferences::SetInt(std::string_view key, int32_t value) {
    return Store(key, value, "SetInt");
}

bool Preferences::SetString(std::string_view key, std::string_view value) {
    // The value is checked before the key, which Store checks, so when both are bad only the value
    // is reported.
    if (!CheckString(key, value)) return false;
    return Store(key, std::string(value), "SetString");
}

// Every entry is checked before the first write, so one refused entry leaves both database and
// cache unchanged. Only entries that differ from the cache go into the transaction.
bool Preferences::SetAll(const std::vector<PreferenceEntry>& entries) {
    std::vector<PreferenceEntry> changed;
    for (const PreferenceEntry& entry : entries) {
        if (!CheckKey(entry.key, "SetAll")) return false;
        if (const auto* text = std::get_if<std::string>(&entry.value); text && !CheckString(entry.key, *text))
            return false;
        const auto it = cache.find(entry.key);
        // The comparison covers the kind as well as the content, so replacing the int 1 with the
        // string "1" counts as a change.
        if (it == cache.end() || it->second != entry.value) changed.push_back(entry);
    }
    if (changed.empty()) return true;  // unchanged: no disk access
    if (database) {
        std::string error;
        // Counted before the outcome is known, so failed writes are included; a whole batch counts
        // as one.
        ++diskWrites;
        if (!database->UpsertAll(changed, &error)) {
            log.Error("Preferences file " + file.string() + ": SetAll of " + std::to_string(changed.size()) +
                      " keys failed: " + error);
            for (const PreferenceEntry& entry : changed)
                ResyncKey(entry.key);
            return false;
        }
    }
    // The cache changes only after the database accepted the batch, or straight away when there is
    // no database.
    for (PreferenceEntry& entry : changed)
        cache.insert_or_assign(std::move(entry.key), std::move(entry.value));
    return true;
}

bool Preferences::DeleteKey(std::string_view key) {
    const auto it = cache.find(key);
    // A missing key already meets the request, so this is a success without disk access.
    if (it == cache.end()) return true;
    if (database) {
        std::string error;
        ++diskWrites;
        if (!database->Delete(key, &error)) {
            log.Error("Preferences file " + file.string() + ": cannot delete key '" + it->first + "': " + error);
            ResyncKey(it->first);
            // The failed delete may still have taken effect; the resynced cache then lacks the key
            // and the result is true.
            return !HasKey(key);
        }
    }
    cache.erase(it);
    return true;
}

bool Preferences::DeleteAll() {
    if (cache.empty()) return true;
    if (database) {
        std::string error;
        ++diskWrites;
        if (!database->DeleteAll(&error)) {
            // The statement is one transaction: on failure the file still holds every row, as the cache does.
            log.Error("Preferences file " + file.string() + ": cannot delete all keys: " + error);
            return false;
        }
    }
    cache.clear();
    return true;
}

// The shared path of SetInt and SetString; operation only names the caller in log lines. The
// unchanged check comes before the database step, so repeated identical sets cost no disk write.
bool Preferences::Store(std::string_view key, PreferenceValue value, std::string_view operation) {
    if (!CheckKey(key, operation)) return false;
    const auto it = cache.find(key);
    if (it != cache.end() && it->second == value) return true;  // unchanged: no disk access
    if (database) {
        std::string error;
        ++diskWrites;
        if (!database->Upsert(key, value, &error)) {
            log.Error("Preferences file " + file.string() + ": " + std::string(operation) + " of key '" +
                      std::string(key) + "' failed: " + error);
            ResyncKey(std::string(key));
            return false;
        }
    }
    cache.insert_or_assign(std::string(key), std::move(value));
    return true;
}

bool Preferences::CheckString(std::string_view key, std::string_view value) const {
    // The limit itself is allowed: 1048576 bytes pass and 1048577 are refused. The log line shows
    // at most 64 bytes of the key.
    if (value.size() <= kMaxStringBytes) return true;
    log.Error("Preferences: SetString refused for key '" + std::string(key.substr(0, 64)) + "': value of " +
              std::to_string(value.size()) + " bytes is over " + std::to_string(kMaxStringBytes));
    return false;
}

bool Preferences::CheckKey(std::string_view key, std::string_view operation) const {
    // The length counts bytes, not characters: 128 two-byte characters already fill the 256
    // allowed.
    if (key.empty() || key.size() > kMaxKeyBytes || !IsValidUtf8(key)) {
        log.Error("Preferences: " + std::string(operation) + " refused: key of " + std::to_string(key.size()) +
                  " bytes must be 1.." + std::to_string(kMaxKeyBytes) + " bytes of UTF-8");
        return false;
    }
    return true;
}

// After a failed write the file normally holds the old value (the statement rolled back), but an I/O error
// during commit can leave it either way: ask the file, and keep the cache as the old value if it cannot say.
void Preferences::ResyncKey(const std::string& key) {
    // Two questions are nested here: the outer optional is empty when the read itself failed, the
    // inner one when the key has no row. The database must not be null, which holds because
    // callers come here only after a failed database write.
    const std::optional<std::optional<PreferenceValue>> stored = database->Read(key);
    if (!stored) return;
    if (*stored) {
        cache.insert_or_assign(key, std::move(**stored));
    } else {
        // The database answered that the key has no row, so the cache must drop it too, or reads
        // would return a value that is not stored.
        cache.erase(key);
    }
}

}  // namespace rt
