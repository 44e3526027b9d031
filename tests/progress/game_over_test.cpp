// The game-over panel and the coins it hands over for banking, the pause menu, the tutorial counter and the high
// score.
#include "enemies/score_counter.h"
#include "platform/core/clock.h"
#include "platform/storage/preferences.h"
#include "platform/ui/text.h"
#include "progress/game_over_tu.h"
#include "progress/main_game_high_score_saver.h"
#include "progress/menu_controller.h"
#include "progress/pause_menu.h"
#include "progress/play_option.h"
#include "progress/saving_numbers.h"
#include "progress/saving_system.h"
#include "progress/scene2.h"

#include "harness.h"
#include "progress_scenes.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace rt::testing {
namespace {

// A single-player scene as the game has it: the kill counter and high score, the progress component, the pause
// button and the hidden game-over panel with its labels.
std::vector<nlohmann::json> RunFixtureObjects() {
    const auto text = [](const std::string& name) { return ObjectEntry(name, {ComponentEntry("Text")}); };
    const auto off = [](const std::string& name) { return ObjectEntry(name, {}, {}, {{"active", false}}); };
    // The objects refer to each other by path, so renaming one means changing the references to
    // it. The high score component sits outside the panel and can therefore fill its label while
    // the panel is still hidden. The panel starts inactive, which lets a test choose the moment
    // the run ends.
    return {
        ObjectEntry("Counters", {ComponentEntry("ScoreCounter", {{"scoreT", "@Canvas/HUD/Score:Text"}}),
                                 ComponentEntry("MainGameHighScoreSaver", {{"score", "@Canvas/GameOver/HighScore:Text"},
                                                                           {"death", "@Canvas/GameOver"}})}),
        ObjectEntry("Progress", {ComponentEntry("SavingNumbers", {{"death", "@Canvas/GameOver"}})}),
        ObjectEntry(
            "Canvas", {},
            {ObjectEntry("Fighting"), ObjectEntry("Joysticks"),
             ObjectEntry("HUD", {},
                         {text("Score"),
                          ObjectEntry("Pause", {ComponentEntry("PauseMenu", {{"pauseMenuUi", "@Canvas/Paused"}})})}),
             off("Paused"),
             ObjectEntry("GameOver",
                         {ComponentEntry("GameOverTu", {{"coins", "@Canvas/GameOver/Coins:Text"},
                                                        {"highScoreT", "@Canvas/GameOver/Score:Text"},
                                                        {"fSystem", "@Canvas/Fighting"},
                                                        {"sSystem", "@Canvas/Joysticks"},
                                                        {"gameOverDeathUi", "@Canvas/GameOver"}})},
                         {text("Coins"), text("Score"), text("HighScore")}, {{"active", false}})})};
}

// The main menu reduced to what these tests use: a coin label, the menu component that fills it,
// the progress component and the difficulty choice that starts a run.
std::vector<nlohmann::json> GameOverMenuObjects() {
    return {ObjectEntry("Coins", {ComponentEntry("Text")}),
            ObjectEntry("Menu Logic", {ComponentEntry("MenuControllor", {{"coin", "@Coins"}})}),
            ObjectEntry("Progress", {ComponentEntry("SavingNumbers", {{"activatorDataInt", 0}})}),
            ObjectEntry("Difficulty", {ComponentEntry("PlayOption")})};
}

// Shared by the game-over, pause and high score tests. Each test gets its own harness, with the
// menu and three run scenes installed but none opened yet, so preferences can be set before the
// run starts.
class GameOver : public ::testing::Test {
protected:
    void SetUp() override {
        // The three difficulties share one set of objects, so a difference in behaviour between
        // them comes from the scene itself and not from its contents.
        InstallSceneTable(h, {{catalogue::kMainMenus, GameOverMenuObjects()},
                              {catalogue::kMainGame, RunFixtureObjects()},
                              {catalogue::kMainGameMedium, RunFixtureObjects()},
                              {catalogue::kMainGameHard, RunFixtureObjects()}});
    }
    // Steps one frame after asking for the scene, before the test looks up objects in it.
    void StartRun(int index = catalogue::kMainGame) {
        h.Rt().Scenes().Open(index);
        h.Step();
    }
    // Reports the kills straight to the counter without stepping, so they all fall between two
    // frames. Tests step afterwards where the components need to see the new count.
    void Kill(int count) {
        for (int i = 0; i < count; ++i)
            h.At("Counters").GetComponent<ScoreCounter>()->CheckerE();
    }
    // Switches the panel on or off and steps one frame, so its components have reacted by the time
    // the caller checks labels or coins.
    void ShowPanel(bool on = true) {
        h.At("Canvas/GameOver").SetActive(on);
        h.Step();
    }
    // The path must name an object with a Text component, as the result of GetComponent is used
    // without a check.
    [[nodiscard]] std::string Label(const char* path) { return h.At(path).GetComponent<Text>()->text; }
    // Reads the stored balance afresh from the preferences, with 0 where nothing has been stored.
    [[nodiscard]] int32_t Coin() { return h.Rt().GetPrefs().GetInt("coin", 0); }
    [[nodiscard]] GameOverTu& Panel() { return *h.At("Canvas/GameOver").GetComponent<GameOverTu>(); }

