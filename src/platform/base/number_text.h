// Numbers as the diagnostic log shows them: the shortest text that reads back as the same value ("100", "0.5").
#pragma once

#include <charconv>
#include <string>

namespace rt {

/// The shortest decimal text of `value` (a float or a double).
template <class Number>
[[nodiscard]] std::string NumberText(Number value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("nan");
}

}  // namespace rt
