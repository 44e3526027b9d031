// The shared random generator: draws stay inside lo <= x < hi, and a seed repeats its stream.
#include "platform/base/random.h"

#include <climits>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rt::testing {
namespace {

// Draws many numbers from Random and checks the bounds of its float and int ranges, its answer to
// empty ranges and the repeatability of a seed. The float bounds run once for each RealRange in
// the suite's list. Most generators get a fixed seed, so a failing draw comes up again on the next
// run.
constexpr int kDraws = 20000;

// One float range to draw from; the text only serves failure messages.
struct RealRange {
    const char* what;
    float lo;
    float hi;
};

class RandomRealRange : public ::testing::TestWithParam<RealRange> {};

TEST_P(RandomRealRange, StaysAtOrAboveLoAndBelowHi) {
    Random random(7);
    const auto [what, lo, hi] = GetParam();
    for (int i = 0; i < kDraws; ++i) {
        const float x = random.Range(lo, hi);
        ASSERT_GE(x, lo) << what << ", draw " << i;
        ASSERT_LT(x, hi) << what << ", draw " << i;
    }
}

// Tests are named by index because descriptions such as "one step" contain spaces, which
// GoogleTest does not accept in names.
INSTANTIATE_TEST_SUITE_P(Cases, RandomRealRange,
                         ::testing::Values(RealRange{"unit", 0.0f, 1.0f}, RealRange{"negative", -3.5f, -1.25f},
                                           // One float step wide: half of the distribution's draws round to hi.
                                           RealRange{"one step", 1.0f, std::nextafter(1.0f, 2.0f)},
                                           RealRange{"a few steps", 1000.0f,
                                                     std::nextafter(std::nextafter(1000.0f, 2000.0f), 2000.0f)},
                                           RealRange{"wide", -1e30f, 1e30f}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(Random, AnEmptyOrReversedRangeGivesLo) {
    Random random;
    // No number satisfies lo <= x < hi here, so lo is the agreed answer.
    EXPECT_EQ(random.Range(2.0f, 2.0f), 2.0f);
    EXPECT_EQ(random.Range(3.0f, 1.0f), 3.0f);
    // Comparisons with NaN are false, so a plain hi <= lo test would not catch this range.
    EXPECT_EQ(random.Range(1.0f, NAN), 1.0f);
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, -5), 5);
}

TEST(Random, WholeNumbersCoverTheirRangeWithoutHi) {
    Random random(3);
    std::vector<int> seen(4, 0);
    for (int i = 0; i < kDraws; ++i) {
        const int n = random.Range(-2, 2);
        ASSERT_GE(n, -2);
        ASSERT_LT(n, 2);
        // Shifts -2..1 to the slots 0..3; the two asserts above keep the index inside the vector.
        ++seen[n + 2];
    }
    // With 20000 draws over four values, an empty slot means a value that cannot be reached, not
    // bad luck.
    for (int count : seen)
        EXPECT_GT(count, 0);
}

TEST(Random, TheWidestWholeRangeDoesNotOverflow) {
    Random random(5);
    for (int i = 0; i < 1000; ++i) {
        // The width, INT_MAX - INT_MIN, is 2^32 - 1 and does not fit an int.
        const int n = random.Range(INT_MIN, INT_MAX);
        ASSERT_LT(n, INT_MAX);
    }
}

TEST(Random, ASeedRepeatsItsStream) {
    Random a(42);
    Random b(1);
    // The generator started from another seed, so Seed has to replace the whole state.
    b.Seed(42);
    for (int i = 0; i < 100; ++i) {
        // Mixing int and float draws also checks that both streams stay in step across the two
        // kinds.
        ASSERT_EQ(a.Range(0, 1000), b.Range(0, 1000));
        ASSERT_EQ(a.Range(0.0f, 1.0f), b.Range(0.0f, 1.0f));
    }
}

}  // namespace
}  // namespace rt::testing
