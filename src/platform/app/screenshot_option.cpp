#include "platform/app/screenshot_option.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace rt {

namespace {

constexpr int64_t kMaxFrame = 100000000;  // the largest --frames value

bool EndsWithPng(std::string_view name) {
    if (name.size() < 5) return false;  // a name before the extension
    std::string ext(name.substr(name.size() - 4));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" && name[name.size() - 5] != '/';
}

}  // namespace

std::variant<ScreenshotOption, std::string> ParseScreenshotOption(std::string_view text) {
    const std::string shown = "--screenshot " + std::string(text);
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return shown + ": expected FRAME:FILE.png";
    const std::string_view frameText = text.substr(0, colon);
    const std::string_view file = text.substr(colon + 1);
    ScreenshotOption option;
    const auto [end, error] = std::from_chars(frameText.data(), frameText.data() + frameText.size(), option.frame);
    if (frameText.empty() || error != std::errc{} || end != frameText.data() + frameText.size())
        return shown + ": the frame must be a whole number";
    if (option.frame < 1 || option.frame > kMaxFrame)
        return shown + ": the frame must be between 1 and " + std::to_string(kMaxFrame);
    if (!EndsWithPng(file)) return shown + ": the file must be a .png file name";
    option.file = std::string(file);
    return option;
}

}  // namespace rt
