// The match's clock, scoreboard, pause panel and ways back to the menu, against a scripted remote member on a real
// room server where the room matters.
#include "catalogue/prefs.h"
#include "catalogue/scenes.h"
#include "multiplayer/duel_ledger.h"
#include "multiplayer/game_resetter.h"
#include "multiplayer/pause_m.h"
#include "multiplayer/player_health_multi.h"
#include "multiplayer/player_multi.h"
#include "multiplayer/room_manager.h"
#include "multiplayer/row_ui.h"
#include "multiplayer/score_board_buttons.h"
#include "multiplayer/score_data.h"
#include "multiplayer/score_manager.h"
#include "multiplayer/timer.h"
#include "platform/core/clock.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/storage/preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

#include "duel_peers.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace duel::testing {
namespace {

// A match clock with its label, the scoreboard and holder it shows, the play layer, and an inactive body whose
// play layer it hides (a body needs no controls until it starts).
constexpr const char* kTimerScene = R"({ "name": "Multiplayer", "objects": [
  { "name": "Timer", "components": [ {"type": "NetworkView", "sceneViewId": 2},
      {"type": "Timer", "timerUI": "@Label:Text", "scoreBoard": "@Board", "scoreManager": "@Holder"} ] },
  { "name": "Label", "components": [ {"type": "Text", "text": "-"} ] },
  { "name": "Play" },
  { "name": "Board", "active": false },
  { "name": "Holder", "active": false },
  { "name": "Body", "active": false, "components": [ {"type": "NetworkView"},
      {"type": "PlayerMulti", "Allcanvas": "@Play"} ] } ] })";

Timer& TheTimer() {
    return Timer::timerScript.Live();
}

// The remote member creates the room (and so is its master); the game joins as the second member.
bool JoinRemoteRoom(GamePeer& game, RemotePeer& remote, const rt::net::Properties& properties) {
    // The remote member creates the room first, which makes it actor 1 and the game actor 2. Tests
    // that compare actor numbers or expect the game not to be the master rely on this order.
    remote.client.CreateRoom("duel", {true, true, 2});
    if (!remote.WaitInRoom()) return false;
    if (!properties.empty()) {
        remote.client.SetRoomProperties(properties);
        // The remote member waits until it sees its own properties before the game joins. Only
        // their number is compared, which is enough for a room that starts without any; values are
        // left to the tests.
        if (!RunUntil(game, &remote, [&] { return remote.client.RoomProperties().size() == properties.size(); }))
            return false;
    }
    game.client.JoinRoom("duel");
    // Waiting for the properties as well as the room means a Timer whose scene is opened next can
    // read them in its first step. With an empty set this is just the wait for the join.
    return RunUntil(game, &remote,
                    [&] { return game.client.InRoom() && game.client.RoomProperties().size() == properties.size(); });
}

// One call of RunningStep with the label and time-up flag expected after it.
struct RunningCase {
    double elapsed;  // seconds since the start on the network clock
    double duration;
    std::string label;
    bool timeUp;
};

TEST(Timer, RunningStepShowsTruncatedSecondsAndMarksTimeUpAtTheDuration) {
    GamePeer game;
    game.OpenScene(kTimerScene);
    game.h.Step();
    const std::vector<RunningCase> cases = {
        {0.0, 100.0, "0", false},   {0.99, 100.0, "0", false},   {1.9, 100.0, "1", false},
        {99.9, 100.0, "99", false}, {100.0, 100.0, "100", true}, {250.5, 100.0, "250", true},
    };
    for (const RunningCase& c : cases) {
        SCOPED_TRACE(c.elapsed);
        game.h.Rt().GetPrefs().DeleteKey(catalogue::kTimeEnd.key);
        Timer::timer = c.duration;
        TheTimer().startTime = 1000.0;
        TheTimer().RunningStep(1000.0 + c.elapsed);
        EXPECT_EQ(game.h.At("Label").GetComponent<rt::Text>()->text, c.label);
        EXPECT_EQ(game.h.Rt().GetPrefs().GetInt(catalogue::kTimeEnd.key, 0), c.timeUp ? 1 : 0);
    }
    // Another member's clock far from this one's is nobody's: not shown. One that agrees within the slack is.
    for (const int far : {999, 240, -5})
        TheTimer().TimerRPC(far);
    EXPECT_EQ(game.h.At("Label").GetComponent<rt::Text>()->text, "250");
    TheTimer().TimerRPC(251);
    EXPECT_EQ(game.h.At("Label").GetComponent<rt::Text>()->text, "251");
}

// The game is not the master here, so its Timer must take both values from the room instead of
// fixing its own. The clocks have to agree first, because the elapsed time is measured on the
// game's clock from a start taken on the remote member's.
TEST(Timer, OtherMemberTakesStartAndDurationFromTheRoomAndShowsItsElapsedSeconds) {
    rooms::launch::ServerProcess server;
    GamePeer game;
    RemotePeer remote("Ben");
    ASSERT_TRUE(ConnectBoth(game, remote, server.Address()));
    // Both clocks follow the server's once a round trip has been measured.
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return std::abs(remote.client.Time() - game.client.Time()) < 1.0; }));
    const double start = remote.client.Time() - 50.0;  // the match began 50 s ago
    ASSERT_TRUE(JoinRemoteRoom(game, remote, {{"StartTime", start}, {"MatchDuration", 300.0}}));
    // The duration is static and outlives a scene. Setting it to 100 makes the check for 300 below
    // fail if the room's value is not read.
    Timer::timer = 100.0;  // an earlier match's duration on this peer

    game.OpenScene(kTimerScene);
    game.h.Step();

    EXPECT_TRUE(TheTimer().startTimer);
    // Compared exactly, not within a tolerance: the start must come through the room as the same
    // double, so that both members count from one moment.
    EXPECT_EQ(TheTimer().startTime, start);
    EXPECT_EQ(Timer::timer, 300.0);
    EXPECT_GE(TheTimer().timerIncrementValue, 49.0);  // 50 s on the other's clock; the two agree within 1 s (above)
    EXPECT_LT(TheTimer().timerIncrementValue, 300.0);
    EXPECT_EQ(game.h.At("Label").GetComponent<rt::Text>()->text,
              std::to_string(static_cast<int>(TheTimer().timerIncrementValue)));
    // About 50 s of 300 have passed, so the running timer must not have set the flag.
    EXPECT_FALSE(game.h.Rt().GetPrefs().HasKey(catalogue::kTimeEnd.key));
    EXPECT_TRUE(game.h.Errors().empty());
}

