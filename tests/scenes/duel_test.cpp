// A whole duel as two players play it: a real runfire-rooms process and two headless runfire clients paced to real
// time, each driven by its own input script, from the lobby through a 100-second match to the menu again, or to the
// scoreboard of the one left when the other's process is killed mid-match.
#include "support/launch/launch.h"

#include "duel_sides.h"
#include "harness.h"
#include "headless_run.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

using nlohmann::json;

constexpr int kFps = 60;
constexpr int kStartFrame = 420;        // the master starts the match 7 s in
constexpr int kMatchSeconds = 100;      // the lowest duration, the lobby's first value
constexpr int kScoreboardFrame = 6720;  // 112 s: the time is up on both
constexpr int kAnnLeaves = 6780, kBenLeaves = 6800;
constexpr int kLastFrame = 7200;
constexpr int kWatchFrom = 700, kWatchTo = 1495, kWatchStep = 15;  // the kill and the respawn

class Duel : public ::testing::Test {
protected:
    std::filesystem::path root = MakeTempDir("runfire-duel");
    Side ann = MakeSide("Ann", root / "ann", 1, kLastFrame);
    Side ben = MakeSide("Ben", root / "ben", 2, kLastFrame);

    void TearDown() override {
        if (!HasFailure()) std::filesystem::remove_all(root);
    }
};

