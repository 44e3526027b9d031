/*
 * Builds an ordered list of possible content folders from what the caller knows, then takes the
 * first one with a scenes/ folder in it. Making the list does not touch the disk; only the lookup
 * does. A failed lookup gives back a text instead of a path.
 */
#include "platform/app/content_location.h"

#include <system_error>

namespace rt {

// For /opt/x/bin/game with install name "game", going up twice gives /opt/x, hence
// /opt/x/share/game.
std::vector<std::filesystem::path> ContentCandidates(const ContentSearch& search) {
    if (search.given) return {*search.given};
    std::vector<std::filesystem::path> candidates;
    // An installed program sits in <prefix>/bin/, its content in <prefix>/share/<name>/; the prefix may have moved.
    if (!search.executable.empty() && !search.installName.empty())
        candidates.push_back(
            (search.executable.parent_path().parent_path() / "share" / search.installName).lexically_normal());
    if (!search.builtIn.empty()) candidates.push_back(search.builtIn);
    return candidates;
}

std::variant<std::filesystem::path, std::string> LocateContent(const ContentSearch& search) {
    const std::vector<std::filesystem::path> candidates = ContentCandidates(search);
    std::string looked;
    for (const std::filesystem::path& folder : candidates) {
        std::error_code error;
        // With the error code, a folder that cannot be examined counts as not found instead of
        // throwing, and the next candidate gets its turn.
        if (std::filesystem::is_directory(folder / "scenes", error)) return folder;
        looked += (looked.empty() ? "" : ", ") + folder.string();
    }
    if (looked.empty()) return std::string("no content folder found: none was given with --content-dir");
    return "no content folder with scenes/ found; looked in " + looked + " (give one with --content-dir)";
}

std::filesystem::path RunningExecutable() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

}  // namespace rt
