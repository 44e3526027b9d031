// The first start of the game through the real binary: from an empty data folder a player runs through both
// tutorials with one input script and ends in the main menu; the next start forwards to the menu at once.
//
// The run is deterministic (fixed frame length, scripted input), so each step is proven by replaying the same
// script from an empty folder up to a chosen frame and reading the state dump. The frames at which the tutorials'
// milestones happen are found by a search over the frame count, then the timings between them are checked.
#include "harness.h"
#include "headless_run.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace rt::testing {
namespace {

// The player's input for the whole first start: run, grab the gun, jump the gap, shoot; then the crate, the gap
// and the enemy of the second tutorial.
std::string ScriptPath() {
    return std::string(RUNFIRE_SCENE_FIXTURES) + "/first_start_input.json";
}

constexpr int kFramesPerSecond = 60;  // the headless runner's default frame length
constexpr int kToleranceFrames = 2;   // game-clock waits end within this of their nominal frame

// What a run of the binary left: the state dump and the log.
struct Played {
    nlohmann::json dump;
    std::string log;
};

Played Play(const std::filesystem::path& dir, int frames, bool withScript = true) {
    std::vector<std::string> args{"--headless", "--frames", std::to_string(frames), "--dump",
                                  (dir / "d.json").string()};
    if (withScript) {
        args.push_back("--input");
        args.push_back(ScriptPath());
    }
    const RunOutcome outcome = RunBinary(RUNFIRE_BINARY, dir, args);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    return {nlohmann::json::parse(ReadText(dir / "d.json")), ReadText(dir / "run.log")};
}

// The first start played from an empty data folder up to `frames`.
Played FirstStart(int frames) {
    return Play(MakeTempDir("first-start"), frames);
}

int SceneIndex(const nlohmann::json& dump) {
    return dump["scene"]["index"].get<int>();
}

int T12(const nlohmann::json& dump) {
    return dump["prefs"].contains("t12") ? dump["prefs"]["t12"].get<int>() : 0;
}

bool Has(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return true;
    return false;
}

// The first frame count in [low, high] whose run satisfies `reached`; the milestone must stay reached once it is.
int FirstFrameWhere(int low, int high, const std::function<bool(const nlohmann::json&)>& reached) {
    EXPECT_FALSE(reached(FirstStart(low).dump)) << "already reached at frame " << low;
    EXPECT_TRUE(reached(FirstStart(high).dump)) << "not reached by frame " << high;
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        (reached(FirstStart(middle).dump) ? high : low) = middle;
    }
    return high;
}

TEST(FirstStart, OpensTheFirstTutorialWithItsInstruction) {
    const nlohmann::json dump = FirstStart(1).dump;
    EXPECT_EQ(dump["scene"]["name"], "Tutorial1");
    EXPECT_EQ(dump["labels"]["Canvas/HUD/Tutorial/Message"], "Grab the gun");
    EXPECT_FALSE(DumpedObject(dump, "Player/gun1")["active"]);
    EXPECT_TRUE(Has(dump, "GunPickUp"));
    EXPECT_EQ(T12(dump), 0);
    EXPECT_EQ(dump["log"]["errors"], 0);
}

TEST(FirstStart, TheGrabbedGunShowsAndTheMessageAsksForTheKill) {
    const nlohmann::json dump = FirstStart(100).dump;
    EXPECT_EQ(dump["scene"]["name"], "Tutorial1");
    EXPECT_FALSE(Has(dump, "GunPickUp"));
    EXPECT_TRUE(DumpedObject(dump, "Player/gun1")["active"]);
    EXPECT_EQ(dump["labels"]["Canvas/HUD/Tutorial/Message"], "Kill The enemy");
    EXPECT_EQ(DumpedFields(dump, "Target", "EnemyTu")["startHealth"], 20);
}

