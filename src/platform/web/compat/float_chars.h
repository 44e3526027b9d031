// Floating-point text without std::to_chars/from_chars for floats (which libc++ 13 lacks): the shortest text that
// reads back as the same value, as std::to_chars writes it, and a reading of the general format, on printf and
// strtod. The browser build's <charconv> is made of these; the desktop tests compare them with the standard's.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace rt::web {

/// strtof for a float (no double rounding on the way), strtod for a double.
template <class Float>
Float ReadNumber(const char* text, char** end) {
    if constexpr (sizeof(Float) == sizeof(float)) {
        return std::strtof(text, end);
    } else {
        return std::strtod(text, end);
    }
}

/// The shortest text of `value` that reads back as it, in fixed or scientific form, whichever is shorter.
template <class Float>
std::to_chars_result Shortest(char* first, char* last, Float value) {
    char text[64];
    if (!std::isfinite(value)) {
        std::snprintf(text, sizeof text, "%s", std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf"));
    } else {
        // The fewest significant digits that read back as `value`, in scientific form: "-d.ddde+XX".
        char scientific[64];
        for (int digits = 1; digits <= std::numeric_limits<Float>::max_digits10; ++digits) {
            std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(value));
            if (ReadNumber<Float>(scientific, nullptr) == value) break;
        }
        const bool negative = scientific[0] == '-';
        std::string mantissa;
        const char* e = std::strchr(scientific, 'e');
        for (const char* c = scientific + (negative ? 1 : 0); c < e; ++c)
            if (*c != '.') mantissa += *c;
        const int exponent = std::atoi(e + 1);
        // The same digits in fixed form; the shorter of the two wins, fixed on a tie (as std::to_chars does).
        std::string fixed = negative ? "-" : "";
        const int count = static_cast<int>(mantissa.size());
        if (exponent >= count - 1) {
            fixed += mantissa + std::string(static_cast<size_t>(exponent - (count - 1)), '0');
        } else if (exponent >= 0) {
            fixed += mantissa.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                     mantissa.substr(static_cast<size_t>(exponent + 1));
        } else {
            fixed += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + mantissa;
        }
        if (fixed.size() <= std::strlen(scientific)) {
            std::snprintf(text, sizeof text, "%s", fixed.c_str());
        } else {
            std::snprintf(text, sizeof text, "%s", scientific);
        }
    }
    const size_t length = std::strlen(text);
    if (static_cast<size_t>(last - first) < length) return {last, std::errc::value_too_large};
    std::memcpy(first, text, length);
    return {first + length, std::errc()};
}

/// Reads a decimal number in fixed or scientific form into `value`.
template <class Float>
std::from_chars_result Parse(const char* first, const char* last, Float& value) {
    // strtod also takes what from_chars refuses: leading blanks, a '+' and hexadecimal.
    if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '+')
        return {first, std::errc::invalid_argument};
    std::string text(first, last);
    const size_t hex = text.find_first_of("xX");
    if (hex != std::string::npos) text.resize(hex);
    char* end = nullptr;
    errno = 0;
    const Float parsed = ReadNumber<Float>(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc()};
}

}  // namespace rt::web
