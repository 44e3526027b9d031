// Where the game keeps its data (preferences, saves) and its state (log files), following the XDG base directories.
#pragma once

#include <filesystem>
#include <optional>

namespace rt {

/// The game's per-user directories, absolute.
struct AppDirectories {
    std::filesystem::path data;   ///< preferences and save files
    std::filesystem::path state;  ///< log files

    /// data = override, else $XDG_DATA_HOME/runfire, else $HOME/.local/share/runfire;
    /// state = <override>/logs, else $XDG_STATE_HOME/runfire, else $HOME/.local/state/runfire.
    /// Empty or relative XDG variables are ignored. Creates both directories; a failure to create them is left for
    /// the first file operation in them to report.
    [[nodiscard]] static AppDirectories Resolve(const std::optional<std::filesystem::path>& dataDirOverride);
};

}  // namespace rt
