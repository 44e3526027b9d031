// Whole runs of the real binary through the scenes' own controls: the fire button through a reload of the gun, and
// a revive earned by a rewarded advertisement while the player stands in enemy fire, and keys held through the
// advertisement that take the revived player on from the first frame after it closes.
#include "harness.h"
#include "headless_run.h"
#include "tutorials_done_save.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

// Runs a scene with an input script from a save after the tutorials; returns the dumps taken after given frames.
std::map<int, nlohmann::json> RunWithDumps(const std::string& name, const std::vector<std::string>& extra,
                                           const std::string& script, const std::vector<int>& dumpFrames, int frames) {
    const auto dir = MakeTempDir(name);
    WriteTutorialsDoneSave(dir / "data");
    {
        std::ofstream out(dir / "input.json");
        out << script;
    }
    std::vector<std::string> args{"--headless", "--frames", std::to_string(frames), "--input",
                                  (dir / "input.json").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    for (const int frame : dumpFrames) {
        args.push_back("--dump-at");
        args.push_back(std::to_string(frame) + ":" + (dir / (std::to_string(frame) + ".json")).string());
    }
    const RunOutcome outcome = RunBinary(RUNFIRE_BINARY, dir, args);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    std::map<int, nlohmann::json> dumps;
    for (const int frame : dumpFrames)
        dumps[frame] = nlohmann::json::parse(ReadText(dir / (std::to_string(frame) + ".json")));
    return dumps;
}

constexpr const char* kFire = "Canvas/Fighting/Shoot Joystick ";

int Bursts(const nlohmann::json& dump) {
    int count = 0;
    for (const auto& object : dump["objects"])
        count += object["path"] == "Burst";
    return count;
}

// Standing still in the easy run: the first enemy's shot takes 10 in about frame 185, and the run ends in about
// frame 587. The hit flashes the body for a moment; the death bursts, and the pieces are gone half a second later.
TEST(HitFeedback, AHitFlashesThePlayerAndItsDeathBursts) {
    auto dumps = RunWithDumps("hit-flash", {"--scene", "4"}, "[]", {180, 190, 210, 600, 660}, 660);
    const auto health = [&](int frame) {
        return DumpedFields(dumps[frame], "Player", "PlayerHealthM")["currentHealth"].get<int>();
    };
    const auto colour = [&](int frame) { return DumpedFields(dumps[frame], "Player", "SpriteRenderer")["color"]; };
    ASSERT_EQ(health(180), 40);
    ASSERT_LT(health(190), 40) << "the first shot has hit by frame 190";
    EXPECT_NE(colour(190), colour(180));
    EXPECT_EQ(colour(210), colour(180)) << "the flash is over";
    EXPECT_EQ(Bursts(dumps[210]), 0);

    EXPECT_FALSE(DumpedObject(dumps[600], "Player")["active"]);
    EXPECT_GT(Bursts(dumps[600]), 0);
    EXPECT_EQ(Bursts(dumps[660]), 0);
    EXPECT_EQ(dumps[660]["log"]["errors"], 0);
}

// Firing from frame 30 kills the easy run's first enemy at about frame 60: it bursts where it stood.
TEST(HitFeedback, AnEnemyKilledBurstsWhereItStood) {
    auto dumps = RunWithDumps("kill-burst", {"--scene", "4"}, R"([{"frame": 30, "key": "space"}])", {50, 75, 120}, 120);
    EXPECT_EQ(dumps[50]["labels"]["Canvas/HUD/Score"], "0");
    EXPECT_EQ(Bursts(dumps[50]), 0);
    ASSERT_EQ(dumps[75]["labels"]["Canvas/HUD/Score"], "1");
    EXPECT_GT(Bursts(dumps[75]), 0);
    EXPECT_EQ(Bursts(dumps[120]), 0);
}

// The easy run's pistol: 30 rounds, one per 0.3 s from a press in frame 30, so the magazine is empty and the fire
// button hidden from about frame 560 until the reload ends 3 s later, about frame 740.
struct ReloadCase {
    const char* what;
    const char* script;
    bool firesAfterReload;  // by frame 900, before any new press
    friend void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.what; }
};

