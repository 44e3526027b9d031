// The ad manager: one interstitial per manager, the rewarded-ad state machine, rewards by scene, retries.
#include "ads/ads_manager.h"
#include "ads/register_ads.h"
#include "hero/player_health_behaviour.h"
#include "hero/register_hero.h"
#include "platform/ads/ad_overlay.h"
#include "platform/ads/ad_service.h"
#include "platform/app/runtime_setup.h"
#include "platform/core/clock.h"
#include "platform/storage/preferences.h"

#include "harness.h"
#include "scene_json.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

// The waits below follow from this: a fill time of 3.0 s takes 30 frames, a countdown of 1.0 s
// takes 10.
constexpr double kDt = 0.1;  // real seconds per frame

void RegisterAdsAndHero(Registry& registry) {
    RegisterHero(registry);
    RegisterAds(registry);
}

// A scene of the given name with the ad manager, its waiting indicator and a player whose death can be undone.
std::string AdsScene(const std::string& name) {
    // Loader and GameOver start inactive, so a test that finds one active knows that the code
    // under test switched it on.
    const auto off = [](const std::string& object) { return ObjectEntry(object, {}, {}, {{"active", false}}); };
    return SceneText(
        name,
        {ObjectEntry("Ads", {ComponentEntry("AdsManager", {{"loader", "@Loader"}})}), off("Loader"),
         ObjectEntry("Player", {ComponentEntry("PlayerHealthM", {{"joysticks", "@Joysticks"},
                                                                 {"score", "@Score"},
                                                                 {"fightingS", "@Fighting"},
                                                                 {"gameOver", "@GameOver"},
                                                                 {"healthBar", "@Canvas/Bar:HealthBarPlayer"},
                                                                 {"playerObject", "@Player"}})}),
         ObjectEntry("Joysticks"), ObjectEntry("Score"), ObjectEntry("Fighting"), off("GameOver"),
         ObjectEntry("Canvas", {ComponentEntry("Canvas")},
                     {ObjectEntry("Bar", {ComponentEntry("RectTransform"),
                                          ComponentEntry("Slider", {{"interactable", false}}), ComponentEntry("Image"),
                                          ComponentEntry("HealthBarPlayer", {{"slider", "@Canvas/Bar:Slider"},
                                                                             {"fill", "@Canvas/Bar:Image"}})})})});
}

// Tests drive the manager through Open and Step, then judge it by its public state, the stored
// coins and the captured log. The log helpers count over the whole run so far, so an expected
// count includes the lines of earlier steps.
class AdsManagerTest : public ::testing::Test {
protected:
    /// Opens a scene with the ad service set as given; the manager starts in the first frame.
    void Open(const std::string& scene, double fillSeconds, AdFailure fail = AdFailure::None,
              double countdownSeconds = 1.0) {
        // The options are set before the scene opens, so that the manager's start-up loads already
        // use them.
        h.Rt().GetSystem<AdService>()->SetOptions(AdServiceOptions{fillSeconds, fail, countdownSeconds});
        h.Open(AdsScene(scene));
    }
    void Step(int frames = 1) { h.Step(frames, kDt); }
    AdsManager& Manager() { return *h.At("Ads").GetComponent<AdsManager>(); }
    AdService& Ads() { return *h.Rt().GetSystem<AdService>(); }
    bool LoaderShown() { return h.At("Loader").ActiveSelf(); }
    // Null while no ad is on screen.
    GameObject* Overlay() { return h.Rt().FindPath(kAdOverlayName); }
    int Coins() { return h.Rt().GetPrefs().GetInt("coin", 0); }
    /// Info lines equal to a text.
    int Lines(const std::string& text) {
        const auto& lines = h.Rt().GetLog().Captured();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == text; }));
    }
    /// Info lines starting with a text.
    int LinesStarting(const std::string& text) {
        const auto& lines = h.Rt().GetLog().Captured();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text.starts_with(text); }));
    }
    /// The provider's lines for a filled rewarded load.
    int Loads() {
        const auto& lines = h.Rt().GetLog().Captured();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const LogLine& l) {
            return l.text.starts_with("ads: rewarded ad") && l.text.ends_with(" loaded");
        }));
    }
    /// Steps until the overlay is up (at most `limit` frames); false when it never came.
    bool StepUntilShown(int limit = 200) {
        // The overlay is looked for before each frame, so an ad that is already up costs no step.
        for (int i = 0; i < limit && !Overlay(); ++i)
            Step();
        return Overlay() != nullptr;
    }
    // A failed ASSERT here leaves only this helper; the calling test goes on. The extra frame lets
    // the closing take effect before the caller checks.
    void CloseAd() {
        ASSERT_NE(Overlay(), nullptr);
        Overlay()->GetComponent<AdOverlay>()->Close();
        Step();
    }

    Harness h{RegisterAdsAndHero};
};

