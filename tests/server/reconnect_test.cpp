// A client whose link to a real runfire-rooms goes quiet, through a relay of the test's own that cuts it: the
// client tells that it is reconnecting, keeps its room and takes its place back, or ends once the window has passed.
// A goodbye or the server's own end never makes it reconnect; a server of another version is said so.
#include "support/launch/launch.h"

#include "recorder.h"
#include "udp_relay.h"
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace rooms::testing {
namespace {

using launch::PumpUntil;
using launch::ServerProcess;
using rt::testing::UdpRelay;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Options of a client that rebuilds a quiet link quickly (the server in these tests notices a drop after a second).
rt::RoomClientOptions Quick(double window) {
    rt::RoomClientOptions o = Recorder::Options();
    o.link.quiet = 1.0;
    o.link.abandon = 2.0;
    o.link.window = window;
    o.reconnectAttemptTimeout = 1.0;
    return o;
}

// Ann on the server directly, Ben through the relay, both in one room; Ben has a property and an object.
struct CutRoom {
    explicit CutRoom(std::vector<std::string> serverArgs, rt::RoomClientOptions benOptions = Recorder::Options())
        : server(std::move(serverArgs)), relay(server.Port()), ben("Ben", std::move(benOptions)) {}

    // Ben's the second member and Ann the master, or the other way round when `benFirst`.
    void Meet(bool benFirst = false) {
        ASSERT_TRUE(ann.Connect(server.Address()));
        ASSERT_TRUE(ben.Connect(relay.Address()));
        Recorder& first = benFirst ? ben : ann;
        Recorder& second = benFirst ? ann : ben;
        first.client.CreateRoom("cut", {true, true, 2});
        ASSERT_TRUE(first.WaitInRoom());
        second.client.JoinRoom("cut");
        ASSERT_TRUE(second.WaitInRoom());
        ASSERT_TRUE(Pump([&] { return first.client.Members().size() == 2; }));
        ben.client.SetPlayerProperties({{"itemIndex", 3}});
        view = ben.client.Instantiate("NetworkTemplates/Body", {1, 2, 0}, 0.0f, 0, {});
        ASSERT_TRUE(Pump([&] { return ann.instantiated.size() == 1 && !ann.playerProps.empty(); }));
    }
    bool Pump(const std::function<bool()>& done, double seconds = 3.0) {
        return PumpUntil(
            [&] {
                ann.client.Poll();
                ben.client.Poll();
            },
            done, seconds);
    }
    // Cuts Ben's link for `seconds` (polling both meanwhile); the seconds from the cut to Ben's `reconnecting`.
    double CutFor(double seconds) {
        const auto start = Clock::now();
        relay.Cut();
        double toOverlay = -1.0;
        Pump(
            [&] {
                if (toOverlay < 0.0 && ben.reconnecting > 0) toOverlay = SecondsSince(start);
                return SecondsSince(start) >= seconds;
            },
            seconds + 1.0);
        relay.Restore();
        return toOverlay;
    }

    Recorder ann{"Ann"};
    ServerProcess server;
    UdpRelay relay;
    Recorder ben;
    int view = 0;
};

struct OutageCase {
    std::string name;
    std::vector<std::string> serverArgs;
    bool quickClient;  // rebuilds a quiet link after 2 s instead of waiting for it
    double cutSeconds;
    friend void PrintTo(const OutageCase& c, std::ostream* os) { *os << c.name; }
};

class Outage : public ::testing::TestWithParam<OutageCase> {};

TEST_P(Outage, AThreeSecondCutTellsReconnectingThenReconnectedAndKeepsTheRoom) {
    const OutageCase& c = GetParam();
    CutRoom room(c.serverArgs, c.quickClient ? Quick(15.0) : Recorder::Options());
    ASSERT_NO_FATAL_FAILURE(room.Meet());
    Recorder& ben = room.ben;
    const double toOverlay = room.CutFor(c.cutSeconds);
    EXPECT_EQ(ben.reconnecting, 1);
    EXPECT_GT(toOverlay, 0.0);
    const auto back = Clock::now();
    ASSERT_TRUE(room.Pump([&] { return ben.reconnected == 1; }, 8.0));
    std::printf("[ figure ] %s: cut to reconnecting %.2f s, link back to reconnected %.2f s\n", c.name.c_str(),
                toOverlay, SecondsSince(back));

    EXPECT_TRUE(ben.disconnects.empty());
    EXPECT_EQ(ben.connected, 1);  // a rebuilt link is no new connection to the listeners
    EXPECT_EQ(ben.joined, 1);
    EXPECT_TRUE(ben.client.InRoom());
    EXPECT_FALSE(ben.client.Reconnecting());
    EXPECT_EQ(ben.client.LocalActor(), 2);
    EXPECT_EQ(ben.client.Objects().count(room.view), 1u);
    EXPECT_EQ(rt::net::AsInt(*ben.client.PlayerProperty(2, "itemIndex")), 3);
    ASSERT_NE(ben.client.Member(1), nullptr);
    EXPECT_TRUE(room.ann.playerLeft.empty());
    EXPECT_TRUE(room.ann.destroyed.empty());
    EXPECT_TRUE(ben.destroyed.empty());

    // The link works again both ways, under the same actor.
    const auto heardFrom = [](const Recorder& r, int sender) {
        for (const rt::RpcCall& call : r.rpcs) {
            if (call.sender == sender) return true;
        }
        return false;
    };
    ben.client.Rpc(room.view, "RPC_TakeDamge", {5}, false);
    room.ann.client.Rpc(room.view, "RPC_TakeDamge", {7}, false);
    EXPECT_TRUE(room.Pump([&] { return heardFrom(room.ann, 2) && heardFrom(ben, 1); }));
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, Outage,
    ::testing::Values(
        // The server waits longer than the cut: the link carries on, or (when ENet's retries come too late)
        // the client rebuilds it after 4 s of silence and replaces the old one.
        OutageCase{"ServerWaits", {}, false, 3.0},
        // The server drops the link after a second: the client rebuilds it and takes its place back.
        OutageCase{"ServerDropsTheLink", {"--peer-timeout-ms", "1000"}, true, 3.0}),
    [](const auto& info) { return info.param.name; });

TEST(Reconnect, ARejoinSettlesWhatChangedMeanwhileAndRunsNoCallTwice) {
    CutRoom room({"--peer-timeout-ms", "1000"}, Quick(15.0));
    ASSERT_NO_FATAL_FAILURE(room.Meet());
    Recorder& ann = room.ann;
    Recorder& ben = room.ben;
    const int gone = ann.client.Instantiate("NetworkTemplates/Body", {0, 0, 0}, 0.0f, 0, {});
    ann.client.Rpc(room.view, "Before", {1}, true);
    ben.client.Rpc(room.view, "Own", {2}, true);
    ASSERT_TRUE(room.Pump([&] { return ben.client.Objects().count(gone) == 1 && ben.rpcs.size() == 2; }));
    room.relay.Cut();
    room.Pump([] { return false; }, 1.5);  // the server has dropped Ben's link
    ann.client.Destroy(gone);
    const int came = ann.client.Instantiate("NetworkTemplates/Body", {0, 0, 0}, 0.0f, 0, {});
    ann.client.Rpc(room.view, "Meanwhile", {3}, true);
    room.Pump([] { return false; }, 1.5);
    room.relay.Restore();
    ASSERT_TRUE(room.Pump([&] { return ben.reconnected == 1; }, 8.0));
    room.Pump([] { return false; }, 0.3);

    EXPECT_EQ(ben.client.Objects().count(gone), 0u);
    EXPECT_EQ(ben.client.Objects().count(came), 1u);
    EXPECT_EQ(ben.client.Objects().count(room.view), 1u);
    EXPECT_EQ(ben.destroyed, std::vector<int>{gone});
    std::vector<std::string> calls;
    for (const rt::RpcCall& call : ben.rpcs)
        calls.push_back(call.name);
    // Ben's own call ran when he made it, before Ann's arrived; each ran once.
    EXPECT_EQ(calls, (std::vector<std::string>{"Own", "Before", "Meanwhile"}));
}

struct LateCase {
    std::string name;
    std::vector<std::string> serverArgs;
    double clientWindow;  // seconds of silence after which the client stops trying
    double cutSeconds;
    std::string reason;  // what `disconnected` says
    friend void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }
};

class LateReturn : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateReturn, ACutLongerThanTheWindowEndsTheConnectionOnceAndTheOtherMemberSeesTheMemberGo) {
    const LateCase& c = GetParam();
    CutRoom room(c.serverArgs, Quick(c.clientWindow));
    ASSERT_NO_FATAL_FAILURE(room.Meet());
    Recorder& ben = room.ben;
    room.CutFor(c.cutSeconds);
    ASSERT_TRUE(room.Pump([&] { return !ben.disconnects.empty(); }, 6.0));
    room.Pump([] { return false; }, 0.5);  // nothing more follows
    EXPECT_EQ(ben.reconnecting, 1);
    EXPECT_EQ(ben.reconnected, 0);
    EXPECT_EQ(ben.disconnects, std::vector<std::string>{c.reason});
    EXPECT_EQ(ben.left, 1);
    EXPECT_FALSE(ben.client.IsConnected());
    EXPECT_FALSE(ben.client.Reconnecting());
    EXPECT_TRUE(ben.client.Objects().empty());
    EXPECT_TRUE(room.Pump([&] { return !room.ann.playerLeft.empty(); }, 3.0));
    EXPECT_EQ(room.ann.destroyed, std::vector<int>{room.view});
}

