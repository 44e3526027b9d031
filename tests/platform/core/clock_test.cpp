// The clock's time hold: game time stands still while a hold lives, whatever the time scale is set to meanwhile.
#include "platform/core/clock.h"
#include "platform/core/time_hold.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace rt {
namespace {

TEST(TimeHold, StopsGameTimeThroughEveryTimeScaleWriteAndTheLastWriteHoldsAfterwards) {
    Clock clock;
    clock.BeginFrame(0.1);
    std::optional<TimeHold> hold(std::in_place, clock);
    EXPECT_TRUE(clock.IsHeld());
    for (const float scale : {1.0f, 2.0f, 0.0f, 0.5f}) {
        ASSERT_TRUE(clock.SetTimeScale(scale));
        EXPECT_EQ(clock.BeginFrame(0.1), 0);  // no physics step
        EXPECT_EQ(clock.DeltaTime(), 0.0f);
        EXPECT_FLOAT_EQ(clock.UnscaledDeltaTime(), 0.1f);  // real time goes on
    }
    EXPECT_NEAR(clock.Time(), 0.1, 1e-9);
    hold.reset();
    EXPECT_FALSE(clock.IsHeld());
    clock.BeginFrame(0.1);
    EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.05f);  // the scale last written
    EXPECT_FLOAT_EQ(clock.TimeScale(), 0.5f);
}

TEST(TimeHold, TimeRunsOnlyOnceEveryHoldHasEndedAndAMovedHoldCountsOnce) {
    Clock clock;
    TimeHold first(clock);
    TimeHold second(clock);
    TimeHold moved = std::move(first);
    EXPECT_FALSE(first.Holds());  // NOLINT(bugprone-use-after-move): a moved-from hold holds nothing
    first.Release();              // and releasing it changes nothing
    second.Release();
    second.Release();
    EXPECT_TRUE(clock.IsHeld());
    clock.BeginFrame(0.1);
    EXPECT_EQ(clock.DeltaTime(), 0.0f);
    moved = TimeHold();  // assigning over a hold lets it go
    EXPECT_FALSE(clock.IsHeld());
    clock.BeginFrame(0.1);
    EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.1f);
}

}  // namespace
}  // namespace rt