// With no StartTime in the room a member that is not the master has nothing to count from, so it
// must neither start nor invent a start. Clearing the flag of the last match may not depend on
// that start, or the old time-up would last as long as the wait.
TEST(Timer, OtherMemberWithoutStartTimeWaitsAndStillClearsAnEarlierTimeUp) {
    rooms::launch::ServerProcess server;
    GamePeer game;
    RemotePeer remote("Ben");
    ASSERT_TRUE(ConnectBoth(game, remote, server.Address()));
    ASSERT_TRUE(JoinRemoteRoom(game, remote, {}));
    game.h.Rt().GetPrefs().SetInt(catalogue::kTimeEnd.key, 1);  // left by the last match

    game.OpenScene(kTimerScene);
    // Thirty steps rather than one, so that a timer starting by itself after a few frames would be
    // caught.
    game.h.Step(30);

    EXPECT_FALSE(TheTimer().startTimer);
    // "-" is the text the scene gives the label, so finding it shows that the timer has not
    // written to it.
    EXPECT_EQ(game.h.At("Label").GetComponent<rt::Text>()->text, "-");
    EXPECT_FALSE(game.h.Rt().GetPrefs().HasKey(catalogue::kTimeEnd.key));
}

// A room can outlive a match, so the first StartTime a member reads may be an old one. The timer
// must keep following the property after it has begun, not read it once.
TEST(Timer, OtherMemberTakesTheStartTimeWhenItArrivesAfterItsTimerBegan) {
    rooms::launch::ServerProcess server;
    GamePeer game;
    RemotePeer remote("Ben");
    ASSERT_TRUE(ConnectBoth(game, remote, server.Address()));
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return std::abs(remote.client.Time() - game.client.Time()) < 1.0; }));
    ASSERT_TRUE(JoinRemoteRoom(game, remote, {{"StartTime", 5.0}}));  // an earlier match's start, still in the room
    game.OpenScene(kTimerScene);
    game.h.Step(3);
    // Makes sure the old start was really taken up. Without this the test could pass by reading
    // only the later value.
    ASSERT_EQ(TheTimer().startTime, 5.0);

    const double start = remote.client.Time() - 20.0;  // this match's, set once the master's timer started
    remote.client.SetRoomProperties({{"StartTime", start}, {"MatchDuration", 100.0}});
    // No scene is opened again in between, so the new start can only come from the running timer
    // noticing the changed property.
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return TheTimer().startTime == start; }));
    game.h.Step();
    EXPECT_TRUE(TheTimer().startTimer);
    EXPECT_EQ(Timer::timer, 100.0);
    EXPECT_GE(TheTimer().timerIncrementValue, 19.0);
    // The match began 20 s ago; the rest up to 30 leaves room for the difference between the
    // clocks and for the time the test itself takes. Counting from the old start of 5.0 is what
    // these two bounds and the start check rule out.
    EXPECT_LT(TheTimer().timerIncrementValue, 30.0);
    EXPECT_EQ(game.h.At("Label").GetComponent<rt::Text>()->text,
              std::to_string(static_cast<int>(TheTimer().timerIncrementValue)));
}

// The reverse of the tests above: here the game is the master, and the remote member must find in
// the room the very start that the game's own timer counts from.
TEST(Timer, MasterPublishesItsStartTimeForTheOtherMember) {
    rooms::launch::ServerProcess server;
    GamePeer game;
    RemotePeer remote("Ben");
    ASSERT_TRUE(ConnectBoth(game, remote, server.Address()));
    ASSERT_TRUE(MeetInRoom(game, remote));

    game.OpenScene(kTimerScene);
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return remote.client.RoomProperties().contains("StartTime"); }));

    EXPECT_TRUE(TheTimer().startTimer);
    EXPECT_EQ(rt::net::AsDouble(remote.client.RoomProperties().at("StartTime")), TheTimer().startTime);
}

// The second call must change nothing and log no error, since the end of a match can be reported
// more than once. The body in this scene is inactive, yet the play layer it refers to must still
// be hidden.
TEST(Timer, EndGameHidesThePlayLayerAndShowsTheScoreboardOnce) {
    GamePeer game;
    game.OpenScene(kTimerScene);
    game.h.Step();
    TheTimer().EndGame();
    TheTimer().EndGame();
    game.h.Step();
    EXPECT_FALSE(game.h.At("Play").ActiveSelf());
    EXPECT_TRUE(game.h.At("Board").ActiveSelf());
    EXPECT_TRUE(game.h.At("Holder").ActiveSelf());
    EXPECT_TRUE(game.h.Errors().empty());
}

TEST(Timer, EndGameWithoutAnyBodyStillShowsTheScoreboard) {
    GamePeer game;
    game.Open(catalogue::kMultiplayer);
    // Bodies are spawned by a PlayerManager, and none was made here. The check guards the point of
    // the test: EndGame must reach the scoreboard without going through a body.
    ASSERT_FALSE(PlayerMulti::playerMulti.IsSet());
    TheTimer().EndGame();
    game.h.Step();
    EXPECT_TRUE(game.h.At("Canvas/ScoreBoard").ActiveSelf());
    EXPECT_TRUE(game.h.At("ScoreManager").ActiveSelf());
    EXPECT_TRUE(game.h.Errors().empty());
}

// ---- scoreboard ----

struct Row {
    std::string rank, name, score;
    bool operator==(const Row&) const = default;
};

