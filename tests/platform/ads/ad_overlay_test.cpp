// The advertisement overlay: countdown and reward, closing, surviving scene loads, clicks and the touch blocker.
#include "platform/app/input_script.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

#include "ads_fixture.h"
#include "scene_json.h"
#include <nlohmann/json.hpp>

namespace rt::testing {
namespace {

// A scene with a full-screen game button.
std::string GameScene() {
    // Anchors of 0,0 and 1,1 with a zero size stretch Fire over the whole canvas, so a touch in
    // the middle lands on it. Its onClick calls Count on the Counter object, which makes any touch
    // that gets past the ad visible as a number.
    return SceneText(
        "Game",
        {ObjectEntry("Counter", {ComponentEntry("ClickCounter")}),
         ObjectEntry(
             "Canvas", {ComponentEntry("Canvas", {{"sortingOrder", 50}})},
             {ObjectEntry("Fire", {ComponentEntry("RectTransform",
                                                  {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}}),
                                   ComponentEntry("Button", {{"onClick", "@Counter:ClickCounter.Count"}})})})});
}

// Each test opens a scene, sets the fill and countdown times with Configure, loads an ad, shows it
// and then steps frames of 0.1 s. Overlay and Label read what is on screen by object path, while
// heard keeps the order of the ad's events.
class AdOverlayTest : public AdsFixture {
protected:
    void SetUp() override {}  // each test opens its own scene

    void OpenGame() { h.Open(GameScene()); }
    // Script entries name absolute frame numbers, so callers add an offset to the clock's current
    // FrameCount. An entry for the next frame is FrameCount() + 1.
    void PlayScript(const std::string& text) {
        h.Rt().GetSystem<InputScript>()->Load(nlohmann::json::parse(text), "test script");
    }
    int Clicks() { return h.At("Counter").GetComponent<ClickCounter>()->clicks; }
};

TEST_F(AdOverlayTest, TheRewardIsEarnedOnlyWhenTheCountdownHasRunOut) {
    OpenGame();
    Configure(0.0, AdFailure::None, 1.0);
    RewardedAd ad = LoadedRewarded();
    ad.Show();
    Step();  // the overlay goes up in this frame's callbacks
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_EQ(Label("Title"), "Rewarded advertisement");
    EXPECT_EQ(Label("Countdown"), "Reward in 1 s");
    EXPECT_EQ(Label("Close"), "1");
    // Nine frames of 0.1 s use 0.9 s of the 1.0 s countdown, so nothing may be heard yet. The
    // tenth, stepped on its own, pays the reward.
    Step(9);
    EXPECT_TRUE(heard.lines.empty());
    Step();
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"earned"}));
    EXPECT_EQ(Label("Countdown"), "Reward earned");
    EXPECT_EQ(Label("Close"), "Close");
    Step(30);  // the ad stays up until closed; the reward is not paid again
    EXPECT_EQ(heard.lines.size(), 1u);
    Overlay()->GetComponent<AdOverlay>()->Close();
    Step();
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"earned", "closed"}));
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_FALSE(Ads().IsShowing());
    EXPECT_TRUE(h.Errors().empty());
}

TEST_F(AdOverlayTest, ClosingBeforeTheCountdownEndsGivesClosedWithoutReward) {
    OpenGame();
    Configure(0.0, AdFailure::None, 3.0);
    RewardedAd ad = LoadedRewarded();
    ad.Show();
    Step(15);
    // The label rounds up, so a part of a second still counts as a whole one and the control
    // doesn't read 0 while time is left.
    EXPECT_EQ(Label("Close"), "2");  // 1.5 s left, shown as whole seconds
    Overlay()->GetComponent<AdOverlay>()->Close();
    // Forty frames are 4 s, longer than the whole 3 s countdown, so a reward paid late by an ad
    // that was already closed would show up here.
    Step(40);
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"closed"}));
    EXPECT_EQ(Overlay(), nullptr);
}

TEST_F(AdOverlayTest, EscapeClosesTheAdOnlyOnceTheCountdownHasRunOut) {
    OpenGame();
    Configure(0.0, AdFailure::None, 1.0);
    RewardedAd ad = LoadedRewarded();
    ad.Show();
    Step();
    // Press and release each get a frame of their own, so the second call is a fresh key press and
    // not a key still held. One call uses up 0.2 s of countdown.
    const auto escape = [&] {
        h.Rt().GetSystem<Input>()->SetKey(Key::Escape, true);
        Step();
        h.Rt().GetSystem<Input>()->SetKey(Key::Escape, false);
        Step();
    };
    escape();
    EXPECT_NE(Overlay(), nullptr) << "counting down, Escape leaves it up";
    // With the frames already stepped, ten more carry the 1.0 s countdown past its end. The Close
    // label is asserted first, so the second Escape is known to come after the countdown.
    Step(10);
    ASSERT_EQ(Label("Close"), "Close");
    escape();
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"earned", "closed"}));
    EXPECT_EQ(Clicks(), 0) << "the game's button under the ad heard nothing";
}

