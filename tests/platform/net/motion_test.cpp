// The network clock estimate and the interpolation of synchronised bodies.
#include "platform/net/network_clock.h"
#include "platform/net/network_transform.h"

#include "harness.h"
#include "scene_json.h"
#include <gtest/gtest.h>

namespace rt {
namespace {

TEST(NetworkClock, TakesTheOffsetOfTheShortestRoundTrip) {
    net::NetworkClock clock;
    EXPECT_DOUBLE_EQ(clock.ServerTime(10.0), 10.0);
    // Server is 100 s ahead. A slow, lopsided round trip misleads; the quick one is trusted.
    clock.AddSample(1.0, 1.2, 101.19);    // offset estimate 100.09
    clock.AddSample(2.0, 2.01, 102.005);  // offset estimate 100.0
    clock.AddSample(3.0, 3.3, 103.01);    // offset estimate 99.86
    EXPECT_NEAR(clock.ServerTime(5.0), 105.0, 1e-9);
    EXPECT_GT(clock.RoundTrip(), 0.01);
}

struct Follower {
    testing::Harness h;
    NetworkTransform* transform = nullptr;
    Follower() {
        h.Open(testing::SceneText("S", {testing::ObjectEntry("Body", {testing::ComponentEntry("NetworkTransform")})}));
        transform = h.At("Body").GetComponent<NetworkTransform>();
    }
};

SyncState At(double time, float x, float vx = 0.0f) {
    SyncState s;
    s.position = {x, 0.0f};
    s.velocity = {vx, 0.0f};
    s.time = time;
    return s;
}

TEST(NetworkTransform, ShowsTheBodyADelayBehindBetweenTheStatesAroundThatTime) {
    Follower f;
    f.transform->Receive(At(1.0, 0.0f));
    f.transform->Receive(At(1.1, 1.0f));
    f.transform->Receive(At(1.2, 3.0f));
    f.transform->Receive(At(1.15, 9.0f));  // out of order: dropped
    struct Case {
        double now;
        float x;
    };
    const Case cases[] = {{0.5, 0.0f}, {1.1, 0.0f}, {1.15, 0.5f}, {1.2, 1.0f}, {1.25, 2.0f}, {1.3, 3.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(f.transform->PositionAt(c.now).x, c.x, 1e-4) << c.now;
}

TEST(NetworkTransform, ExtrapolatesAlongTheLastVelocityForAQuarterSecondAtMost) {
    Follower f;
    f.transform->Receive(At(1.0, 0.0f, 10.0f));
    EXPECT_NEAR(f.transform->PositionAt(1.2).x, 1.0f, 1e-4);   // 0.1 s past the last state
    EXPECT_NEAR(f.transform->PositionAt(1.35).x, 2.5f, 1e-4);  // 0.25 s: the limit
    EXPECT_NEAR(f.transform->PositionAt(9.0).x, 2.5f, 1e-4);
}

// A body at rest gets no states until it moves again: its copy stays where it rested until one send interval
// before the first state of the new move, instead of creeping over the whole pause.
TEST(NetworkTransform, KeepsABodyThatRestedStillUntilOneIntervalBeforeItMovesAgain) {
    Follower f;
    const double interval = 1.0 / f.transform->sendRate;
    f.transform->Receive(At(1.0, 0.0f, 10.0f));
    f.transform->Receive(At(1.0 + interval, 1.0f));  // stopped here
    f.transform->Receive(At(3.0, 2.0f, 15.0f));      // moving again
    struct Case {
        double shown;
        float x;
    };
    const Case cases[] = {{1.5, 1.0f}, {3.0 - interval, 1.0f}, {3.0 - interval / 2, 1.5f}, {3.0, 2.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(f.transform->PositionAt(c.shown + f.transform->interpolationDelay).x, c.x, 1e-3) << c.shown;
}

}  // namespace
}  // namespace rt
