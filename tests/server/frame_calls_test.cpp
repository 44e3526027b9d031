// Calls made every frame: the caller runs each one at once, the others get the latest of them a few times a second
// (never the caller itself), and what a client sends in one frame leaves in one datagram. Calls carried with states
// (a rifle's shots): each reaches the others once, in order, in the states' datagrams, and before a reliable call
// made after it.
#include "support/launch/launch.h"

#include "recorder.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

namespace rooms::testing {
namespace {

using launch::PumpUntil;
using launch::ServerProcess;

// Ann and Ben in a room of their own on a real server.
class FrameCalls : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ann.Connect(server.Address()));
        ASSERT_TRUE(ben.Connect(server.Address()));
        ann.client.CreateRoom("duel", {true, true, 2});
        ASSERT_TRUE(ann.WaitInRoom());
        ben.client.JoinRoom("duel");
        ASSERT_TRUE(ben.WaitInRoom());
    }

    ServerProcess server;
    Recorder ann{"Ann"};
    Recorder ben{"Ben"};
};

std::vector<rt::RpcCall> Named(const std::vector<rt::RpcCall>& calls, const std::string& name) {
    std::vector<rt::RpcCall> named;
    for (const auto& c : calls)
        if (c.name == name) named.push_back(c);
    return named;
}

TEST_F(FrameCalls, RunAtOnceForTheCallerAndReachTheOthersAsTheirLatestValue) {
    const auto both = [&] {
        ann.client.Poll();
        ben.client.Poll();
    };
    const int view = ann.client.Instantiate("NetworkTemplates/Body", {0, 0, 0}, 0.0f, 0, {});
    ASSERT_TRUE(PumpUntil(both, [&] { return !ben.instantiated.empty(); }));

    constexpr int kFrames = 120;
    for (int i = 1; i <= kFrames; ++i) {
        ann.client.FrameCall(view, "TimerRPC", {i});
        // The caller's copy has run before anything is sent.
        const auto own = Named(ann.rpcs, "TimerRPC");
        ASSERT_EQ(own.size(), static_cast<size_t>(i));
        EXPECT_EQ(own.back().sender, ann.client.LocalActor());
        PumpUntil(
            both, [] { return false; }, 0.002);
    }
    ann.client.FrameCall(view, "endGame", {}, 2);
    ASSERT_TRUE(PumpUntil(both, [&] {
        const auto got = Named(ben.rpcs, "TimerRPC");
        return !got.empty() && rt::net::AsInt(got.back().args.at(0)) == kFrames && !Named(ben.rpcs, "endGame").empty();
    }));
    PumpUntil(
        both, [] { return false; }, 0.2);

    const auto got = Named(ben.rpcs, "TimerRPC");
    EXPECT_LT(got.size(), static_cast<size_t>(kFrames) / 2);  // the calls in between were never sent
    int last = 0;
    for (const auto& call : got) {
        EXPECT_EQ(call.sender, ann.client.LocalActor());
        EXPECT_GT(rt::net::AsInt(call.args.at(0)), last);
        last = rt::net::AsInt(call.args.at(0));
    }
    EXPECT_EQ(Named(ben.rpcs, "endGame").at(0).sub, 2);
    EXPECT_EQ(Named(ann.rpcs, "TimerRPC").size(), static_cast<size_t>(kFrames));  // no echo from the server
    EXPECT_TRUE(ann.errors.empty());

    // A call on a view the room does not have is refused, as any other call would be.
    ann.client.FrameCall(view + 500, "TimerRPC", {1});
    EXPECT_TRUE(PumpUntil(both, [&] { return !ann.errors.empty(); }));
    EXPECT_EQ(ann.errors, std::vector<int>{static_cast<int>(rt::net::ErrorCode::NoSuchView)});
}

// Polls until nothing has arrived at any of them for a while: every answer so far has come and been acknowledged.
bool WaitQuiet(std::initializer_list<Recorder*> recorders) {
    const auto arrived = [&] {
        uint64_t sum = 0;
        for (Recorder* r : recorders)
            sum += r->client.TrafficSoFar().datagramsReceived;
        return sum;
    };
    auto lastArrival = std::chrono::steady_clock::now();
    uint64_t seen = arrived();
    return PumpUntil(
        [&] {
            for (Recorder* r : recorders)
                r->client.Poll();
        },
        [&] {
            const auto now = std::chrono::steady_clock::now();
            if (arrived() != seen) {
                seen = arrived();
                lastArrival = now;
            }
            return now - lastArrival > std::chrono::milliseconds(150);
        });
}

