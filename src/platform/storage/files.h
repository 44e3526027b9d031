// Whole-file reads and crash-safe writes in the data directory, and record files on top of them.
#pragma once

#include "platform/base/log.h"
#include "platform/storage/record.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace rt {

/// What stat tells of a file's current content: two equal stamps of one path mean the file was not replaced,
/// resized or written in between (to the file system's time resolution).
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

class Files {
public:
    /// Largest file ReadAll accepts and WriteAtomic writes, in bytes.
    static constexpr size_t kMaxFileBytes = 1024 * 1024;

    Files(std::filesystem::path dataDirectory, Log& log);

    /// The data directory, without a trailing slash; file paths are built as DataPath() + "/name".
    [[nodiscard]] const std::string& DataPath() const { return dataPath; }
    /// True when something exists at the path.
    [[nodiscard]] bool Exists(const std::string& path) const;
    /// The stamp of what is at the path (one stat); nothing when nothing is there or it cannot be stat'ed.
    [[nodiscard]] std::optional<FileStamp> Stamp(const std::string& path) const;
    /// The whole file; nothing when it is missing (silently) or unreadable or over kMaxFileBytes (error line).
    [[nodiscard]] std::optional<std::string> ReadAll(const std::string& path);
    /// Replaces the file's content all at once (temp file, fsync, rename, fsync of the directory): after a crash
    /// the file holds the old or the new bytes. Skipped when the bytes equal this object's last write to that
    /// unchanged file. False with an error line on failure; the old file is then untouched.
    bool WriteAtomic(const std::string& path, std::string_view bytes);

    /// Encodes the record and writes it atomically; false with an error line on failure.
    bool SaveRecord(const std::string& path, const Record& record);
    /// The record in the file; nothing when it is missing (silently) or not a valid record (one error line, and
    /// the file is renamed to "<path>.broken-<unix seconds>" so that the next save does not destroy it).
    /// When `readStamp` is given it receives the stamp of the file the record was read from (from the open file).
    [[nodiscard]] std::optional<Record> LoadRecord(const std::string& path, FileStamp* readStamp = nullptr);

private:
    /// Removes the temp files that writers of `path` left behind when they were killed mid-write; once per path.
    void RemoveStaleTemps(const std::string& path);

    // What this object last wrote to a path, and the file it became, to recognise an unchanged rewrite.
    struct LastWrite {
        std::string bytes;
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t modifiedNs = 0;
    };

    std::string dataPath;
    Log& log;
    std::map<std::string, LastWrite, std::less<>> lastWrites;
    std::set<std::string, std::less<>> sweptPaths;
    uint64_t tempCounter = 0;
};

}  // namespace rt
