// A room request answered with a Redirect: the client follows it to the room's server on a second connection and
// carries on there as after a direct join, or ends the move with a sentence and stays in the first server's lobby.
// The first server is scripted (it redirects every request); the room's server is a real RoomServer. Last, two
// real servers sharing a directory in memory redirect by themselves.
#include "server/room_server.h"
#include "support/launch/launch.h"

#include "fleet_servers.h"
#include "recorder.h"
#include "redirecting_server.h"
#include "udp_relay.h"
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rooms::testing {
namespace {

using launch::PumpUntil;
using Clock = std::chrono::steady_clock;

// A client that gives a silent server a second and rebuilds a quiet link within a couple of seconds.
rt::RoomClientOptions Brisk() {
    rt::RoomClientOptions o = Recorder::Options();
    o.connectTimeout = 1.0;
    o.link.quiet = 0.5;
    o.link.abandon = 1.0;
    o.reconnectAttemptTimeout = 1.0;
    return o;
}

ServerOptions TargetOptions() {
    ServerOptions o;
    o.bindAddress = "127.0.0.1";
    o.port = launch::FreeUdpPort();
    return o;
}

// The scripted first server, the room's real server behind a relay the test can cut, and Ben in the first lobby.
struct Fleet {
    Fleet() {
        first.redirectTo = relay.Address();
        if (!Connect(ben, first.Address())) return;
        ben.client.JoinLobby();
        (void)Pump([&] { return ben.client.InLobby(); });
    }
    // Polls every client and server, and notes whether Ben was seen following a redirect.
    bool Pump(const std::function<bool()>& done, double seconds = 5.0) {
        return PumpUntil(
            [&] {
                first.Poll();
                target.Serve(0.0);
                for (Recorder* r : {&ben, &other})
                    r->client.Poll();
                sawMoving = sawMoving || ben.client.Moving();
                // What the client reports it sent and received counts every connection it has had.
                const rt::RoomClient::Traffic now = ben.client.TrafficSoFar();
                trafficFell = trafficFell || now.bytesSent < traffic.bytesSent ||
                              now.bytesReceived < traffic.bytesReceived || now.datagramsSent < traffic.datagramsSent;
                traffic = now;
            },
            done, seconds);
    }
    bool Connect(Recorder& r, const std::string& address) {
        return r.client.Connect(address, "test") && Pump([&] { return r.client.IsConnected(); });
    }
    [[nodiscard]] std::string TargetAddress() const { return launch::LoopbackAddress(target.Port()); }

    RedirectingServer first;
    RoomServer target{TargetOptions()};
    rt::testing::UdpRelay relay{target.Port()};
    Recorder ben{"Ben", Brisk()};
    Recorder other{"Other"};
    bool sawMoving = false;
    rt::RoomClient::Traffic traffic;
    bool trafficFell = false;
};

bool HeardFrom(const Recorder& r, int sender, const std::string& name) {
    for (const rt::RpcCall& call : r.rpcs) {
        if (call.sender == sender && call.name == name) return true;
    }
    return false;
}

class Followed : public ::testing::TestWithParam<bool> {};  // true: Ben creates the room; false: he joins it

TEST_P(Followed, TheRoomIsJoinedOnItsServerAndTheClientCarriesOnThereAlone) {
    const bool creates = GetParam();
    Fleet fleet;
    Recorder& ben = fleet.ben;
    Recorder& other = fleet.other;
    ASSERT_TRUE(ben.client.InLobby());
    ASSERT_TRUE(fleet.Connect(other, fleet.TargetAddress()));
    if (creates) {
        ben.client.CreateRoom("duel", {true, true, 2});
    } else {
        other.client.CreateRoom("duel", {true, true, 2});
        ASSERT_TRUE(fleet.Pump([&] { return other.client.InRoom(); }));
        ben.client.JoinRoom("duel");
    }
    ASSERT_TRUE(fleet.Pump([&] { return ben.joined == 1 || !ben.joinFailures.empty(); }));
    if (creates) {
        other.client.JoinRoom("duel");
        ASSERT_TRUE(fleet.Pump([&] { return other.joined == 1 && ben.client.Members().size() == 2; }));
    }

    // Joined there as by a direct request, with nothing said about connections in between.
    EXPECT_TRUE(fleet.sawMoving);
    EXPECT_FALSE(ben.client.Moving());
    EXPECT_FALSE(fleet.trafficFell);
    EXPECT_TRUE(ben.joinFailures.empty());
    EXPECT_TRUE(ben.disconnects.empty());
    EXPECT_EQ(ben.connected, 1);
    EXPECT_EQ(ben.reconnecting, 0);
    EXPECT_EQ(ben.client.RoomName(), "duel");
    EXPECT_EQ(ben.client.ServerAddress(), fleet.relay.Address());
    const int benActor = creates ? 1 : 2;
    const int otherActor = creates ? 2 : 1;
    EXPECT_EQ(ben.client.LocalActor(), benActor);
    EXPECT_EQ(ben.client.MasterActor(), 1);
    ASSERT_EQ(ben.client.Members().size(), 2u);
    ASSERT_NE(ben.client.Member(otherActor), nullptr);
    EXPECT_EQ(ben.client.Member(otherActor)->nickname, "Other");
    ASSERT_TRUE(fleet.Pump([&] { return other.client.Member(benActor) != nullptr; }));
    EXPECT_EQ(other.client.Member(benActor)->nickname, "Ben");

    // The first server asked once, without a seat, and heard the goodbye of the old connection.
    ASSERT_EQ(fleet.first.requests.size(), 1u);
    EXPECT_FALSE(fleet.first.requests[0].body.contains("seat"));
    EXPECT_TRUE(fleet.Pump([&] { return fleet.first.goodbyes == 1; }));
    // The lobby is the new server's: the first one's listing is gone.
    for (const rt::RoomListing& listing : ben.client.Rooms())
        EXPECT_NE(listing.name, RedirectingServer::kListedRoom);
    // The network clock is the room's server's, not the first one's (which runs thousands of seconds ahead).
    ASSERT_TRUE(fleet.Pump([&] { return std::abs(ben.client.Time() - fleet.target.Now()) < 0.5; }))
        << "clock off by " << ben.client.Time() - fleet.target.Now() << " s";

    // Objects, properties and calls flow both ways.
    const int view = ben.client.Instantiate("NetworkTemplates/Body", {1, 2, 0}, 0.0f, 0, {});
    ben.client.SetPlayerProperties({{"itemIndex", 3}});
    ben.client.Rpc(view, "FromBen", {1}, false);
    ASSERT_TRUE(fleet.Pump([&] {
        return other.instantiated.size() == 1 && other.client.PlayerProperty(benActor, "itemIndex") &&
               HeardFrom(other, benActor, "FromBen");
    }));
    other.client.Rpc(view, "FromOther", {2}, false);
    EXPECT_TRUE(fleet.Pump([&] { return HeardFrom(ben, otherActor, "FromOther"); }));

    // A cut link is rebuilt to the room's server, not to the first one.
    fleet.relay.Cut();
    const auto cutAt = Clock::now();
    (void)fleet.Pump([&] { return Clock::now() - cutAt > std::chrono::milliseconds(2500); }, 4.0);
    fleet.relay.Restore();
    ASSERT_TRUE(fleet.Pump([&] { return ben.reconnected == 1; }, 8.0));
    EXPECT_TRUE(ben.client.InRoom());
    EXPECT_EQ(ben.client.LocalActor(), benActor);
    EXPECT_TRUE(ben.disconnects.empty());
    EXPECT_EQ(fleet.first.connections, 1);
    ben.client.Rpc(view, "AfterTheCut", {3}, false);
    EXPECT_TRUE(fleet.Pump([&] { return HeardFrom(other, benActor, "AfterTheCut"); }));
}

INSTANTIATE_TEST_SUITE_P(Requests, Followed, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Create" : "Join"; });

// Servers a redirect may name besides the room's own: one that sends the player on again, one of another version,
// and one that welcomes but leaves room requests unanswered.
struct Detours {
    Detours() { older.acceptedVersion = rt::net::kProtocolVersion - 1; }
    void Poll() {
        onward.Poll();
        older.Poll();
        mute.Poll();
    }
    RedirectingServer onward;
    RedirectingServer older;
    RedirectingServer mute;
};

// How the server a redirect names answers, and what the player is told.
struct FailureCase {
    std::string name;
    std::function<std::string(Fleet&, Detours&)> redirectTo;  // the address the first server names
    std::function<std::string(Fleet&)> text;                  // the sentence of `joinFailed`
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class Unfollowed : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Unfollowed, TheMoveEndsInASentenceAndThePlayerStaysInTheFirstLobby) {
    const FailureCase& c = GetParam();
    Fleet fleet;
    Detours detours;
    detours.onward.redirectTo = fleet.TargetAddress();
    Recorder& ben = fleet.ben;
    ASSERT_TRUE(ben.client.InLobby());
    fleet.first.redirectTo = c.redirectTo(fleet, detours);
    ben.client.JoinRoom("nowhere");
    ASSERT_TRUE(fleet.Pump(
        [&] {
            detours.Poll();
            return !ben.joinFailures.empty();
        },
        5.0));
    EXPECT_EQ(ben.joinFailures, std::vector<std::string>{c.text(fleet)});
    EXPECT_FALSE(ben.client.Moving());
    EXPECT_EQ(ben.client.State(), rt::RoomClientState::Connected);
    EXPECT_TRUE(ben.client.InLobby());
    EXPECT_EQ(ben.client.ServerAddress(), fleet.first.Address());
    EXPECT_TRUE(ben.disconnects.empty());
    EXPECT_EQ(ben.connected, 1);
    EXPECT_EQ(fleet.first.goodbyes, 0);
    EXPECT_FALSE(fleet.trafficFell);

    // The first connection still serves: a later request is followed to a server that takes it.
    fleet.first.redirectTo = fleet.TargetAddress();
    fleet.first.key.clear();
    ben.client.CreateRoom("later", {true, true, 2});
    ASSERT_TRUE(fleet.Pump([&] { return ben.client.InRoom(); }));
    EXPECT_EQ(ben.client.RoomName(), "later");
    EXPECT_EQ(ben.joinFailures.size(), 1u);
    EXPECT_EQ(fleet.first.requests.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Unfollowed,
    ::testing::Values(
        FailureCase{"Silent", [](Fleet&, Detours&) { return launch::LoopbackAddress(launch::FreeUdpPort()); },
                    [](Fleet& f) { return "The room's server at " + f.first.redirectTo + " does not answer"; }},
        FailureCase{"Mute", [](Fleet&, Detours& d) { return d.mute.Address(); },
                    [](Fleet& f) { return "The room's server at " + f.first.redirectTo + " does not answer"; }},
        FailureCase{"Refuses", [](Fleet& f, Detours&) { return f.TargetAddress(); },
                    [](Fleet&) { return std::string("no room named \"nowhere\""); }},
        FailureCase{"BadAddress", [](Fleet&, Detours&) { return std::string("no port here"); },
                    [](Fleet&) { return std::string(rt::RoomClient::kBadRedirectText); }},
        FailureCase{"BadKey",
                    [](Fleet& f, Detours&) {
                        f.first.key = std::string(63, 'a') + "g";  // 64 characters, one not a hex digit
                        return f.TargetAddress();
                    },
                    [](Fleet&) { return std::string(rt::RoomClient::kBadRedirectText); }},
        FailureCase{"SendsOnAgain", [](Fleet&, Detours& d) { return d.onward.Address(); },
                    [](Fleet& f) {
                        return "The room's server at " + f.first.redirectTo + " sent the request on to another server";
                    }},
        FailureCase{"OtherVersion", [](Fleet&, Detours& d) { return d.older.Address(); },
                    [](Fleet&) { return std::string(rt::RoomClient::kVersionMismatchText); }}),
    [](const auto& info) { return info.param.name; });

// Ways of leaving while the request is followed: the move is dropped, its connection says goodbye, and nothing of
// it is told afterwards.
struct LeavingCase {
    std::string name;
    std::function<void(rt::RoomClient&)> leave;
    bool disconnects;  // the first connection goes too
    friend void PrintTo(const LeavingCase& c, std::ostream* os) { *os << c.name; }
};

class LeavingDuringTheMove : public ::testing::TestWithParam<LeavingCase> {};

TEST_P(LeavingDuringTheMove, AbandonsItCleanly) {
    const LeavingCase& c = GetParam();
    Fleet fleet;
    Detours detours;
    Recorder& ben = fleet.ben;
    ASSERT_TRUE(ben.client.InLobby());
    fleet.first.redirectTo = detours.mute.Address();
    ben.client.JoinRoom("duel");
    // The repeated request reached the server named, with the seat the first server gave.
    ASSERT_TRUE(fleet.Pump([&] {
        detours.Poll();
        return !detours.mute.requests.empty();
    }));
    ASSERT_TRUE(ben.client.Moving());
    EXPECT_EQ(detours.mute.requests[0].type, rt::net::MsgType::JoinRoom);
    EXPECT_EQ(detours.mute.requests[0].body["room"], "duel");
    EXPECT_EQ(detours.mute.requests[0].body["seat"], fleet.first.seat);

    c.leave(ben.client);
    EXPECT_FALSE(ben.client.Moving());
    EXPECT_TRUE(fleet.Pump([&] {
        detours.Poll();
        return detours.mute.goodbyes == 1 && (ben.left + static_cast<int>(ben.disconnects.size())) == 1;
    }));
    // Past the time the move had: nothing of it comes back.
    const auto left = Clock::now();
    (void)fleet.Pump(
        [&] {
            detours.Poll();
            return Clock::now() - left > std::chrono::milliseconds(1500);
        },
        3.0);
    EXPECT_TRUE(ben.joinFailures.empty());
    EXPECT_EQ(ben.joined, 0);
    if (c.disconnects) {
        EXPECT_EQ(ben.disconnects, std::vector<std::string>{"disconnected"});
        EXPECT_EQ(fleet.first.goodbyes, 1);
    } else {
        EXPECT_EQ(ben.left, 1);
        EXPECT_TRUE(ben.disconnects.empty());
        EXPECT_EQ(ben.client.State(), rt::RoomClientState::Connected);
        EXPECT_TRUE(ben.client.InLobby());
        EXPECT_EQ(fleet.first.goodbyes, 0);
        EXPECT_TRUE(ben.errors.empty());  // nothing was sent to the first server for a room it never gave
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingDuringTheMove,
                         ::testing::Values(LeavingCase{"Disconnect", [](rt::RoomClient& c) { c.Disconnect(); }, true},
                                           LeavingCase{"LeaveRoom", [](rt::RoomClient& c) { c.LeaveRoom(); }, false}),
                         [](const auto& info) { return info.param.name; });

// Through two real servers sharing a directory: a join of a room the other server holds, and a create on a server
// too busy for new rooms, are each sent to the other server, and the client carries on there.
class FollowedInAFleet : public ::testing::TestWithParam<bool> {};  // true: Ben creates; false: he joins

TEST_P(FollowedInAFleet, TheClientJoinsOnTheServerTheFleetNamesAndItsLobbyIsThatServersAfterwards) {
    const bool creates = GetParam();
    ServerOptions options;
    options.maxPeers = 8;
    options.redirectLoad = creates ? 0.25 : 0.75;  // 0.25: more than two players on a server send new rooms away
    FleetServers fleet(2, options);
    const int benServer = creates ? 0 : 1;
    const int roomServer = 1 - benServer;
    std::vector<std::unique_ptr<Recorder>> others;
    const auto pump = [&](const std::function<bool()>& done) {
        return PumpUntil(
            [&] {
                for (auto& r : others)
                    r->client.Poll();
            },
            done, 5.0);
    };
    const auto add = [&](const std::string& nick, int server) -> Recorder& {
        others.push_back(std::make_unique<Recorder>(nick));
        Recorder& r = *others.back();
        EXPECT_TRUE(r.client.Connect(fleet.Address(server), "test"));
        EXPECT_TRUE(pump([&] { return r.client.IsConnected(); }));
        return r;
    };
    const auto lists = [](const Recorder& r, const std::string& room) {
        for (const rt::RoomListing& listing : r.client.Rooms()) {
            if (listing.name == room) return true;
        }
        return false;
    };
    // The room's server makes a room first: once Ben's lobby lists it, his server has heard of the other one.
    Recorder& host = add("Host", roomServer);
    host.client.CreateRoom(creates ? "marker" : "duel", {true, true, 2});
    if (creates) {
        add("Crowd1", benServer);
        add("Crowd2", benServer);
    }
    Recorder& ben = add("Ben", benServer);
    ben.client.JoinLobby();
    ASSERT_TRUE(pump([&] { return lists(ben, creates ? "marker" : "duel"); }));

    if (creates) {
        ben.client.CreateRoom("duel", {true, true, 2});
    } else {
        ben.client.JoinRoom("duel");
    }
    ASSERT_TRUE(pump([&] { return ben.joined == 1 || !ben.joinFailures.empty(); }));
    EXPECT_TRUE(ben.joinFailures.empty()) << ::testing::PrintToString(ben.joinFailures);
    EXPECT_TRUE(ben.disconnects.empty());
    EXPECT_EQ(ben.connected, 1);
    EXPECT_EQ(ben.client.ServerAddress(), fleet.Address(roomServer));
    EXPECT_EQ(ben.client.RoomName(), "duel");
    Recorder& mate = creates ? add("Mate", roomServer) : host;
    if (creates) mate.client.JoinRoom("duel");
    ASSERT_TRUE(pump([&] { return mate.client.InRoom() && mate.client.Members().size() == 2; }));
    const int benActor = ben.client.LocalActor();
    ASSERT_NE(mate.client.Member(benActor), nullptr);
    EXPECT_EQ(mate.client.Member(benActor)->nickname, "Ben");
    ben.client.Rpc(1, "FromBen", {1}, false);
    EXPECT_TRUE(pump([&] { return HeardFrom(mate, benActor, "FromBen"); }));

    // Leaving puts Ben into the lobby of the server he is on now, which lists the fleet's rooms.
    ben.client.LeaveRoom();
    ASSERT_TRUE(pump([&] { return ben.left == 1 && lists(ben, "duel"); }));
    EXPECT_TRUE(ben.client.InLobby());
}

INSTANTIATE_TEST_SUITE_P(Requests, FollowedInAFleet, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "CreateOnABusyServer" : "JoinElsewhere"; });

}  // namespace
}  // namespace rooms::testing