TEST_F(FrameCalls, WhatAFrameSendsLeavesInOneDatagramAndReachesEachReceiverInOne) {
    const int view = ann.client.Instantiate("NetworkTemplates/Body", {0, 0, 0}, 0.0f, 0, {});
    // Past the quick first pings.
    PumpUntil(
        [&] {
            ann.client.Poll();
            ben.client.Poll();
        },
        [] { return false; }, 1.2);

    // A stray answer (a ping's) may add a datagram to one try, never to all three.
    uint64_t fewestSent = UINT64_MAX, fewestReceived = UINT64_MAX;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(WaitQuiet({&ann, &ben}));
        ann.client.Rpc(view, "RPC_Shoot", {attempt}, false);
        ann.client.SendSync(view, rt::SyncState{{1.0f, 2.0f}, {0.5f, 0.0f}, 1, ann.client.Time()});
        ann.client.FrameCall(view, "TimerRPC", {attempt});
        const auto sentBefore = ann.client.TrafficSoFar().datagramsSent;
        const auto receivedBefore = ben.client.TrafficSoFar().datagramsReceived;
        ann.client.Poll();
        fewestSent = std::min(fewestSent, ann.client.TrafficSoFar().datagramsSent - sentBefore);
        const auto got = [&](const char* name) {
            const auto calls = Named(ben.rpcs, name);
            return !calls.empty() && rt::net::AsInt(calls.back().args.at(0)) == attempt;
        };
        ASSERT_TRUE(PumpUntil([&] { ben.client.Poll(); }, [&] { return got("RPC_Shoot") && got("TimerRPC"); }));
        fewestReceived = std::min(fewestReceived, ben.client.TrafficSoFar().datagramsReceived - receivedBefore);
    }
    EXPECT_EQ(fewestSent, 1u);
    EXPECT_EQ(fewestReceived, 1u);
}

TEST_F(FrameCalls, ShotsCarriedWithStatesReachTheOtherOnceEachInOrderAndBeforeTheHitMadeAfterThem) {
    const int view = ann.client.Instantiate("NetworkTemplates/Body", {0, 0, 0}, 0.0f, 0, {});
    const auto both = [&] {
        ann.client.Poll();
        ben.client.Poll();
    };
    ASSERT_TRUE(PumpUntil(both, [&] { return !ben.instantiated.empty(); }));
    PumpUntil(
        both, [] { return false; }, 1.2);  // past the quick first pings

    // A rifle held down for a second at 60 frames a second, its body's state in every fourth frame.
    constexpr int kShots = 60;
    const auto sentBefore = ann.client.TrafficSoFar().datagramsSent;
    for (int frame = 0; frame < kShots; ++frame) {
        ann.client.RpcWithState(view, "Instantiation", 1, 3);
        if (frame % 4 == 0)
            ann.client.SendSync(view, rt::SyncState{{0.1f * frame, 2.0f}, {6.0f, 0.0f}, 1, ann.client.Time()});
        both();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    const auto sent = ann.client.TrafficSoFar().datagramsSent - sentBefore;
    // The last shot and a hit in one frame: the hit is a reliable call of its own and must not overtake it.
    ann.client.RpcWithState(view, "Instantiation", 1, 3);
    ann.client.Rpc(view, "RPC_TakeDamge", {25}, false);
    ASSERT_TRUE(PumpUntil(both, [&] { return !Named(ben.rpcs, "RPC_TakeDamge").empty(); }));
    PumpUntil(
        both, [] { return false; }, 0.3);

    const auto shots = Named(ben.rpcs, "Instantiation");
    EXPECT_EQ(shots.size(), static_cast<size_t>(kShots + 1));
    for (const auto& shot : shots) {
        EXPECT_EQ(shot.sender, ann.client.LocalActor());
        EXPECT_EQ(shot.sub, 1);
        EXPECT_FALSE(shot.everyFrame);
    }
    EXPECT_EQ(Named(ann.rpcs, "Instantiation").size(), static_cast<size_t>(kShots + 1));  // each ran at once there
    const auto hit =
        std::find_if(ben.rpcs.begin(), ben.rpcs.end(), [](const rt::RpcCall& c) { return c.name == "RPC_TakeDamge"; });
    EXPECT_EQ(std::count_if(hit, ben.rpcs.end(), [](const rt::RpcCall& c) { return c.name == "Instantiation"; }), 0)
        << "a shot came after the hit made after it";
    // The shots rode in the 15 states' datagrams (a first one alone, the pings besides), not one datagram each.
    EXPECT_LT(sent, 30u);
    EXPECT_TRUE(ann.errors.empty());
}

}  // namespace
}  // namespace rooms::testing
