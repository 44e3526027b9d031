// A game controller plugged into the game's window: its events come through the window's own event loop, as a
// player's pad does. The input script plugs in a virtual pad (one exists only in the process that attached it).
#include "harness.h"
#include "headless_run.h"
#include "tutorials_done_save.h"
#include "x_session.h"
#include <gtest/gtest.h>

#include <fstream>

namespace rt::testing {
namespace {

TEST(WindowGamepad, TheStickRunsRightAndStartPausesTheRun) {
    if (const std::string missing = MissingWindowTools(); !missing.empty()) GTEST_SKIP() << "missing: " << missing;
    const auto dir = MakeTempDir("window-gamepad");
    WriteTutorialsDoneSave(dir / "data");
    std::ofstream(dir / "pad.json") << R"([{"frame": 5, "gamepad": "attach"},
                                           {"frame": 10, "gamepad": "leftx", "value": 1.0},
                                           {"frame": 70, "gamepad": "leftx", "value": 0.0},
                                           {"frame": 80, "gamepad": "start", "down": true},
                                           {"frame": 85, "gamepad": "start", "down": false}])";
    XServer x;
    WindowedGame game(x, RUNFIRE_BINARY, dir,
                      {"--scene", "4", "--frames", "100000", "--input", (dir / "pad.json").string()});
    const nlohmann::json paused = game.WaitForState(
        [](const nlohmann::json& state) { return DumpedObject(state, "Canvas/Paused").at("active").get<bool>(); });
    EXPECT_EQ(paused.at("timeScale"), 0.0);
    EXPECT_EQ(paused.at("services").at("gamepads"), nlohmann::json::array({"Virtual gamepad"}));
    EXPECT_GT(DumpedObject(paused, "Player").at("position")[0].get<double>(), 0.0);  // from −3, a second at 5/s
    EXPECT_EQ(game.Stop(), 0) << ReadText(dir / "err.txt");
    EXPECT_NE(game.Log().find("gamepad connected: Virtual gamepad"), std::string::npos);
}

}  // namespace
}  // namespace rt::testing
