// Where an application finds its content (scenes/ and templates/): the folder given on the command line, else the
// installed folder beside its executable (<prefix>/share/<name> for <prefix>/bin/<program>), else the source tree
// compiled into a build.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rt {

/// What the content lookup knows.
struct ContentSearch {
    std::optional<std::filesystem::path> given;  ///< --content-dir; when set, the only place looked at
    std::filesystem::path executable;            ///< the running program's path (empty: unknown)
    std::string installName;                     ///< the folder under share/ that an install puts the content in
    std::filesystem::path builtIn;               ///< the source tree's content folder (empty: none)
};

/// The folders tried, in order.
[[nodiscard]] std::vector<std::filesystem::path> ContentCandidates(const ContentSearch& search);

/// The first candidate that holds a scenes/ folder, or a one-line error naming every folder looked at.
[[nodiscard]] std::variant<std::filesystem::path, std::string> LocateContent(const ContentSearch& search);

/// The path of the running program (/proc/self/exe), empty when the system does not tell.
[[nodiscard]] std::filesystem::path RunningExecutable();

}  // namespace rt
