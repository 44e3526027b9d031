// The duel as it is played over an evening, between real headless runfire processes paced to real time, each driven
// by its own input script, on a real runfire-rooms process: three matches in a row with a kill each way and a new
// room before the last, the health bar after the other's respawn, the notice of a player waiting in a room nobody
// can find any more, leaving a match from the pause panel, and a room server that is killed and started again.
#include "support/launch/launch.h"

#include "duel_sides.h"
#include "harness.h"
#include "headless_run.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace rt::testing {
namespace {

using nlohmann::json;

constexpr int kFps = 60;
// What the waiting player's notice says on the room panel.
constexpr const char* kUnlistedNotice = "Canvas/Room/Unlisted";

/// Starts every side's run against the server at `rooms`, side by side.
std::vector<rooms::launch::ChildProcess> StartSides(const std::vector<Side*>& sides, const std::string& rooms) {
    std::vector<rooms::launch::ChildProcess> runs;
    for (const Side* side : sides) {
        std::vector<std::string> command{"env", "RUNFIRE_ROOMS=" + rooms};
        const std::vector<std::string> args = side->Args();
        command.insert(command.end(), args.begin(), args.end());
        runs.push_back(rooms::launch::ChildProcess::Spawn(command, side->ErrorFile()));
    }
    return runs;
}

/// Waits for the runs of StartSides to end (each within its real time and a minute); their exit codes.
std::vector<std::optional<int>> WaitForSides(std::vector<rooms::launch::ChildProcess>& runs,
                                             const std::vector<Side*>& sides) {
    std::vector<std::optional<int>> codes;
    for (size_t i = 0; i < runs.size(); ++i)
        codes.push_back(runs[i].Wait(std::chrono::seconds(sides[i]->lastFrame / kFps + 60)));
    return codes;
}

/// Runs every side against the server at `rooms`, side by side, and waits for all of them; the exit codes.
std::vector<std::optional<int>> RunSideBySide(const std::vector<Side*>& sides, const std::string& rooms) {
    std::vector<rooms::launch::ChildProcess> runs = StartSides(sides, rooms);
    return WaitForSides(runs, sides);
}

/// The health bar of a match dump: its value and its maximum.
std::pair<double, double> HealthBar(const json& dump) {
    const json& slider = DumpedFields(dump, "Canvas/Play/Healthbar", "Slider");
    return {slider["value"].get<double>(), slider["maxValue"].get<double>()};
}

/// The names of the rooms the lobby's list shows in a dump.
std::vector<std::string> ListedRooms(const json& dump) {
    std::vector<std::string> names;
    for (const auto& object : dump["objects"]) {
        const std::string path = object["path"].get<std::string>();
        const std::string prefix = "Canvas/Title/Rooms/";
        if (path.starts_with(prefix) && path.find('/', prefix.size()) == std::string::npos &&
            object["activeInHierarchy"].get<bool>())
            names.push_back(path.substr(prefix.size()));
    }
    return names;
}

/// The error lines of a log.
std::string ErrorLines(const std::string& log) {
    std::string lines;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if (line.find(" error ") != std::string::npos) lines += line + "\n";
        start = end + 1;
    }
    return lines;
}

class DuelEvening : public ::testing::Test {
protected:
    std::filesystem::path root = MakeTempDir("runfire-evening");
    Side ann = MakeSide("Ann", root / "ann", 1, 0);
    Side ben = MakeSide("Ben", root / "ben", 2, 0);

    void TearDown() override {
        if (!HasFailure()) std::filesystem::remove_all(root);
    }