TEST_F(Duel, TwoPlayersMeetFightAMatchAndGoBackToTheMenu) {
    // The lobby: Ann names herself and creates "duel"; Ben finds it in his list and joins; Ann picks map 2, runs the
    // duration up and down again to 100, and starts.
    MeetInARoom(ann, ben);
    ann.Click(360, "Canvas/Room/Timer/Raise");
    ann.Click(380, "Canvas/Room/Timer/Lower");
    ann.Click(kStartFrame, "Canvas/Room/Start");
    ann.dumpFrames.push_back(kStartFrame - 10);
    ben.dumpFrames.push_back(kStartFrame - 10);

    // The match: Ann walks to the left wall, Ben to the right one; Ann turns right and fires along the floor.
    TakeWalls(ann, ben, 480);
    ann.At(740, {{"press", "Shoot Joystick "}});
    ann.At(1000, {{"release", "Shoot Joystick "}});
    ann.DumpEvery(kWatchFrom, kWatchTo, kWatchStep);
    ben.DumpEvery(kWatchFrom, kWatchTo, kWatchStep);

    // The end: the scoreboard on both; each leaves from it.
    ann.dumpFrames.push_back(kScoreboardFrame);
    ben.dumpFrames.push_back(kScoreboardFrame);
    ann.Click(kAnnLeaves, "Canvas/ScoreBoard/Leave");
    ben.Click(kBenLeaves, "Canvas/ScoreBoard/Leave");
    ann.DumpEvery(kAnnLeaves + 1, kAnnLeaves + 60, 2);
    ben.DumpEvery(kBenLeaves + 1, kBenLeaves + 60, 2);

    ann.Prepare();
    ben.Prepare();
    rooms::launch::ServerProcess server;
    const std::string both = "(" + ann.Command(server.Address()) + ") & (" + ben.Command(server.Address()) + "); wait";
    ASSERT_EQ(std::system(both.c_str()), 0) << ReadText(ann.dir / "err.txt") << ReadText(ben.dir / "err.txt");

    // Both entered the match on map 2, with the room's duration.
    const json annAtStart = ann.Read(kStartFrame - 10);
    EXPECT_EQ(Label(annAtStart, "Canvas/Room/Timer/Value"), "100");
    EXPECT_EQ(Label(annAtStart, "Canvas/Room/Members/Ben/Label"), "Ben");
    for (const Side* side : {&ann, &ben}) {
        const json inMatch = side->Read(kWatchFrom);
        EXPECT_EQ(inMatch["scene"]["name"], "Multiplayer") << side->name;
        EXPECT_TRUE(DumpedObject(inMatch, "Maps/Map2")["active"].get<bool>()) << side->name;
        EXPECT_FALSE(DumpedObject(inMatch, "Maps/Map1")["active"].get<bool>()) << side->name;
        EXPECT_EQ(WithComponent(inMatch, "PlayerMulti").size(), 2u) << side->name << ": its own body and the other's";
        // Only the other's body is labelled, with the other's nickname.
        std::vector<std::string> shownNames;
        for (const auto& object : inMatch["objects"]) {
            if (object["path"] != "PlayerMultiplayer/Name/Text" || !object["activeInHierarchy"].get<bool>()) continue;
            for (const auto& component : object["components"]) {
                if (component["type"] == "Text") shownNames.push_back(component["fields"]["text"].get<std::string>());
            }
        }
        EXPECT_EQ(shownNames, std::vector<std::string>{side == &ann ? "Ben" : "Ann"}) << side->name;
    }

    // The kill: one death of Ben's body, counted once on Ann's side, Ben's room score 1 on both.
    const std::string benLog = ben.Log();
    const std::string annLog = ann.Log();
    EXPECT_EQ(Count(benLog, " Died\n"), 1u) << "see " << ben.dir / "run.log";
    EXPECT_EQ(Count(annLog, " Died\n"), 0u);
    // Each shot is flown on both members and hits Ben's body on both: every hit forwards 25, four make the 100.
    EXPECT_EQ(Count(annLog, " info PlayerMultiplayer\n") + Count(benLog, " info PlayerMultiplayer\n"), 4u);
    const json annLater = ann.Read(kWatchTo);
    const json benLater = ben.Read(kWatchTo);
    EXPECT_EQ(annLater["statics"]["PlayerHealthMulti.scoreIntPlayer1"], 1);
    EXPECT_EQ(benLater["statics"]["PlayerHealthMulti.scoreIntPlayer1"], 0);

    // Ben's body was gone for 5 seconds between two dumps, then back.
    std::optional<int> gone, back;
    for (int frame = kWatchFrom; frame <= kWatchTo; frame += kWatchStep) {
        const size_t bodies = WithComponent(ben.Read(frame), "PlayerMulti").size();
        if (!gone && bodies == 1) gone = frame;
        if (gone && !back && bodies == 2) back = frame;
    }
    ASSERT_TRUE(gone && back) << "Ben's body did not die and come back between frames " << kWatchFrom << " and "
                              << kWatchTo;
    EXPECT_NEAR((*back - *gone) / double(kFps), 5.0, 0.6);

    // While his body is gone Ben reads when it comes back, counting down, and not once it is back; Ann sees Ben's
    // body burst where it died.
    std::vector<int> countdown;
    for (int frame = *gone; frame < *back; frame += kWatchStep) {
        const json dump = ben.Read(frame);
        EXPECT_TRUE(DumpedObject(dump, "Canvas/Respawn")["activeInHierarchy"].get<bool>()) << frame;
        const std::string text = Label(dump, "Canvas/Respawn/Message");
        const std::string prefix = "You died \u2014 back in ";
        ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
        countdown.push_back(std::stoi(text.substr(prefix.size())));
    }
    ASSERT_FALSE(countdown.empty());
    EXPECT_EQ(countdown.front(), 5);
    EXPECT_TRUE(std::is_sorted(countdown.rbegin(), countdown.rend())) << "the seconds count down";
    EXPECT_FALSE(DumpedObject(ben.Read(*back), "Canvas/Respawn")["activeInHierarchy"].get<bool>());
    bool burstSeen = false;
    for (int frame = *gone - kWatchStep; frame <= *gone + 2 * kWatchStep; frame += kWatchStep) {
        const json dump = ann.Read(frame);
        for (const auto& object : dump["objects"])
            burstSeen = burstSeen || object["path"] == "Burst";
    }
    EXPECT_TRUE(burstSeen) << "Ann saw no burst where Ben's body died";

    // The scoreboard: Ann (actor 1) on row 0 with her kill, Ben on row 1 with none; "scores" holds Ann's first.
    for (const Side* side : {&ann, &ben}) {
        const json end = side->Read(kScoreboardFrame);
        EXPECT_TRUE(DumpedObject(end, "Canvas/ScoreBoard")["activeInHierarchy"].get<bool>()) << side->name;
        const json scores = json::parse(end["prefs"]["scores"].get<std::string>());
        ASSERT_EQ(scores["scores"].size(), 2u) << side->name;
        EXPECT_EQ(scores["scores"][0]["name"], "Ann");
        EXPECT_EQ(scores["scores"][0]["score"], 1);
        EXPECT_EQ(scores["scores"][1]["name"], "Ben");
        EXPECT_EQ(scores["scores"][1]["score"], 0);
        auto rows = ScoreboardRows(end);
        EXPECT_EQ(rows["0"], std::make_pair(std::string("Ann"), std::string("1"))) << side->name;
        EXPECT_EQ(rows["1"], std::make_pair(std::string("Ben"), std::string("0"))) << side->name;
    }

    // Leaving: both pass through the loading scene to the menu.
    for (const Side* side : {&ann, &ben}) {
        bool loading = false;
        const int leave = side == &ann ? kAnnLeaves : kBenLeaves;
        for (int frame = leave + 1; frame <= leave + 60; frame += 2)
            loading = loading || side->Read(frame)["scene"]["index"] == 2;
        EXPECT_TRUE(loading) << side->name;
        const json last = json::parse(ReadText(side->dir / "end.json"));
        EXPECT_EQ(last["scene"]["name"], "MainMenus") << side->name;
        EXPECT_EQ(last["log"]["errors"], 0) << side->name << ": see " << side->dir / "run.log";
    }
}