class FireThroughReload : public ::testing::TestWithParam<ReloadCase> {};

TEST_P(FireThroughReload, OnlyAHeldKeyFiresAgainWhenTheButtonComesBack) {
    auto dumps = RunWithDumps("fire-reload", {"--scene", "4"}, GetParam().script, {620, 900, 1000}, 1000);
    const auto magazine = [&](int frame) {
        return DumpedFields(dumps[frame], "Player/gun1", "ShootScript")["magazine"];
    };
    EXPECT_FALSE(DumpedObject(dumps[620], kFire)["active"]);  // hidden while reloading
    EXPECT_EQ(magazine(620), 0);
    EXPECT_TRUE(DumpedObject(dumps[900], kFire)["active"]);
    if (GetParam().firesAfterReload) {
        EXPECT_LT(magazine(900), 30);
        EXPECT_TRUE(DumpedFields(dumps[900], kFire, "ShootButton")["Pressed"]);
    } else {
        EXPECT_EQ(magazine(900), 30);
        EXPECT_FALSE(DumpedFields(dumps[900], kFire, "ShootButton")["Pressed"]);
        EXPECT_LT(magazine(1000), 30);  // pressed again in frame 950
    }
    EXPECT_TRUE(DumpedObject(dumps[1000], "Player")["active"]);
    EXPECT_EQ(dumps[1000]["log"]["errors"], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Holds, FireThroughReload,
    ::testing::Values(ReloadCase{"FingerLiftedWhileHidden",
                                 R"([{"frame": 30, "press": "Shoot Joystick "},
                       {"frame": 600, "release": "Canvas/Fighting/Shoot Joystick "},
                       {"frame": 950, "press": "Shoot Joystick "}])",
                                 false},
                      ReloadCase{
                          "FingerDownThroughTheReload",
                          R"([{"frame": 30, "press": "Shoot Joystick "}, {"frame": 920, "release": "Shoot Joystick "},
                       {"frame": 950, "press": "Shoot Joystick "}])",
                          false},
                      ReloadCase{"KeyDownThroughTheReload", R"([{"frame": 30, "key": "space"}])", true}),
    [](const auto& info) { return std::string(info.param.what); });

// Standing still in the hard run ends it by frame 300 (with room to spare). The revive is asked for in frame 600;
// the ad's countdown of 2 s pays the revive in about frame 720, and the ad stays up (a pause panel's Resume called
// under it) until its close control is clicked in frame 1100, long enough for the enemies to have killed a player
// left in the run.
TEST(ReviveThroughRewardedAd, GivesFortyHealthWithTheGameStoppedUntilTheAdCloses) {
    const char* script = R"([{"frame": 600, "click": "Canvas/GameOver/AnotherLife"},
        {"frame": 800, "call": "Canvas/HUD/Pause:PauseMenu.Resume"},
        {"frame": 1100, "click": "Advertisement/Close"}])";
    auto dumps = RunWithDumps("revive", {"--scene", "6", "--ads-fill-seconds", "0.25", "--ads-countdown", "2"}, script,
                              {590, 640, 1099, 1102, 1103}, 1103);
    const auto health = [&](int frame) {
        return DumpedFields(dumps[frame], "Player", "PlayerHealthM")["currentHealth"];
    };
    EXPECT_FALSE(DumpedObject(dumps[590], "Player")["active"]);
    EXPECT_TRUE(DumpedObject(dumps[590], "Canvas/GameOver")["active"]);
    EXPECT_TRUE(dumps[640]["timeHeld"]);
    EXPECT_EQ(dumps[640]["labels"]["Advertisement/Title"], "Rewarded advertisement");

    // Revived under the ad, with game time still standing.
    EXPECT_TRUE(dumps[1099]["timeHeld"]);
    EXPECT_EQ(dumps[1099]["time"], dumps[640]["time"]);
    EXPECT_EQ(dumps[1099]["labels"]["Advertisement/Countdown"], "Reward earned");
    EXPECT_TRUE(DumpedObject(dumps[1099], "Player")["active"]);
    EXPECT_EQ(health(1099), 40);
    EXPECT_FALSE(DumpedObject(dumps[1099], "Canvas/GameOver")["active"]);

    // The ad closes in frame 1100; the run goes on from where it stopped, the player alive.
    EXPECT_FALSE(dumps[1102]["timeHeld"]);
    EXPECT_GT(dumps[1103]["time"], dumps[1099]["time"]);
    EXPECT_TRUE(DumpedObject(dumps[1103], "Player")["active"]);
    EXPECT_EQ(health(1103), 40);
    EXPECT_TRUE(DumpedObject(dumps[1103], "Canvas/Fighting")["active"]);
    for (const auto& object : dumps[1103]["objects"])
        EXPECT_NE(object["path"], "Advertisement");
    EXPECT_EQ(dumps[1103]["log"]["errors"], 0);
}

