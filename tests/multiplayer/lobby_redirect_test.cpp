// The lobby when the room service sends the player to the server that holds the room: the loading panel says
// "Joining…" all the way there and the room panel follows; a server that is gone ends on the error panel, with the
// way back to the title.
#include "catalogue/scenes.h"
#include "multiplayer/launcher.h"
#include "multiplayer/menu.h"
#include "platform/net/room_client.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

#include "duel_peers.h"
#include "lobby_panels.h"
#include "redirecting_server.h"
#include "udp_relay.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace duel::testing {
namespace {

using rooms::testing::RedirectingServer;

// The game in the lobby of a scripted first server that redirects every room request; the room's server is a
// real runfire-rooms, reached through a relay that can hold the move back for as long as a test looks at it.
class LobbyRedirect : public ::testing::Test {
protected:
    void SetUp() override {
        first.redirectTo = relay.Address();
        setenv("RUNFIRE_ROOMS", first.Address().c_str(), 1);
        game.Open(catalogue::kLobby);
        ASSERT_TRUE(Until([&] { return IsOpen("Title") && game.client.InLobby(); })) << "the lobby was not joined";
    }
    void TearDown() override { unsetenv("RUNFIRE_ROOMS"); }

    rt::GameObject& At(const std::string& path) { return game.h.At(path); }
    bool IsOpen(const std::string& panel) { return OnlyPanelOpen(game.h, panel); }
    // The room client's part of the state dump.
    nlohmann::json Dump() {
        nlohmann::json services;
        game.client.Dump(services);
        return services["rooms"];
    }
    std::string TextOf(const std::string& path) { return At(path).GetComponent<rt::Text>()->text; }
    void Click(const std::string& path) { At(path).GetComponent<rt::Button>()->Click(); }
    // Steps the game (and serves the first server) until `done`; also notes what each frame of a move showed.
    bool Until(const std::function<bool()>& done, double seconds = 5.0) {
        return RunUntil(
            game, nullptr,
            [&] {
                first.Poll();
                if (game.client.Moving()) {
                    ++framesMoving;
                    const nlohmann::json rooms = Dump();
                    if (!IsOpen("Loading") || TextOf("Canvas/Loading/Caption") != Launcher::kJoiningText ||
                        rooms["moving"] != true || rooms["state"] != "joining")
                        ++framesMovingElsewhere;
                }
                return done();
            },
            seconds);
    }

    rooms::launch::ServerProcess target;
    rt::testing::UdpRelay relay{target.Port()};
    RedirectingServer first;
    GamePeer game;
    int framesMoving = 0;
    int framesMovingElsewhere = 0;  // frames of the move that showed (or dumped) anything but joining
};

TEST_F(LobbyRedirect, TheLoadingPanelSaysJoiningDuringTheMoveAndTheRoomPanelFollows) {
    At("Canvas/Title/RoomName").GetComponent<rt::InputField>()->text = "duel";
    relay.Cut();  // the room's server stays silent for a while: the move lasts frames, however fast the machine
    Click("Canvas/Title/Create");
    EXPECT_TRUE(IsOpen("Loading"));
    EXPECT_EQ(TextOf("Canvas/Loading/Caption"), "Joining…");
    int framesOnTitle = 0;  // the new server's lobby must not bring the title back mid-join
    ASSERT_TRUE(Until([&] {
        framesOnTitle += IsOpen("Title") ? 1 : 0;
        return framesMoving >= 30;
    }));
    relay.Restore();
    ASSERT_TRUE(Until([&] {
        framesOnTitle += IsOpen("Title") ? 1 : 0;
        return IsOpen("Room");
    }));
    EXPECT_GT(framesMoving, 0);
    EXPECT_EQ(framesMovingElsewhere, 0);
    EXPECT_EQ(framesOnTitle, 0);
    EXPECT_EQ(TextOf("Canvas/Room/RoomName"), "duel");
    EXPECT_EQ(Dump()["server"], relay.Address());
    EXPECT_EQ(Dump()["moving"], false);
    EXPECT_TRUE(game.client.IsMasterClient());
    ASSERT_EQ(first.requests.size(), 1u);
    EXPECT_EQ(first.requests[0].type, rt::net::MsgType::CreateRoom);
    // Leaving puts the player back into the lobby of the room's server, now the game's only server.
    Click("Canvas/Room/Leave");
    EXPECT_EQ(TextOf("Canvas/Loading/Caption"), Launcher::kPleaseWait);
    ASSERT_TRUE(Until([&] { return IsOpen("Title") && game.client.InLobby(); }));
    EXPECT_TRUE(Until([&] { return first.goodbyes == 1; }));
}

TEST_F(LobbyRedirect, AGoneRoomServerShowsTheErrorPanelAndOKLeadsBackToTheTitle) {
    first.redirectTo = rooms::launch::LoopbackAddress(rooms::launch::FreeUdpPort());
    ASSERT_TRUE(Until([&] { return At("Canvas/Title/Rooms").Children().size() == 1; }));
    Click(std::string("Canvas/Title/Rooms/") + RedirectingServer::kListedRoom);
    ASSERT_TRUE(Until([&] { return IsOpen("Error"); }, 10.0));
    EXPECT_GT(framesMoving, 0);
    EXPECT_EQ(framesMovingElsewhere, 0);
    EXPECT_EQ(TextOf("Canvas/Error/Message"),
              "Join Failed: The room's server at " + first.redirectTo + " does not answer");
    ASSERT_TRUE(At("Canvas/Error/Title").ActiveInHierarchy());
    Click("Canvas/Error/Title");
    EXPECT_TRUE(IsOpen("Title"));
    EXPECT_TRUE(game.client.InLobby());
    EXPECT_EQ(game.client.ServerAddress(), first.Address());
    EXPECT_EQ(first.goodbyes, 0);
}

TEST_F(LobbyRedirect, BackDuringTheMoveEndsBothConnectionsAndLoadsTheLoadingScene) {
    RedirectingServer mute;  // welcomes, then leaves the repeated request unanswered
    first.redirectTo = mute.Address();
    At("Canvas/Title/RoomName").GetComponent<rt::InputField>()->text = "duel";
    Click("Canvas/Title/Create");
    ASSERT_TRUE(Until([&] {
        mute.Poll();
        return !mute.requests.empty();
    }));
    ASSERT_TRUE(game.client.Moving());
    Launcher::launcher.Live().BackButton();
    EXPECT_FALSE(game.client.Moving());
    EXPECT_TRUE(Until([&] {
        mute.Poll();
        return mute.goodbyes == 1 && first.goodbyes == 1;
    }));
    EXPECT_EQ(game.h.Rt().Scenes().Active().Index(), catalogue::kLoading);
    EXPECT_TRUE(game.h.Errors().empty());
}

}  // namespace
}  // namespace duel::testing