    Harness h{RegisterProgressAndNeighbours};
};

// The balance before the run, the kills, and what must follow: both labels, the new balance and
// whether a save file appears. The score label ends in a space, which the comparison includes.
struct GameOverPanelCase {
    const char* what;
    int32_t before;
    int kills;
    const char* score;
    const char* coins;
    int32_t coin;
    bool saved;
};

// Adds the parameter through WithParamInterface because GameOver already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class GameOverPanel : public GameOver, public ::testing::WithParamInterface<GameOverPanelCase> {};

TEST_P(GameOverPanel, ShowsTheScoreAndTheCoinsAndBanksThem) {
    const GameOverPanelCase& c = GetParam();
    h.Rt().GetPrefs().SetInt("coin", c.before);
    StartRun();
    Kill(c.kills);
    // Two frames with kills counted but the panel hidden, to show that counting alone does not
    // touch the balance.
    h.Step(2);
    EXPECT_EQ(Coin(), c.before) << "nothing is banked while the run goes on";
    ShowPanel();
    EXPECT_EQ(GameOverTu::gameOverTu.Get(), &Panel());
    EXPECT_EQ(Panel().coin, c.kills);
    EXPECT_EQ(Label("Canvas/GameOver/Score"), c.score);
    EXPECT_EQ(Label("Canvas/GameOver/Coins"), c.coins);
    const SavingNumbers& numbers = *SavingNumbers::savingNumbers;
    // Both hold this run's coins, one per kill, while the "coin" preference checked next holds the
    // running total.
    EXPECT_EQ(numbers.money, c.kills);
    EXPECT_EQ(numbers.moneyCoin, c.kills);
    EXPECT_EQ(Coin(), c.coin);
    // The file is loaded only where one is expected; a run without kills must not even create it.
    const auto saved = c.saved ? SavingSystem::LoadPlayer(h.Rt()) : std::nullopt;
    EXPECT_EQ(std::filesystem::exists(SavingSystem::PlayerPath(h.Rt())), c.saved);
    if (c.saved) {
        // Must stop the test here if nothing was loaded, because the next line reads through the
        // optional.
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->coins, c.coin);
    }
    // The panel stays up for five more frames, so banking that ran again in each frame would raise
    // the total.
    h.Step(5);
    EXPECT_EQ(Coin(), c.coin) << "the same total in every frame the panel shows";
    EXPECT_TRUE(h.Errors().empty()) << ::testing::PrintToString(h.Errors());
}

// In SevenOnTen, 7 kills on a balance of 10 show "Coins Earned: 7" and store 17, in the
// preferences and the file alike. NoKills keeps its 10 and writes no file.
INSTANTIATE_TEST_SUITE_P(Cases, GameOverPanel,
                         ::testing::Values(GameOverPanelCase{"NoKills", 10, 0, "0 ", "Coins Earned: 0", 10, false},
                                           GameOverPanelCase{"SevenOnTen", 10, 7, "7 ", "Coins Earned: 7", 17, true},
                                           GameOverPanelCase{"TwelveOnNothing", 0, 12, "12 ", "Coins Earned: 12", 12,
                                                             true}),
                         [](const auto& info) { return std::string(info.param.what); });

