// The duel fixture itself: the game peer and a remote member meet in a room on a real server.
#include "duel_peers.h"
#include <gtest/gtest.h>

namespace duel::testing {
namespace {

TEST(DuelPeers, MeetInARoomOnARealServer) {
    rooms::launch::ServerProcess server;
    GamePeer game;
    RemotePeer remote("Ben");
    ASSERT_TRUE(ConnectBoth(game, remote, server.Address()));
    ASSERT_TRUE(MeetInRoom(game, remote));
    EXPECT_EQ(game.client.LocalActor(), 1);
    EXPECT_EQ(remote.client.LocalActor(), 2);
}

}  // namespace
}  // namespace duel::testing
