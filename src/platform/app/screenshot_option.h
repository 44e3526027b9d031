// The `--screenshot FRAME:FILE.png` option: which frame to capture and where to write it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace rt {

struct ScreenshotOption {
    int64_t frame = 0;  ///< 1 = the first frame
    std::string file;   ///< a .png file name
};

/// Reads "FRAME:FILE.png"; on bad input returns a one-line reason instead.
[[nodiscard]] std::variant<ScreenshotOption, std::string> ParseScreenshotOption(std::string_view text);

}  // namespace rt
