// Calls made every frame: the caller runs each one at once, the others get the latest of them a few times a second
// (never the caller itself), and what a client sends in one frame leaves in one datagram.
#include "support/launch/launch.h"

#include "recorder.h"
#include <gtest/gtest.h>

#include <chrono>

namespace rooms::testing {
namespace {

using launch::PumpUntil;
using launch::ServerProcess;

std::vector<rt::RpcCall> Named(const std::vector<rt::RpcCall>& calls, const std::string& name) {
    std::vector<rt::RpcCall> named;
    for (const auto& c : calls)
        if (c.name == name) named.push_back(c);
    return named;
}

TEST(FrameCalls, RunAtOnceForTheCallerAndReachTheOthersAsTheirLatestValue) {
    ServerProcess server;
    Recorder ann("Ann"), ben("Ben");
    ASSERT_TRUE(ann.Connect(server.Address()));
    ASSERT_TRUE(ben.Connect(server.Address()));
    ann.client.CreateRoom("duel", {true, true, 2});
    ASSERT_TRUE(ann.WaitInRoom());
    ben.client.JoinRoom("duel");
    const auto both = [&] {
        ann.client.Poll();
        ben.client.Poll();
    };
    ASSERT_TRUE(PumpUntil(both, [&] { return ben.client.InRoom(); }));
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

TEST(FrameCalls, EverythingAFrameSendsLeavesInOneDatagram) {
    ServerProcess server;
    Recorder ann("Ann");
    ASSERT_TRUE(ann.Connect(server.Address()));
    ann.client.CreateRoom("alone", {true, true, 2});
    ASSERT_TRUE(ann.WaitInRoom());
    const int view = ann.client.Instantiate("NetworkTemplates/Body", {0, 0, 0}, 0.0f, 0, {});
    // Past the quick first pings, and quiet: nothing has arrived for a while, so every answer so far has come and
    // been acknowledged.
    PumpUntil([&] { ann.client.Poll(); }, [] { return false; }, 1.2);
    auto lastArrival = std::chrono::steady_clock::now();
    uint64_t received = ann.client.TrafficSoFar().datagramsReceived;
    ASSERT_TRUE(PumpUntil([&] { ann.client.Poll(); },
                          [&] {
                              const auto now = std::chrono::steady_clock::now();
                              if (ann.client.TrafficSoFar().datagramsReceived != received) {
                                  received = ann.client.TrafficSoFar().datagramsReceived;
                                  lastArrival = now;
                              }
                              return now - lastArrival > std::chrono::milliseconds(150);
                          }));

    ann.client.Rpc(view, "RPC_Shoot", {1}, false);
    ann.client.SendSync(view, rt::SyncState{{1.0f, 2.0f}, {0.5f, 0.0f}, 1, ann.client.Time()});
    ann.client.FrameCall(view, "TimerRPC", {3});
    const auto before = ann.client.TrafficSoFar();
    ann.client.Poll();
    EXPECT_EQ(ann.client.TrafficSoFar().datagramsSent - before.datagramsSent, 1u);
}

}  // namespace
}  // namespace rooms::testing
