/*
 * Renames a file to a timestamped name beside it, adding a counter while that name is taken.
 */
#include "platform/storage/move_aside.h"

#include <ctime>
#include <system_error>

namespace rt {

std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::string* error) {
    const std::string base = file.string() + ".broken-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::filesystem::path target = base;
    std::error_code ec;
    // Two broken files in the same second must not overwrite each other.
    for (int n = 2; std::filesystem::symlink_status(target, ec).type() != std::filesystem::file_type::not_found; ++n) {
        // The names tried are the base, then base-2 up to base-1000. symlink_status does not
        // follow links, so a dangling link also counts as taken.
        if (n > 1000) {
            *error = "no free name for " + base;
            return std::nullopt;
        }
        target = base + "-" + std::to_string(n);
    }
    std::filesystem::rename(file, target, ec);
    if (ec) {
        *error = "cannot rename it to " + target.string() + ": " + ec.message();
        return std::nullopt;
    }
    return target;
}

}  // namespace rt
