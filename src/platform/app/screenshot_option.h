// The options that act at a frame and write one file: `--screenshot FRAME:FILE.png`, `--dump-at FRAME:FILE.json` and
// `--dump-every FRAMES:FILE.json`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace rt {

struct FrameFileOption {
    int64_t frame = 0;  ///< 1 = the first frame
    std::string file;   ///< a file name with the option's extension
};
using ScreenshotOption = FrameFileOption;

/// Reads "FRAME:FILE.png"; on bad input returns a one-line reason instead.
[[nodiscard]] std::variant<FrameFileOption, std::string> ParseScreenshotOption(std::string_view text);
/// Reads "FRAME:FILE.json" (a state dump written after that frame); on bad input returns a one-line reason instead.
[[nodiscard]] std::variant<FrameFileOption, std::string> ParseDumpAtOption(std::string_view text);
/// Reads "FRAMES:FILE.json" (the state dump rewritten every FRAMES frames); on bad input returns a one-line reason.
[[nodiscard]] std::variant<FrameFileOption, std::string> ParseDumpEveryOption(std::string_view text);

}  // namespace rt
