// The lobby hears of changed rooms a few times a second, however fast one client creates and leaves rooms, and
// its list ends right.
#include "support/launch/launch.h"

#include "raw_peer.h"
#include "recorder.h"
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace rooms::testing {
namespace {

using launch::ServerProcess;
using rt::net::MsgType;
using Clock = std::chrono::steady_clock;

TEST(LobbyUpdates, AStormOfRoomsReachesEachLobbyPeerAtTheCoalescingRateAndEndsWithTheRightList) {
    ServerProcess server;
    std::vector<std::unique_ptr<Recorder>> lobby;
    for (int i = 0; i < 4; ++i) {
        lobby.push_back(std::make_unique<Recorder>("L" + std::to_string(i)));
        ASSERT_TRUE(lobby.back()->Connect(server.Address()));
        lobby.back()->client.JoinLobby();
    }
    const auto pollLobby = [&] {
        for (auto& r : lobby)
            r->client.Poll();
    };
    ASSERT_TRUE(launch::PumpUntil(pollLobby, [&] {
        for (auto& r : lobby)
            if (r->roomLists == 0) return false;  // the full list on joining
        return true;
    }));

    RawPeer storm(server.Port());
    storm.background = pollLobby;
    ASSERT_TRUE(storm.Handshake());
    for (auto& r : lobby)
        r->roomLists = 0;
    const auto start = Clock::now();
    // 250 rooms made and left a second (500 requests, under the request rate), for a second and a half.
    for (int i = 0; i < 375; ++i) {
        storm.Send(MsgType::CreateRoom,
                   {{"room", "storm" + std::to_string(i % 7)}, {"listed", true}, {"open", true}, {"max", 2}});
        storm.Send(MsgType::LeaveRoom, nlohmann::json::object());
        storm.Pump(0.004);
        storm.received.clear();
    }
    storm.Send(MsgType::CreateRoom, {{"room", "kept"}, {"listed", true}, {"open", true}, {"max", 2}});
    const auto settled = [&] {
        for (auto& r : lobby) {
            const auto rooms = r->client.Rooms();
            if (rooms.size() != 1 || rooms[0].name != "kept" || rooms[0].memberCount != 1) return false;
        }
        return true;
    };
    EXPECT_TRUE(launch::PumpUntil(
        [&] {
            pollLobby();
            storm.Pump(0.001);
        },
        settled, 2.0));
    // A little longer: nothing else arrives once the list is right.
    launch::PumpUntil(
        pollLobby, [] { return false; }, 2 * rt::net::kLobbyUpdateSeconds);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_FALSE(storm.Disconnected());
    const int most = static_cast<int>(elapsed / rt::net::kLobbyUpdateSeconds) + 1;
    for (auto& r : lobby) {
        EXPECT_GT(r->roomLists, 0);
        EXPECT_LE(r->roomLists, most) << "over " << elapsed << " s";
    }
    EXPECT_TRUE(settled());
}

TEST(LobbyUpdates, APeerJoiningTheLobbyGetsTodaysListAtOnceAndHearsOfARoomThatGoesBeforeItIsPublished) {
    ServerProcess server;
    Recorder maker("Maker");
    Recorder watcher("Watcher");
    ASSERT_TRUE(maker.Connect(server.Address()));
    ASSERT_TRUE(watcher.Connect(server.Address()));
    const auto both = [&] {
        maker.client.Poll();
        watcher.client.Poll();
    };
    // A change published now makes the next one wait for the coalescing interval.
    maker.client.CreateRoom("first", {true, true, 2});
    ASSERT_TRUE(maker.WaitInRoom());
    maker.client.LeaveRoom();
    maker.client.CreateRoom("brief", {true, true, 2});
    ASSERT_TRUE(launch::PumpUntil(both, [&] { return maker.client.InRoom(); }));
    watcher.client.JoinLobby();
    ASSERT_TRUE(launch::PumpUntil(both, [&] { return watcher.roomLists > 0; }));
    ASSERT_EQ(watcher.client.Rooms().size(), 1u);
    EXPECT_EQ(watcher.client.Rooms()[0].name, "brief");
    maker.client.LeaveRoom();
    EXPECT_TRUE(launch::PumpUntil(both, [&] { return watcher.client.Rooms().empty(); }));
}

}  // namespace
}  // namespace rooms::testing
