#include "platform/storage/directories.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace rt {
namespace {

// An environment variable that names an absolute path; XDG says to ignore empty or relative ones.
std::optional<std::filesystem::path> AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

std::filesystem::path HomeDirectory() {
    if (auto home = AbsoluteFromEnvironment("HOME")) return *home;
    // No usable $HOME (some service environments): ask the user database, then fall back to the working directory.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

}  // namespace

AppDirectories AppDirectories::Resolve(const std::optional<std::filesystem::path>& dataDirOverride,
                                       const std::string& folder) {
    AppDirectories directories;
    std::error_code ec;
    if (dataDirOverride && !dataDirOverride->empty()) {
        directories.data = std::filesystem::absolute(*dataDirOverride, ec).lexically_normal();
        if (ec) directories.data = *dataDirOverride;
        directories.state = directories.data / "logs";
    } else {
        const auto dataHome = AbsoluteFromEnvironment("XDG_DATA_HOME");
        const auto stateHome = AbsoluteFromEnvironment("XDG_STATE_HOME");
        directories.data = (dataHome ? *dataHome : HomeDirectory() / ".local" / "share") / folder;
        directories.state = (stateHome ? *stateHome : HomeDirectory() / ".local" / "state") / folder;
    }
    std::filesystem::create_directories(directories.data, ec);
    std::filesystem::create_directories(directories.state, ec);
    return directories;
}

std::string FolderProblem(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto status = std::filesystem::status(folder, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) return "is a file, not a folder";
    if (!std::filesystem::is_directory(status)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return "cannot be created: " + ec.message();
    }
    // The folder's own permission bits decide, so this holds for the user the process runs as.
    if (access(folder.c_str(), W_OK | X_OK) != 0) return std::string("cannot be written: ") + std::strerror(errno);
    return {};
}

}  // namespace rt
