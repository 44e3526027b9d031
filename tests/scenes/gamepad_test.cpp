// A game controller in the easy run and the menu, through the real binary: the input script plugs in a virtual pad,
// whose moves reach the game as SDL's controller events do from a real one.
#include "harness.h"
#include "headless_run.h"
#include "tutorials_done_save.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <string>

namespace rt::testing {
namespace {

using nlohmann::json;

constexpr double kStartX = -3.0;  // where the player stands when the easy run opens

struct PadCase {
    const char* name;
    const char* actions;  // after {"frame": 2, "gamepad": "attach"}
    int frames;
    std::function<void(const json& dump)> check;
    int scene = 4;  // the easy run; 3 is the main menu
};

double PlayerX(const json& dump) {
    return DumpedObject(dump, "Player")["position"][0].get<double>();
}
double PlayerY(const json& dump) {
    return DumpedObject(dump, "Player")["position"][1].get<double>();
}
int Magazine(const json& dump) {
    return DumpedFields(dump, "Player/gun1", "ShootScript")["magazine"].get<int>();
}
bool Paused(const json& dump) {
    return DumpedObject(dump, "Canvas/Paused")["active"].get<bool>() && dump["timeScale"] == 0.0;
}

class Gamepad : public ::testing::TestWithParam<PadCase> {};

TEST_P(Gamepad, DrivesTheControls) {
    const PadCase& c = GetParam();
    const auto dir = MakeTempDir("gamepad");
    WriteTutorialsDoneSave(dir / "data");
    std::ofstream(dir / "pad.json") << R"([{"frame": 2, "gamepad": "attach"})" << c.actions << "]";
    const RunOutcome run =
        RunBinary(RUNFIRE_BINARY, dir,
                  {"--headless", "--scene", std::to_string(c.scene), "--frames", std::to_string(c.frames), "--input",
                   (dir / "pad.json").string(), "--dump", (dir / "d.json").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json dump = json::parse(ReadText(dir / "d.json"));
    EXPECT_EQ(dump["log"]["errors"], 0) << ReadText(dir / "run.log");
    EXPECT_EQ(dump["services"]["gamepads"], json::array({"Virtual gamepad"}));
    EXPECT_NE(ReadText(dir / "run.log").find("gamepad connected: Virtual gamepad"), std::string::npos);
    c.check(dump);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Gamepad,
    ::testing::Values(
        // Plugged in and left alone (its triggers at rest): the player stands, nothing fires, nothing pauses.
        PadCase{"AtRestDoesNothing", "", 90,
                [](const json& d) {
                    EXPECT_DOUBLE_EQ(PlayerX(d), kStartX);
                    EXPECT_EQ(Magazine(d), 30);
                    EXPECT_FALSE(Paused(d));
                }},
        PadCase{"StickRightRunsRight", R"(, {"frame": 5, "gamepad": "leftx", "value": 1.0})", 90,
                [](const json& d) { EXPECT_GT(PlayerX(d), kStartX + 3.0); }},
        PadCase{"StickHalfWayLeftRunsLeft", R"(, {"frame": 5, "gamepad": "leftx", "value": -0.6})", 60,
                [](const json& d) { EXPECT_LT(PlayerX(d), kStartX - 1.0); }},
        PadCase{"StickBarelyMovedStands", R"(, {"frame": 5, "gamepad": "leftx", "value": 0.3})", 60,
                [](const json& d) { EXPECT_DOUBLE_EQ(PlayerX(d), kStartX); }},
        PadCase{"DpadRightRunsRight", R"(, {"frame": 5, "gamepad": "dpright", "down": true})", 90,
                [](const json& d) { EXPECT_GT(PlayerX(d), kStartX + 3.0); }},
        // Unplugged with the stick held: the player stops where the pad left, and a pad plugged in again is at rest.
        PadCase{"UnpluggedWhileRunningStops",
                R"(, {"frame": 5, "gamepad": "leftx", "value": 1.0}, {"frame": 40, "gamepad": "detach"},
                   {"frame": 41, "gamepad": "attach"})",
                120,
                [](const json& d) {
                    EXPECT_GT(PlayerX(d), kStartX + 1.0);
                    EXPECT_LT(PlayerX(d), kStartX + 4.0);  // running on would be past kStartX + 9
                }},
        PadCase{"AJumps", R"(, {"frame": 30, "gamepad": "a", "down": true})", 45,
                [](const json& d) {
                    EXPECT_GT(PlayerY(d), 10.3);
                    EXPECT_FALSE(DumpedFields(d, "Player", "PlayerM")["onGround"].get<bool>());
                }},
        PadCase{"XFires", R"(, {"frame": 10, "gamepad": "x", "down": true})", 60,
                [](const json& d) { EXPECT_LT(Magazine(d), 30); }},
        PadCase{"RightTriggerFires", R"(, {"frame": 10, "gamepad": "righttrigger", "value": 1.0})", 60,
                [](const json& d) { EXPECT_LT(Magazine(d), 30); }},
        PadCase{
            "StartPauses",
            R"(, {"frame": 20, "gamepad": "start", "down": true}, {"frame": 25, "gamepad": "start", "down": false})",
            60, [](const json& d) { EXPECT_TRUE(Paused(d)); }},
        PadCase{"BGoesBackToThePause",
                R"(, {"frame": 20, "gamepad": "b", "down": true}, {"frame": 25, "gamepad": "b", "down": false})", 60,
                [](const json& d) { EXPECT_TRUE(Paused(d)); }},
        // Start again resumes, as Escape again does.
        PadCase{"StartAgainResumes",
                R"(, {"frame": 20, "gamepad": "start", "down": true}, {"frame": 21, "gamepad": "start", "down": false},
                   {"frame": 40, "gamepad": "start", "down": true}, {"frame": 41, "gamepad": "start", "down": false})",
                60, [](const json& d) { EXPECT_FALSE(Paused(d)); }},
        // In the menu the D-pad moves the focus (Play, then Shop) and A clicks the focused button.
        PadCase{
            "DpadAndAOpenTheShopInTheMenu",
            R"(, {"frame": 10, "gamepad": "dpdown", "down": true}, {"frame": 11, "gamepad": "dpdown", "down": false},
                   {"frame": 12, "gamepad": "dpdown", "down": true}, {"frame": 13, "gamepad": "dpdown", "down": false},
                   {"frame": 14, "gamepad": "a", "down": true}, {"frame": 15, "gamepad": "a", "down": false})",
            25,
            [](const json& d) {
                EXPECT_TRUE(DumpedObject(d, "Canvas/Shop")["active"].get<bool>());
                EXPECT_FALSE(DumpedObject(d, "Canvas/Menu")["active"].get<bool>());
            },
            3},
        PadCase{"BGoesBackFromTheShop",
                R"(, {"frame": 10, "click": "Canvas/Menu/Shop"},
                   {"frame": 20, "gamepad": "b", "down": true}, {"frame": 21, "gamepad": "b", "down": false})",
                35,
                [](const json& d) {
                    EXPECT_FALSE(DumpedObject(d, "Canvas/Shop")["active"].get<bool>());
                    EXPECT_TRUE(DumpedObject(d, "Canvas/Menu")["active"].get<bool>());
                },
                3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rt::testing