// The labels count the whole run while the balance takes only what is new. 10 + 5 gives 15 at the
// first panel; three more kills show 8 coins earned but add 3, giving 18. Paying the full 8 again
// would give 23.
TEST_F(GameOver, ARevivedRunPaysTheLaterKillsOnceAtTheSecondGameOver) {
    h.Rt().GetPrefs().SetInt("coin", 10);
    StartRun();
    Kill(5);
    ShowPanel();
    EXPECT_EQ(Coin(), 15);
    ShowPanel(false);  // the revive hides the panel and the run goes on
    Kill(3);
    // Kills made after the revive must wait for the next panel, so the balance stays at 15 over
    // these frames.
    h.Step(3);
    EXPECT_EQ(Coin(), 15);
    ShowPanel();
    EXPECT_EQ(Label("Canvas/GameOver/Coins"), "Coins Earned: 8");
    EXPECT_EQ(Label("Canvas/GameOver/Score"), "8 ");
    EXPECT_EQ(Coin(), 18) << "10 before the run and 8 kills, the first 5 not paid twice";
    h.Step(4);
    EXPECT_EQ(Coin(), 18);
    EXPECT_EQ(SavingSystem::LoadPlayer(h.Rt())->coins, 18);
}

TEST_F(GameOver, ARestartFromThePanelBanksOntoTheStoredBalanceNotTheMenuLabel) {
    h.Rt().GetPrefs().SetInt("coin", 10);
    h.Rt().Scenes().Open(catalogue::kMainMenus);
    h.Step();
    // Fixes the starting point: the menu has shown 10, the figure that goes stale once the first
    // run has banked its coins.
    ASSERT_EQ(MenuControllor::menuControllor->coin->text, "10");
    h.At("Difficulty").GetComponent<PlayOption>()->Easy();
    h.Step(2);
    ASSERT_EQ(ActiveScene(h), "MainGame");
    Kill(3);
    ShowPanel();
    EXPECT_EQ(Coin(), 13);
    // Restarts without passing through the menu, so the menu's label is not refreshed between the
    // two runs.
    Panel().RestartGameMain();
    h.Step(2);
    ASSERT_EQ(ActiveScene(h), "MainGame");
    Kill(4);
    ShowPanel();
    // 10 + 3 = 13 after the first run and 13 + 4 = 17 after the second; starting from the label's
    // 10 would give 14.
    EXPECT_EQ(Coin(), 17) << "the second run's 4 coins onto the 13 stored, not onto the menu's stale 10";
    Panel().MainMenuTe();
    h.Step();
    EXPECT_EQ(ActiveScene(h), "MainMenus");
    // Coming back to the menu must show the stored balance, not the 10 it showed before.
    EXPECT_EQ(MenuControllor::menuControllor->coin->text, "17");
    EXPECT_TRUE(h.Errors().empty()) << ::testing::PrintToString(h.Errors());
}

TEST_F(GameOver, ThePanelHidesTheControlsOnlyInTheEasyScene) {
    for (int index : {catalogue::kMainGame, catalogue::kMainGameMedium, catalogue::kMainGameHard}) {
        SCOPED_TRACE(index);
        // Opening a scene anew gives fresh objects, so controls hidden in the previous round are
        // visible again; the next line checks this before the panel is shown.
        StartRun(index);
        EXPECT_TRUE(h.At("Canvas/Fighting").ActiveSelf());
        ShowPanel();
        const bool hidden = index == catalogue::kMainGame;
        EXPECT_EQ(h.At("Canvas/Fighting").ActiveSelf(), !hidden);
        EXPECT_EQ(h.At("Canvas/Joysticks").ActiveSelf(), !hidden);
    }
}

// A button's handler, held as a pointer to a member function, and the name of the scene it must
// lead to.
struct GameOverRestartCase {
    const char* what;
    void (GameOverTu::*press)();
    const char* scene;
};

class GameOverRestart : public GameOver, public ::testing::WithParamInterface<GameOverRestartCase> {};