    /// A match started by Ann at `start`, both on their walls: Ann hits Ben once (Ben at 50), Ben kills Ann with
    /// two hits, Ann comes back and kills Ben with one more. The moments of a match, relative to its start, each a
    /// second or more after its cause, which may happen on the other side (the two runs need not keep step):
    static constexpr int kBenHit = 540;       // Ann's shot has reached Ben; Ann is alive
    static constexpr int kAnnBack = 1140;     // Ann's new body has started on both
    static constexpr int kBenKilled = 1620;   // Ann's second shot has killed Ben
    static constexpr int kBenBack = 1920;     // Ben's new body has started on both
    static constexpr int kScoreboard = 6090;  // the 100 seconds are up on both (from about 6003)
    static constexpr int kAnnLeaves = 6120;   // each leaves from the scoreboard
    static constexpr int kBenLeaves = 6140;
    static void FightAMatch(Side& ann, Side& ben, int start) {
        TakeWalls(ann, ben, start + 60);
        ann.At(start + 360, {{"press", "Shoot Joystick "}});
        ann.At(start + 366, {{"release", "Shoot Joystick "}});
        ben.At(start + 560, {{"joystick", "Fixed Joystick"}, {"x", -1.0}});
        ben.At(start + 566, {{"joystick", "Fixed Joystick"}, {"x", 0.0}});
        ben.At(start + 600, {{"press", "Shoot Joystick "}});
        ben.At(start + 670, {{"release", "Shoot Joystick "}});
        // Ann's new body: back to the left wall, facing Ben again, one shot.
        ann.At(start + kAnnBack, {{"joystick", "Fixed Joystick"}, {"x", -1.0}});
        ann.At(start + kAnnBack + 240, {{"joystick", "Fixed Joystick"}, {"x", 1.0}});
        ann.At(start + kAnnBack + 246, {{"joystick", "Fixed Joystick"}, {"x", 0.0}});
        ann.At(start + 1440, {{"press", "Shoot Joystick "}});
        ann.At(start + 1446, {{"release", "Shoot Joystick "}});
        for (Side* side : {&ann, &ben}) {
            for (int moment : {kBenHit, kAnnBack, kBenKilled, kBenBack, kScoreboard})
                side->dumpFrames.push_back(start + moment);
        }
        ann.Click(start + kAnnLeaves, "Canvas/ScoreBoard/Leave");
        ben.Click(start + kBenLeaves, "Canvas/ScoreBoard/Leave");
    }
    /// Runs Ann's and Ben's scripts side by side on a room server of their own; both runs end well.
    void PlayAnnAndBen() {
        ann.Prepare();
        ben.Prepare();
        rooms::launch::ServerProcess server;
        const auto codes = RunSideBySide({&ann, &ben}, server.Address());
        ASSERT_EQ(codes[0], std::optional<int>(0)) << ReadText(ann.ErrorFile());
        ASSERT_EQ(codes[1], std::optional<int>(0)) << ReadText(ben.ErrorFile());
    }
    /// In the lobby: Ann creates `room`, Ben finds it in his list and joins, and Ann starts the match at `start`.
    static void MeetAndStart(Side& ann, Side& ben, int start, const std::string& room) {
        ann.Type(start - 160, "Canvas/Title/RoomName", room);
        ann.Click(start - 150, "Canvas/Title/Create");
        ben.Click(start - 70, "Canvas/Title/Rooms/" + room);
        ann.Click(start, "Canvas/Room/Start");
    }
    /// Frames from a leave until the menu has loaded and its advertisement has filled (about 65), with room to spare.
    static constexpr int kMenuReady = 180;
    /// From the main menu (loaded, its advertisement filled, by `from`) to the lobby, which shows some 205 frames
    /// later: Modes, which shows an advertisement; its Close once the 1-second countdown (kAdArgs) has run, with 2
    /// seconds to spare for a run that falls behind and catches up; Multiplayer.
    static void ToTheLobby(Side& side, int from) {
        side.Click(from, "Canvas/Menu/Modes");
        side.Click(from + 180, "Advertisement/Close");
        side.Click(from + 200, "Canvas/Modes/Multiplayer");
    }
    /// The menu's advertisements run one second before they can be closed.
    inline static const std::vector<std::string> kAdArgs{"--ads-countdown", "1"};
};

