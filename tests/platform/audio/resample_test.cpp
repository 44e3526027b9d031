// Pitched copies: resampling by the playback rate.
#include "platform/audio/resample.h"

#include <gtest/gtest.h>

namespace rt {
namespace {

// Four stereo frames: left counts up by 100, right is its negative.
const std::vector<int16_t> kRamp = {0, 0, 100, -100, 200, -200, 300, -300};

TEST(ResampleStereo, FasterRateSkipsAndSlowerRateInterpolates) {
    struct Case {
        float rate;
        bool wraps;
        std::vector<int16_t> expected;
    };
    const Case cases[] = {
        {1.0f, false, kRamp},
        {2.0f, false, {0, 0, 200, -200}},
        {0.5f, false, {0, 0, 50, -50, 100, -100, 150, -150, 200, -200, 250, -250, 300, -300, 300, -300}},
        {0.5f, true, {0, 0, 50, -50, 100, -100, 150, -150, 200, -200, 250, -250, 300, -300, 150, -150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << (c.wraps ? " wrapping" : ""));
        EXPECT_EQ(ResampleStereo(kRamp, c.rate, c.wraps), c.expected);
    }
}

TEST(ResampleStereo, EmptyInputAndAbsurdRatesAreSafe) {
    EXPECT_TRUE(ResampleStereo({}, 1.0f, false).empty());
    EXPECT_EQ(ResampleStereo(kRamp, 1000.0f, false).size(), 2u);        // clamped to 8: one frame
    EXPECT_EQ(ResampleStereo(kRamp, 0.0f, false).size(), 4u * 20 * 2);  // clamped to 0.05
}

}  // namespace
}  // namespace rt