// The interstitial fills after 0.5 s, or 5 frames. The calls cover each stage in turn: before
// start-up, while loading, loaded, showing and used up. The "not ready" line must be logged at
// each stage except loaded.
TEST_F(AdsManagerTest, OneManagerShowsItsInterstitialOnceAndThenLogsNotReady) {
    Open("MainMenus", 0.5);
    Manager().ShowInterstitialAd();  // before start-up: nothing loaded yet
    EXPECT_EQ(Lines("Interstiatial is not ready!"), 1);
    Step(2);
    Manager().ShowInterstitialAd();  // still loading: the handle stays
    EXPECT_EQ(Lines("Interstiatial is not ready!"), 2);
    // Seven frames have now run, 0.7 s in all, so the ad is loaded.
    Step(5);
    Manager().ShowInterstitialAd();
    // The unchanged count shows that this request was accepted; the overlay appears one frame
    // later.
    EXPECT_EQ(Lines("Interstiatial is not ready!"), 2);
    Step();
    ASSERT_NE(Overlay(), nullptr);
    Manager().ShowInterstitialAd();
    EXPECT_EQ(Lines("Interstiatial is not ready!"), 3);
    CloseAd();
    // Ten seconds is twenty times the fill time, ample for another load to have finished had one
    // been started.
    Step(100);  // no new interstitial is ever loaded by this manager
    Manager().ShowInterstitialAd();
    EXPECT_EQ(Lines("Interstiatial is not ready!"), 4);
    EXPECT_EQ(LinesStarting("ads: showing interstitial"), 1);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_TRUE(h.Errors().empty());
}

// The request comes before the ad is there, so the manager has to keep it pending and try again
// each frame.
TEST_F(AdsManagerTest, WatchingBeforeTheAdLoadsWaitsWithTheLoaderThenShowsOnceAndPaysFiveCoins) {
    h.Rt().GetPrefs().SetInt("coin", 7);
    Open("MainMenus", 3.0);  // the start-up load fills in the callbacks of frame 30
    Manager().CreateAndLoadRewardedAd();
    for (int frame = 1; frame <= 30; ++frame) {
        Step();
        EXPECT_TRUE(LoaderShown()) << frame;
        EXPECT_EQ(Manager().showerInt, 1) << frame;
    }
    // One line for each frame spent waiting.
    EXPECT_EQ(Lines("Reward not loadeed yet!"), 30);
    EXPECT_EQ(Overlay(), nullptr);
    Step();  // frame 31: loaded, so it shows
    EXPECT_EQ(Manager().showerInt, 2);
    EXPECT_FALSE(LoaderShown());
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_EQ(Coins(), 7);
    Step(10);  // the 1 s countdown runs out: the reward is paid
    // The reward is 5 coins on top of the 7 stored before the scene opened, and it is paid while
    // the overlay is still up.
    EXPECT_EQ(Coins(), 12);
    CloseAd();
    // Checks that neither closing the ad nor ten further seconds pays or shows a second time.
    Step(100);
    EXPECT_EQ(Coins(), 12);
    EXPECT_EQ(Lines("Reward not loadeed yet!"), 30);
    EXPECT_EQ(LinesStarting("ads: showing rewarded"), 1);
    EXPECT_TRUE(h.Errors().empty());
}

