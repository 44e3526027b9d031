/*
 * Splits a "number:file" text into a frame and a file name for three options that differ only in
 * the name shown in errors and the extension required. The checks run from left to right and the
 * first failure becomes the returned reason, which quotes the option and its text.
 */
#include "platform/app/screenshot_option.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace rt {

namespace {

// ParseCommandLine repeats this limit in its range check for --frames, so the two must change
// together.
constexpr int64_t kMaxFrame = 100000000;  // the largest --frames value

// True for a file name (something before the extension, not a folder) ending in `extension`, in any case.
bool EndsWithExtension(std::string_view name, std::string_view extension) {
    // Also keeps the index in the last line from wrapping below zero: "a.png" gives 5 - 4 - 1 = 0,
    // the "a".
    if (name.size() <= extension.size()) return false;  // a name before the extension
    std::string ext(name.substr(name.size() - extension.size()));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    // `extension` must be lower case, as only the name's ending is lowered. The slash test refuses
    // "shots/.png", which has no name before the extension.
    return ext == extension && name[name.size() - extension.size() - 1] != '/';
}

std::variant<FrameFileOption, std::string> ParseFrameFile(std::string_view optionName, std::string_view text,
                                                          std::string_view extension) {
    const std::string shown = std::string(optionName) + " " + std::string(text);
    // Only the first colon splits, so "12:a:b.png" means frame 12 and file "a:b.png".
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return shown + ": expected FRAME:FILE" + std::string(extension);
    const std::string_view frameText = text.substr(0, colon);
    const std::string_view file = text.substr(colon + 1);
    FrameFileOption option;
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 and is refused
    // only because `end` falls short. A number too large for int64_t comes back as an error.
    const auto [end, error] = std::from_chars(frameText.data(), frameText.data() + frameText.size(), option.frame);
    if (frameText.empty() || error != std::errc{} || end != frameText.data() + frameText.size())
        return shown + ": the frame must be a whole number";
    if (option.frame < 1 || option.frame > kMaxFrame)
        return shown + ": the frame must be between 1 and " + std::to_string(kMaxFrame);
    if (!EndsWithExtension(file, extension))
        return shown + ": the file must be a " + std::string(extension) + " file name";
    option.file = std::string(file);
    return option;
}

}  // namespace

std::variant<FrameFileOption, std::string> ParseScreenshotOption(std::string_view text) {
    return ParseFrameFile("--screenshot", text, ".png");
}

std::variant<FrameFileOption, std::string> ParseDumpAtOption(std::string_view text) {
    return ParseFrameFile("--dump-at", text, ".json");
}

std::variant<FrameFileOption, std::string> ParseDumpEveryOption(std::string_view text) {
    return ParseFrameFile("--dump-every", text, ".json");
}

}  // namespace rt