// Three matches of the shortest duration between the same two games, a kill each way in each. After the second,
// Ben joins Ann's new room and leaves it again before the start: Ann waits alone in a room that no lobby lists, is
// told so, leaves and creates another, which Ben finds and joins. Every screen is read from the state dumps.
TEST_F(DuelEvening, ThreeMatchesInARowWithANewRoomBeforeTheThird) {
    constexpr int kFirst = 330;
    constexpr int kSecond = 7040;
    constexpr int kWaitAlone = 13690, kBenLeavesRoom = kWaitAlone + 300, kAnnLeavesRoom = 14540;
    constexpr int kThird = 15130;
    const std::vector<int> starts{kFirst, kSecond, kThird};

    // The first room: names typed once, the game stores them for the later visits.
    ann.Type(60, "Canvas/Title/PlayerName", "Ann");
    ben.Type(60, "Canvas/Title/PlayerName", "Ben");
    MeetAndStart(ann, ben, kFirst, "first");
    FightAMatch(ann, ben, kFirst);

    // The second room, after both went back to the menu.
    ToTheLobby(ann, kFirst + kAnnLeaves + kMenuReady);
    ToTheLobby(ben, kFirst + kBenLeaves + kMenuReady);
    MeetAndStart(ann, ben, kSecond, "second");
    FightAMatch(ann, ben, kSecond);

    // The third room: Ben joins and leaves before the start (after a match a leave goes to the menu); Ann waits
    // alone in the room, which is no longer listed, then leaves too and creates a new one.
    ToTheLobby(ann, kSecond + kAnnLeaves + kMenuReady);
    ToTheLobby(ben, kSecond + kBenLeaves + kMenuReady);
    ann.Type(kWaitAlone - 100, "Canvas/Title/RoomName", "third");
    ann.Click(kWaitAlone - 90, "Canvas/Title/Create");
    ann.dumpFrames.push_back(kWaitAlone);  // alone in a listed room: no notice
    ben.Click(kWaitAlone + 100, "Canvas/Title/Rooms/third");
    ann.dumpFrames.push_back(kWaitAlone + 200);  // two in the room
    ben.Click(kBenLeavesRoom, "Canvas/Room/Leave");
    ann.dumpFrames.push_back(kBenLeavesRoom + 100);  // alone again: the notice
    ToTheLobby(ben, kBenLeavesRoom + kMenuReady);
    ben.dumpFrames.push_back(kAnnLeavesRoom - 100);  // Ben's lobby lists no room while Ann waits in hers
    ann.Click(kAnnLeavesRoom, "Canvas/Room/Leave");
    ToTheLobby(ann, kAnnLeavesRoom + kMenuReady);
    ben.dumpFrames.push_back(kThird - 75);  // Ben's lobby lists Ann's new room
    MeetAndStart(ann, ben, kThird, "fourth");
    FightAMatch(ann, ben, kThird);
    ann.lastFrame = ben.lastFrame = kThird + kBenLeaves + 60;
    ann.extraArgs = ben.extraArgs = kAdArgs;

    ASSERT_NO_FATAL_FAILURE(PlayAnnAndBen());

    for (size_t match = 0; match < starts.size(); ++match) {
        const int start = starts[match];
        const int before = static_cast<int>(match);  // kills each made in the earlier matches of the run
        SCOPED_TRACE("match " + std::to_string(match + 1) + ", started at frame " + std::to_string(start));
        for (const Side* side : {&ann, &ben}) {
            const json dump = side->Read(start + kBenHit);
            ASSERT_EQ(dump["scene"]["name"], "Multiplayer") << side->name;
            EXPECT_EQ(WithComponent(dump, "PlayerMulti").size(), 2u) << side->name;
        }
        // Ann's one shot has cost Ben 50 (flown and hit on both members); Ann is unhurt.
        EXPECT_EQ(HealthBar(ben.Read(start + kBenHit)), std::make_pair(50.0, 100.0));
        EXPECT_EQ(HealthBar(ann.Read(start + kBenHit)), std::make_pair(100.0, 100.0));
        // Ben killed Ann; her new body has started on both: her bar is full again, and Ben's still shows his 50.
        const json annBack = ann.Read(start + kAnnBack);
        const json benSeesAnnBack = ben.Read(start + kAnnBack);
        EXPECT_EQ(WithComponent(benSeesAnnBack, "PlayerMulti").size(), 2u) << "Ann's new body on Ben's side";
        EXPECT_EQ(HealthBar(annBack), std::make_pair(100.0, 100.0));
        EXPECT_EQ(HealthBar(benSeesAnnBack), std::make_pair(50.0, 100.0)) << "Ben's bar after Ann's respawn";
        // The HUD counts the kills of the whole run.
        EXPECT_EQ(Label(benSeesAnnBack, "Canvas/Play/Kills"), std::to_string(before + 1));
        EXPECT_EQ(Label(annBack, "Canvas/Play/Kills"), std::to_string(before));
        // Ann killed Ben; then his new body started: his bar full, Ann's still at her full health.
        EXPECT_EQ(Label(ann.Read(start + kBenKilled), "Canvas/Play/Kills"), std::to_string(before + 1));
        EXPECT_EQ(HealthBar(ben.Read(start + kBenBack)), std::make_pair(100.0, 100.0));
        EXPECT_EQ(HealthBar(ann.Read(start + kBenBack)), std::make_pair(100.0, 100.0));
        // The scoreboard: one kill each, Ann (actor 1) first on the tie, on both sides.
        for (const Side* side : {&ann, &ben}) {
            const json end = side->Read(start + kScoreboard);
            EXPECT_TRUE(ShownIn(end, "Canvas/ScoreBoard")) << side->name;
            EXPECT_EQ(Label(end, "Canvas/Play/Kills"), std::to_string(before + 1)) << side->name;
            const auto rows = ScoreboardRows(end);
            EXPECT_EQ(rows.size(), 2u) << side->name << ": " << end["labels"].dump();
            EXPECT_EQ(rows.count("0") ? rows.at("0") : std::make_pair(std::string(), std::string()),
                      std::make_pair(std::string("Ann"), std::string("1")))
                << side->name;
            EXPECT_EQ(rows.count("1") ? rows.at("1") : std::make_pair(std::string(), std::string()),
                      std::make_pair(std::string("Ben"), std::string("1")))
                << side->name;
        }
    }

    // Between the second and the third match: the notice shows only while Ann waits alone in the unlisted room.
    const json listedAlone = ann.Read(kWaitAlone);
    ASSERT_EQ(listedAlone["scene"]["name"], "Lobby");
    EXPECT_TRUE(ShownIn(listedAlone, "Canvas/Room"));
    EXPECT_FALSE(ShownIn(listedAlone, kUnlistedNotice)) << "the room is still listed";
    EXPECT_FALSE(ShownIn(ann.Read(kWaitAlone + 200), kUnlistedNotice)) << "two in the room";
    const json waiting = ann.Read(kBenLeavesRoom + 100);
    EXPECT_TRUE(ShownIn(waiting, "Canvas/Room"));
    EXPECT_EQ(Label(waiting, "Canvas/Room/Members/Ann/Label"), "Ann");
    EXPECT_FALSE(waiting["labels"].contains("Canvas/Room/Members/Ben/Label"));
    EXPECT_TRUE(ShownIn(waiting, kUnlistedNotice));
    EXPECT_EQ(Label(waiting, kUnlistedNotice),
              "This room is no longer listed. Leave it and create a new one to be found.");
    // The room stays hidden: Ben's lobby does not list it, and lists Ann's new room once she has made it.
    EXPECT_EQ(ListedRooms(ben.Read(kAnnLeavesRoom - 100)), std::vector<std::string>{});
    EXPECT_EQ(ListedRooms(ben.Read(kThird - 75)), std::vector<std::string>{"fourth"});

    for (const Side* side : {&ann, &ben}) {
        const json last = json::parse(ReadText(side->dir / "end.json"));
        EXPECT_EQ(last["scene"]["name"], "MainMenus") << side->name;
        EXPECT_EQ(ErrorLines(side->Log()), "") << side->name << ": see " << side->dir / "run.log";
    }
}