std::vector<Row> RowsOf(rt::testing::Harness& h) {
    std::vector<Row> rows;
    // The board has other children too, such as its Leave control, and those without a RowUi are
    // passed over. The order of the children is the order on screen, so the list also shows the
    // ranking.
    for (const rt::GameObject* child : h.At("Canvas/ScoreBoard").Children()) {
        if (const auto* row = child->GetComponent<RowUi>())
            rows.push_back({row->rank->text, row->name->text, row->score->text});
    }
    return rows;
}

struct BoardCase {
    const char* what;
    bool remoteJoins;
    int score1, score2;  // room scores (deaths) of actors 1 and 2
    // Rows are in ranking order while the stored list stays in actor order. In "actor 2 ahead" the
    // board shows Ben's 6 first, but the stored scores still begin with Ann's 1.
    std::vector<Row> rows;
    nlohmann::json stored;
    bool firstLeaves = false;  // Ben makes the room (actor 1) and leaves it: Ann (actor 2) is alone at the end
};

TEST(ScoreBoard, RanksEachMembersKillsFromTheOtherMembersDeaths) {
    const std::vector<BoardCase> cases = {
        {"two members",
         true,
         3,
         5,
         {{"0", "Ann", "5"}, {"1", "Ben", "3"}},
         {{"scores", {{{"name", "Ann"}, {"score", 5}}, {{"name", "Ben"}, {"score", 3}}}}}},
        {"a tie keeps actor 1 on top",
         true,
         4,
         4,
         {{"0", "Ann", "4"}, {"1", "Ben", "4"}},
         {{"scores", {{{"name", "Ann"}, {"score", 4}}, {{"name", "Ben"}, {"score", 4}}}}}},
        {"actor 2 ahead",
         true,
         6,
         1,
         {{"0", "Ben", "6"}, {"1", "Ann", "1"}},
         {{"scores", {{{"name", "Ann"}, {"score", 1}}, {{"name", "Ben"}, {"score", 6}}}}}},
        {"alone: own deaths", false, 2, 0, {{"0", "Ann", "2"}}, {{"scores", {{{"name", "Ann"}, {"score", 2}}}}}},
        {"alone after actor 1 left",
         true,
         0,
         3,
         {{"0", "Ann", "3"}},
         {{"scores", {{{"name", "Ann"}, {"score", 3}}}}},
         true},
    };
    rooms::launch::ServerProcess server;
    for (const BoardCase& c : cases) {
        SCOPED_TRACE(c.what);
        GamePeer game("Ann");
        RemotePeer remote("Ben");
        ASSERT_TRUE(ConnectBoth(game, remote, server.Address()));
        const std::string room = std::string("board ") + c.what;
        if (c.firstLeaves) {
            remote.client.CreateRoom(room, {true, true, 2});
            ASSERT_TRUE(RunUntil(game, &remote, [&] { return remote.client.InRoom(); }));
            // The ledger starts afresh when the room is told joined, which waits for the member list after Joined:
            // the deaths below must come after that.
            auto joined = std::make_shared<bool>(false);
            rt::RoomListener listener;
            listener.joinedRoom = [joined] { *joined = true; };
            game.client.AddListener(std::move(listener));
            game.client.JoinRoom(room);
            ASSERT_TRUE(RunUntil(game, &remote, [&] { return game.client.InRoom() && *joined; }));
        } else if (c.remoteJoins) {
            ASSERT_TRUE(MeetInRoom(game, remote, room));
        } else {
            game.client.CreateRoom(room, {true, true, 2});
            ASSERT_TRUE(RunUntil(game, nullptr, [&] { return game.client.InRoom(); }));
        }
        game.Open(catalogue::kMultiplayer);  // the master's GameResseter zeroes the scores first
        // The deaths behind the scores, as the bodies' owners would announce them: the board shows a score only as
        // far as announced deaths explain it.
        auto& ledger = *multiplayer::Ledger(game.h.Rt());
        for (int actor = 1; actor <= 2; ++actor) {
            for (int death = 0; death < 6; ++death)
                ledger.DeathAnnounced(actor);
        }
        game.h.Rt().GetPrefs().SetString(catalogue::kScores.key, R"({"scores":[{"name":"stale","score":9}]})");
        if (c.firstLeaves) {
            game.client.SetScore(c.score2);
            remote.client.LeaveRoom();
            ASSERT_TRUE(RunUntil(
                game, &remote, [&] { return game.client.Members().size() == 1 && game.client.Score(2) == c.score2; }));
        } else {
            game.client.SetScore(c.score1);
            if (c.remoteJoins) {
                // The master's reset went out before its own score: once the other member sees that score, the reset
                // is behind it at the server and cannot overwrite the other member's score that follows.
                ASSERT_TRUE(RunUntil(game, &remote, [&] { return remote.client.Score(1) == c.score1; }));
                remote.client.SetScore(c.score2);
            }
            ASSERT_TRUE(RunUntil(game, &remote, [&] {
                return game.client.Score(1) == c.score1 && (!c.remoteJoins || game.client.Score(2) == c.score2);
            }));
        }

        TheTimer().EndGame();
        game.h.Step();

        EXPECT_EQ(RowsOf(game.h), c.rows);
        EXPECT_EQ(nlohmann::json::parse(game.h.Rt().GetPrefs().GetString(catalogue::kScores.key, "{}")), c.stored);
        game.h.Step(5);
        EXPECT_EQ(RowsOf(game.h).size(), c.rows.size());  // built once
    }
}

// The stored text is in place before the scene opens, so a manager that loaded it would start with
// the "old" entry. After one AddScore the stored text must hold Ann alone, which shows that the
// stale entry was replaced and not added to.
TEST(ScoreManager, StartsEmptyEvenWithStaleStoredScores) {
    GamePeer game;
    game.h.Rt().GetPrefs().SetString(catalogue::kScores.key, R"({"scores":[{"name":"old","score":7}]})");
    game.OpenScene(R"({ "name": "Multiplayer", "objects": [
      { "name": "Holder", "components": [ {"type": "ScoreManager"} ] } ] })");
    auto& manager = *game.h.At("Holder").GetComponent<ScoreManager>();
    EXPECT_TRUE(manager.sd.scores.empty());
    manager.AddScore(Score("Ann", 2.0f));
    EXPECT_EQ(manager.GetHighScores().size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(game.h.Rt().GetPrefs().GetString(catalogue::kScores.key, "{}")),
              nlohmann::json({{"scores", {{{"name", "Ann"}, {"score", 2}}}}}));
}

