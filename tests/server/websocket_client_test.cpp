// The room client over the native WebSocket transport against a real runfire-rooms, beside a member on ENet: its
// goodbye (a close frame with 1000) leaves at once, and a connection that ends without one (a TCP relay of the test's
// own cuts it) is a dropped link, which the client rebuilds and where it takes its place back.
#include "support/launch/launch.h"

#include "attack_transport.h"
#include "recorder.h"
#include "tcp_relay.h"
#include <gtest/gtest.h>

#include <algorithm>

namespace rooms::testing {
namespace {

using launch::PumpUntil;
using launch::ServerProcess;

TEST(WebSocketClient, ADroppedConnectionIsRebuiltInTheRoomAndAGoodbyeLeavesAtOnce) {
    const AttackTransport webSocket = AttackTransport::WebSocket();
    ServerProcess server{webSocket.ServerArgs({"--peer-timeout-ms", "1000"})};
    rt::testing::TcpRelay relay{webSocket.webSocketPort};
    Recorder ann("Ann");
    Recorder ben("Ben", webSocket.ClientOptions());
    const auto both = [&] {
        ann.client.Poll();
        ben.client.Poll();
    };
    ASSERT_TRUE(ann.Connect(server.Address()));
    ASSERT_TRUE(ben.Connect(launch::LoopbackAddress(relay.Port())));
    ann.client.CreateRoom("mixed", {true, true, 2});
    ASSERT_TRUE(ann.WaitInRoom());
    ben.client.JoinRoom("mixed");
    ASSERT_TRUE(PumpUntil(both, [&] { return ben.client.InRoom() && ann.entered.size() == 1; }));
    const int benActor = ben.client.LocalActor();

    relay.Cut();
    ASSERT_TRUE(PumpUntil(
        both, [&] { return ben.reconnected == 1; }, 8.0))
        << "Ben never came back";
    EXPECT_EQ(ben.reconnecting, 1);
    EXPECT_TRUE(ben.client.InRoom());
    EXPECT_EQ(ben.client.LocalActor(), benActor);
    EXPECT_TRUE(ann.playerLeft.empty()) << "Ann saw Ben leave over a dropped connection";
    ben.client.Rpc(5, "Back", {1}, false);
    ASSERT_TRUE(PumpUntil(both, [&] {
        return std::any_of(ann.rpcs.begin(), ann.rpcs.end(),
                           [&](const rt::RpcCall& c) { return c.name == "Back" && c.sender == benActor; });
    }));

    // Gone well within the rejoin window, which a dropped member's place would wait out.
    ben.client.Disconnect();
    ASSERT_TRUE(PumpUntil(
        both, [&] { return !ann.playerLeft.empty(); }, 3.0));
    EXPECT_EQ(ann.playerLeft.front(), benActor);
    EXPECT_EQ(ben.reconnecting, 1) << "Ben reconnected after his goodbye";
}

}  // namespace
}  // namespace rooms::testing