// The other side of the notice: the room's creator leaves before the start, and the member who joined it waits
// alone in a room that no lobby lists; it is told so, and the creator's lobby does not list the room.
TEST_F(DuelEvening, TheMemberLeftAloneInAnUnlistedRoomIsToldSo) {
    constexpr int kBothIn = 390, kAnnLeaves = 480, kChecked = 600, kLast = 620;  // Ben joins at 300
    ann.lastFrame = ben.lastFrame = kLast;
    MeetInARoom(ann, ben);
    ann.dumpFrames.push_back(kBothIn);
    ben.dumpFrames.push_back(kBothIn);
    ann.Click(kAnnLeaves, "Canvas/Room/Leave");
    ann.dumpFrames.push_back(kChecked);
    ben.dumpFrames.push_back(kChecked);
    ASSERT_NO_FATAL_FAILURE(PlayAnnAndBen());

    for (const Side* side : {&ann, &ben})
        EXPECT_FALSE(ShownIn(side->Read(kBothIn), kUnlistedNotice)) << side->name << ": two in the room";
    const json alone = ben.Read(kChecked);
    EXPECT_TRUE(ShownIn(alone, "Canvas/Room"));
    EXPECT_TRUE(ShownIn(alone, kUnlistedNotice));
    EXPECT_EQ(alone["services"]["rooms"]["master"], alone["services"]["rooms"]["actor"]) << "Ben is the master now";
    const json back = ann.Read(kChecked);
    EXPECT_TRUE(ShownIn(back, "Canvas/Title"));
    EXPECT_EQ(ListedRooms(back), std::vector<std::string>{});
    for (const Side* side : {&ann, &ben})
        EXPECT_EQ(ErrorLines(side->Log()), "") << side->name;
}