// The master's game dies mid-match (its process killed, no goodbye): the other member's timer runs on, its room
// client becomes master once the server gives up the dead member's place, and its match ends in the scoreboard.
TEST_F(Duel, TheMastersProcessKilledMidMatchLeavesTheOtherToItsScoreboard) {
    constexpr int kKillAfter = 1680;                       // 28 s into Ben's run, about 20 s into the match
    constexpr int kWithinWindow = kKillAfter + 10 * kFps;  // Ann's place is still held for her
    constexpr int kAfterWindow = kKillAfter + 27 * kFps;   // the room service's rejoin window has passed
    const std::vector<int> benFrames{kKillAfter, kWithinWindow, kAfterWindow, kScoreboardFrame};
    MeetInARoom(ann, ben);
    ann.Click(kStartFrame, "Canvas/Room/Start");
    TakeWalls(ann, ben, 480);
    ben.dumpFrames = benFrames;
    ben.lastFrame = kScoreboardFrame + 30;

    ann.Prepare();
    ben.Prepare();
    rooms::launch::ServerProcess server;
    std::vector<rooms::launch::ChildProcess> clients;
    for (const Side* side : {&ann, &ben}) {
        std::vector<std::string> command{"env", "RUNFIRE_ROOMS=" + server.Address()};
        const std::vector<std::string> args = side->Args();
        command.insert(command.end(), args.begin(), args.end());
        clients.push_back(rooms::launch::ChildProcess::Spawn(command, side->ErrorFile()));
    }
    ASSERT_TRUE(ben.Reached(kKillAfter, kKillAfter / kFps + 60)) << "Ben never reached frame " << kKillAfter;
    ASSERT_EQ(::kill(clients[0].Pid(), SIGKILL), 0);
    ASSERT_EQ(clients[0].Wait(std::chrono::seconds(5)), std::optional<int>(-1)) << "Ann's process did not die";
    const std::optional<int> benCode = clients[1].Wait(std::chrono::seconds(ben.lastFrame / kFps + 60));
    ASSERT_TRUE(benCode.has_value()) << "Ben did not end in time";
    ASSERT_EQ(*benCode, 0) << ReadText(ben.ErrorFile());

    // Before the kill both were in the match with Ann as master; Ben's timer counts on in real time after it.
    const json beforeKill = ben.Read(kKillAfter);
    ASSERT_EQ(beforeKill["scene"]["name"], "Multiplayer");
    const json& roomsBefore = beforeKill["services"]["rooms"];
    EXPECT_NE(roomsBefore["master"], roomsBefore["actor"]) << "Ann created the room and is its master";
    const auto shownSeconds = [&](int frame) { return std::stoi(Label(ben.Read(frame), "Canvas/Play/TimerLabel")); };
    const int killedAt = shownSeconds(kKillAfter);
    EXPECT_GE(killedAt, 15) << "the kill came before the match was well under way";
    for (int frame : {kWithinWindow, kAfterWindow})
        EXPECT_NEAR(shownSeconds(frame) - killedAt, (frame - kKillAfter) / kFps, 1) << "frame " << frame;

    // Once Ann's place is given up, Ben's room client is the master of the room.
    const json afterWindow = ben.Read(kAfterWindow);
    const json& roomsAfter = afterWindow["services"]["rooms"];
    EXPECT_EQ(roomsAfter["state"], "in room");
    EXPECT_EQ(roomsAfter["master"], roomsAfter["actor"]) << roomsAfter.dump();

    // The time is up: Ben's scoreboard shows, one row for the one member left, under his own name; the connection
    // was never lost and nothing went wrong.
    const json end = ben.Read(kScoreboardFrame);
    EXPECT_TRUE(ShownIn(end, "Canvas/ScoreBoard"));
    const auto rows = ScoreboardRows(end);
    EXPECT_EQ(rows.size(), 1u) << end["labels"].dump();
    EXPECT_EQ(rows.count("0") ? rows.at("0").first : "<no row 0>", "Ben") << end["labels"].dump();
    for (int frame : benFrames)
        EXPECT_FALSE(ShownIn(ben.Read(frame), "Canvas/ConnectionLost")) << "frame " << frame;
    const json last = json::parse(ReadText(ben.dir / "end.json"));
    EXPECT_EQ(last["scene"]["name"], "Multiplayer");
    EXPECT_EQ(last["log"]["errors"], 0) << "see " << ben.dir / "run.log";
}

