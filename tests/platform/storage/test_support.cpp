/*
 * Gives the storage tests scratch directories, exact-byte files, sorted listings and a temporary
 * file-size limit. TempDir and FileSizeLimit act in their constructors and undo it in their
 * destructors, so a test that returns early still cleans up.
 */
#include "test_support.h"

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace rt::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "runfire-storage-XXXXXX").string();
    // mkdtemp replaces the six X's inside the buffer itself, so path can be taken from pattern
    // only after this call.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir() {
    // Passing an error code keeps remove_all from throwing out of the destructor on a file system
    // error.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::vector<std::string> ErrorLines(const Log& log) {
    std::vector<std::string> lines;
    for (const LogLine& line : log.Captured()) {
        if (line.error) lines.push_back(line.text);
    }
    return lines;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> ListDir(const std::filesystem::path& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);  // get EFBIG instead of being killed
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit lowered = saved;
    // The hard limit stays as it was, so the destructor may raise the soft limit again without
    // privileges.
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
}

}  // namespace rt::test