// Leaving a running match from the pause panel, by its Main menu and by its Quit, writes no error on either side:
// the other member's copy of a body stays the other's once the room is gone.
TEST_F(DuelEvening, LeavingAMatchFromThePausePanelLogsNoError) {
    constexpr int kStart = 420, kPause = 800, kLeave = 830, kLast = 1100;
    constexpr int kBefore = kLeave - 60;  // both bodies on both sides (the runs need not keep step)
    Side cid = MakeSide("Cid", root / "cid", 3, kLast);
    Side dee = MakeSide("Dee", root / "dee", 4, kLast);
    struct Pair {
        Side* leaver;
        Side* stayer;
        std::string room;
        std::string control;
    };
    const std::vector<Pair> pairs{{&ann, &ben, "menu", "Canvas/Paused/MainMenu"},
                                  {&cid, &dee, "quit", "Canvas/Paused/Quit"}};
    for (const Pair& pair : pairs) {
        pair.leaver->lastFrame = pair.stayer->lastFrame = kLast;
        pair.leaver->Type(200, "Canvas/Title/PlayerName", pair.leaver->name);
        pair.leaver->Type(205, "Canvas/Title/RoomName", pair.room);
        pair.leaver->Click(210, "Canvas/Title/Create");
        pair.stayer->Type(200, "Canvas/Title/PlayerName", pair.stayer->name);
        pair.stayer->Click(300, "Canvas/Title/Rooms/" + pair.room);
        pair.leaver->Click(kStart, "Canvas/Room/Start");
        pair.leaver->Click(kPause, "Canvas/Play/Pause");
        pair.leaver->Click(kLeave, pair.control);
        pair.leaver->dumpFrames.push_back(kLeave - 1);
        pair.leaver->dumpFrames.push_back(kBefore);
        pair.stayer->dumpFrames.push_back(kBefore);
        pair.leaver->Prepare();
        pair.stayer->Prepare();
    }
    rooms::launch::ServerProcess server;
    const auto codes = RunSideBySide({&ann, &ben, &cid, &dee}, server.Address());
    for (size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(codes[i], std::optional<int>(0)) << "run " << i;

    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.control);
        for (const Side* side : {pair.leaver, pair.stayer}) {
            const json before = side->Read(kBefore);
            ASSERT_EQ(before["scene"]["name"], "Multiplayer") << side->name;
            EXPECT_EQ(WithComponent(before, "PlayerMulti").size(), 2u) << side->name;
            EXPECT_EQ(ErrorLines(side->Log()), "") << side->name << ": see " << side->dir / "run.log";
        }
        EXPECT_TRUE(ShownIn(pair.leaver->Read(kLeave - 1), "Canvas/Paused"));
    }
    // Main menu goes to the menu; Quit ends the run there and then.
    EXPECT_EQ(json::parse(ReadText(ann.dir / "end.json"))["scene"]["name"], "MainMenus");
    EXPECT_EQ(json::parse(ReadText(cid.dir / "end.json"))["frame"], kLeave) << "Quit ended the run";
}

