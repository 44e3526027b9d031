/*
 * Fits a loosely typed argument to the one kind an operation declares, so that its invoke function
 * finds the expected alternative in the variant. ConvertArg switches on the wanted kind, then
 * tests which alternative the value holds, leaving text and float-to-int conversions to strict
 * helpers. Text that parses only in part, or a fractional float bound for an int, yields nothing
 * rather than an approximation.
 */
#include "platform/core/operation.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace rt {

namespace {

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "12a" leaves ptr short of end and fails. Leading blanks, a leading '+' and values beyond int
// fail too.
std::optional<int> ParseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

std::optional<float> ParseFloat(const std::string& text) {
    float value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars also accepts "inf" and "nan", so the finite test has to refuse them.
    if (ec != std::errc() || ptr != end || text.empty() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int> FloatToInt(float f) {
    // As a float, int's maximum 2147483647 rounds up to 2147483648, so the upper test needs >= to
    // keep the cast in range; the minimum is exact and may pass.
    if (!std::isfinite(f) || f != std::floor(f) || f < static_cast<float>(std::numeric_limits<int>::min()) ||
        f >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(f);
}

}  // namespace

std::optional<OpArg> ConvertArg(const OpArg& value, ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return OpArg{};
        case ArgKind::Int:
            if (auto* i = std::get_if<int>(&value)) return OpArg{*i};
            if (auto* f = std::get_if<float>(&value)) {
                if (auto i = FloatToInt(*f)) return OpArg{*i};
            }
            if (auto* s = std::get_if<std::string>(&value)) {
                if (auto i = ParseInt(*s)) return OpArg{*i};
            }
            if (auto* b = std::get_if<bool>(&value)) return OpArg{*b ? 1 : 0};
            return std::nullopt;
        case ArgKind::Float:
            if (auto* f = std::get_if<float>(&value)) return OpArg{*f};
            if (auto* i = std::get_if<int>(&value)) return OpArg{static_cast<float>(*i)};
            if (auto* s = std::get_if<std::string>(&value)) {
                if (auto f = ParseFloat(*s)) return OpArg{*f};
            }
            return std::nullopt;
        case ArgKind::String:
            if (auto* s = std::get_if<std::string>(&value)) return OpArg{*s};
            if (auto* i = std::get_if<int>(&value)) return OpArg{std::to_string(*i)};
            // A missing argument becomes empty text, while floats and bools are refused.
            if (std::holds_alternative<std::monostate>(value)) return OpArg{std::string()};
            return std::nullopt;
        case ArgKind::Bool:
            if (auto* b = std::get_if<bool>(&value)) return OpArg{*b};
            // Only 0 and 1 convert; 2 gives nothing.
            if (auto* i = std::get_if<int>(&value); i && (*i == 0 || *i == 1)) return OpArg{*i == 1};
            if (auto* s = std::get_if<std::string>(&value); s && (*s == "true" || *s == "false"))
                return OpArg{*s == "true"};
            return std::nullopt;
    }
    return std::nullopt;
}

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "none";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::String:
            return "string";
        case ArgKind::Bool:
            return "bool";
    }
    return "?";
}

}  // namespace rt