// A new player, who has never chosen a gun in the shop, plays the pistol in the duel: alone in a room of its own,
// it starts the match and its fire button fires.
TEST_F(Duel, ANewPlayerFiresThePistol) {
    constexpr int kStart = 200, kFireFrom = 300, kFireTo = 460, kEnd = 480;
    ann.lastFrame = kEnd;
    ann.choseThePistol = false;
    ann.Type(60, "Canvas/Title/PlayerName", "Ann");
    ann.Type(70, "Canvas/Title/RoomName", "alone");
    ann.Click(80, "Canvas/Title/Create");
    ann.Click(kStart, "Canvas/Room/Start");
    ann.At(kFireFrom, {{"press", "Shoot Joystick "}});
    ann.At(kFireTo, {{"release", "Shoot Joystick "}});
    ann.dumpFrames.push_back(kFireFrom - 1);
    ann.Prepare();
    rooms::launch::ServerProcess server;
    ASSERT_EQ(std::system(ann.Command(server.Address()).c_str()), 0) << ReadText(ann.dir / "err.txt");

    const json beforeFiring = ann.Read(kFireFrom - 1);
    ASSERT_EQ(beforeFiring["scene"]["name"], "Multiplayer");
    EXPECT_FALSE(beforeFiring["prefs"].contains("weapon"));
    EXPECT_TRUE(DumpedObject(beforeFiring, "PlayerMultiplayer/Items/Pistol")["active"].get<bool>());
    // The pistol fires about once a second while the button is held: 160 frames make two or three shots.
    const size_t shots = Count(ann.Log(), " info Shoot\n");
    EXPECT_GE(shots, 2u) << "see " << ann.dir / "run.log";
    EXPECT_LE(shots, 3u);
    const json last = json::parse(ReadText(ann.dir / "end.json"));
    EXPECT_EQ(last["log"]["errors"], 0) << "see " << ann.dir / "run.log";
}

}  // namespace
}  // namespace rt::testing