// The room server dies mid-match (killed, no goodbye) and is started again on the same port two seconds later, as
// its service manager does: the new process holds no rooms and refuses the players' rejoin, and each game ends on
// the connection-lost panel with its way back to the menu.
TEST_F(DuelEvening, ARestartedServerEndsTheMatchOnTheConnectionLostPanel) {
    constexpr int kStart = 420, kKill = 900, kChecked = kKill + 20 * kFps, kAnnBack = kChecked + 30;
    constexpr int kLast = kAnnBack + 120;
    ann.lastFrame = ben.lastFrame = kLast;
    MeetInARoom(ann, ben);
    ann.Click(kStart, "Canvas/Room/Start");
    for (Side* side : {&ann, &ben})
        side->dumpFrames = {kKill, kChecked};
    ann.Click(kAnnBack, "Canvas/ConnectionLost/MainMenu");
    ann.Prepare();
    ben.Prepare();

    rooms::launch::ServerPlace place;
    place.port = rooms::launch::FreeUdpPort();
    auto server = std::make_unique<rooms::launch::ServerProcess>(std::vector<std::string>{},
                                                                 rooms::launch::BuiltServerBinary(), place);
    std::vector<rooms::launch::ChildProcess> runs = StartSides({&ann, &ben}, server->Address());
    ASSERT_TRUE(ben.Reached(kKill, kKill / kFps + 60)) << "Ben never reached frame " << kKill;
    ASSERT_EQ(::kill(server->Pid(), SIGKILL), 0);
    ASSERT_EQ(server->Wait(std::chrono::seconds(5)), std::optional<int>(-1)) << "the server did not die";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    server = std::make_unique<rooms::launch::ServerProcess>(std::vector<std::string>{},
                                                            rooms::launch::BuiltServerBinary(), place);
    const auto codes = WaitForSides(runs, {&ann, &ben});
    ASSERT_EQ(codes, (std::vector<std::optional<int>>{0, 0}));

    for (const Side* side : {&ann, &ben}) {
        ASSERT_EQ(side->Read(kKill)["scene"]["name"], "Multiplayer") << side->name;
        const json lost = side->Read(kChecked);
        EXPECT_EQ(lost["scene"]["name"], "Multiplayer") << side->name;
        EXPECT_EQ(lost["services"]["rooms"]["state"], "disconnected") << side->name;
        EXPECT_TRUE(ShownIn(lost, "Canvas/ConnectionLost")) << side->name;
        EXPECT_TRUE(ShownIn(lost, "Canvas/ConnectionLost/MainMenu")) << side->name;
        EXPECT_FALSE(ShownIn(lost, "Canvas/Reconnecting")) << side->name;
        EXPECT_EQ(Label(lost, "Canvas/ConnectionLost/Message"),
                  "Connection lost: the server no longer holds this player's place in the room")
            << side->name;
    }
    // The panel's Main menu leads back to the menu; nothing went wrong on either side.
    EXPECT_EQ(json::parse(ReadText(ann.dir / "end.json"))["scene"]["name"], "MainMenus");
    for (const Side* side : {&ann, &ben})
        EXPECT_EQ(ErrorLines(side->Log()), "") << side->name << ": see " << side->dir / "run.log";
}

}  // namespace
}  // namespace rt::testing
