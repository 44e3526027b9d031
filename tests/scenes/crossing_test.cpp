// The course can be crossed: on the worst step of each difficulty (the lowest platform to the highest, across the
// difficulty's gap; tools/make_run_scenes.py writes the fixtures with the real player template and controls), a
// player who runs right on the joystick and presses JUMP once lands on the high platform for a wide enough window of
// take-off frames. The real binary plays each take-off frame in a run of its own.
#include "harness.h"
#include "headless_run.h"
#include "tutorials_done_save.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

// The player starts 8 units before the low platform's edge and runs 5 units a second: by frame 120 it is past the
// edge and falling, so later presses cannot clear the step.
constexpr int kLastTakeOffFrame = 120;
constexpr int kHeldFrames = 10;     // one press, held as a thumb does, then lifted
constexpr int kFramesAfter = 180;   // three seconds: long enough to land or fall far
constexpr int kMinimumWindow = 15;  // take-off frames in a row that clear the step
constexpr double kHighTop = 12.5;   // the high platform's top: a player standing on it is above

struct Step {
    const char* difficulty;
    const char* fixture;
};

void PrintTo(const Step& step, std::ostream* out) {
    *out << step.difficulty;
}

class Crossing : public ::testing::TestWithParam<Step> {};

// Where a run with one press of JUMP at `takeOff` leaves the player.
nlohmann::json PlayerAfterJumpAt(const std::filesystem::path& dir, const std::string& fixture, int takeOff) {
    const nlohmann::json script =
        nlohmann::json::array({{{"frame", 1}, {"joystick", "Fixed Joystick"}, {"x", 1}},
                               {{"frame", takeOff}, {"press", "Jump Joystick"}},
                               {{"frame", takeOff + kHeldFrames}, {"release", "Jump Joystick"}}});
    std::ofstream(dir / "input.json") << script.dump();
    const RunOutcome outcome =
        RunBinary(RUNFIRE_BINARY, dir,
                  {"--headless", "--scene", fixture, "--frames", std::to_string(takeOff + kFramesAfter), "--input",
                   (dir / "input.json").string(), "--dump", (dir / "d.json").string()});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    const nlohmann::json dump = nlohmann::json::parse(ReadText(dir / "d.json"));
    EXPECT_EQ(dump["log"]["errors"], 0) << "take-off frame " << takeOff;
    return DumpedObject(dump, "Player");
}

TEST_P(Crossing, OnePressClearsTheHighestStepAcrossTheWidestGapForAWindowOfTakeOffFrames) {
    const std::string fixture = std::string(RUNFIRE_SCENE_FIXTURES) + "/" + GetParam().fixture;
    const auto dir = MakeTempDir("crossing");
    WriteTutorialsDoneSave(dir / "data");
    std::vector<int> clearing;
    for (int takeOff = 1; takeOff <= kLastTakeOffFrame; ++takeOff) {
        const nlohmann::json player = PlayerAfterJumpAt(dir, fixture, takeOff);
        if (player["active"] && player["position"][1].get<double>() > kHighTop) clearing.push_back(takeOff);
    }
    int longest = 0;
    int first = 0;
    for (size_t i = 0, run = 0; i < clearing.size(); ++i) {
        run = (i > 0 && clearing[i] == clearing[i - 1] + 1) ? run + 1 : 1;
        if (static_cast<int>(run) > longest) {
            longest = static_cast<int>(run);
            first = clearing[i] - longest + 1;
        }
    }
    std::cout << GetParam().difficulty << ": take-off frames " << first << ".." << first + longest - 1
              << " clear the step (" << clearing.size() << " clearing frames in all)\n";
    EXPECT_GE(longest, kMinimumWindow);
    // The step can be missed, too: a press far too late leaves the player in the gap.
    EXPECT_TRUE(clearing.empty() || clearing.back() < kLastTakeOffFrame);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, Crossing,
                         ::testing::Values(Step{"easy", "crossing-E.json"}, Step{"medium", "crossing-M.json"},
                                           Step{"hard", "crossing-H.json"}),
                         [](const auto& info) { return std::string(info.param.difficulty); });

}  // namespace
}  // namespace rt::testing
