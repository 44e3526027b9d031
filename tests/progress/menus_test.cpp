// The main menu's buttons, the difficulty and modes buttons, the coin label's owner and the loading screen.
#include "ads/ads_manager.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/storage/preferences.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "progress/animator_level.h"
#include "progress/level_loader.h"
#include "progress/main_menu.h"
#include "progress/menu_controller.h"
#include "progress/modes_shop.h"
#include "progress/play_option.h"
#include "sound/game_clips.h"
#include "sound/sound_managers.h"

#include "harness.h"
#include "progress_scenes.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace rt::testing {
namespace {

// Both texts are compared whole with captured log lines, so their spelling has to match the logged
// text exactly. Correcting a letter here alone would turn an expected count of 1 into 0.
constexpr const char* kInterstitialNotReady = "Interstiatial is not ready!";
constexpr const char* kUnknownSoundLine = "Error. Please check the sound name";

// --- main menu buttons ---

// The menu with a sound manager (whose list may lack the click) and an ad manager, as the main menu scene has.
std::vector<nlohmann::json> MainMenuFixtureObjects(bool withClick = true) {
    // The click's record goes in before the theme's, because ClickSounding looks at entry 0. With
    // withClick false, the theme moves up to entry 0 and the manager knows no click at all.
    nlohmann::json sounds = nlohmann::json::array();
    if (withClick) sounds.push_back({{"name", "ButtonCicck"}, {"clip", "ButtonCicck"}});
    sounds.push_back({{"name", "Themee"}, {"clip", "Themee"}, {"loop", true}});
    return {ObjectEntry("Audio", {ComponentEntry("AudioManagerMain", {{"sound", sounds}})}),
            ObjectEntry("Ads", {ComponentEntry("AdsManager")}),
            ObjectEntry("Menu", {ComponentEntry("MainMenu"), ComponentEntry("PlayOption"), ComponentEntry("ModesShop"),
                                 ComponentEntry("AnimatorLevel")})};
}

class MenuButtons : public ::testing::Test {
protected:
    // The clips and the scene table are installed before Open, so they are in place when the
    // scene's objects are built. The ad manager's handle is set after it, because the object has
    // to exist first.
    void OpenMenu(bool withClick = true) {
        sounds::AddGameClips(h.Rt().GetSystem<AudioMixer>()->Clips());
        InstallSceneTable(h, {{catalogue::kMainMenus, MainMenuFixtureObjects(withClick)}});
        h.Rt().Scenes().Open(catalogue::kMainMenus);
        // The ad manager is reached through its static instance, whatever its own start-up does.
        AdsManager::adsManager = h.At("Ads").GetComponent<AdsManager>();
    }
    [[nodiscard]] MainMenu& Menu() { return *h.At("Menu").GetComponent<MainMenu>(); }
    // The name is checked before the source is touched, so a list that starts with the theme gives
    // false instead of reporting the theme as the click. The list needs at least one entry, since
    // at(0) throws on an empty one.
    [[nodiscard]] bool ClickSounding() {
        const auto& sound = h.At("Audio").GetComponent<AudioManagerMain>()->sound;
        return sound.at(0).name == "ButtonCicck" && sound.at(0).source->IsPlaying();
    }
    // Counts whole-line matches among the information lines since the harness began, not since the
    // last press. A test that presses several buttons therefore sees their sum.
    [[nodiscard]] long Count(const std::string& text) {
        const auto lines = InfoLines(h);
        return std::count(lines.begin(), lines.end(), text);
    }