// Keys held while the revive's advertisement is up hold the run's controls again from the first frame after it
// closes (in frame 1100, as above): a key that went down under the ad put its finger on the ad, which is gone.
struct HeldThroughAdCase {
    const char* what;
    int keysDown;  // the frame in which space and right go down, held to the end
    friend void PrintTo(const HeldThroughAdCase& c, std::ostream* os) { *os << c.what; }
};

class KeysHeldThroughTheReviveAd : public ::testing::TestWithParam<HeldThroughAdCase> {};

TEST_P(KeysHeldThroughTheReviveAd, FireAndRunInTheFirstFrameAfterTheAdCloses) {
    const int down = GetParam().keysDown;
    const std::string script = R"([{"frame": 600, "click": "Canvas/GameOver/AnotherLife"},
        {"frame": )" + std::to_string(down) +
                               R"(, "key": "space"}, {"frame": )" + std::to_string(down) +
                               R"(, "key": "right"},
        {"frame": 1100, "click": "Advertisement/Close"}])";
    auto dumps = RunWithDumps("revive-held", {"--scene", "6", "--ads-fill-seconds", "0.25", "--ads-countdown", "2"},
                              script, {1099, 1101, 1130}, 1130);
    const auto magazine = [&](int frame) {
        return DumpedFields(dumps[frame], "Player/gun1", "ShootScriptHard")["magazine"].get<int>();
    };
    const auto x = [&](int frame) { return DumpedObject(dumps[frame], "Player")["position"][0].get<double>(); };
    EXPECT_TRUE(dumps[1099]["timeHeld"]);
    EXPECT_EQ(magazine(1099), 30);  // nothing went through the ad

    EXPECT_FALSE(dumps[1101]["timeHeld"]);
    EXPECT_TRUE(DumpedFields(dumps[1101], kFire, "ShootButton")["Pressed"]);
    EXPECT_LT(magazine(1101), 30);
    EXPECT_GT(DumpedFields(dumps[1101], "Player", "Rigidbody2D")["velocity"][0].get<double>(), 0.0);
    EXPECT_LT(magazine(1130), magazine(1101));
    EXPECT_GT(x(1130), x(1099) + 1.0);
    EXPECT_EQ(dumps[1130]["log"]["errors"], 0);
}

INSTANTIATE_TEST_SUITE_P(Revive, KeysHeldThroughTheReviveAd,
                         ::testing::Values(HeldThroughAdCase{"DownBeforeTheReward", 650},
                                           HeldThroughAdCase{"DownUnderTheAdAfterTheReward", 1000},
                                           HeldThroughAdCase{"DownInTheFrameOfTheClose", 1100}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace rt::testing
