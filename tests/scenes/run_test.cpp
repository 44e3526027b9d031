// Whole single-player runs of the three difficulty scenes through the real binary: the bot playing a minute, and a
// player who stands still in the hard scene.
#include "harness.h"
#include "headless_run.h"
#include "tutorials_done_save.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace rt::testing {
namespace {

nlohmann::json RunGame(const std::filesystem::path& dir, const std::vector<std::string>& extra) {
    WriteTutorialsDoneSave(dir / "data");
    std::vector<std::string> args{"--headless", "--dump", (dir / "d.json").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const RunOutcome outcome = RunBinary(RUNFIRE_BINARY, dir, args);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    return nlohmann::json::parse(ReadText(dir / "d.json"));
}

int Count(const nlohmann::json& dump, const std::string& name) {
    int count = 0;
    for (const auto& object : dump["objects"])
        count += object["name"] == name;
    return count;
}

class AutoplayRun : public ::testing::TestWithParam<int> {};

TEST_P(AutoplayRun, ScoresOpensCratesAndKeepsThePlatformStreamBounded) {
    const auto dir = MakeTempDir("autoplay");
    const nlohmann::json dump = RunGame(dir, {"--scene", std::to_string(GetParam()), "--autoplay", "--frames", "3600"});
    EXPECT_EQ(dump["log"]["errors"], 0);
    EXPECT_GT(std::stoi(dump["labels"]["Canvas/HUD/Score"].get<std::string>()), 0);
    // Crates opened: the counter hands out one number per weapon crate.
    EXPECT_GT(DumpedFields(dump, "Counters", "WeoponCounter")["weaponsCurrent"], 1);
    // The generator went far ahead; platforms behind were destroyed: only a handful are alive.
    EXPECT_GT(DumpedObject(dump, "Platform Generator")["position"][0], 40.0);
    EXPECT_LE(Count(dump, "Platform"), 8);
    EXPECT_EQ(Count(dump, "Start"), 0);  // the first platform is long gone
}

INSTANTIATE_TEST_SUITE_P(Difficulties, AutoplayRun, ::testing::Values(4, 5, 6));

TEST(StandingStill, InTheHardSceneEndsTheRunWithTheGameOverPanel) {
    const auto dir = MakeTempDir("still");
    {
        std::ofstream script(dir / "still.json");
        script << "[]";
    }
    const nlohmann::json dump =
        RunGame(dir, {"--scene", "6", "--frames", "1800", "--input", (dir / "still.json").string()});
    EXPECT_FALSE(DumpedObject(dump, "Player")["active"]);
    EXPECT_TRUE(DumpedObject(dump, "Canvas/GameOver")["active"]);
    EXPECT_FALSE(DumpedObject(dump, "Canvas/Fighting")["active"]);
    EXPECT_LE(DumpedFields(dump, "Player", "PlayerHealthM")["currentHealth"], 0);
    EXPECT_EQ(dump["labels"]["Canvas/HUD/Score"],
              std::to_string(DumpedFields(dump, "Counters", "ScoreCounter")["score"].get<int>()));
    EXPECT_EQ(dump["log"]["errors"], 0);
}

}  // namespace
}  // namespace rt::testing
