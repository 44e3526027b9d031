// The shop and the settings screen through the real binary and the menu's own controls, one data folder per test as
// a player's machine keeps it: a purchase is charged once, the chosen gun stays chosen through a run and back in the
// menu, and the joystick's size stays within what can be played, entered or saved.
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
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rt::testing::menu_controls {
namespace {

using nlohmann::json;

constexpr int kMenu = 3;
constexpr int kEasyRun = 4;

json Click(int frame, const std::string& path) {
    return {{"frame", frame}, {"click", path}};
}

json Type(int frame, const std::string& path, const std::string& text) {
    return {{"frame", frame}, {"type", path}, {"text", text}};
}

json Call(int frame, const std::string& target, std::optional<int> arg = std::nullopt) {
    json action{{"frame", frame}, {"call", target}};
    if (arg) action["arg"] = *arg;
    return action;
}

json Choose(int frame, const std::string& path, int index) {
    return {{"frame", frame}, {"choose", path}, {"index", index}};
}

// From the menu in frame `from`: the easy run, a death in it, and back to the menu from the game-over panel (the menu
// is there again some 40 frames after `from` + 110).
void PlayEasyRunBackToMenu(json& script, int from) {
    script.push_back(Click(from, "Canvas/Menu/Play"));
    script.push_back(Click(from + 10, "Canvas/Difficulty/Easy"));
    script.push_back(Call(from + 80, "Player:PlayerHealthM.TakeDamagee", 1000));
    script.push_back(Click(from + 110, "Canvas/GameOver/MainMenu"));
}

class MenuControls : public ::testing::Test {
protected:
    // A player who has done the tutorials, with the given preferences.
    void Profile(const std::map<std::string, int32_t>& prefs) {
        WriteTutorialsDoneSave(Data());
        Log log;
        Preferences store(Data() / Preferences::kFileName, log);
        store.SetInt(catalogue::kT12.key, catalogue::kTutorialBothDone);
        for (const auto& [key, value] : prefs)
            store.SetInt(key, value);
    }

    // Plays `script` in scene `scene` for `frames` frames, dumping the state at each of `at`; returns the last dump.
    json Play(int scene, const json& script, int frames, const std::vector<int>& at = {}) {
        std::ofstream(dir / "script.json") << script.dump();
        // No interstitial fills during these runs: the menu's buttons are never covered.
        std::vector<std::string> args = ScriptedRunArgs(dir, scene, frames);
        args.insert(args.end(), {"--ads-fill-seconds", "1000"});
        for (int frame : at) {
            args.push_back("--dump-at");
            args.push_back(std::to_string(frame) + ":" + At(frame).string());
        }
        const RunOutcome outcome = RunBinary(RUNFIRE_BINARY, dir, args);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        return json::parse(ReadText(dir / "dump.json"));
    }

    [[nodiscard]] json Dumped(int frame) const { return json::parse(ReadText(At(frame))); }
    [[nodiscard]] std::filesystem::path At(int frame) const { return dir / ("at-" + std::to_string(frame) + ".json"); }
    [[nodiscard]] std::filesystem::path Data() const { return dir / "data"; }
    [[nodiscard]] std::string RunLog() const { return ReadText(dir / "run.log"); }

    [[nodiscard]] std::optional<PlayerData> Saved() const {
        rt::Log log;
        Files files(Data(), log);
        const auto record = files.LoadRecord(files.DataPath() + "/player.data");
        return record ? PlayerData::FromRecord(*record) : std::nullopt;
    }

    static bool Active(const json& dump, const std::string& path) {
        return DumpedObject(dump, path)["activeInHierarchy"].get<bool>();
    }

    std::filesystem::path dir = MakeTempDir("menu-controls");
};

// Two quick taps on BUY from 100 coins: the first buys and turns the card to USE, the second finds no BUY button
// to press; a stale press that still reaches the shop (as the second tap did before the card changed) charges
// nothing either.
TEST_F(MenuControls, TwoTapsOnAGunsBuyChargeItsPriceOnce) {
    Profile({{"coin", 100}});
    json script = json::array();
    script.push_back(Click(10, "Canvas/Menu/Shop"));
    script.push_back(Click(20, "Canvas/Shop/KnifeBuy"));
    script.push_back(Click(21, "Canvas/Shop/KnifeBuy"));
    script.push_back(Call(22, "Menu Logic:Shop.BuyKnife"));
    const json end = Play(kMenu, script, 40, {20});

    const json afterFirst = Dumped(20);
    EXPECT_EQ(afterFirst["prefs"]["coin"], 55);
    EXPECT_EQ(afterFirst["prefs"]["c4"], 4);
    EXPECT_FALSE(Active(afterFirst, "Canvas/Shop/KnifeBuy"));
    EXPECT_TRUE(Active(afterFirst, "Canvas/Shop/KnifeUse"));
    EXPECT_EQ(afterFirst["labels"]["Canvas/Coins/Value"], "55");

    EXPECT_EQ(end["prefs"]["coin"], 55);
    EXPECT_EQ(end["prefs"]["c4"], 4);
    EXPECT_EQ(end["labels"]["Canvas/Coins/Value"], "55");
    EXPECT_EQ(end["log"]["errors"], 1) << "only the second tap fails: there is no BUY button any more";
    EXPECT_NE(RunLog().find("is owned already; nothing is charged"), std::string::npos);
}

// The knife chosen in the shop is what the run hands out, and still the chosen gun when the menu comes back; the
// pistol's USE then equips the pistol at once.
TEST_F(MenuControls, TheChosenKnifeStaysEquippedThroughARunAndBackInTheMenu) {
    Profile({{"coin", 0}, {"c1", 1}, {"c4", 4}, {"weapon", 1}});
    json script = json::array();
    script.push_back(Click(10, "Canvas/Menu/Shop"));
    script.push_back(Click(20, "Canvas/Shop/KnifeUse"));
    script.push_back(Click(30, "Canvas/Shop/Back"));
    PlayEasyRunBackToMenu(script, 40);
    script.push_back(Click(200, "Canvas/Menu/Shop"));
    script.push_back(Click(220, "Canvas/Shop/PistolButtonUsee"));
    const json end = Play(kMenu, script, 230, {100, 210});

    const json inRun = Dumped(100);
    EXPECT_EQ(inRun["scene"]["name"], "MainGame");
    EXPECT_TRUE(Active(inRun, "Player/knifeHolder1"));
    EXPECT_FALSE(Active(inRun, "Player/gun1"));

    const json backInMenu = Dumped(210);
    EXPECT_EQ(backInMenu["scene"]["name"], "MainMenus");
    EXPECT_EQ(backInMenu["prefs"]["weapon"], 4);
    EXPECT_TRUE(Active(backInMenu, "Canvas/Shop/KnifeText"));
    EXPECT_FALSE(Active(backInMenu, "Canvas/Shop/KnifeUse"));
    EXPECT_FALSE(Active(backInMenu, "Canvas/Shop/PistolText"));
    EXPECT_TRUE(Active(backInMenu, "Canvas/Shop/PistolButtonUsee"));

    EXPECT_EQ(end["prefs"]["weapon"], 1);
    EXPECT_TRUE(Active(end, "Canvas/Shop/PistolText"));
    EXPECT_FALSE(Active(end, "Canvas/Shop/KnifeText"));
    EXPECT_TRUE(Active(end, "Canvas/Shop/KnifeUse"));
    EXPECT_EQ(end["log"]["errors"], 0) << RunLog();
}

// Sizes outside 60..400 typed into the settings screen change nothing stored or shown, and the screen says why;
// a size within them is taken and saved.
TEST_F(MenuControls, TheSettingsScreenRefusesAStickSizeOutsideTheBoundsAndSaysWhy) {
    Profile({});
    json script = json::array();
    script.push_back(Click(10, "Canvas/Menu/Settings"));
    script.push_back(Type(20, "Canvas/Settings/Length", "0"));
    script.push_back(Type(21, "Canvas/Settings/Width", "5"));
    script.push_back(Type(40, "Canvas/Settings/Length", "150"));
    script.push_back(Type(41, "Canvas/Settings/Width", "120"));
    const json end = Play(kMenu, script, 50, {30});

    const json refused = Dumped(30);
    EXPECT_EQ(refused["labels"]["Canvas/Settings/LengthShown"], "");
    EXPECT_EQ(refused["labels"]["Canvas/Settings/WidthShown"], "");
    EXPECT_EQ(refused["labels"]["Canvas/Settings/SizeMessage"], "\"5\" is too small: the stick size is 60 to 400");
    EXPECT_EQ(DumpedFields(refused, "Canvas/Settings/Length", "InputField")["text"], "");
    EXPECT_EQ(DumpedFields(refused, "Progress", "SavingNumbers")["length"], 0);
    EXPECT_EQ(DumpedFields(refused, "Progress", "SavingNumbers")["width"], 0);

    EXPECT_EQ(end["labels"]["Canvas/Settings/LengthShown"], "150");
    EXPECT_EQ(end["labels"]["Canvas/Settings/WidthShown"], "120");
    EXPECT_EQ(end["labels"]["Canvas/Settings/SizeMessage"], "");
    ASSERT_TRUE(Saved().has_value());
    EXPECT_EQ(Saved()->length, 150);
    EXPECT_EQ(Saved()->width, 120);
}

// The settings screen shows the choices in force each time it opens: after a choice in the same visit, and after a
// run, when the menu has been loaded afresh; a pick of the level the screen shows is then no pick at all. Volume and
// quality are the platform's and outlive the menu; the movement control lives in the newest settings screen, so a
// fresh menu plays with the joystick and says so; the stick size is the saved one.
TEST_F(MenuControls, TheSettingsScreenShowsTheChoicesInForceAfterAChoiceAndAfterAMenuVisit) {
    Profile({});
    PlayerData data;
    data.level = 2;
    data.length = 230;
    data.width = 180;
    rt::Log log;
    Files files(Data(), log);
    ASSERT_TRUE(files.SaveRecord(files.DataPath() + "/player.data", data.ToRecord()));

    json script = json::array();
    script.push_back(Click(10, "Canvas/Menu/Settings"));
    script.push_back(Choose(20, "Canvas/Settings/Quality", 0));
    script.push_back({{"frame", 21}, {"slide", "Canvas/Settings/Volume"}, {"value", -20}});
    script.push_back(Choose(22, "Canvas/Settings/Control", 1));
    script.push_back(Click(30, "Canvas/Settings/Back"));
    script.push_back(Click(40, "Canvas/Menu/Settings"));
    script.push_back(Click(50, "Canvas/Settings/Back"));
    PlayEasyRunBackToMenu(script, 60);
    script.push_back(Click(220, "Canvas/Menu/Settings"));
    script.push_back(Choose(240, "Canvas/Settings/Quality", 2));
    const json end = Play(kMenu, script, 250, {45, 100, 230});

    const auto shown = [](const json& dump, const char* control, const char* type) {
        return DumpedFields(dump, std::string("Canvas/Settings/") + control, type)["value"];
    };
    // The screen reopened in the same visit, and opened in the menu loaded again after the run.
    struct Visit {
        int frame;
        const char* scene;
        int control;
    };
    for (const Visit visit : {Visit{45, "MainMenus", 1}, Visit{230, "MainMenus", 0}}) {
        SCOPED_TRACE(visit.frame);
        const json dump = Dumped(visit.frame);
        EXPECT_EQ(dump["scene"]["name"], visit.scene);
        EXPECT_EQ(dump["services"]["graphics"]["quality"], "Low");
        EXPECT_EQ(shown(dump, "Quality", "Dropdown"), 0);
        EXPECT_EQ(shown(dump, "Volume", "Slider"), -20.0);
        EXPECT_EQ(shown(dump, "Control", "Dropdown"), visit.control);
        EXPECT_EQ(DumpedFields(dump, "Canvas/Settings/Length", "InputField")["text"], "230");
        EXPECT_EQ(DumpedFields(dump, "Canvas/Settings/Width", "InputField")["text"], "180");
    }
    const json inRun = Dumped(100);
    EXPECT_EQ(inRun["scene"]["name"], "MainGame");
    EXPECT_EQ(inRun["services"]["graphics"]["quality"], "Low");
    EXPECT_TRUE(Active(inRun, "Canvas/Joysticks/Arrows"));

    EXPECT_EQ(end["services"]["graphics"]["quality"], "High") << "High picked straight after a run on Low";
    EXPECT_EQ(shown(end, "Quality", "Dropdown"), 2);
    EXPECT_EQ(end["log"]["errors"], 0) << RunLog();
}

struct SavedSizeCase {
    const char* what;
    int32_t length;
    int32_t width;
    std::vector<float> played;
};

class SavedStickSize : public MenuControls, public ::testing::WithParamInterface<SavedSizeCase> {};

// A save written before the bounds existed plays with the nearest bound; a save without a chosen size keeps the
// scene's own joystick.
TEST_P(SavedStickSize, PlaysWithinTheBounds) {
    Profile({});
    PlayerData data;
    data.level = 2;
    data.length = GetParam().length;
    data.width = GetParam().width;
    rt::Log log;
    Files files(Data(), log);
    ASSERT_TRUE(files.SaveRecord(files.DataPath() + "/player.data", data.ToRecord()));

    const json end = Play(kEasyRun, json::array(), 10);
    EXPECT_EQ(DumpedFields(end, "Canvas/Joysticks/Fixed Joystick", "RectTransform")["size"], json(GetParam().played));
}

INSTANTIATE_TEST_SUITE_P(Saves, SavedStickSize,
                         ::testing::Values(SavedSizeCase{"FiveByFive", 5, 5, {60, 60}},
                                           SavedSizeCase{"WidthZero", 150, 0, {150, 60}},
                                           SavedSizeCase{"TooLarge", 900, 120, {400, 120}},
                                           SavedSizeCase{"Chosen", 150, 120, {150, 120}}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace rt::testing::menu_controls