TEST_P(GameOverRestart, LoadsItsSceneAtOnceAndLeavesTheTimeScale) {
    StartRun();
    ShowPanel();
    // Half speed differs from both the normal 1 and the paused 0, so a handler that set the scale
    // to either would be noticed.
    ASSERT_TRUE(h.Rt().GetClock().SetTimeScale(0.5f));
    (Panel().*GetParam().press)();
    h.Step();
    EXPECT_EQ(ActiveScene(h), GetParam().scene);
    EXPECT_EQ(h.Rt().GetClock().TimeScale(), 0.5f);
}

// Each handler is pressed from the easy run scene, so the scene reached depends on the handler and
// not on where it was pressed.
INSTANTIATE_TEST_SUITE_P(
    Buttons, GameOverRestart,
    ::testing::Values(GameOverRestartCase{"RestartTutorail", &GameOverTu::RestartTutorail, "Tutorial2"},
                      GameOverRestartCase{"RestartGameMain", &GameOverTu::RestartGameMain, "MainGame"},
                      GameOverRestartCase{"RestartMGM", &GameOverTu::RestartMGM, "MainGameMediumL"},
                      GameOverRestartCase{"RestartMGH", &GameOverTu::RestartMGH, "MainGameHardL"},
                      GameOverRestartCase{"MainMenuTe", &GameOverTu::MainMenuTe, "MainMenus"}),
    [](const auto& info) { return std::string(info.param.what); });

// The panel component here has none of its labels or objects assigned, and the scene has no kill
// counter. Showing it must count 0 coins and log no error.
TEST_F(GameOver, APanelWithOnlyItsButtonInASceneWithoutCounterShowsQuietly) {
    // Installs a table of its own on top of the one from SetUp, because the tutorial scene is not
    // in that one.
    InstallSceneTable(h, {{catalogue::kTutorial2,
                           {ObjectEntry("Progress", {ComponentEntry("SavingNumbers")}),
                            ObjectEntry("Restart", {ComponentEntry("GameOverTu")}, {}, {{"active", false}})}}});
    h.Rt().Scenes().Open(catalogue::kTutorial2);
    h.Step();
    h.At("Restart").SetActive(true);
    h.Step();
    EXPECT_EQ(h.At("Restart").GetComponent<GameOverTu>()->coin, 0);
    EXPECT_EQ(SavingNumbers::savingNumbers->sum, 0);
    EXPECT_TRUE(h.Errors().empty()) << ::testing::PrintToString(h.Errors());
}

// --- pause ---

class Pausing : public GameOver {
protected:
    [[nodiscard]] PauseMenu& Menu() { return *h.At("Canvas/HUD/Pause").GetComponent<PauseMenu>(); }
    [[nodiscard]] float Scale() { return h.Rt().GetClock().TimeScale(); }
};

TEST_F(Pausing, PauseShowsThePanelAndStopsGameTime) {
    StartRun();
    // Both handlers must have the same full effect, so each goes through the same checks.
    for (void (PauseMenu::*press)() : {&PauseMenu::Pause, &PauseMenu::PauseButton}) {
        (Menu().*press)();
        EXPECT_TRUE(h.At("Canvas/Paused").ActiveSelf());
        EXPECT_EQ(Scale(), 0.0f);
        EXPECT_TRUE(PauseMenu::GameIsPaused);
        // Taken after pausing. With a time scale of 0 the five frames add exactly nothing, so the
        // times are compared without tolerance.
        const double time = h.Rt().GetClock().Time();
        h.Step(5);
        EXPECT_EQ(h.Rt().GetClock().Time(), time);
        // Undoes the pause so that the second handler starts from a running game and its checks
        // cannot pass on the first one's effects.
        Menu().Resume();
    }
}

// Pauses do not nest. A second Pause that remembered the current scale as the one to restore would
// remember 0, and Resume would leave the game frozen.
TEST_F(Pausing, PausingTwiceIsUndoneByOneResume) {
    StartRun();
    Menu().Pause();
    Menu().Pause();
    Menu().Resume();
    EXPECT_FALSE(h.At("Canvas/Paused").ActiveSelf());
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_FALSE(PauseMenu::GameIsPaused);
    const double time = h.Rt().GetClock().Time();
    h.Step(3, 0.1);
    // Three frames of 0.1 s at normal speed must add 0.3 s, which shows that time really runs
    // again; the small tolerance is for rounding in the sum.
    EXPECT_NEAR(h.Rt().GetClock().Time(), time + 0.3, 1e-9);
}