// Refusal is all or nothing: one bad entry gives no data at all, not a shortened list. An absent
// "scores" key is not an error and reads as an empty list, while a wrong type is one.
TEST(ScoreData, ReadsTheStoredFormAndRefusesAnythingMalformed) {
    struct Case {
        const char* text;
        bool ok;
        size_t entries;
    };
    // Values are not converted, so the score "2" in quotes is refused, as is the number 1 for a
    // name. 1e300 is valid JSON but far beyond the largest float, about 3.4e38, and a score is a
    // float.
    const std::vector<Case> cases = {
        {"{}", true, 0},
        {R"({"scores":[]})", true, 0},
        {R"({"scores":[{"name":"A","score":2},{"name":"B","score":0.5}]})", true, 2},
        {"not json", false, 0},
        {"[]", false, 0},
        {R"({"scores":3})", false, 0},
        {R"({"scores":[7]})", false, 0},
        {R"({"scores":[{"name":1,"score":2}]})", false, 0},
        {R"({"scores":[{"name":"A"}]})", false, 0},
        {R"({"scores":[{"name":"A","score":"2"}]})", false, 0},
        {R"({"scores":[{"name":"A","score":1e300}]})", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto data = ScoreData::FromJson(c.text, error);
        // Must stop the row on a mismatch. The error text goes with the result: filled when the
        // text is refused, empty when it is accepted.
        ASSERT_EQ(data.has_value(), c.ok);
        EXPECT_EQ(error.empty(), c.ok);
        if (data) {
            EXPECT_EQ(data->scores.size(), c.entries);
        }
    }
    // The way there and back: what ToJson writes, FromJson must accept, with order, names and
    // values kept.
    ScoreData data;
    data.scores = {Score("Ann", 5.0f), Score("Ben", 3.0f)};
    std::string error;
    const auto back = ScoreData::FromJson(data.ToJson(), error);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->scores.size(), 2u);
    EXPECT_EQ(back->scores[0].name, "Ann");
    EXPECT_EQ(back->scores[1].score, 3.0f);
}

// Runs once with a room of one, where actor 2 does not exist and must be passed over without an
// error, and once with both members.
TEST(GameResseter, ZeroesTheMembersRoomScoresAndSkipsAMissingActor) {
    rooms::launch::ServerProcess server;
    for (const bool remoteJoins : {false, true}) {
        SCOPED_TRACE(remoteJoins ? "two members" : "actor 2 missing");
        GamePeer game;
        RemotePeer remote("Ben");
        ASSERT_TRUE(ConnectBoth(game, remote, server.Address()));
        const std::string room = remoteJoins ? "reset two" : "reset one";
        if (remoteJoins) {
            ASSERT_TRUE(MeetInRoom(game, remote, room));
            remote.client.SetScore(3);
        } else {
            game.client.CreateRoom(room, {true, true, 2});
            ASSERT_TRUE(RunUntil(game, nullptr, [&] { return game.client.InRoom(); }));
        }
        game.client.SetScore(4);
        // The scores must be seen as 4 and 3 first. Otherwise the zeros awaited below could be
        // those of a fresh room and not the work of the reset.
        ASSERT_TRUE(RunUntil(game, &remote,
                             [&] { return game.client.Score(1) == 4 && (!remoteJoins || game.client.Score(2) == 3); }));

        game.OpenScene(R"({ "name": "Multiplayer", "objects": [ { "name": "Reset",
          "components": [ {"type": "GameResseter"} ] } ] })");
        // With one member, Score(2) reads 0 from the start, so the wait is really for actor 1.
        // With two, both have to fall to zero.
        ASSERT_TRUE(RunUntil(game, &remote, [&] { return game.client.Score(1) == 0 && game.client.Score(2) == 0; }));
        if (remoteJoins) {
            // Asks the remote member too, which shows that the reset went through the server and
            // did not stay in the game's own copy.
            ASSERT_TRUE(RunUntil(game, &remote, [&] { return remote.client.Score(2) == 0; }));
        }
        game.h.Step(10);
        EXPECT_EQ(game.client.Score(1), 0);
        EXPECT_EQ(game.client.Score(2), 0);  // zeroed once, not twice
        EXPECT_TRUE(game.h.Errors().empty());
    }
}

// ---- a match on the real match scene, the remote member the master ----

// The remote member creates the room with `properties` (so it is the master); the game joins, opens the match scene
// and makes its PlayerManager, as its room manager would, which spawns its body.
class RealMatch : public ::testing::Test {
protected:
    void Start(const rt::net::Properties& properties) {
        ASSERT_TRUE(ConnectBoth(game, remote, server.Address()));
        ASSERT_TRUE(RunUntil(game, &remote, [&] { return std::abs(remote.client.Time() - game.client.Time()) < 1.0; }));
        ASSERT_TRUE(JoinRemoteRoom(game, remote, properties));
        game.Open(catalogue::kMultiplayer);
        game.client.Instantiate("NetworkTemplates/PlayerManager", {}, 0);
        // The remote member (and so the server) knows of the body before the test calls on it.
        ASSERT_TRUE(RunUntil(game, &remote, [&] { return remote.client.Objects().contains(OwnBodyView()); }));
    }
    int OwnBodyView() {
        for (const auto& [view, object] : game.client.Objects()) {
            if (object.path == "NetworkTemplates/PlayerMultiplayer" && object.owner == game.client.LocalActor())
                return view;
        }
        return 0;
    }
    bool Shows(const std::string& path) { return game.h.At(path).ActiveSelf(); }
    /// The remote member's manager and body (at the right-hand spawn point, facing the right-hand wall); its view.
    int RemoteBody() {
        const int manager = remote.client.Instantiate("NetworkTemplates/PlayerManager", {}, 0);
        const int body =
            remote.client.Instantiate("NetworkTemplates/PlayerMultiplayer", {8, -4.5f, 0}, 0, 0, {manager});
        EXPECT_TRUE(RunUntil(game, &remote, [&] { return game.client.LocalObject(body) != nullptr; }));
        game.h.Step(2);
        return body;
    }
    /// Waits until every call the remote member sent so far has reached this game: a call of its own comes back.
    void Barrier() {
        const size_t before = remote.rpcs.size();
        remote.client.Rpc(OwnBodyView(), "Barrier", {}, false, true);
        ASSERT_TRUE(RunUntil(game, &remote, [&] { return remote.rpcs.size() > before; }));
        game.h.Step(2);
    }

