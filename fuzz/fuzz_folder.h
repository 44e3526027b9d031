// What the fuzz targets that load files share: a fresh folder under the temp directory, and writing a file whole.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzzing {

/// A new empty folder TEMP/PREFIX-XXXXXX; aborts when none can be made (the fuzzer cannot run without it).
inline std::filesystem::path MakeFuzzFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

/// Writes `text` as the whole of `file`.
inline void WriteFile(const std::filesystem::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace fuzzing