TEST_F(Pausing, TheMainMenuButtonLoadsTheLoadingSceneAtNormalSpeed) {
    StartRun();
    Menu().Pause();
    Menu().MainMenu();
    // Checked before the step and again after it: leaving must lift the pause at once, and the
    // loading scene must not start with time stopped.
    EXPECT_EQ(Scale(), 1.0f);
    h.Step();
    EXPECT_EQ(ActiveScene(h), "Loading");
    EXPECT_EQ(Scale(), 1.0f);
}

TEST_F(Pausing, QuitRestoresNormalSpeedAndAsksForTheEnd) {
    StartRun();
    Menu().Pause();
    Menu().Quit();
    EXPECT_EQ(Scale(), 1.0f);
    // Quit leaves a request that can be read back, so the test process itself goes on.
    EXPECT_TRUE(h.Rt().QuitRequested());
}

// --- the tutorial counter ---

TEST(Scene2Counter, AddsOnePerFrameWhileActive) {
    Harness h{RegisterProgressAndNeighbours};
    h.Open(SceneText("Other", {ObjectEntry("Progress", {ComponentEntry("SavingNumbers")}),
                               ObjectEntry("Counter", {ComponentEntry("Scene2", {{"saving", "@Progress"}})})}));
    h.Step(5);
    SavingNumbers& numbers = *h.At("Progress").GetComponent<SavingNumbers>();
    EXPECT_EQ(numbers.currentlevelT, 5);
    h.At("Counter").SetActive(false);
    h.Step(3);
    EXPECT_EQ(numbers.currentlevelT, 5);
}

// --- high score ---

struct HighScoreRunCase {
    const char* what;
    std::optional<int32_t> stored;
    int kills;
    const char* before;
    int32_t key;
    const char* after;
};

class HighScore : public GameOver, public ::testing::WithParamInterface<HighScoreRunCase> {};

TEST_P(HighScore, IsKeptOrBeatenOnceTheRunHasEnded) {
    const HighScoreRunCase& c = GetParam();
    // Leaves the key out altogether for a first run, so that the HasKey check below can tell
    // whether the run created it too early.
    if (c.stored) h.Rt().GetPrefs().SetInt("HighScore", *c.stored);
    StartRun();
    Kill(c.kills);
    h.Step(2);
    // During the run the label is the bare stored number, or 0 without one; the words "High Score:
    // " come with the panel.
    EXPECT_EQ(Label("Canvas/GameOver/HighScore"), c.before);
    EXPECT_EQ(h.Rt().GetPrefs().HasKey("HighScore"), c.stored.has_value()) << "untouched before the end";
    ShowPanel();
    // Holds this run's kills even when the record stands: in the Kept case it is 9 while the
    // preference stays 12.
    EXPECT_EQ(h.At("Counters").GetComponent<MainGameHighScoreSaver>()->highScoreS, c.kills);
    // The default of -1 tells a missing key from a stored 0, so FirstRunNoKills proves that even a
    // run without kills writes the key.
    EXPECT_EQ(h.Rt().GetPrefs().GetInt("HighScore", -1), c.key);
    EXPECT_EQ(Label("Canvas/GameOver/HighScore"), c.after);
    // Further frames with the panel up must leave the finished label as it is.
    h.Step(3);
    EXPECT_EQ(Label("Canvas/GameOver/HighScore"), c.after);
}

// Against a stored 12, runs of 9 and 12 kills keep it and 15 replaces it.
INSTANTIATE_TEST_SUITE_P(
    Cases, HighScore,
    ::testing::Values(HighScoreRunCase{"FirstRunNoKills", std::nullopt, 0, "0", 0, "High Score: 0"},
                      HighScoreRunCase{"FirstRunAfterReset", std::nullopt, 3, "0", 3, "High Score: 3"},
                      HighScoreRunCase{"Kept", 12, 9, "12", 12, "High Score: 12"},
                      HighScoreRunCase{"Equalled", 12, 12, "12", 12, "High Score: 12"},
                      HighScoreRunCase{"Beaten", 12, 15, "12", 15, "High Score: 15"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace rt::testing