// The ad needs 10 frames to fill and the request is cancelled after 3, so the load finishes with
// no request pending.
TEST_F(AdsManagerTest, CancellingBeforeTheAdLoadsHidesTheLoaderAndShowsNothingLater) {
    Open("MainMenus", 1.0);
    Manager().CreateAndLoadRewardedAd();
    Step(3);
    EXPECT_TRUE(LoaderShown());
    Manager().canceller();
    EXPECT_FALSE(LoaderShown());
    EXPECT_EQ(Manager().showerInt, 99);
    Step(30);  // the ad has loaded meanwhile
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_FALSE(LoaderShown());
    // Three frames of waiting gave three lines; the cancelled manager adds none in the 30 frames
    // after.
    EXPECT_EQ(Lines("Reward not loadeed yet!"), 3);
    // This prefix covers interstitials as well as rewarded ads.
    EXPECT_EQ(LinesStarting("ads: showing"), 0);
}

// A string of steps and what must hold right after the last one: the state value, and how many
// rewarded ads have been shown in total.
struct StateCase {
    const char* steps;  // C: CreateAndLoadRewardedAd, X: canceller, F: one frame
    int32_t showerInt;
    int shows;
    friend void PrintTo(const StateCase& c, std::ostream* os) { *os << '"' << c.steps << '"'; }
};

class ShowerIntStates : public AdsManagerTest, public ::testing::WithParamInterface<StateCase> {};

// The fill time of 0 has the ad ready after the first frame, and the 100 s countdown outlasts each
// sequence, so the results depend on the steps alone.
TEST_P(ShowerIntStates, OnlyAPendingRequestActsAndEveryOperationSetsItsValue) {
    Open("MainMenus", 0.0, AdFailure::None, 100.0);
    Step();  // started and loaded
    // For "CFC" the first C sets 1, the frame shows the ad and moves to 2, and the second C sets 1
    // again. No frame follows, so the number of shows stays 1.
    for (const char* c = GetParam().steps; *c; ++c) {
        if (*c == 'C') Manager().CreateAndLoadRewardedAd();
        if (*c == 'X') Manager().canceller();
        if (*c == 'F') Step();
    }
    EXPECT_EQ(Manager().showerInt, GetParam().showerInt);
    EXPECT_EQ(LinesStarting("ads: showing rewarded"), GetParam().shows);
}

// "CXF" checks that a cancelled request shows nothing in the next frame (99, no show), and "XCF"
// that an earlier cancel does not block a new request (2, one show).
INSTANTIATE_TEST_SUITE_P(Steps, ShowerIntStates,
                         ::testing::Values(StateCase{"", 0, 0}, StateCase{"F", 0, 0}, StateCase{"C", 1, 0},
                                           StateCase{"CF", 2, 1}, StateCase{"CFF", 2, 1}, StateCase{"CFC", 1, 1},
                                           StateCase{"CFX", 99, 1}, StateCase{"X", 99, 0}, StateCase{"XF", 99, 0},
                                           StateCase{"XC", 1, 0}, StateCase{"XCF", 2, 1}, StateCase{"CXF", 99, 0}),
                         [](const auto& info) {
                             // GoogleTest does not accept an empty test name, so the case without
                             // steps needs a word.
                             return std::string(*info.param.steps ? info.param.steps : "Nothing");
                         });

// What one earned reward must do in a scene. Each case starts from the same stored coins and the
// same dead player, so only the scene's name makes the difference.
struct RewardCase {
    const char* scene;
    int coinsAfter;  // from 7
    bool revived;
    friend void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.scene; }
};

