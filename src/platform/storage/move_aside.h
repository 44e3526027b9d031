// Keeps a broken file for inspection instead of deleting it: renames it to "<name>.broken-<unix seconds>".
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace rt {

/// Renames the file to a free "<file>.broken-<unix seconds>[-n]" name beside it and returns that name;
/// on failure returns nothing and puts the reason in *error.
[[nodiscard]] std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::string* error);

}  // namespace rt