INSTANTIATE_TEST_SUITE_P(Windows, LateReturn,
                         ::testing::Values(
                             // Still cut when the client's window ends: it stops trying on its own.
                             LateCase{"ClientWindowEnds",
                                      {"--peer-timeout-ms", "1000", "--rejoin-seconds", "1"},
                                      3.0,
                                      4.0,
                                      "the connection was lost and could not be restored in time"},
                             // Back after the server's window but within the client's: the server refuses the place.
                             LateCase{"ServerWindowEnds",
                                      {"--peer-timeout-ms", "1000", "--rejoin-seconds", "1"},
                                      30.0,
                                      3.5,
                                      "the server no longer holds this player's place in the room"}),
                         [](const auto& info) { return info.param.name; });

TEST(Reconnect, AMasterBackAfterTheServerHandedTheRoleOnIsToldItIsNoLongerTheMaster) {
    CutRoom room({"--peer-timeout-ms", "1000"}, Quick(15.0));
    ASSERT_NO_FATAL_FAILURE(room.Meet(true));
    Recorder& ben = room.ben;
    ASSERT_TRUE(ben.client.IsMasterClient());
    room.CutFor(3.0);
    ASSERT_TRUE(room.Pump([&] { return ben.reconnected == 1; }, 8.0));
    EXPECT_EQ(room.ann.masters, std::vector<int>{2});
    EXPECT_EQ(ben.masters, std::vector<int>{2});
    EXPECT_FALSE(ben.client.IsMasterClient());
    EXPECT_EQ(ben.client.MasterActor(), 2);
}

