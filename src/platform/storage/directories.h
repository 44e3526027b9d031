// Where the game keeps its data (preferences, saves) and its state (log files), following the XDG base directories.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace rt {

/// The game's per-user directories, absolute.
struct AppDirectories {
    std::filesystem::path data;   ///< preferences and save files
    std::filesystem::path state;  ///< log files

    /// data = override, else $XDG_DATA_HOME/<folder>, else $HOME/.local/share/<folder>;
    /// state = <override>/logs, else $XDG_STATE_HOME/<folder>, else $HOME/.local/state/<folder>, where `folder`
    /// is the game's data-folder name. Empty or relative XDG variables are ignored. Creates both directories;
    /// whether they can be used is for FolderProblem to tell.
    [[nodiscard]] static AppDirectories Resolve(const std::optional<std::filesystem::path>& dataDirOverride,
                                                const std::string& folder);
};

/// Why the game cannot keep files in `folder` (it is a file, it cannot be created, this process may not write in
/// it); empty when it can. Creates the folder when it is missing.
[[nodiscard]] std::string FolderProblem(const std::filesystem::path& folder);

}  // namespace rt