TEST(FirstStart, PlaysBothTutorialsIntoTheMainMenuWithTheirTimings) {
    // The target dies: "t12" becomes 1 while the first tutorial still runs.
    const int targetDeath = FirstFrameWhere(150, 300, [](const auto& d) { return T12(d) >= 1; });
    {
        const nlohmann::json dump = FirstStart(targetDeath).dump;
        EXPECT_EQ(dump["scene"]["name"], "Tutorial1");
        EXPECT_EQ(T12(dump), 1);
        EXPECT_LE(DumpedFields(dump, "Target", "EnemyTu")["startHealth"], 0);
    }
    // Two seconds later the second tutorial opens with its first message.
    const int secondTutorial = FirstFrameWhere(targetDeath + kFramesPerSecond, targetDeath + 3 * kFramesPerSecond,
                                               [](const auto& d) { return SceneIndex(d) >= 1; });
    EXPECT_NEAR(secondTutorial - targetDeath, 2 * kFramesPerSecond, kToleranceFrames);
    {
        // The switch happens at the end of that frame; the scene's own first frame comes next.
        const nlohmann::json dump = FirstStart(secondTutorial + 1).dump;
        EXPECT_EQ(dump["scene"]["name"], "Tutorial2");
        EXPECT_EQ(T12(dump), 1);
        EXPECT_EQ(dump["labels"]["Canvas/HUD/Tutorial/Message"], "Nice Job on the first tutorial");
        EXPECT_FALSE(DumpedObject(dump, "Enemy")["active"]);
        EXPECT_EQ(dump["log"]["errors"], 0);
    }
    // The message sequence releases the enemy 17 seconds into the scene; the crate came before it.
    {
        const nlohmann::json dump = FirstStart(secondTutorial + 17 * kFramesPerSecond - 5).dump;
        EXPECT_EQ(dump["labels"]["Canvas/HUD/Tutorial/Message"], "Now lets give you your Fighting system");
        EXPECT_TRUE(DumpedObject(dump, "Canvas/Fighting")["active"]);
        EXPECT_FALSE(DumpedObject(dump, "Enemy")["active"]);
        EXPECT_FALSE(Has(dump, "Crate"));  // opened by the player on the way
        EXPECT_TRUE(DumpedObject(dump, "Player/gunholder2")["active"]);
    }
    {
        const nlohmann::json dump = FirstStart(secondTutorial + 17 * kFramesPerSecond + 5).dump;
        EXPECT_EQ(dump["labels"]["Canvas/HUD/Tutorial/Message"], "Kill the enemy");
        EXPECT_TRUE(DumpedObject(dump, "Enemy")["active"]);
    }
    // The enemy that shoots back dies: "t12" becomes 2 and it stops firing.
    const int enemyDeath =
        FirstFrameWhere(secondTutorial + 17 * kFramesPerSecond, secondTutorial + 22 * kFramesPerSecond,
                        [](const auto& d) { return T12(d) >= 2; });
    {
        const nlohmann::json dump = FirstStart(enemyDeath).dump;
        EXPECT_EQ(dump["scene"]["name"], "Tutorial2");
        EXPECT_LE(DumpedFields(dump, "Enemy", "EnemyHealthT2")["startHealth"], 1);
        EXPECT_FALSE(DumpedFields(dump, "Enemy", "EnemyAIBrain")["shooti"]);
        EXPECT_FALSE(DumpedObject(dump, "Enemy/Gun")["active"]);
    }
    // Two seconds later the loading scene takes over, and it hands on to the main menu.
    const int loading = FirstFrameWhere(enemyDeath + kFramesPerSecond, enemyDeath + 3 * kFramesPerSecond,
                                        [](const auto& d) { return SceneIndex(d) >= 2; });
    EXPECT_NEAR(loading - enemyDeath, 2 * kFramesPerSecond, kToleranceFrames);
    EXPECT_EQ(SceneIndex(FirstStart(loading).dump), 2);
    const Played menu = FirstStart(loading + kFramesPerSecond);
    EXPECT_EQ(menu.dump["scene"]["name"], "MainMenus");
    EXPECT_EQ(T12(menu.dump), 2);
    EXPECT_EQ(menu.dump["log"]["errors"], 0) << menu.log;
}

TEST(FirstStart, TheNextStartForwardsFromTheFirstTutorialToTheMenu) {
    const auto dir = MakeTempDir("second-start");
    const Played first = Play(dir, 2000);
    ASSERT_EQ(first.dump["scene"]["name"], "MainMenus");
    ASSERT_EQ(T12(first.dump), 2);
    // The second tutorial saved the player once both were done: the run scenes' joystick size reads it.
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "player.data"));
    // The second start: the first frame of "Tutorial1" already hands over to the loading scene.
    const Played second = Play(dir, 1, false);
    EXPECT_EQ(SceneIndex(second.dump), 2);
    const Played third = Play(dir, 30, false);
    EXPECT_EQ(third.dump["scene"]["name"], "MainMenus");
    EXPECT_EQ(third.dump["log"]["errors"], 0) << third.log;
}

}  // namespace
}  // namespace rt::testing
