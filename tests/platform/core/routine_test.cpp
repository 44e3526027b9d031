// Timed routines: game-time waits, frame waits, the time scale, and the end of a routine with its object.
#include "platform/core/builtin.h"

#include "harness.h"
#include "scene_json.h"
#include "test_components.h"
#include <gtest/gtest.h>

#include <cmath>

namespace rt::testing {
namespace {

// Starts coroutines on a component and notes the frame number at every resume, so the tests can
// compare exact frames. A test opens a scene with one Waiter, starts a wait, steps the harness and
// then reads the numbers and the handle. Seconds waits follow game time, while NextFrame waits
// count frames even at time scale zero. The handle keeps only the routine started last.
class Waiter : public Component {
public:
    std::vector<int64_t> resumed;
    RoutineHandle handle;

    void StartSeconds(float s) { handle = StartRoutine(WaitSeconds(s)); }
    void StartFrames(int n) { handle = StartRoutine(WaitFrames(n)); }

private:
    // The argument is taken by value because a coroutine copies it into its own frame; a reference
    // could dangle once the starting call has returned.
    Routine WaitSeconds(float s) {
        co_await Seconds(s);
        resumed.push_back(Time().FrameCount());
    }
    Routine WaitFrames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame{};
            resumed.push_back(Time().FrameCount());
        }
    }
};

void RegisterWaiter(Registry& registry) {
    RT_COMPONENT(Waiter);
}

const std::string kScene = SceneText("S", {ObjectEntry("W", {ComponentEntry("Waiter")})});

// The first frame k with k × dt − start × dt ≥ 3 s, computed exactly.
int64_t FirstFrameAfter(double seconds, double dt, int64_t startFrame) {
    int64_t k = startFrame;
    // Multiplying the frame count avoids the error of adding dt over and over, and the 1e-9 lets a
    // product that rounds to just under the target count as reached.
    while ((k - startFrame) * dt + 1e-9 < seconds)
        ++k;
    return k;
}

TEST(Routines, StoppingAllOfAComponentsRoutinesEndsEveryWaitAndTheObjectGoesOn) {
    Harness h(RegisterWaiter);
    h.Open(kScene);
    auto* waiter = h.At("W").GetComponent<Waiter>();
    waiter->StartSeconds(0.05f);
    waiter->StartFrames(3);
    h.Step();
    // The 0.05 s wait is still pending here, so two different kinds of wait are open when they are
    // stopped.
    ASSERT_EQ(waiter->resumed.size(), 1u);  // the frame wait's first frame
    waiter->StopAllRoutines();
    h.Step(10);
    EXPECT_EQ(waiter->resumed.size(), 1u);
    waiter->StartFrames(1);  // a routine started afterwards runs as any other
    h.Step();
    EXPECT_EQ(waiter->resumed.size(), 2u);
    EXPECT_TRUE(h.Errors().empty());
}

class RoutineWait : public ::testing::TestWithParam<double> {};

TEST_P(RoutineWait, ResumesInTheFirstFrameAtWhichThreeSecondsHavePassed) {
    const double dt = GetParam();
    Harness h(RegisterWaiter);
    h.Open(kScene);
    h.Step(1, dt);
    auto* waiter = h.At("W").GetComponent<Waiter>();
    waiter->StartSeconds(3.0f);  // started during frame 1
    const int64_t expected = FirstFrameAfter(3.0, dt, 1);
    // Frame 1 has already run, so expected - 2 more steps end one frame short. With dt = 0.1,
    // expected is 31: 29 steps reach frame 30 and the next one must resume.
    h.Step(static_cast<int>(expected - 2), dt);
    EXPECT_TRUE(waiter->resumed.empty()) << "resumed a frame early";
    h.Step(1, dt);
    ASSERT_EQ(waiter->resumed.size(), 1u);
    EXPECT_EQ(waiter->resumed[0], expected);
    EXPECT_FALSE(waiter->handle.IsRunning());
}

// 0.07 does not divide three seconds evenly: 42 frames make 2.94 s and 43 make 3.01 s, so the
// resume falls in frame 44.
INSTANTIATE_TEST_SUITE_P(FrameLengths, RoutineWait, ::testing::Values(1.0 / 60, 1.0 / 30, 0.1, 0.05, 0.07, 1.0 / 144));

TEST(Routine, NeverResumesWhileTheTimeScaleIsZero) {
    Harness h(RegisterWaiter);
    h.Open(kScene);
    auto* waiter = h.At("W").GetComponent<Waiter>();
    waiter->StartSeconds(1.0f);
    h.Rt().GetClock().SetTimeScale(0.0f);
    h.Step(600);
    EXPECT_TRUE(waiter->resumed.empty());
    h.Rt().GetClock().SetTimeScale(1.0f);
    h.Step(60);
    EXPECT_EQ(waiter->resumed.size(), 1u);
}

TEST(Routine, NextFrameResumesOncePerFrameEvenWhenPaused) {
    Harness h(RegisterWaiter);
    h.Open(kScene);
    h.Rt().GetClock().SetTimeScale(0.0f);
    h.Step();
    auto* waiter = h.At("W").GetComponent<Waiter>();
    waiter->StartFrames(3);
    h.Step(5);
    // Frame 1 ran before the start, so the resumes fall in 2, 3 and 4; the two further steps add
    // nothing.
    EXPECT_EQ(waiter->resumed, (std::vector<int64_t>{2, 3, 4}));
}

TEST(Routine, EndsWhenItsObjectIsSwitchedOffAndDoesNotComeBack) {
    Harness h(RegisterWaiter);
    h.Open(kScene);
    auto* waiter = h.At("W").GetComponent<Waiter>();
    waiter->StartSeconds(0.5f);
    h.Step(10);
    h.At("W").SetActive(false);
    // The routine ends inside SetActive, without waiting for a step.
    EXPECT_FALSE(waiter->handle.IsRunning());
    h.At("W").SetActive(true);
    h.Step(60);
    EXPECT_TRUE(waiter->resumed.empty());
    EXPECT_EQ(h.Rt().Routines().Count(), 0u);
}

TEST(Routine, EndsWithItsObject) {
    Harness h(RegisterWaiter);
    h.Open(kScene);
    auto* waiter = h.At("W").GetComponent<Waiter>();
    waiter->StartFrames(100);
    h.Step(2);
    // Keeps the component alive after its object is gone, so that the reads through waiter below
    // stay valid.
    auto keep = waiter->shared_from_this();
    h.At("W").Destroy();
    h.Step(5);
    EXPECT_EQ(waiter->resumed.size(), 3u);  // frames 1, 2 and the frame of the destruction
    EXPECT_FALSE(waiter->handle.IsRunning());
    EXPECT_EQ(h.Rt().Routines().Count(), 0u);
}

TEST(Routine, CannotStartOnASwitchedOffObject) {
    Harness h(RegisterWaiter);
    h.Open(kScene);
    h.At("W").SetActive(false);
    auto* waiter = h.At("W").GetComponent<Waiter>();
    // Starting does not throw: it gives back a handle that is not running and leaves one line in
    // the error log.
    waiter->StartFrames(1);
    EXPECT_FALSE(waiter->handle.IsRunning());
    ASSERT_EQ(h.Errors().size(), 1u);
}

}  // namespace
}  // namespace rt::testing