    // A dropped master is noticed within half a second; a drop's rejoin window is as short.
    rooms::launch::ServerProcess server{{"--peer-timeout-ms", "500", "--rejoin-seconds", "0.5"}};
    // Declared after the server and so destroyed before it, as members go in reverse order: the
    // peers close while the server is still running.
    GamePeer game{"Ann"};
    RemotePeer remote{"Ben"};
};

// The remaining member must carry on with the start already in the room. If it fixed a new one on
// becoming master, the match would begin again from zero for it.
TEST_F(RealMatch, TheMastersDropMidMatchStillEndsTheMatchOnTheOtherMemberWithItsScoreboard) {
    Start({{"MatchDuration", 3.0}});  // no start yet: the master's timer has not run
    game.h.Step(5);
    EXPECT_FALSE(TheTimer().startTimer);
    const double start = remote.client.Time();
    remote.client.SetRoomProperties({{"StartTime", start}});
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return TheTimer().startTimer; }));
    EXPECT_EQ(TheTimer().startTime, start);

    remote.client.DropWithoutGoodbye();  // the master's game is gone without a word
    ASSERT_TRUE(RunUntil(
        game, nullptr, [&] { return Shows("Canvas/ScoreBoard"); }, 10.0));
    EXPECT_TRUE(game.client.IsMasterClient());  // handed on mid-match …
    EXPECT_EQ(TheTimer().startTime, start);     // … and the match kept its start
    EXPECT_EQ(rt::net::AsDouble(game.client.RoomProperties().at("StartTime")), start);
    EXPECT_FALSE(Shows("Canvas/Play"));
    // The match lasts 3 s, so the last label is at least 3. It may be higher, since the end is
    // noticed on the first step after the limit. The label is read although the play layer above
    // it is hidden.
    EXPECT_GE(std::stoi(game.h.At("Canvas/Play/TimerLabel").GetComponent<rt::Text>()->text), 3);
    EXPECT_FALSE(Shows("Canvas/OpponentLeft"));  // a drop is no leave
}

// With the old master gone there is nobody else to supply a start, so the game has to publish one
// once it becomes master. Otherwise its timer would wait forever, as it does for a member that is
// not the master.
TEST_F(RealMatch, ANewMasterWithoutAStartFixesItSoTheMatchStillEnds) {
    Start({{"MatchDuration", 1.0}});
    remote.client.DropWithoutGoodbye();  // before its timer ever published a start
    ASSERT_TRUE(RunUntil(
        game, nullptr, [&] { return Shows("Canvas/ScoreBoard"); }, 10.0));
    EXPECT_TRUE(game.client.IsMasterClient());
    EXPECT_TRUE(game.client.RoomProperties().contains("StartTime"));
}

TEST_F(RealMatch, OnlyTheBodysOwnerEndsTheMatchThroughIt) {
    Start({{"MatchDuration", 300.0}, {"StartTime", 0.0}});
    const int own = OwnBodyView();
    remote.client.Rpc(own, "endGame", {}, false);  // another member's call on this member's body
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return !game.h.Errors().empty(); }));
    EXPECT_THAT(game.h.Errors().back(), ::testing::HasSubstr("endGame from actor 1, not the body's owner, ignored"));
    game.h.Step(3);
    EXPECT_FALSE(Shows("Canvas/ScoreBoard"));
    EXPECT_TRUE(Shows("Canvas/Play"));

    // The remote member's own body ending the match is the match end once this member's own time is nearly up too
    // (here 1.5 s before this member's own timer would end it).
    const int theirs = RemoteBody();
    remote.client.SetRoomProperties({{"StartTime", remote.client.Time() - 298.5}});
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return TheTimer().timerIncrementValue > 298.0; }));
    remote.client.Rpc(theirs, "endGame", {}, false);
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return Shows("Canvas/ScoreBoard"); }));
    EXPECT_LT(TheTimer().timerIncrementValue, 300.0) << "ended by the call, not by this member's own timer";
}

TEST_F(RealMatch, AHitOfLessThanOneChangesNothing) {
    Start({{"MatchDuration", 300.0}, {"StartTime", 0.0}});
    const int own = OwnBodyView();
    remote.client.Rpc(RemoteBody(), "Instantiation", {}, true, false, 1);  // the shot whose hit the last one is
    auto& health = *game.client.LocalObject(own)->GetComponent<PlayerHealthMulti>();
    for (const int damage : {0, -1, -1000000})
        remote.client.Rpc(own, "RPC_TakeDamge", {damage}, false);
    remote.client.Rpc(own, "RPC_TakeDamge", {25}, false);  // delivered after the others, in order
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return health.currentHealth != 100.0f; }));
    EXPECT_EQ(health.currentHealth, 75.0f);
}