class RewardByScene : public AdsManagerTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardByScene, TheEarnedRewardPaysCoinsInTheMenuRevivesInADifficultySceneAndDoesNothingElsewhere) {
    h.Rt().GetPrefs().SetInt("coin", 7);
    Open(GetParam().scene, 0.0, AdFailure::None, 0.5);
    Step();
    PlayerHealthM& health = *h.At("Player").GetComponent<PlayerHealthM>();
    health.TakeDamagee(100);  // the run is over
    // Death has to have hidden the player and shown the game-over screen first; otherwise the
    // checks for a revival would pass with nothing undone.
    ASSERT_FALSE(h.At("Player").ActiveSelf());
    ASSERT_TRUE(h.At("GameOver").ActiveSelf());
    Manager().CreateAndLoadRewardedAd();
    ASSERT_TRUE(StepUntilShown());
    // Five frames cover the 0.5 s countdown.
    Step(5);  // the countdown has run out
    EXPECT_EQ(Coins(), GetParam().coinsAfter);
    const bool revived = GetParam().revived;
    // Death hides these four objects and a revival brings all of them back, so each must match
    // `revived`.
    for (const char* shown : {"Player", "Joysticks", "Score", "Fighting"})
        EXPECT_EQ(h.At(shown).ActiveSelf(), revived) << shown;
    EXPECT_EQ(h.At("GameOver").ActiveSelf(), !revived);
    // The player starts with 40 health, so 100 damage leaves -60; a revival puts it back to 40.
    EXPECT_EQ(health.currentHealth, revived ? 40 : -60);
    // The reward comes while the ad is still up, with the game stopped under it; it goes on once the ad closes.
    const double time = h.Rt().GetClock().Time();
    Step(3);
    // Exact equality is meant: game time must not advance at all in the three frames under the ad.
    EXPECT_EQ(h.Rt().GetClock().Time(), time);
    EXPECT_EQ(health.currentHealth, revived ? 40 : -60);
    CloseAd();
    EXPECT_FALSE(h.Rt().GetClock().IsHeld());
    EXPECT_TRUE(h.Errors().empty());
}

// The menu pays coins but leaves the player dead, the three difficulty scenes revive without
// paying, and the tutorial does neither.
INSTANTIATE_TEST_SUITE_P(Scenes, RewardByScene,
                         ::testing::Values(RewardCase{"MainMenus", 12, false}, RewardCase{"MainGame", 7, true},
                                           RewardCase{"MainGameMediumL", 7, true}, RewardCase{"MainGameHardL", 7, true},
                                           RewardCase{"Tutorial1", 7, false}),
                         [](const auto& info) { return std::string(info.param.scene); });

// Measures the gaps between failure lines in game time, then lets one load succeed and checks that
// the next failure starts again from the shortest delay.
TEST_F(AdsManagerTest, RepeatedFailuresRetryAfterOneSecondDoublingUpToSixtyAndStartOverAfterALoad) {
    Open("MainMenus", 0.0, AdFailure::Load);
    Manager().CreateAndLoadRewardedAd();  // attaches the handlers in the first frame, before its load fails
    const std::string failed = "rwarded ads failed to load + no fill: the local ad provider is set to fail loads";
    std::vector<double> failures;  // game seconds of each failure line
    // The nine expected waits add up to 243 s, or 2430 frames; the limit leaves some room and ends
    // the loop if the retries stop.
    for (int frame = 0; frame < 2600 && failures.size() < 10; ++frame) {
        const int before = Lines(failed);
        Step();
        // A failure is noticed by the count rising during a frame, and is dated with the clock
        // after that frame.
        if (Lines(failed) > before) failures.push_back(h.Rt().GetClock().Time());
    }
    ASSERT_EQ(failures.size(), 10u);
    // Doubling 32 would give 64, which the cap cuts to 60. Ten failures make nine gaps.
    const std::vector<double> expected{1, 2, 4, 8, 16, 32, 60, 60, 60};
    for (size_t i = 0; i + 1 < failures.size(); ++i)
        EXPECT_NEAR(failures[i + 1] - failures[i], expected[i], 1e-3) << i;

    // The pending retry loads: the delay is back to one second for the next failure (here a failed show).
    Manager().canceller();
    // Loads succeed from now on and shows fail. The request was cancelled just before, so the ad
    // that loads next is not shown by itself.
    Ads().SetOptions(AdServiceOptions{0.0, AdFailure::Show, 1.0});
    // The pending retry may be up to 60 s away; 601 frames make 60.1 s, just past it.
    Step(601);
    ASSERT_EQ(Loads(), 1);
    Manager().CreateAndLoadRewardedAd();
    Step();
    ASSERT_EQ(Lines("rwarded ads failed to show + the local ad provider is set to fail shows"), 1);
    const double failedAt = h.Rt().GetClock().Time();
    for (int frame = 0; frame < 100 && Loads() < 2; ++frame)
        Step();
    // The new load must come one second after the failed show. Had the delay not been reset, it
    // would have been 60 s, and the loop above would have given up after 10.
    EXPECT_NEAR(h.Rt().GetClock().Time() - failedAt, 1.0, 1e-3);
}

