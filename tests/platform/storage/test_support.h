// Shared helpers for the storage tests: a temporary directory, file helpers and a file-size limit guard.
#pragma once

#include "platform/base/log.h"

#include "text_file.h"
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

namespace rt::test {

/// A fresh directory under the system temp directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

/// A log that keeps its lines in memory.
inline LogOptions CaptureOnly() {
    LogOptions options;
    options.capture = true;
    return options;
}

/// The captured error lines.
[[nodiscard]] std::vector<std::string> ErrorLines(const Log& log);

/// A file's whole content (text_file.h).
using rt::testing::ReadText;
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
/// Names of the entries in a directory, sorted.
[[nodiscard]] std::vector<std::string> ListDir(const std::filesystem::path& path);

/// Lowers this process's file-size limit (writes past it fail with EFBIG) until destroyed.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
};

}  // namespace rt::test
