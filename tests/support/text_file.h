// Reading a whole file in tests: what a run wrote, a save file's bytes.
#pragma once

#include <filesystem>
#include <string>

namespace rt::testing {

/// A file's whole content, byte for byte; empty when it cannot be read.
[[nodiscard]] std::string ReadText(const std::filesystem::path& file);

}  // namespace rt::testing
