// A duel whose link to the room server is cut for three seconds, through a relay of the test's own: the match scene
// shows "Reconnecting…" over the game while the link is quiet, takes it away once the link is back (kept or rebuilt),
// and the match goes on with the bodies, the kill count and the room scores as they were.
#include "catalogue/scenes.h"
#include "multiplayer/player_health_multi.h"
#include "multiplayer/player_manager.h"
#include "multiplayer/player_multi.h"
#include "multiplayer/room_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/net/network_view.h"
#include "platform/ui/text.h"

#include "duel_peers.h"
#include "udp_relay.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace duel::testing {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct CutCase {
    std::string name;
    std::vector<std::string> serverArgs;
    friend void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }
};

class DuelCut : public ::testing::TestWithParam<CutCase> {
protected:
    rt::GameObject* OwnBody() {
        for (const auto& object : game.h.Rt().Scenes().Active().Objects()) {
            if (object->IsDestroying() || object->IsDestroyed() || !object->GetComponent<PlayerMulti>()) continue;
            if (object->GetComponent<rt::NetworkView>()->IsMine()) return object.get();
        }
        return nullptr;
    }
    bool Overlay() { return game.h.At("Canvas/Reconnecting").ActiveInHierarchy(); }
    bool DumpSaysReconnecting() {
        nlohmann::json services;
        game.client.Dump(services);
        return services["rooms"]["reconnecting"].get<bool>();
    }

    rooms::launch::ServerProcess server{GetParam().serverArgs};
    rt::testing::UdpRelay relay{server.Port()};
    GamePeer game;
    RemotePeer remote{"Ben"};
};

TEST_P(DuelCut, AThreeSecondCutShowsReconnectingAndTheMatchGoesOnWithBodiesAndScoresKept) {
    ASSERT_TRUE(game.Connect(relay.Address()));
    ASSERT_TRUE(remote.Connect(server.Address()));
    ASSERT_TRUE(MeetInRoom(game, remote));
    game.Open(catalogue::kMultiplayer);
    game.client.Instantiate(RoomManager::kPlayerManagerTemplate, {}, 0);
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return OwnBody() != nullptr; }));
    rt::GameObject* body = OwnBody();
    const int remoteManager = remote.client.Instantiate(RoomManager::kPlayerManagerTemplate, {}, 0);
    const int remoteBody =
        remote.client.Instantiate(PlayerManager::kBodyTemplate, {8, -4.5f, 0}, 0, 0, {remoteManager});
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return game.client.LocalObject(remoteBody) != nullptr; }));
    rt::GameObject* remoteCopy = game.client.LocalObject(remoteBody);
    // One kill of the remote body before the cut: a buffered call the server keeps for members who come back.
    remote.client.Rpc(remoteBody, "RPC_PlayerKilled", {}, true);
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return game.client.Score(2) == 1; }));
    ASSERT_EQ(PlayerHealthMulti::scoreIntPlayer1, 1);
    EXPECT_FALSE(Overlay());

    relay.Cut();
    const auto cut = Clock::now();
    ASSERT_TRUE(RunUntil(
        game, &remote, [&] { return Overlay(); }, 4.0));
    const double toOverlay = SecondsSince(cut);
    EXPECT_EQ(game.h.At("Canvas/Reconnecting/Message").GetComponent<rt::Text>()->text, "Reconnecting\u2026");
    EXPECT_TRUE(DumpSaysReconnecting());
    RunUntil(
        game, &remote, [&] { return SecondsSince(cut) >= 3.0; }, 4.0);
    EXPECT_TRUE(Overlay());
    EXPECT_EQ(game.h.Rt().Scenes().Active().Index(), catalogue::kMultiplayer);  // the match stays in view

    relay.Restore();
    const auto back = Clock::now();
    ASSERT_TRUE(RunUntil(
        game, &remote, [&] { return !Overlay(); }, 8.0));
    std::printf("[ figure ] %s: cut to overlay %.2f s, link back to overlay gone %.2f s\n", GetParam().name.c_str(),
                toOverlay, SecondsSince(back));
    EXPECT_FALSE(DumpSaysReconnecting());
    EXPECT_FALSE(game.h.At("Canvas/ConnectionLost").ActiveSelf());
    EXPECT_TRUE(game.client.InRoom());
    EXPECT_EQ(game.client.LocalActor(), 1);
    EXPECT_EQ(OwnBody(), body);
    EXPECT_EQ(game.client.LocalObject(remoteBody), remoteCopy);
    EXPECT_TRUE(remote.playerLeft.empty());

    // The match goes on: a second kill counts once more, and the first one was not counted again.
    remote.client.Rpc(remoteBody, "RPC_PlayerKilled", {}, true);
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return game.client.Score(2) == 2 && remote.client.Score(2) == 2; }));
    game.h.Step(5);
    EXPECT_EQ(PlayerHealthMulti::scoreIntPlayer1, 2);
    EXPECT_EQ(game.client.Score(2), 2);
    EXPECT_TRUE(game.h.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Links, DuelCut,
                         ::testing::Values(
                             // The server waits out the cut: the link carries on or is replaced.
                             CutCase{"ServerWaits", {}},
                             // The server drops the link after a second: the game takes its place back.
                             CutCase{"ServerDropsTheLink", {"--peer-timeout-ms", "1000"}}),
                         [](const auto& info) { return info.param.name; });

TEST(DuelCutTooLong, ACutPastTheWindowShowsTheConnectionLostPanelAndTheOtherMemberSeesThePlayerGo) {
    rooms::launch::ServerProcess server({"--peer-timeout-ms", "1000", "--rejoin-seconds", "1"});
    rt::testing::UdpRelay relay(server.Port());
    GamePeer game;
    RemotePeer remote("Ben");
    rt::net::LinkWatch::Timing timing;
    timing.window = 3.0;  // the client's patience, short for the test
    game.client.WatchLinkWith(timing);
    ASSERT_TRUE(game.Connect(relay.Address()));
    ASSERT_TRUE(remote.Connect(server.Address()));
    ASSERT_TRUE(MeetInRoom(game, remote));
    game.Open(catalogue::kMultiplayer);

    relay.Cut();
    ASSERT_TRUE(RunUntil(
        game, &remote, [&] { return game.h.At("Canvas/Reconnecting").ActiveSelf(); }, 4.0));
    ASSERT_TRUE(RunUntil(
        game, &remote, [&] { return game.h.At("Canvas/ConnectionLost").ActiveSelf(); }, 4.0));
    EXPECT_FALSE(game.h.At("Canvas/Reconnecting").ActiveSelf());
    EXPECT_EQ(game.h.At("Canvas/ConnectionLost/Message").GetComponent<rt::Text>()->text,
              "Connection lost: the connection was lost and could not be restored in time");
    relay.Restore();
    EXPECT_TRUE(RunUntil(
        game, &remote, [&] { return !remote.playerLeft.empty(); }, 3.0));
    game.h.Step(5);
    EXPECT_FALSE(game.client.IsConnected());
    EXPECT_EQ(game.h.Rt().Scenes().Active().Index(), catalogue::kMultiplayer);  // the panel offers the way back
}

}  // namespace
}  // namespace duel::testing
