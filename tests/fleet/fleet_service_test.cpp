// The fleet as an operator runs it: runfire-rooms processes sharing a real redis-server, and room clients (the
// game's own) on different servers. One lobby over the fleet, names unique across it, a killed server's rooms gone
// within its time to live, a match that outlives Redis, and a drained server that ends with its last match.
#include "server/fleet_keys.h"
#include "server/redis_link.h"
#include "server/room_server.h"
#include "support/launch/launch.h"

#include "fleet_clients.h"
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace rooms::testing {
namespace {

using Clock = std::chrono::steady_clock;

class FleetProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            redis = std::make_unique<launch::RedisProcess>();
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no redis-server: " << e.what();
        }
    }

    /// A server of the fleet on a free port, started with `extra` arguments; returned once it has registered in the
    /// directory (it listens first and registers in the background: a create before that would be refused).
    launch::ServerProcess& AddServer(std::vector<std::string> extra = {}) {
        launch::ServerPlace place;
        place.port = launch::FreeUdpPort();
        const std::string id = launch::LoopbackAddress(place.port);
        std::vector<std::string> args{"--directory",          redis->Url(),    "--advertise", id,
                                      "--directory-key-file", redis->KeyFile()};
        args.insert(args.end(), extra.begin(), extra.end());
        servers.push_back(std::make_unique<launch::ServerProcess>(args, launch::BuiltServerBinary(), place));
        RedisLink link(ParseRedisUrl(redis->Url()), 1.0);
        const bool registered =
            launch::PumpUntil([] {},
                              [&] {
                                  const RedisReply exists = link.Command({"EXISTS", KeyOf(kServerKeyPrefix, id)});
                                  return exists && exists->type == REDIS_REPLY_INTEGER && exists->integer == 1;
                              },
                              10.0, std::chrono::milliseconds(10));
        EXPECT_TRUE(registered) << id << " did not register in the directory";
        return *servers.back();
    }

    std::unique_ptr<launch::RedisProcess> redis;
    std::vector<std::unique_ptr<launch::ServerProcess>> servers;
};

TEST_F(FleetProcesses, ARoomMadeOnOneServerIsInTheLobbyOfAnotherWithinASecondAndItsNameIsTakenOnTheThird) {
    launch::ServerProcess& a = AddServer();
    launch::ServerProcess& b = AddServer();
    launch::ServerProcess& c = AddServer();
    auto lobby = InLobby("watcher", c.Address());
    ASSERT_TRUE(lobby && WaitListing(*lobby, "nothing", false, 1.0));
    auto ann = InRoom("ann", a.Address(), "duel");
    ASSERT_TRUE(ann);
    const auto made = Clock::now();
    ASSERT_TRUE(WaitListing(*lobby, "duel", true, 1.0, {ann.get()}))
        << "not listed on the third server within a second";
    std::cout << "listed on another server after "
              << std::chrono::duration<double, std::milli>(Clock::now() - made).count() << " ms\n";

    Recorder ben("ben");
    ASSERT_TRUE(ben.Connect(b.Address()));
    ben.client.CreateRoom("duel", rt::RoomOptions{true, true, 2});
    EXPECT_FALSE(ben.WaitInRoom());
    ASSERT_EQ(ben.joinFailures.size(), 1u);
    EXPECT_EQ(ben.joinFailures[0], "a room named \"duel\" exists");
}

TEST_F(FleetProcesses, AKilledServersRoomsLeaveEveryLobbyWithinItsTimeToLiveAndItsPlayersLoseTheLink) {
    launch::ServerProcess& a = AddServer();
    launch::ServerProcess& b = AddServer();
    auto lobby = InLobby("watcher", a.Address());
    auto zoe = InRoom("zoe", b.Address(), "doomed");
    ASSERT_TRUE(lobby && zoe);
    ASSERT_TRUE(WaitListing(*lobby, "doomed", true, 2.0, {zoe.get()}));
    ASSERT_EQ(::kill(b.Pid(), SIGKILL), 0);
    const auto killed = Clock::now();
    // Its entries live 3 s (the default time to live) after its last heartbeat.
    EXPECT_TRUE(WaitListing(*lobby, "doomed", false, 3.0 + 1.5, {zoe.get()}));
    std::cout << "gone from the other lobby after "
              << std::chrono::duration<double, std::milli>(Clock::now() - killed).count() << " ms\n";
    EXPECT_TRUE(launch::PumpUntil([&] { zoe->client.Poll(); }, [&] { return zoe->reconnecting > 0; }, 4.0));
    // Its name is free again.
    auto again = InRoom("ann", a.Address(), "doomed");
    EXPECT_TRUE(again);
}

