// The window's icon: a round picture with see-through corners, a night-blue disc and the orange arrow in it.
#include "platform/render/window_icon.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace rt {
namespace {

// Reads single pixels of the icon, stored row by row, and checks the corners, the middle and a
// point straight above it. The test asserts the array's size first, because the index is built
// from kWindowIconSize and at throws beyond the end.
uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
    return pixels.at(static_cast<size_t>(y) * kWindowIconSize + static_cast<size_t>(x));
}

TEST(WindowIcon, IsARoundPictureWithClearCornersAndTheArrowInTheMiddle) {
    const std::vector<uint32_t> pixels = WindowIconPixels();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWindowIconSize * kWindowIconSize));
    const int last = kWindowIconSize - 1;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{last, 0}, std::pair{0, last}, std::pair{last, last}})
        EXPECT_EQ(At(pixels, x, y) >> 24, 0u) << x << "," << y;
    // A pixel is laid out as 0xAARRGGBB: shifting by 24 leaves alpha, red is the byte below it and
    // blue the lowest.
    const auto red = [](uint32_t p) { return (p >> 16) & 0xFF; };
    const auto blue = [](uint32_t p) { return p & 0xFF; };
    const uint32_t middle = At(pixels, kWindowIconSize / 2, kWindowIconSize / 2);
    EXPECT_EQ(middle >> 24, 0xFFu);
    EXPECT_GT(red(middle), 200u) << "the arrow is orange";
    const uint32_t disc = At(pixels, kWindowIconSize / 2, kWindowIconSize / 6);
    EXPECT_EQ(disc >> 24, 0xFFu);
    EXPECT_GT(blue(disc), red(disc)) << "above the arrow the disc is blue";
}

}  // namespace
}  // namespace rt
