// The keyboard in the game's own scenes, through the real binary: Escape pauses a run and resumes it, Tab and
// Enter reach the menu's shop and Escape leaves it, WASD steers the player as the arrows do.
#include "harness.h"
#include "headless_run.h"
#include "tutorials_done_save.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

// Presses a key in one frame and lets it go in the next.
nlohmann::json Tap(int frame, const std::string& key) {
    // The release follows in the next frame, so taps need starts at least two frames apart: taps
    // at 10 and 12 give down 10, up 11, down 12, up 13.
    return nlohmann::json::array(
        {{{"frame", frame}, {"key", key}, {"down", true}}, {{"frame", frame + 1}, {"key", key}, {"down", false}}});
}

// Runs a scene with an input script and returns the state dumps written after the given frames.
std::vector<nlohmann::json> Play(const std::string& name, int scene, const nlohmann::json& script,
                                 const std::vector<int>& dumpFrames) {
    // The dump frames must not be empty and must end with the largest, because the last one also
    // sets how many frames the binary runs. The dumps come back in the order the frames were
    // given.
    const auto dir = MakeTempDir(name);
    WriteTutorialsDoneSave(dir / "data");
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before the binary starts.
    std::ofstream(dir / "input.json") << script.dump();
    std::vector<std::string> args{"--headless",
                                  "--scene",
                                  std::to_string(scene),
                                  "--frames",
                                  std::to_string(dumpFrames.back()),
                                  "--input",
                                  (dir / "input.json").string()};
    // Each dump goes to a file named after its frame, for example "25:<dir>/25.json", which is how
    // the loop after the run finds it again.
    for (const int frame : dumpFrames) {
        args.push_back("--dump-at");
        args.push_back(std::to_string(frame) + ":" + (dir / (std::to_string(frame) + ".json")).string());
    }
    const RunOutcome outcome = RunBinary(RUNFIRE_BINARY, dir, args);
    // A failed exit code is recorded but does not stop the function; ASSERT_EQ would not compile
    // here, since it returns no value.
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    std::vector<nlohmann::json> dumps;
    for (const int frame : dumpFrames)
        dumps.push_back(nlohmann::json::parse(ReadText(dir / (std::to_string(frame) + ".json"))));
    return dumps;
}

// Each tap is itself an array of two events, so inserting its elements gives one flat list: two
// taps become four events. They keep the order of the arguments and are not sorted by frame.
nlohmann::json Script(std::initializer_list<nlohmann::json> taps) {
    nlohmann::json script = nlohmann::json::array();
    for (const auto& tap : taps)
        script.insert(script.end(), tap.begin(), tap.end());
    return script;
}

TEST(Keyboard, EscapePausesTheRunAndEscapeAgainResumesIt) {
    for (const int scene : {4, 6}) {
        SCOPED_TRACE(scene);
        // The dumps straddle the second tap: frame 25 sees only the Escape at 10, frame 45 sees
        // both.
        const auto dumps = Play("escape", scene, Script({Tap(10, "escape"), Tap(30, "escape")}), {25, 45});
        EXPECT_EQ(dumps[0]["statics"]["PauseMenu.GameIsPaused"], true);
        EXPECT_TRUE(DumpedObject(dumps[0], "Canvas/Paused")["active"]);
        EXPECT_EQ(dumps[1]["statics"]["PauseMenu.GameIsPaused"], false);
        EXPECT_FALSE(DumpedObject(dumps[1], "Canvas/Paused")["active"]);
        EXPECT_EQ(dumps[1]["log"]["errors"], 0);
    }
}

TEST(Keyboard, TabAndEnterOpenTheShopAndEscapeClosesIt) {
    const auto dumps =
        Play("shop", 3, Script({Tap(10, "tab"), Tap(12, "tab"), Tap(14, "enter"), Tap(30, "escape")}), {25, 45});
    EXPECT_TRUE(DumpedObject(dumps[0], "Canvas/Shop")["active"]);
    EXPECT_FALSE(DumpedObject(dumps[0], "Canvas/Menu")["active"]);
    EXPECT_FALSE(DumpedObject(dumps[1], "Canvas/Shop")["active"]);
    EXPECT_TRUE(DumpedObject(dumps[1], "Canvas/Menu")["active"]);
    EXPECT_EQ(dumps[1]["log"]["errors"], 0);
}

TEST(Keyboard, EscapeClosesTheSettingsAndItsQuestionOneAtATime) {
    // Clicks open the settings and the question, so that Escape is the only key this test relies
    // on.
    nlohmann::json script = nlohmann::json::array({nlohmann::json{{"frame", 5}, {"click", "Canvas/Menu/Settings"}},
                                                   nlohmann::json{{"frame", 7}, {"click", "Canvas/Settings/Reset"}}});
    for (const auto& tap : {Tap(20, "escape"), Tap(40, "escape")})
        script.insert(script.end(), tap.begin(), tap.end());
    // One dump before the first Escape at 20, one between it and the second at 40, and one after
    // both.
    const auto dumps = Play("settings", 3, script, {15, 35, 55});
    EXPECT_TRUE(DumpedObject(dumps[0], "Canvas/Settings/Confirm")["active"]);
    EXPECT_FALSE(DumpedObject(dumps[1], "Canvas/Settings/Confirm")["active"]) << "the question went first";
    EXPECT_TRUE(DumpedObject(dumps[1], "Canvas/Settings")["active"]);
    EXPECT_FALSE(DumpedObject(dumps[2], "Canvas/Settings")["active"]);
    EXPECT_TRUE(DumpedObject(dumps[2], "Canvas/Menu")["active"]);
}

TEST(Keyboard, TheLetterDRunsThePlayerRightAsTheRightArrowDoes) {
    struct Case {
        const char* key;
        bool moves;
    };
    // Space is the control case: it shows that the player's gain comes from the direction keys and
    // not from the scene moving the player anyway.
    for (const Case c : {Case{"d", true}, Case{"right", true}, Case{"space", false}}) {
        SCOPED_TRACE(c.key);
        // There is no release event, so the key stays down from frame 5 to the end. The outer
        // braces make this an array with a single event.
        const nlohmann::json script = {{{"frame", 5}, {"key", c.key}, {"down", true}}};
        // Frame 4 is the last one before the key goes down, so it gives the untouched starting
        // position.
        const auto dumps = Play("wasd", 4, script, {4, 90});
        const double start = DumpedObject(dumps[0], "Player")["position"][0];
        const double end = DumpedObject(dumps[1], "Player")["position"][0];
        if (c.moves)
            EXPECT_GT(end - start, 2.0);
        else
            EXPECT_LT(end - start, 0.5);
    }
}

}  // namespace
}  // namespace rt::testing