TEST_F(FleetProcesses, WithRedisStoppedAMatchPlaysOnAndItsServerListsItsRoomsUntilTheFleetIsBack) {
    launch::ServerProcess& a = AddServer();
    launch::ServerProcess& c = AddServer();
    auto ann = InRoom("ann", a.Address(), "duel");
    auto ben = InRoom("ben", a.Address(), "duel", false);
    auto far = InRoom("far", c.Address(), "far");
    auto lobby = InLobby("watcher", a.Address());
    ASSERT_TRUE(ann && ben && far && lobby);
    const std::vector<Recorder*> players{ann.get(), ben.get(), far.get()};
    ASSERT_TRUE(WaitListing(*lobby, "duel", true, 2.0, players) && WaitListing(*lobby, "far", true, 2.0, players));

    redis->Stop();
    EXPECT_TRUE(WaitListing(*lobby, "far", false, 3.0, players));
    EXPECT_TRUE(Lists(*lobby, "duel"));
    // The match goes on: a room property set by the master reaches the other member.
    ann->client.SetRoomProperties({{"round", rt::net::NetValue(2)}});
    EXPECT_TRUE(launch::PumpUntil(
        [&] {
            ann->client.Poll();
            ben->client.Poll();
        },
        [&] { return !ben->roomProps.empty(); }));
    Recorder late("late");
    ASSERT_TRUE(late.Connect(a.Address()));
    late.client.CreateRoom("new", rt::RoomOptions{true, true, 2});
    EXPECT_FALSE(late.WaitInRoom());
    ASSERT_EQ(late.joinFailures.size(), 1u);
    EXPECT_EQ(late.joinFailures[0], kDirectoryDownText);

    redis->Start();
    // The servers retry with a backoff of at most 2 s, then register again.
    EXPECT_TRUE(WaitListing(*lobby, "far", true, 5.0, players));
    EXPECT_TRUE(Lists(*lobby, "duel"));
    late.joinFailures.clear();
    late.client.CreateRoom("new", rt::RoomOptions{true, true, 2});
    EXPECT_TRUE(late.WaitInRoom());
}

TEST_F(FleetProcesses, ADrainedServerStopsRoutingAndEndsWhenItsLastMatchEnds) {
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGUSR1" : "--drain-after");
        launch::ServerProcess& a = AddServer();
        launch::ServerProcess& d = bySignal ? AddServer() : AddServer({"--drain-after", "1"});
        auto ann = InRoom("ann", d.Address(), "last");
        auto lobby = InLobby("watcher", a.Address());
        ASSERT_TRUE(ann && lobby);
        ASSERT_TRUE(WaitListing(*lobby, "last", true, 2.0, {ann.get()}));
        if (bySignal) {
            ASSERT_EQ(::kill(d.Pid(), SIGUSR1), 0);
        }
        EXPECT_TRUE(WaitListing(*lobby, "last", false, 3.0, {ann.get()}));
        (void)launch::PumpUntil([&] { ann->client.Poll(); }, [] { return false; }, 0.5);  // half a second of play
        EXPECT_TRUE(ann->client.InRoom()) << "the running match goes on";
        EXPECT_TRUE(ann->disconnects.empty());
        ann->client.LeaveRoom();
        ann->client.Poll();
        EXPECT_EQ(d.Wait(std::chrono::seconds(5)), std::optional<int>(0));
        servers.clear();
    }
}

}  // namespace
}  // namespace rooms::testing