TEST_F(RealMatch, TheOtherMemberMovesThisMembersScoreOnlyByOneDeath) {
    Start({{"MatchDuration", 300.0}, {"StartTime", 0.0}});
    const int self = game.client.LocalActor();
    // Each of these is refused on its own, so four errors are expected. Even 2 is too much: one
    // call may add exactly one death.
    for (const int delta : {-5, 0, 2, 1000000})
        remote.client.AddScore(self, delta);
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return remote.errors.size() == 4; }));
    EXPECT_EQ(remote.errors, std::vector<int>(4, static_cast<int>(rt::net::ErrorCode::NotAllowed)));
    remote.client.AddScore(self, 1);  // one death, as the game counts it
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return game.client.Score(self) == 1; }));
    // A few more steps would bring out any refused amount that still arrived late.
    game.h.Step(3);
    EXPECT_EQ(game.client.Score(self), 1);
}

// A hostile other member (the master, here) calling what its game never would: nothing changes on this member's game,
// and its scoreboard shows what happened.
TEST_F(RealMatch, AHostileMembersCallsChangeNothingOnThisMembersGameOrScoreboard) {
    Start({{"MatchDuration", 300.0}, {"StartTime", 0.0}});
    const int own = OwnBodyView();
    const int self = game.client.LocalActor();
    const int theirs = RemoteBody();
    const int them = remote.client.LocalActor();
    auto& health = *game.client.LocalObject(own)->GetComponent<PlayerHealthMulti>();
    const auto shots = [&] { return CountObjects(game.h.Rt(), "Bullet2"); };
    game.h.Step(60);  // the shots of the body's start are gone

    const std::vector<std::pair<const char*, std::function<void()>>> cheats = {
        {"hits no shot made, of any size",
         [&] {
             for (const int damage : {1000000, 1000000, 1000000, 1000000, 1000000, 25, 50, 100})
                 remote.client.Rpc(own, "RPC_TakeDamge", {damage}, false);
         }},
        {"this member's deaths scored without a death",
         [&] {
             for (int i = 0; i < 50; ++i)
                 remote.client.AddScore(self, 1);
         }},
        {"its own deaths set at will", [&] { remote.client.SetScore(std::numeric_limits<int>::min()); }},
        {"a death of this member's body announced for it",
         [&] { remote.client.Rpc(own, "RPC_PlayerKilled", {}, true); }},
        {"the match ended early through its own body", [&] { remote.client.Rpc(theirs, "endGame", {}, false); }},
        {"shots as calls made every frame, and through this member's gun",
         [&] {
             for (int i = 0; i < 50; ++i)
                 remote.client.FrameCall(theirs, "Instantiation", {}, 1);
             remote.client.Rpc(own, "Instantiation", {}, true, false, 1);
         }},
    };
    for (const auto& [what, cheat] : cheats) {
        SCOPED_TRACE(what);
        cheat();
        Barrier();
        EXPECT_EQ(health.currentHealth, 100.0f);
        EXPECT_EQ(shots(), 0);
        EXPECT_FALSE(Shows("Canvas/ScoreBoard"));
        EXPECT_EQ(multiplayer::CheckedScore(game.h.Rt(), self), 0);
        EXPECT_EQ(multiplayer::CheckedScore(game.h.Rt(), them), 0);
    }
    EXPECT_TRUE(game.client.InRoom());
    EXPECT_EQ(game.client.Score(self), 50) << "the room holds what was sent; this game does not take it";

    // The match ends as its time runs out, and the board shows no kill for either member.
    remote.client.SetRoomProperties({{"StartTime", remote.client.Time() - 301.0}});
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return Shows("Canvas/ScoreBoard"); }));
    game.h.Step();
    EXPECT_EQ(RowsOf(game.h), (std::vector<Row>{{"0", "Ben", "0"}, {"1", "Ann", "0"}}));  // a tie: actor 1 first
}

// What an honest other member does still counts: hits of its shots (one shot seen hitting on both members costs
// twice), a burst of shots and their hits arriving at once, a shot landing after its shooter's body has gone, the
// compressor's touch seen on the other member, a death and its score.
TEST_F(RealMatch, AnHonestMembersShotsHitsAndKillsCountAsBefore) {
    Start({{"MatchDuration", 300.0}, {"StartTime", 0.0}});
    const int own = OwnBodyView();
    const int self = game.client.LocalActor();
    int theirs = RemoteBody();
    auto* health = game.client.LocalObject(own)->GetComponent<PlayerHealthMulti>();
    const auto hit = [&](int damage, float left) {
        remote.client.Rpc(own, "RPC_TakeDamge", {damage}, false);
        ASSERT_TRUE(RunUntil(game, &remote, [&] { return health->currentHealth == left; })) << health->currentHealth;
    };
    // One shot, seen hitting on both members: twice its damage; a third hit is more than the shot explains.
    remote.client.Rpc(theirs, "Instantiation", {}, true, false, 1);
    hit(25, 75.0f);
    hit(25, 50.0f);
    remote.client.Rpc(own, "RPC_TakeDamge", {25}, false);
    // The shooter fires again and its body is gone before the hit lands.
    remote.client.Rpc(theirs, "Instantiation", {}, true, false, 1);
    remote.client.Destroy(theirs);
    hit(25, 25.0f);
    // The compressor's touch, seen on the other member: a death, announced once and scored once.
    const auto deaths = [&] {
        return std::count_if(remote.rpcs.begin(), remote.rpcs.end(),
                             [](const rt::RpcCall& c) { return c.name == "RPC_PlayerKilled"; });
    };
    remote.client.Rpc(own, "RPC_TakeDamge", {101}, false);
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return deaths() == 1; }));
    remote.client.AddScore(self, 1);  // the other member's game scores the announced death
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return multiplayer::CheckedScore(game.h.Rt(), self) == 1; }));

    // The next body: a rifle held down, its shots and their hits arriving together.
    ASSERT_TRUE(RunUntil(
        game, &remote, [&] { return OwnBodyView() != 0 && OwnBodyView() != own; }, 8.0));
    const int next = OwnBodyView();
    health = game.client.LocalObject(next)->GetComponent<PlayerHealthMulti>();
    theirs = RemoteBody();
    for (int i = 0; i < 3; ++i)
        remote.client.Rpc(theirs, "Instantiation", {}, true, false, 2);
    for (int i = 0; i < 3; ++i)
        remote.client.Rpc(next, "RPC_TakeDamge", {25}, false);
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return health->currentHealth == 25.0f; }));
}

