// The coin economy through the real binary, one data folder across runs as a player's machine keeps it: a run's
// kills banked at game over, a restart from the panel, rewarded ads in the menu and during a run, and a purchase.
//
// Kills reach the kill counter through its own entry (the one an easy enemy's death calls), the player dies through
// the damage entry enemy shots use, and buttons are pressed through the user interface. Each step replays its
// script in a fresh copy of the folder up to a chosen frame to look at the state there, then plays on in the shared
// folder.
#include "catalogue/prefs.h"
#include "platform/base/log.h"
#include "platform/storage/files.h"
#include "platform/storage/preferences.h"
#include "progress/player_data.h"

#include "harness.h"
#include "headless_run.h"
#include "tutorials_done_save.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

using nlohmann::json;

// Ads fill half a second after a request and run one second; every frame is 1/60 s.
const std::vector<std::string> kAdSettings{"--ads-fill-seconds", "0.5", "--ads-countdown", "1"};

json Call(int frame, const std::string& target, std::optional<int> arg = std::nullopt) {
    json action{{"frame", frame}, {"call", target}};
    if (arg) action["arg"] = *arg;
    return action;
}

json Click(int frame, const std::string& path) {
    return {{"frame", frame}, {"click", path}};
}

// `count` kills, one a frame from `frame` on.
void Kills(json& script, int frame, int count) {
    for (int i = 0; i < count; ++i)
        script.push_back(Call(frame + i, "Counters:ScoreCounter.CheckerE"));
}

void Dies(json& script, int frame) {
    script.push_back(Call(frame, "Player:PlayerHealthM.TakeDamagee", 1000));
}

class Economy : public ::testing::Test {
protected:
    void SetUp() override {
        WriteTutorialsDoneSave(Data(home));
        Log log;
        Preferences prefs(Data(home) / Preferences::kFileName, log);
        prefs.SetInt(catalogue::kT12.key, catalogue::kTutorialBothDone);
        prefs.SetInt(catalogue::kCoin.key, 10);
    }

    static std::filesystem::path Data(const std::filesystem::path& dir) { return dir / "data"; }

    // Plays `script` in scene `scene` for `frames` frames in `dir`; returns the state dump.
    static json Play(const std::filesystem::path& dir, int scene, const json& script, int frames) {
        std::ofstream(dir / "script.json") << script.dump();
        std::vector<std::string> args = ScriptedRunArgs(dir, scene, frames);
        args.insert(args.end(), kAdSettings.begin(), kAdSettings.end());
        const RunOutcome outcome = RunBinary(RUNFIRE_BINARY, dir, args);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        return json::parse(ReadText(dir / "dump.json"));
    }

    // The same, in a copy of the shared folder, which stays as it was; the copy's folder is `peeked`.
    json Peek(int scene, const json& script, int frames) {
        peeked = MakeTempDir("economy-peek");
        std::filesystem::copy(Data(home), Data(peeked), std::filesystem::copy_options::recursive);
        return Play(peeked, scene, script, frames);
    }

    [[nodiscard]] static std::optional<PlayerData> SavedPlayer(const std::filesystem::path& dir) {
        Log log;
        Files files(Data(dir), log);
        const auto record = files.LoadRecord(files.DataPath() + "/player.data");
        return record ? PlayerData::FromRecord(*record) : std::nullopt;
    }

    std::filesystem::path home = MakeTempDir("economy");
    std::filesystem::path peeked;
};

const json& Fields(const json& dump, const std::string& path, const std::string& type) {
    return DumpedFields(dump, path, type);
}