// Without a request the manager must stay silent about the failed load.
TEST_F(AdsManagerTest, TheStartUpLoadsFailureIsNeitherReportedNorRetriedBeforeTheFirstRequest) {
    Open("MainMenus", 0.0, AdFailure::Load);
    // Five seconds is well past the one-second delay of a first retry, so a retry would have left
    // a second load line.
    Step(50);
    EXPECT_EQ(LinesStarting("rwarded ads failed"), 0);
    EXPECT_EQ(LinesStarting("ads: rewarded ad"), 1);  // the one start-up load
}

// The scene is replaced while its ad is on screen, and the reward then falls due with its manager
// gone.
TEST_F(AdsManagerTest, AManagerWhoseSceneHasEndedHearsNothingFromItsAds) {
    h.Rt().GetPrefs().SetInt("coin", 7);
    Open("MainMenus", 0.0, AdFailure::None, 2.0);
    Manager().CreateAndLoadRewardedAd();
    ASSERT_TRUE(StepUntilShown());
    // The new scene bears the menu's name, where a reward pays coins, but has no objects. A reward
    // that still got through would show as 12 coins instead of 7.
    h.WriteScene("next.json", SceneText("MainMenus", {}));
    h.Rt().Scenes().LoadSceneFile(h.Content() / "scenes" / "next.json");
    // Three seconds outlast the 2 s countdown.
    Step(30);  // the overlay stays and runs out, but the ended manager's ad was destroyed with it
    ASSERT_NE(Overlay(), nullptr);
    CloseAd();
    EXPECT_EQ(Coins(), 7);
    EXPECT_TRUE(h.Errors().empty());
}

// Builds a bare Runtime instead of using the fixture, whose helpers expect an ad service to be
// present.
TEST(AdsManagerWithoutAdService, LogsOneErrorAndDoesNothing) {
    const auto root = MakeTempDir("runfire-ads-test");
    RuntimeOptions options;
    options.contentDir = root / "content";
    options.dataDir = root / "data";
    options.log.capture = true;
    std::filesystem::create_directories(options.contentDir / "scenes");
    {
        // The inner block destroys the runtime before the temporary directory is removed.
        Runtime runtime(options);  // no systems at all
        RegisterRuntime(runtime.GetRegistry());
        RegisterAdsAndHero(runtime.GetRegistry());
        const auto file = options.contentDir / "scenes" / "menu.json";
        std::ofstream(file) << AdsScene("MainMenus");
        runtime.Scenes().OpenFile(file);
        // These frames let the manager start and find the service missing before it is called.
        for (int i = 0; i < 3; ++i)
            runtime.RunFrame(kDt);
        AdsManager& manager = AdsManager::adsManager.Live();
        manager.CreateAndLoadRewardedAd();
        manager.ShowInterstitialAd();
        // Further frames give the request a chance to act, which must add no second error.
        for (int i = 0; i < 3; ++i)
            runtime.RunFrame(kDt);
        std::vector<std::string> errors;
        // The log holds other lines too, so only those marked as errors are collected. There must
        // be one in total, not one for each call or frame.
        for (const auto& line : runtime.GetLog().Captured()) {
            if (line.error) errors.push_back(line.text);
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "Ads: AdsManager: this runtime has no ad service; advertisements are off");
        // Statics would outlive this runtime and reach later tests, so they are reset while its
        // registry still exists.
        runtime.GetRegistry().ResetStatics();
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace rt::testing
