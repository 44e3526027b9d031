// The browser build's floating-point text (libc++ 13 has no std::to_chars/from_chars for floats) must write and
// read what the standard's do, or the state dumps, scene numbers and log lines of the two builds would differ.
#include "platform/web/compat/float_chars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Calls std::to_chars without a format or precision, which asks for the shortest text that reads
// back as the same value. A failed call yields the word "error" instead of part of the buffer.
template <class Float>
std::string Standard(Float value) {
    // The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters, so
    // 64 leave ample room. to_chars writes no terminating zero, hence the string is built from two
    // pointers.
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : "error";
}

// Takes the same steps as Standard with the browser build's writer, so that the two results can be
// compared as plain strings.
template <class Float>
std::string Shim(Float value) {
    char text[64];
    const auto [end, error] = rt::web::Shortest(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : "error";
}

TEST(FloatChars, WritesTheShortestTextAsTheStandardDoes) {
    // Whole numbers, fractions, the switch between fixed and scientific forms, extremes, signs and non-numbers.
    const float floats[] = {0.0f,
                            -0.0f,
                            1.0f,
                            100.0f,
                            0.5f,
                            0.1f,
                            1.0f / 3.0f,
                            123456.0f,
                            1234567.0f,
                            1e7f,
                            1e10f,
                            1.5e10f,
                            0.001f,
                            0.0001f,
                            1e-5f,
                            1.25e-7f,
                            -2.75f,
                            16777216.0f,
                            3.4028235e38f,
                            1.17549435e-38f,
                            1e-45f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            9.81f,
                            0.016666668f};
    // Comparing text rather than numbers tells -0 from 0, which compare equal as floats.
    for (float value : floats)
        EXPECT_EQ(Shim(value), Standard(value)) << "float " << value;
    // 5e-324 is the smallest positive double and 1.7976931348623157e308 the largest.
    // 123456789012345678.0 lies past 2^53, where doubles skip whole numbers: it is held as
    // 123456789012345680.
    const double doubles[] = {
        0.0,    1.0,   0.1,        1.0 / 3.0, 1e21, 1e22, 123456789012345678.0, 5e-324, 1.7976931348623157e308,
        2.5e-5, 100.0, 1.0 / 60.0, -0.5};
    for (double value : doubles)
        EXPECT_EQ(Shim(value), Standard(value)) << "double " << value;
    EXPECT_EQ(Shim(std::nanf("")), "nan");
}

// 0.125 needs five characters and the buffer has three. As with std::to_chars, the result must be
// value_too_large with the pointer at the buffer's end; what the buffer then holds is not checked.
TEST(FloatChars, RefusesABufferTooSmallForTheText) {
    char text[3];
    const auto result = rt::web::Shortest(text, text + sizeof text, 0.125f);
    EXPECT_EQ(result.ec, std::errc::value_too_large);
    EXPECT_EQ(result.ptr, text + sizeof text);
}

TEST(FloatChars, ReadsWhatTheStandardReadsAndRefusesWhatItRefuses) {
    struct Case {
        std::string text;
        std::errc error;
        size_t used;  // characters read
    };
    // As in std::from_chars, leading spaces and a plus sign are refused, and reading stops at the
    // first character that cannot continue the number: "12abc" gives 12 with two characters used.
    const Case cases[] = {
        {"1.5", std::errc(), 3},
        {"-0.25", std::errc(), 5},
        {"1e3", std::errc(), 3},
        {"2.5E-2", std::errc(), 6},
        {"12abc", std::errc(), 2},
        {"0x10", std::errc(), 1},  // the general format has no hexadecimal: "0" is read
        {"", std::errc::invalid_argument, 0},
        {"+1", std::errc::invalid_argument, 0},
        {" 1", std::errc::invalid_argument, 0},
        {"abc", std::errc::invalid_argument, 0},
        {"1e999", std::errc::result_out_of_range, 5},
    };
    for (const Case& c : cases) {
        // Both start from -7, which no case spells, so a reader that reports success without
        // storing a value differs from the standard's result.
        float shim = -7.0f;
        float standard = -7.0f;
        const char* first = c.text.data();
        const char* last = first + c.text.size();
        const auto got = rt::web::Parse(first, last, shim);
        const auto expected = std::from_chars(first, last, standard);
        // The error is compared with the standard library's and with the table's, so a wrong table
        // entry shows up as well as a wrong reader.
        EXPECT_EQ(got.ec, expected.ec) << '"' << c.text << '"';
        EXPECT_EQ(got.ec, c.error) << '"' << c.text << '"';
        // The end position and the value are compared for successful reads; for a refused text the
        // error code alone counts.
        if (c.error == std::errc()) {
            EXPECT_EQ(got.ptr - first, expected.ptr - first) << '"' << c.text << '"';
            EXPECT_EQ(static_cast<size_t>(got.ptr - first), c.used) << '"' << c.text << '"';
            EXPECT_EQ(shim, standard) << '"' << c.text << '"';
        }
    }
}

}  // namespace