// One way for the opponent to go, and whether the player is to be told. The action is stored as a
// function so that every way runs through the same test.
struct LeaveCase {
    const char* how;
    std::function<void(RemotePeer&)> leave;
    bool announced;
    // googletest finds this by argument-dependent lookup and prints the name of the way in its
    // messages; a std::function has no readable form of its own.
    friend void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.how; }
};

// RealMatch already derives from Test, so only the parameter interface is added. Using
// TestWithParam here would bring in Test a second time.
class OpponentLeaving : public RealMatch, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(OpponentLeaving, IsAnnouncedOnlyWhenOnPurposeWithTheWayBackToTheMenu) {
    Start({{"MatchDuration", 300.0}, {"StartTime", 0.0}});  // the server's clock started with the test
    GetParam().leave(remote);
    // All three ways end with one member in the room, but a drop takes longest, as the server must
    // first miss the peer for 500 ms.
    ASSERT_TRUE(RunUntil(
        game, &remote, [&] { return game.client.Members().size() == 1; }, 10.0));
    game.h.Step(3);
    // Fatal on purpose: the steps below press a control on this panel, which makes sense only if
    // it is shown as expected.
    ASSERT_EQ(Shows("Canvas/OpponentLeft"), GetParam().announced);
    // The match's own rules stay: the timer runs, no scoreboard.
    EXPECT_TRUE(TheTimer().startTimer);
    EXPECT_FALSE(Shows("Canvas/ScoreBoard"));
    EXPECT_TRUE(Shows("Canvas/Play"));
    // After a drop there is no panel and so no control to press; the checks above are all that
    // applies.
    if (!GetParam().announced) return;
    EXPECT_EQ(game.h.At("Canvas/OpponentLeft/Message").GetComponent<rt::Text>()->text, "Ben left the match");
    game.h.At("Canvas/OpponentLeft/MainMenu").GetComponent<rt::Button>()->Click();
    ASSERT_TRUE(RunUntil(game, nullptr, [&] { return game.h.Rt().Scenes().Active().Index() == catalogue::kLoading; }));
    EXPECT_FALSE(game.client.InRoom());
}

// The name of each way becomes part of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Ways, OpponentLeaving,
                         ::testing::Values(LeaveCase{"LeaveRoom", [](RemotePeer& r) { r.client.LeaveRoom(); }, true},
                                           LeaveCase{"Goodbye", [](RemotePeer& r) { r.client.Disconnect(); }, true},
                                           LeaveCase{"Drop", [](RemotePeer& r) { r.client.DropWithoutGoodbye(); },
                                                     false}),
                         [](const auto& info) { return std::string(info.param.how); });

// ---- pause and the ways back ----

TEST(PauseM, PausingShowsThePanelAndTheMatchGoesOn) {
    GamePeer game;
    game.Open(catalogue::kMultiplayer);
    auto& pause = *game.h.At("Canvas/Play/Pause").GetComponent<PauseM>();
    const double before = TheTimer().timerIncrementValue;
    pause.PauseButton();
    game.h.Step(3);
    EXPECT_TRUE(game.h.At("Canvas/Paused").ActiveSelf());
    EXPECT_TRUE(game.h.At("Canvas/Play").ActiveSelf());
    EXPECT_EQ(game.h.Rt().GetClock().TimeScale(), 1.0f);
    EXPECT_GT(TheTimer().timerIncrementValue, before);
    pause.Resume();
    EXPECT_FALSE(game.h.At("Canvas/Paused").ActiveSelf());
}

// Both ways out must disconnect and end the RoomManager; they differ in the last step. Quit asks
// the program to close and stays in the match scene, while MainMenu loads the loading scene.
TEST(PauseM, MainMenuAndQuitDisconnectEndTheRoomManagerAndLeave) {
    rooms::launch::ServerProcess server;
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "Quit" : "MainMenu");
        GamePeer game;
        RemotePeer remote("Ben");
        ASSERT_TRUE(ConnectBoth(game, remote, server.Address()));
        ASSERT_TRUE(MeetInRoom(game, remote, quit ? "quit" : "menu"));
        game.Open(catalogue::kMultiplayer);
        // Holding a shared pointer keeps the component's memory after its object is destroyed, so
        // it can still be asked about that below.
        auto manager = game.h.Rt().CreateObject("RoomManager").AddComponent<RoomManager>().shared_from_this();
        ASSERT_TRUE(RoomManager::InstanceRoomManger.Alive());
        auto& pause = *game.h.At("Canvas/Play/Pause").GetComponent<PauseM>();

        if (quit) {
            pause.Quit();
        } else {
            pause.MainMenu();
        }
        // Checked before any step is run: the connection must be closed by the time the call
        // returns. The scene change and the destruction are looked at only after the next step.
        EXPECT_FALSE(game.client.IsConnected());
        game.h.Step();

        EXPECT_TRUE(manager->IsDestroyed());
        EXPECT_EQ(game.h.Rt().QuitRequested(), quit);
        EXPECT_EQ(game.h.Rt().Scenes().Active().Index(), quit ? catalogue::kMultiplayer : catalogue::kLoading);
        // The remote member must see the room shrink too, which shows that the server learned of
        // the departure.
        EXPECT_TRUE(RunUntil(game, &remote, [&] { return remote.client.Members().size() == 1; }));
    }
}

// Counts those kept across scene loads. One that is being destroyed may still be among the roots,
// so it is left out; otherwise a duplicate on its way out would be counted.
int SurvivingScoreBoardButtons(rt::testing::Harness& h) {
    int count = 0;
    for (const rt::GameObject* root : h.Rt().Scenes().Survivors().Roots()) {
        if (!root->IsDestroying() && root->GetComponent<ScoreBoardButtons>()) ++count;
    }
    return count;
}