TEST(Reconnect, LeavingTheRoomWhileTheLinkIsRebuiltLeavesOnceItIsBack) {
    CutRoom room({"--peer-timeout-ms", "1000"}, Quick(15.0));
    ASSERT_NO_FATAL_FAILURE(room.Meet());
    Recorder& ben = room.ben;
    room.relay.Cut();
    // Past the client's 2 s of patience it is rebuilding: the leave waits for the link.
    room.Pump([] { return false; }, 2.5);
    ASSERT_TRUE(ben.client.Reconnecting());
    ben.client.LeaveRoom();
    room.relay.Restore();
    ASSERT_TRUE(room.Pump([&] { return ben.left == 1 && !room.ann.playerLeft.empty(); }, 6.0));
    EXPECT_EQ(ben.reconnected, 1);
    EXPECT_TRUE(ben.client.IsConnected());
    EXPECT_FALSE(ben.client.InRoom());
    EXPECT_EQ(room.ann.playerLeft, std::vector<int>{2});
    EXPECT_TRUE(ben.disconnects.empty());
}

TEST(Reconnect, NeitherAGoodbyeNorAServerShutdownMakesTheClientReconnect) {
    ServerProcess server({"--peer-timeout-ms", "1000"});
    Recorder leaving("Ann", Quick(15.0));
    Recorder ended("Ben", Quick(15.0));
    ASSERT_TRUE(leaving.Connect(server.Address()));
    ASSERT_TRUE(ended.Connect(server.Address()));
    leaving.client.CreateRoom("ends", {});
    ASSERT_TRUE(leaving.WaitInRoom());
    leaving.client.Disconnect();
    ended.client.CreateRoom("ends too", {});
    ASSERT_TRUE(ended.WaitInRoom());
    server.Stop();  // says ServerShutdown to every peer
    PumpUntil(
        [&] {
            leaving.client.Poll();
            ended.client.Poll();
        },
        [] { return false; }, 3.0);
    for (const Recorder* r : {&leaving, &ended}) {
        EXPECT_EQ(r->reconnecting, 0) << r->client.Nickname();
        ASSERT_EQ(r->disconnects.size(), 1u) << r->client.Nickname();
        EXPECT_FALSE(r->client.IsConnected());
    }
    EXPECT_EQ(ended.disconnects[0], "the server shut down");
}

TEST(Reconnect, AServerOfAnotherProtocolVersionIsSaidSoAndNotRetried) {
    ServerProcess server;
    rt::RoomClientOptions options = Quick(15.0);
    options.protocolVersion = rt::net::kProtocolVersion + 1;
    Recorder other("Ann", options);
    ASSERT_TRUE(other.client.Connect(server.Address(), "test"));
    ASSERT_TRUE(PumpUntil([&] { other.client.Poll(); }, [&] { return !other.disconnects.empty(); }));
    PumpUntil([&] { other.client.Poll(); }, [] { return false; }, 0.5);
    EXPECT_EQ(other.disconnects, std::vector<std::string>{rt::RoomClient::kVersionMismatchText});
    EXPECT_EQ(other.reconnecting, 0);
}

}  // namespace
}  // namespace rooms::testing
