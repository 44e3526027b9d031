// A whole duel as two players play it: a real runfire-rooms process and two headless runfire clients paced to real
// time, each driven by its own input script, from the lobby through a 100-second match to the menu again.
#include "platform/base/log.h"
#include "platform/storage/preferences.h"
#include "support/launch/launch.h"

#include "harness.h"
#include "headless_run.h"
#include "tutorials_done_save.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

/// One player's side: its folder, its input script and the frames it dumps.
struct Side {
    std::string name;
    std::filesystem::path dir;
    int seed = 1;
    int lastFrame = kLastFrame;
    bool choseThePistol = true;  ///< false: a new player, who never pressed a USE button in the shop
    json script = json::array();
    std::vector<int> dumpFrames;

    void At(int frame, json action) {
        action["frame"] = frame;
        script.push_back(std::move(action));
    }
    void Click(int frame, const std::string& path) { At(frame, {{"click", path}}); }
    void Type(int frame, const std::string& path, const std::string& text) {
        At(frame, {{"type", path}, {"text", text}});
    }
    [[nodiscard]] std::filesystem::path Dump(int frame) const {
        return dir / ("at-" + std::to_string(frame) + ".json");
    }
    [[nodiscard]] json Read(int frame) const {
        const std::string text = ReadText(Dump(frame));
        if (text.empty()) throw std::runtime_error(name + " wrote no dump at frame " + std::to_string(frame));
        return json::parse(text);
    }
    [[nodiscard]] std::string Log() const { return ReadText(dir / "run.log"); }

    /// The command line of this side's run, in the background of a shell.
    [[nodiscard]] std::string Command(const std::string& rooms) const {
        std::string command = "RUNFIRE_ROOMS=" + rooms +
                              " '" RUNFIRE_BINARY "' --headless --realtime --scene 7 --seed " + std::to_string(seed) +
                              " --frames " + std::to_string(lastFrame) + " --data-dir '" + (dir / "data").string() +
                              "' --log '" + (dir / "run.log").string() + "' --input '" + (dir / "input.json").string() +
                              "' --dump '" + (dir / "end.json").string() + "'";
        for (int frame : dumpFrames)
            command += " --dump-at " + std::to_string(frame) + ":'" + Dump(frame).string() + "'";
        return command + " 2>'" + (dir / "err.txt").string() + "'";
    }

    /// A data folder of a player who finished the tutorials and uses the pistol (or has chosen no gun yet).
    void Prepare() {
        std::filesystem::create_directories(dir / "data");
        WriteTutorialsDoneSave(dir / "data");
        rt::Log log;
        Preferences prefs(dir / "data" / std::string(Preferences::kFileName), log);
        prefs.SetInt("t12", 2);
        if (choseThePistol) {
            prefs.SetInt("weapon", 1);
            prefs.SetInt("c1", 1);
        }
        std::ofstream(dir / "input.json") << script.dump(1);
    }
};

/// Objects of a dump whose path starts with `prefix` and that carry a component of `type`.
std::vector<const json*> WithComponent(const json& dump, const std::string& type) {
    std::vector<const json*> found;
    for (const auto& object : dump["objects"]) {
        for (const auto& component : object["components"]) {
            if (component["type"] == type) found.push_back(&object);
        }
    }
    return found;
}

std::string Label(const json& dump, const std::string& path) {
    const auto& labels = dump["labels"];
    return labels.contains(path) ? labels[path].get<std::string>() : std::string("<no label " + path + ">");
}

size_t Count(const std::string& text, const std::string& line) {
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
        ++n;
    return n;
}

class Duel : public ::testing::Test {
protected:
    std::filesystem::path root = MakeTempDir("runfire-duel");
    Side ann = MakeSide("Ann", root / "ann", 1);
    Side ben = MakeSide("Ben", root / "ben", 2);

    static Side MakeSide(std::string name, std::filesystem::path dir, int seed) {
        Side side;
        side.name = std::move(name);
        side.dir = std::move(dir);
        side.seed = seed;
        return side;
    }

    void TearDown() override {
        if (!HasFailure()) std::filesystem::remove_all(root);
    }
};

TEST_F(Duel, TwoPlayersMeetFightAMatchAndGoBackToTheMenu) {
    // The lobby: Ann names herself and creates "duel"; Ben finds it in his list and joins; Ann picks map 2, runs the
    // duration up and down again to 100, and starts.
    ann.Type(60, "Canvas/Title/PlayerName", "Ann");
    ann.Type(70, "Canvas/Title/RoomName", "duel");
    ann.Click(80, "Canvas/Title/Create");
    ben.Type(60, "Canvas/Title/PlayerName", "Ben");
    ben.Click(200, "Canvas/Title/Rooms/duel");
    ann.Click(300, "Canvas/Room/Map2");
    ann.Click(320, "Canvas/Room/Timer/Raise");
    ann.Click(340, "Canvas/Room/Timer/Lower");
    ann.Click(kStartFrame, "Canvas/Room/Start");
    ann.dumpFrames.push_back(kStartFrame - 10);
    ben.dumpFrames.push_back(kStartFrame - 10);

    // The match: Ann walks to the left wall, Ben to the right one; Ann turns right and fires along the floor.
    ann.At(480, {{"joystick", "Fixed Joystick"}, {"x", -1.0}});
    ann.At(720, {{"joystick", "Fixed Joystick"}, {"x", 1.0}});
    ann.At(726, {{"joystick", "Fixed Joystick"}, {"x", 0.0}});
    ben.At(480, {{"joystick", "Fixed Joystick"}, {"x", 1.0}});
    ben.At(720, {{"joystick", "Fixed Joystick"}, {"x", 0.0}});
    ann.At(740, {{"press", "Shoot Joystick "}});
    ann.At(1000, {{"release", "Shoot Joystick "}});
    for (int frame = kWatchFrom; frame <= kWatchTo; frame += kWatchStep) {
        ann.dumpFrames.push_back(frame);
        ben.dumpFrames.push_back(frame);
    }

    // The end: the scoreboard on both; each leaves from it.
    ann.dumpFrames.push_back(kScoreboardFrame);
    ben.dumpFrames.push_back(kScoreboardFrame);
    ann.Click(kAnnLeaves, "Canvas/ScoreBoard/Leave");
    ben.Click(kBenLeaves, "Canvas/ScoreBoard/Leave");
    for (int frame = kAnnLeaves + 1; frame <= kAnnLeaves + 60; frame += 2)
        ann.dumpFrames.push_back(frame);
    for (int frame = kBenLeaves + 1; frame <= kBenLeaves + 60; frame += 2)
        ben.dumpFrames.push_back(frame);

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
        std::map<std::string, std::pair<std::string, std::string>> rows;  // rank → name, score
        for (const auto& [path, text] : end["labels"].items()) {
            if (path.ends_with("/Rank")) {
                const std::string row = path.substr(0, path.size() - 5);
                rows[text.get<std::string>()] = {Label(end, row + "/Name"), Label(end, row + "/Score")};
            }
        }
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