TEST_F(AdOverlayTest, AnInterstitialShowsTheSameOverlayWithoutEvents) {
    OpenGame();
    Configure(0.0, AdFailure::None, 0.5);
    InterstitialAd ad = Ads().CreateInterstitialAd("unit-i");
    ad.Load();
    // The fill time is 0, so one frame is enough for the ad to load before Show.
    Step();
    ad.Show();
    ad.Destroy();  // destroying the handle right after the show leaves the ad on screen
    Step();
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_EQ(Label("Title"), "Advertisement");
    // The 0.5 s countdown is rounded up to 1 s on the label, and five frames of 0.1 s then finish
    // it.
    EXPECT_EQ(Label("Countdown"), "Ad ends in 1 s");
    Step(5);
    EXPECT_EQ(Label("Countdown"), "Ad finished");
    Overlay()->GetComponent<AdOverlay>()->Close();
    Step();
    EXPECT_EQ(Overlay(), nullptr);
}

TEST_F(AdOverlayTest, TheOverlaySurvivesASceneLoadAndStillCloses) {
    OpenGame();
    Configure(0.0, AdFailure::None, 1.0);
    RewardedAd ad = LoadedRewarded();
    ad.Show();
    Step();
    h.WriteScene("next.json", SceneText("Next", {ObjectEntry("Other")}));
    h.Rt().Scenes().LoadSceneFile(h.Content() / "scenes" / "next.json");
    Step();
    EXPECT_EQ(h.Rt().Scenes().Active().Name(), "Next");
    ASSERT_NE(Overlay(), nullptr);
    // The overlay belongs to the scene of survivors and not to Next, which is why replacing the
    // active scene leaves it in place.
    EXPECT_EQ(Overlay()->GetScene(), &h.Rt().Scenes().Survivors());
    // The countdown carries on across the load, and the handlers registered before it still hear
    // the reward.
    Step(10);
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"earned"}));
    PlayScript(R"([{"frame": )" + std::to_string(h.Rt().GetClock().FrameCount() + 1) +
               R"(, "click": "Advertisement/Close"}])");
    // The first frame plays the click. The second gives the overlay time to be gone before it is
    // looked up.
    Step(2);
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"earned", "closed"}));
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_TRUE(h.Errors().empty());
}

TEST_F(AdOverlayTest, AScriptedClickOnTheCloseControlClosesTheAd) {
    OpenGame();
    Configure(0.0, AdFailure::None, 5.0);
    RewardedAd ad = LoadedRewarded();
    ad.Show();
    // Three frames ahead leaves time for the overlay to go up first, since the click needs an
    // object at Advertisement/Close. Step(3) then ends exactly on the click's frame, far short of
    // the 5 s countdown, so only "closed" is heard.
    const int64_t at = h.Rt().GetClock().FrameCount() + 3;
    PlayScript(R"([{"frame": )" + std::to_string(at) + R"(, "click": "Advertisement/Close"}])");
    Step(3);
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"closed"}));
    Step();
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_TRUE(h.Errors().empty());
}

TEST_F(AdOverlayTest, WhileShownItSwallowsTouchesToTheGameBeneath) {
    OpenGame();
    Configure(0.0, AdFailure::None, 5.0);
    Input& input = *h.Rt().GetSystem<Input>();
    const Vec2 middle{kCanvasWidth / 2, kCanvasHeight / 2};
    // Without an ad a touch clicks the game's button.
    input.PointerDown(1, middle);
    // Down and up are fed in separate frames, and the count is read after the frame that handles
    // the release. This first click proves that the button works, so the unchanged count under the
    // ad means something.
    Step();
    input.PointerUp(1, middle);
    Step();
    ASSERT_EQ(Clicks(), 1);

    RewardedAd ad = LoadedRewarded();
    ad.Show();
    Step();
    input.PointerDown(2, middle);
    Step();
    input.PointerUp(2, middle);
    Step();
    EXPECT_EQ(Clicks(), 1);
    // A scripted click on the game's button is refused: the overlay covers it.
    PlayScript(R"([{"frame": )" + std::to_string(h.Rt().GetClock().FrameCount() + 1) + R"(, "click": "Canvas/Fire"}])");
    Step();
    EXPECT_EQ(Clicks(), 1);
    // The refused click leaves one error line that names the covering object. The two swallowed
    // pointer events before it logged nothing.
    ASSERT_EQ(h.Errors().size(), 1u);
    EXPECT_NE(h.Errors()[0].find("covered by Advertisement"), std::string::npos) << h.Errors()[0];
    // Once closed, touches reach the game again.
    Overlay()->GetComponent<AdOverlay>()->Close();
    Step();
    input.PointerDown(3, middle);
    Step();
    input.PointerUp(3, middle);
    Step();
    EXPECT_EQ(Clicks(), 2);
}

TEST_F(AdOverlayTest, ASecondShowWhileOneIsOnScreenFailsToShow) {
    OpenGame();
    Configure(0.0, AdFailure::None, 5.0);
    RewardedAd first = LoadedRewarded();
    RewardedAd second = Ads().CreateRewardedAd("unit-r2");
    // The second ad gets its own listener, so its failure can't be mistaken for an event of the
    // first.
    HeardEvents secondHeard;
    secondHeard.Listen(second);
    second.Load();
    // Both ads must be loaded before either is shown. Otherwise the second could fail for not
    // being loaded, and not because the screen is taken.
    Step();
    first.Show();
    second.Show();
    Step();
    EXPECT_EQ(secondHeard.lines, (std::vector<std::string>{"show: another ad is on screen"}));
    EXPECT_NE(Overlay(), nullptr);
}

}  // namespace
}  // namespace rt::testing