    // GoogleTest builds a new fixture object for each test, so the counted lines come from that
    // test's own harness. AdsManager::adsManager is static and is not part of this reset.
    Harness h{RegisterProgressAndNeighbours};
};

struct MainMenuButtonCase {
    const char* what;
    void (MainMenu::*press)();
};

class MenuButtonPress : public MenuButtons, public ::testing::WithParamInterface<MainMenuButtonCase> {};

// The click and the ad request are checked before any frame runs, so both must happen inside the
// press itself. The step afterwards gives a requested scene change the chance to take effect, and
// the unchanged scene name then shows that the button asked for none.
TEST_P(MenuButtonPress, PlaysTheClickAndAsksForAnInterstitialOnly) {
    OpenMenu();
    (Menu().*GetParam().press)();
    EXPECT_TRUE(ClickSounding());
    EXPECT_EQ(Count(kInterstitialNotReady), 1);
    EXPECT_FALSE(h.Rt().QuitRequested());
    h.Step();
    EXPECT_EQ(ActiveScene(h), "MainMenus");
    EXPECT_TRUE(h.Errors().empty()) << ::testing::PrintToString(h.Errors());
}

INSTANTIATE_TEST_SUITE_P(Buttons, MenuButtonPress,
                         ::testing::Values(MainMenuButtonCase{"PlayGame", &MainMenu::PlayGame},
                                           MainMenuButtonCase{"Settings", &MainMenu::Settings},
                                           MainMenuButtonCase{"Modes", &MainMenu::Modes}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(MenuButtons, QuitGamePlaysTheClickRequestsTheEndThenAsksForTheInterstitial) {
    OpenMenu(false);  // without the click's record the manager logs the play, which shows the order of the steps
    Menu().QuitGame();
    EXPECT_TRUE(h.Rt().QuitRequested());
    // Both searches must run over this one copy. InfoLines returns a new vector on each call, and
    // iterators from two different vectors cannot be compared.
    const auto lines = InfoLines(h);
    const auto click = std::find(lines.begin(), lines.end(), kUnknownSoundLine);
    const auto ad = std::find(lines.begin(), lines.end(), kInterstitialNotReady);
    // These two must stop the test rather than just fail. If the ad line were missing, its
    // iterator would be end(), and a found click would still compare as earlier, so the order
    // check would pass for the wrong reason.
    ASSERT_NE(click, lines.end());
    ASSERT_NE(ad, lines.end());
    EXPECT_LT(click, ad);
}

// The order test above leaves the click's record out, so it cannot show that the sound really
// plays. This one keeps the record and checks the source itself.
TEST_F(MenuButtons, QuitGameWithTheClickSoundsItAndEnds) {
    OpenMenu();
    Menu().QuitGame();
    EXPECT_TRUE(ClickSounding());
    EXPECT_TRUE(h.Rt().QuitRequested());
    EXPECT_EQ(Count(kInterstitialNotReady), 1);
}

TEST_F(MenuButtons, AddCoinsChangesNothing) {
    // The balance is stored as 4 so that both an added coin and a reset to zero would show at the
    // end.
    h.Rt().GetPrefs().SetInt("coin", 4);
    OpenMenu();
    Menu().AddCoins();
    h.Step();
    EXPECT_FALSE(ClickSounding());
    EXPECT_EQ(Count(kInterstitialNotReady), 0);
    EXPECT_EQ(h.Rt().GetPrefs().GetInt("coin", 0), 4);
}

TEST_F(MenuButtons, WithoutSoundOrAdManagerTheButtonsStillWorkSilently) {
    // The scene is installed by hand instead of through OpenMenu, which would add the sound and ad
    // managers and set the static handle.
    InstallSceneTable(h, {{catalogue::kMainMenus, {ObjectEntry("Menu", {ComponentEntry("MainMenu")})}}});
    h.Rt().Scenes().Open(catalogue::kMainMenus);
    Menu().PlayGame();
    Menu().Settings();
    Menu().Modes();
    Menu().QuitGame();
    EXPECT_TRUE(h.Rt().QuitRequested());
    // Captured holds error lines as well as information lines, so an empty list rules out both a
    // complaint about the missing managers and an ad request.
    EXPECT_TRUE(h.Rt().GetLog().Captured().empty());
}

TEST_F(MenuButtons, AnAdManagerOfAnEndedSceneIsNotAsked) {
    OpenMenu();
    // Loading another scene ends the one that owns the ad manager, while the static handle keeps
    // pointing to it. The table is then replaced by one whose main menu has no ad manager, so
    // reopening that scene cannot supply a new one.
    h.Rt().Scenes().LoadScene(catalogue::kLoading);
    h.Step();
    InstallSceneTable(h, {{catalogue::kMainMenus, {ObjectEntry("Menu", {ComponentEntry("MainMenu")})}}});
    h.Rt().Scenes().Open(catalogue::kMainMenus);
    // This keeps the test on its subject: a handle that was set and whose scene has ended. With a
    // handle that was never set, the count of 0 below would prove nothing about that case.
    ASSERT_TRUE(AdsManager::adsManager.IsSet());
    Menu().PlayGame();
    EXPECT_EQ(Count(kInterstitialNotReady), 0);
    EXPECT_TRUE(h.Errors().empty()) << ::testing::PrintToString(h.Errors());
}

// The press is a std::function over the menu object because these buttons belong to three
// different components. The pointer-to-member used for the main menu's cases fits one class only.
struct MenuLoadCase {
    const char* what;
    std::function<void(GameObject&)> press;
    const char* scene;
    bool interstitial;
};

class MenuSceneLoads : public MenuButtons, public ::testing::WithParamInterface<MenuLoadCase> {};

// Sound and ad request are checked while the menu is still the active scene. The load takes effect
// in the single step that follows, so a button that needed a second frame would fail here.
TEST_P(MenuSceneLoads, LoadTheirSceneAtOnce) {
    OpenMenu();
    GetParam().press(h.At("Menu"));
    EXPECT_FALSE(ClickSounding()) << "these buttons play no sound";
    EXPECT_EQ(Count(kInterstitialNotReady), GetParam().interstitial ? 1 : 0);
    h.Step();
    EXPECT_EQ(ActiveScene(h), GetParam().scene);
    EXPECT_TRUE(h.Errors().empty()) << ::testing::PrintToString(h.Errors());
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MenuSceneLoads,
    ::testing::Values(
        MenuLoadCase{"Easy", [](GameObject& o) { o.GetComponent<PlayOption>()->Easy(); }, "MainGame", false},
        MenuLoadCase{"Medium", [](GameObject& o) { o.GetComponent<PlayOption>()->Medium(); }, "MainGameMediumL", false},
        MenuLoadCase{"Hard", [](GameObject& o) { o.GetComponent<PlayOption>()->Hard(); }, "MainGameHardL", false},
        MenuLoadCase{"Multiplayer", [](GameObject& o) { o.GetComponent<ModesShop>()->Multiplayer(); }, "Lobby", true},
        MenuLoadCase{"FadeToLevel", [](GameObject& o) { o.GetComponent<AnimatorLevel>()->FadeToLevel(); }, "Tutorial2",
                     false}),
    [](const auto& info) { return std::string(info.param.what); });

// --- the coin label ---

// Reads the coin label before its first frame, as the shop does.
class CoinLabelReader : public Component {
public:
    std::string seen;
    // Runs in the start phase and keeps what the label says at that moment. Later changes to the
    // label do not alter the copy, so the test can check it after the frame is over.
    void OnStart() override { seen = MenuControllor::menuControllor->coin->text; }
};

void RegisterWithCoinLabelReader(Registry& registry) {
    RegisterProgressAndNeighbours(registry);
    RT_COMPONENT(CoinLabelReader);
}

std::string CoinLabelMenu() {
    // The reader is listed before the menu so that it starts first, and can find the balance only
    // if the label was written before the start phase. The label begins as 999, a value no test
    // stores, so a label that was left alone is easy to tell from a written one.
    return SceneText("MainMenus",
                     {ObjectEntry("Reader", {ComponentEntry("CoinLabelReader")}),
                      ObjectEntry("Coins", {ComponentEntry("Text", {{"text", "999"}})}),
                      ObjectEntry("Menu Logic", {ComponentEntry("MenuControllor", {{"coin", "@Coins"}})})});
}

TEST(MenuControllorLabel, ShowsTheStoredBalanceFromTheMenusFirstFrameAndLogsIt) {
    Harness h{RegisterWithCoinLabelReader};
    // The balance has to be stored before the scene opens, because the label is written while the
    // menu is being created. The check right after Open runs before any frame.
    h.Rt().GetPrefs().SetInt("coin", 25);
    h.Open(CoinLabelMenu());
    EXPECT_EQ(h.At("Coins").GetComponent<Text>()->text, "25") << "written when the menu is created";
    h.Step();
    EXPECT_EQ(h.At("Reader").GetComponent<CoinLabelReader>()->seen, "25") << "a component starting first reads it";
    EXPECT_EQ(MenuControllor::menuControllor->coinsL, 25);
    EXPECT_EQ(InfoLines(h), std::vector<std::string>{"25"});
    h.Step(3);
    EXPECT_EQ(InfoLines(h).size(), 1u) << "nothing per frame";
}

TEST(MenuControllorLabel, AMissingBalanceReadsAsZero) {
    // No balance is stored here, so the label must change from its initial 999 to 0 rather than
    // stay as it was.
    Harness h{RegisterWithCoinLabelReader};
    h.Open(CoinLabelMenu());
    h.Step();
    EXPECT_EQ(h.At("Coins").GetComponent<Text>()->text, "0");
    EXPECT_EQ(InfoLines(h), std::vector<std::string>{"0"});
}

TEST(MenuControllorLabel, TheLastLabelStaysReadableAfterTheMenuEnded) {
    Harness h{RegisterWithCoinLabelReader};
    h.Rt().GetPrefs().SetInt("coin", 8);
    h.Open(CoinLabelMenu());
    h.Step();
    // The locked pointer shares ownership of the label, so its text can still be read after the
    // scene that held it has gone.
    std::shared_ptr<Text> label = MenuControllor::menuControllor->coin.Lock();
    // The request is made before the file exists. It is enough that the file is there when the
    // next step carries out the load.
    h.Rt().Scenes().LoadSceneFile("other.json");
    h.WriteScene("other.json", SceneText("Other", {}));
    h.Step();
    EXPECT_EQ(ActiveScene(h), "Other");
    EXPECT_TRUE(MenuControllor::menuControllor.IsSet());
    EXPECT_EQ(MenuControllor::menuControllor->coinsL, 8);
    EXPECT_EQ(label->text, "8");
}

// --- the loading screen ---

TEST(LoadingText, ShowsTheClampedFractionAsAPercentageWithUpToSevenDigits) {
    // The rows fit progress divided by 0.9 and then clamped to 0 to 1. For example, 0.45 gives 0.5
    // and so 50%, 0.95 would give about 105.6% and is cut to 100%, and -0.5 is raised to 0%. The
    // last digit of 44.44445% comes from float rounding, so computing in double would break that
    // row.
    const std::vector<std::pair<float, std::string>> table{
        {0.0f, "0%"},   {0.1f, "11.11111%"}, {0.4f, "44.44445%"}, {0.45f, "50%"}, {0.89f, "98.88889%"},
        {0.9f, "100%"}, {0.95f, "100%"},     {1.0f, "100%"},      {-0.5f, "0%"},
    };
    for (const auto& [progress, text] : table) {
        EXPECT_EQ(LevelLoader::PercentText(LevelLoader::BarFraction(progress)), text) << progress;
        EXPECT_GE(LevelLoader::BarFraction(progress), 0.0f);
        EXPECT_LE(LevelLoader::BarFraction(progress), 1.0f);
    }
}

// The loading scene as the game has it: a hidden panel with a bar and a percentage label.
std::vector<nlohmann::json> LoadingFixtureObjects() {
    // The loader is a root object of its own, outside the hidden panel, and reaches the panel, bar
    // and label by their paths. Renaming an object here means changing these paths and the ones in
    // the tests below.
    return {ObjectEntry("Canvas", {},
                        {ObjectEntry("Loading", {},
                                     {ObjectEntry("Bar", {ComponentEntry("Slider", {{"interactable", false}})}),
                                      ObjectEntry("Percent", {ComponentEntry("Text")})},
                                     {{"active", false}})}),
            ObjectEntry("Loader", {ComponentEntry("LevelLoader", {{"loadingScreen", "@Canvas/Loading"},
                                                                  {"slider", "@Canvas/Loading/Bar:Slider"},
                                                                  {"progressText", "@Canvas/Loading/Percent:Text"}})})};
}

// A main menu big enough to take a few frames to build.
std::vector<nlohmann::json> ManyFixtureObjects(int count) {
    std::vector<nlohmann::json> out;
    for (int i = 0; i < count; ++i)
        out.push_back(ObjectEntry("O" + std::to_string(i)));
    return out;
}

class LoadingScreen : public ::testing::Test {
protected:
    struct Shown {
        bool screen;
        float bar;
        std::string text;
    };

    // Steps until the scene has changed, noting what the loading screen showed after each frame (the last entry
    // is the frame at whose end the new scene came in).
    std::vector<Shown> RunUntilSwitched(int maxFrames = 40) {
        // The three objects are held by shared pointers because the scene ends within the last
        // step of the loop, and its entry is read after that. Looking them up by path at that
        // point would search the new scene.
        std::vector<Shown> shown;
        std::shared_ptr<GameObject> screen = h.At("Canvas/Loading").shared_from_this();
        auto bar =
            std::static_pointer_cast<Slider>(h.At("Canvas/Loading/Bar").GetComponent<Slider>()->shared_from_this());
        auto text =
            std::static_pointer_cast<Text>(h.At("Canvas/Loading/Percent").GetComponent<Text>()->shared_from_this());
        // The frame limit ends the loop when a load never finishes. Callers therefore check the
        // active scene afterwards, since returning does not prove that the switch took place.
        for (int frame = 0; frame < maxFrames && ActiveScene(h) == "Loading"; ++frame) {
            h.Step();
            shown.push_back({screen->ActiveSelf(), bar->Value(), text->text});
        }
        return shown;
    }

    Harness h{RegisterProgressAndNeighbours};
};

TEST_F(LoadingScreen, LeadsIntoTheMainMenuShowingARisingBarThatNeverPassesFull) {
    // With 600 objects, the build is spread over several frames, so there are values between the
    // first and the last for the rising bar to show.
    InstallSceneTable(
        h, {{catalogue::kLoading, LoadingFixtureObjects()}, {catalogue::kMainMenus, ManyFixtureObjects(600)}});
    h.Rt().Scenes().Open(catalogue::kLoading);
    EXPECT_FALSE(h.At("Canvas/Loading").ActiveSelf());
    const auto shown = RunUntilSwitched();
    EXPECT_EQ(ActiveScene(h), "MainMenus");
    // The checks below read the first, second and last entries, so a load that finished too
    // quickly has to stop the test here.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.front().text, "0%");
    EXPECT_EQ(shown[1].text, "11.11111%") << "the file has been read: 0.1 of the load";
    EXPECT_EQ(shown.back().text, "100%") << "held full for a frame before the switch";
    EXPECT_EQ(shown.back().bar, 1.0f);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(shown[i].screen);
        // strtof stops at the percent sign, so "11.11111%" reads as 11.11111.
        const float percent = std::strtof(shown[i].text.c_str(), nullptr);
        EXPECT_LE(percent, 100.0f) << shown[i].text;
        EXPECT_EQ(shown[i].text.back(), '%');
        EXPECT_EQ(shown[i].text, LevelLoader::PercentText(shown[i].bar));
        // The first entry has no predecessor to compare with. Equal neighbours are allowed,
        // because the bar may stand still for a frame.
        if (i) {
            EXPECT_GE(shown[i].bar, shown[i - 1].bar);
        }
    }
    EXPECT_TRUE(h.Errors().empty()) << ::testing::PrintToString(h.Errors());
}

TEST_F(LoadingScreen, ATargetThatIsNotThereIsOneErrorLineAndTheScreenNeverShows) {
    InstallSceneTable(h, {{catalogue::kLoading, LoadingFixtureObjects()}}, 3);  // no main menu in this table
    h.Rt().Scenes().Open(catalogue::kLoading);
    // Three frames are run so that a request repeated in each frame would leave three error lines
    // instead of one.
    h.Step(3);
    EXPECT_EQ(ActiveScene(h), "Loading");
    EXPECT_FALSE(h.At("Canvas/Loading").ActiveSelf());
    ASSERT_EQ(h.Errors().size(), 1u);
    EXPECT_NE(h.Errors()[0].find("scene index 3"), std::string::npos) << h.Errors()[0];
}

TEST_F(LoadingScreen, LoadLevelerTakesAnyIndexAndRefusesOneOutsideTheTable) {
    InstallSceneTable(h, {{catalogue::kLoading, LoadingFixtureObjects()}});
    h.Rt().Scenes().Open(catalogue::kLoading);
    h.Step();  // the start-up load of the menu has begun
    LevelLoader& loader = *h.At("Loader").GetComponent<LevelLoader>();
    // One index lies below the table and the others beyond its end. Each refusal adds its own
    // error line, which makes three, and the load already under way must survive them.
    for (int bad : {-1, 9, 1000})
        loader.LoadLeveler(bad);
    EXPECT_EQ(h.Errors().size(), 3u);
    loader.LoadLeveler(catalogue::kMainGameHard);
    RunUntilSwitched();
    EXPECT_EQ(ActiveScene(h), "MainGameHardL") << "the later request replaces the start-up one";
    EXPECT_EQ(h.Errors().size(), 3u);
}

TEST_F(LoadingScreen, AFailedLoadIsLoggedOnceAndTheRoutineStops) {
    InstallSceneTable(h, {{catalogue::kLoading, LoadingFixtureObjects()}});
    // The table is installed first, since that writes a valid file for every row, and then the
    // main menu's file is overwritten. The index is still known, so the failure comes from reading
    // the file and not from looking up the scene.
    h.WriteScene(std::string(catalogue::kScenes[catalogue::kMainMenus].file), "{ not json");
    h.Rt().Scenes().Open(catalogue::kLoading);
    h.Step(2);
    ASSERT_EQ(h.Errors().size(), 1u);
    // The text is copied at the failure so that twenty more frames can be compared with it. A
    // routine that kept running would change the label or add a second error line.
    const std::string text = h.At("Canvas/Loading/Percent").GetComponent<Text>()->text;
    h.Step(20);
    EXPECT_EQ(ActiveScene(h), "Loading");
    EXPECT_EQ(h.Errors().size(), 1u);
    EXPECT_EQ(h.At("Canvas/Loading/Percent").GetComponent<Text>()->text, text) << "nothing runs after the failure";
}

}  // namespace
}  // namespace rt::testing