TEST_F(Economy, RunsBankTheirKillsARestartAddsOnAndAdsAndTheShopMoveTheBalance) {
    // An easy run: 7 kills, then death. The panel shows the coins and the balance becomes 10 + 7.
    json run = json::array();
    Kills(run, 10, 7);
    Dies(run, 20);
    {
        const json atGameOver = Peek(4, run, 60);
        EXPECT_TRUE(DumpedObject(atGameOver, "Canvas/GameOver")["active"]);
        EXPECT_EQ(atGameOver["labels"]["Canvas/GameOver/Coins"], "Coins Earned: 7");
        EXPECT_EQ(atGameOver["prefs"]["coin"], 17);
        EXPECT_EQ(atGameOver["log"]["errors"], 0);
        ASSERT_TRUE(SavedPlayer(peeked).has_value());
        EXPECT_EQ(SavedPlayer(peeked)->coins, 17);
    }
    // Restart from the panel, 5 more kills and death: 17 + 5.
    run.push_back(Click(70, "Canvas/GameOver/Restart"));
    Kills(run, 90, 5);
    Dies(run, 100);
    const json afterRestart = Play(home, 4, run, 160);
    EXPECT_EQ(afterRestart["scene"]["name"], "MainGame");
    EXPECT_EQ(afterRestart["labels"]["Canvas/GameOver/Coins"], "Coins Earned: 5");
    EXPECT_EQ(afterRestart["prefs"]["coin"], 22);
    EXPECT_EQ(afterRestart["log"]["errors"], 0);
    ASSERT_TRUE(SavedPlayer(home).has_value());
    EXPECT_EQ(SavedPlayer(home)->coins, 22);

    // In the menu: five rewarded ads, each watched to its end and closed, pay 5 each: 22 → 47. The label shows it.
    json menu = json::array();
    const int adCycle = 150;  // press, fill after 30 frames, a 60-frame countdown, close
    for (int ad = 0; ad < 5; ++ad) {
        menu.push_back(Click(10 + ad * adCycle, "Canvas/Menu/WatchAd"));
        menu.push_back(Click(10 + ad * adCycle + 120, "Advertisement/Close"));
    }
    {
        const json afterOneAd = Peek(3, menu, 10 + adCycle - 10);
        EXPECT_EQ(afterOneAd["prefs"]["coin"], 27);
        EXPECT_EQ(afterOneAd["labels"]["Canvas/Coins/Value"], "27");
        EXPECT_EQ(afterOneAd["log"]["errors"], 0);
    }
    // Then the shop: the knife costs 45 of the stored balance.
    const int shop = 10 + 5 * adCycle;
    menu.push_back(Click(shop, "Canvas/Menu/Shop"));
    menu.push_back(Click(shop + 10, "Canvas/Shop/KnifeBuy"));
    const json afterShop = Play(home, 3, menu, shop + 30);
    EXPECT_EQ(afterShop["prefs"]["coin"], 47 - 45);
    EXPECT_EQ(afterShop["prefs"]["c4"], 4);
    EXPECT_EQ(afterShop["labels"]["Canvas/Coins/Value"], "2");
    EXPECT_EQ(afterShop["log"]["errors"], 0);

    // A run with a reward: 2 kills, death, the ad for another life, 3 more kills, death again: all 5 are paid.
    json revived = json::array();
    Kills(revived, 10, 2);
    Dies(revived, 20);
    revived.push_back(Click(40, "Canvas/GameOver/AnotherLife"));
    revived.push_back(Click(150, "Advertisement/Close"));
    {
        const json afterReward = Peek(4, revived, 160);
        EXPECT_TRUE(DumpedObject(afterReward, "Player")["active"]);
        EXPECT_FALSE(DumpedObject(afterReward, "Canvas/GameOver")["active"]);
        EXPECT_EQ(Fields(afterReward, "Player", "PlayerHealthM")["currentHealth"], 40);
        EXPECT_EQ(afterReward["prefs"]["coin"], 2 + 2);  // banked at the first game over
    }
    Kills(revived, 200, 3);
    Dies(revived, 210);
    const json afterSecondDeath = Play(home, 4, revived, 260);
    EXPECT_TRUE(DumpedObject(afterSecondDeath, "Canvas/GameOver")["active"]);
    EXPECT_EQ(afterSecondDeath["labels"]["Canvas/GameOver/Coins"], "Coins Earned: 5");
    EXPECT_EQ(afterSecondDeath["prefs"]["coin"], 2 + 5);
    EXPECT_EQ(afterSecondDeath["log"]["errors"], 0);
    ASSERT_TRUE(SavedPlayer(home).has_value());
    EXPECT_EQ(SavedPlayer(home)->coins, 7);
}

// The menu's controls through the user interface: Play shows the interstitial that loaded meanwhile, which covers
// the menu until it is closed; then Easy starts the run, the game-over panel leads back to the menu, and a second
// menu button finds no interstitial ready.
TEST_F(Economy, TheMenuLeadsIntoARunAndTheGameOverPanelBackToTheMenu) {
    json script = json::array();
    script.push_back(Click(60, "Canvas/Menu/Play"));        // the interstitial filled at frame 30
    script.push_back(Click(70, "Canvas/Difficulty/Easy"));  // covered by the ad: does not reach the button
    script.push_back(Click(140, "Advertisement/Close"));    // after its one-second countdown
    script.push_back(Click(150, "Canvas/Difficulty/Easy"));
    Dies(script, 170);
    script.push_back(Click(200, "Canvas/GameOver/MainMenu"));
    script.push_back(Click(220, "Canvas/Menu/Settings"));
    {
        const json covered = Peek(3, script, 100);
        EXPECT_TRUE(DumpedObject(covered, "Advertisement")["active"]);
        EXPECT_TRUE(DumpedObject(covered, "Canvas/Difficulty")["active"]);
        EXPECT_EQ(covered["scene"]["name"], "MainMenus");
    }
    {
        const json inRun = Peek(3, script, 160);
        EXPECT_EQ(inRun["scene"]["name"], "MainGame");
        EXPECT_EQ(inRun["log"]["errors"], 1) << "only the click on the covered button fails";
    }
    const json back = Play(home, 3, script, 240);
    EXPECT_EQ(back["scene"]["name"], "MainMenus");
    EXPECT_TRUE(DumpedObject(back, "Canvas/Settings")["active"]);
    EXPECT_NE(ReadText(home / "run.log").find("Interstiatial is not ready!"), std::string::npos);
    EXPECT_EQ(back["prefs"]["coin"], 10);  // a run without kills banks nothing new
}

}  // namespace
}  // namespace rt::testing