// Every opening of the match scene brings another of these objects, and one that outlives its
// scene still reacts when a room is left. If duplicates piled up, a single leave would load the
// menu several times.
TEST(ScoreBoardButtons, AfterTwoMatchesOneSurvivorLoadsTheMenuWhenARoomIsLeftLater) {
    rooms::launch::ServerProcess server;
    GamePeer game;
    RemotePeer remote("Ben");
    ASSERT_TRUE(ConnectBoth(game, remote, server.Address()));
    ASSERT_TRUE(MeetInRoom(game, remote));
    game.Open(catalogue::kMultiplayer);
    game.Open(catalogue::kMultiplayer);  // a second match in the same run
    game.h.Step();
    EXPECT_EQ(SurvivingScoreBoardButtons(game.h), 1);

    game.OpenScene(R"({ "name": "Elsewhere", "objects": [] })");  // a later scene, say the lobby's room panel
    int loads = 0;
    // Registered only now, so that the earlier openings are not counted.
    game.h.Rt().Scenes().OnSceneLoaded([&](int index, const std::string&) { loads += index == catalogue::kLoading; });
    game.client.LeaveRoom();
    ASSERT_TRUE(RunUntil(game, &remote, [&] { return game.h.Rt().Scenes().Active().Index() == catalogue::kLoading; }));
    // The wait ends at the first load; these steps give a second one the chance to happen before
    // the count is checked.
    game.h.Step(10);
    EXPECT_EQ(loads, 1);
}

// Without a room there is no leaving to react to, so the control must load the menu directly
// instead of waiting for that event.
TEST(ScoreBoardButtons, MainMenuOutsideARoomLoadsTheMenuItself) {
    GamePeer game;
    game.Open(catalogue::kMultiplayer);
    auto manager = game.h.Rt().CreateObject("RoomManager").AddComponent<RoomManager>().shared_from_this();
    game.h.At("ScoreBoardButtons").GetComponent<ScoreBoardButtons>()->MainMenu();
    game.h.Step();
    EXPECT_TRUE(manager->IsDestroyed());
    EXPECT_EQ(game.h.Rt().Scenes().Active().Index(), catalogue::kLoading);
}

TEST(ConnectionLostPanel, ALostConnectionShowsThePanelAndItsControlReachesTheMenu) {
    // Held by pointer so that the test can end the server while both peers are still in use.
    auto server = std::make_unique<rooms::launch::ServerProcess>();
    GamePeer game;
    RemotePeer remote("Ben");
    ASSERT_TRUE(ConnectBoth(game, remote, server->Address()));
    ASSERT_TRUE(MeetInRoom(game, remote));
    game.Open(catalogue::kMultiplayer);
    game.h.Step();

    // Destroying the server's object takes the server away in the middle of the match, which both
    // peers see as a lost connection.
    server.reset();
    ASSERT_TRUE(RunUntil(
        game, nullptr, [&] { return game.h.At("Canvas/ConnectionLost").ActiveSelf(); }, 15.0));
    game.h.Step(5);
    // Losing the connection may only show the panel. The change of scene is left to the player's
    // press on its control.
    EXPECT_EQ(game.h.Rt().Scenes().Active().Index(), catalogue::kMultiplayer);  // nothing yanks the player away

    auto* button = game.h.At("Canvas/ConnectionLost/MainMenu").GetComponent<rt::Button>();
    ASSERT_NE(button, nullptr);
    button->Click();
    game.h.Step();
    EXPECT_EQ(game.h.Rt().Scenes().Active().Index(), catalogue::kLoading);
}

// Scripts and the body template find these objects by path, so a rename in the scene would still
// load and fail only when the object is looked up. A path changed here has to be changed where it
// is used as well.
TEST(MatchScene, HoldsThePathsTheBodyTemplateAndScriptsAddress) {
    GamePeer game;
    game.Open(catalogue::kMultiplayer);
    // The space at the end of "Shoot Joystick " belongs to the object's name; trimming it would
    // make the lookup fail.
    for (const char* path :
         {"Canvas/Play/Healthbar", "Canvas/Play/Fixed Joystick", "Canvas/Play/Arrows/ArrowLeft",
          "Canvas/Play/Arrows/ArrowRight", "Canvas/Play/Jump Joystick", "Canvas/Play/Shoot Joystick ",
          "Canvas/Play/TimerLabel", "Canvas/Play/Kills", "Canvas/Play/Pause", "Canvas/Paused/Resume",
          "Canvas/Paused/MainMenu", "Canvas/Paused/Quit", "Canvas/ScoreBoard/Leave", "Canvas/ConnectionLost/MainMenu",
          "Maps/Map1", "Maps/Map2", "SpawnManager", "Timer", "Audio"}) {
        // Not fatal, so a single run reports every missing path by name.
        EXPECT_NE(game.h.Rt().FindPath(path), nullptr) << path;
    }
    EXPECT_EQ(game.h.At("Canvas/Play/Healthbar").tag, "Healthbar");
    EXPECT_TRUE(game.h.At("Maps/Map1").ActiveSelf());  // no choice in this run: the first map
    EXPECT_FALSE(game.h.At("Maps/Map2").ActiveSelf());
    EXPECT_FALSE(game.h.At("Canvas/ScoreBoard").ActiveSelf());
    EXPECT_FALSE(game.h.At("Canvas/Paused").ActiveSelf());
    EXPECT_FALSE(game.h.At("Canvas/ConnectionLost").ActiveSelf());
    // Fatal because the text of this object is read through its component below.
    ASSERT_NE(game.h.Rt().FindPath("Canvas/Reconnecting/Message"), nullptr);
    EXPECT_FALSE(game.h.At("Canvas/Reconnecting").ActiveSelf());
    EXPECT_EQ(game.h.At("Canvas/Reconnecting/Message").GetComponent<rt::Text>()->text, "Reconnecting\u2026");
    EXPECT_TRUE(game.h.Errors().empty());
}

}  // namespace
}  // namespace duel::testing
