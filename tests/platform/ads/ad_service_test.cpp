// The ad service's local provider: fill after a delay, told failures, events only in the frame loop, destroyed ads.
#include "platform/core/clock.h"
#include "platform/ui/text.h"

#include "ads_fixture.h"

#include <limits>
#include <ostream>
#include <stdexcept>

namespace rt::testing {
namespace {

// Drives the ad service in frames of 0.1 s of real time and checks what the ad handles, the
// overlay, the clock and the log say afterwards. A typical test sets the options, takes an ad
// whose handlers append to heard.lines, calls Load or Show, and then steps, because outcomes are
// due in a later frame and not inside the call. A successful load adds no line to heard.lines, so
// an empty list means that no failure, reward or close was reported.
struct FillCase {
    const char* what;
    double fillSeconds;
    int framesToFill;  // frames of 0.1 s after the load request until it reports loaded
    friend void PrintTo(const FillCase& c, std::ostream* os) { *os << c.what; }
};

class AdFill : public AdsFixture, public ::testing::WithParamInterface<FillCase> {};

TEST_P(AdFill, ALoadFillsOnceItsDelayOfRealTimeHasPassed) {
    Configure(GetParam().fillSeconds, AdFailure::None, 5.0);
    RewardedAd rewarded = Ads().CreateRewardedAd("unit-r");
    InterstitialAd interstitial = Ads().CreateInterstitialAd("unit-i");
    rewarded.Load();
    interstitial.Load();
    EXPECT_FALSE(rewarded.IsLoaded());  // never inside the call
    // Stops one frame short of the fill: for 0.5 s this runs 4 frames, or 0.4 s, and the single
    // Step below brings the fifth. With no delay it asks for 0 frames, so the ad has to fill in
    // the first frame after the request.
    Step(GetParam().framesToFill - 1);
    EXPECT_FALSE(rewarded.IsLoaded());
    EXPECT_FALSE(interstitial.IsLoaded());
    Step();
    EXPECT_TRUE(rewarded.IsLoaded());
    EXPECT_TRUE(interstitial.IsLoaded());
    EXPECT_EQ(rewarded.UnitId(), "unit-r");
    EXPECT_TRUE(h.Errors().empty());
}

// The name generator turns `what` into the last part of the test's name, so it has to be unique
// and made of letters and digits only, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Delays, AdFill,
                         ::testing::Values(FillCase{"AtOnce", 0.0, 1}, FillCase{"HalfASecond", 0.5, 5},
                                           FillCase{"TwoSeconds", 2.0, 20}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(AdsFixture, ThePausedGameStillFillsBecauseTheDelayIsRealTime) {
    Configure(1.0, AdFailure::None, 5.0);
    // The scale is zero before the load is even requested, so game time can contribute nothing to
    // the delay. The 10 frames below make up the 1.0 s in real time alone.
    ASSERT_TRUE(h.Rt().GetClock().SetTimeScale(0.0f));
    RewardedAd ad = Ads().CreateRewardedAd("unit-r");
    ad.Load();
    Step(10);
    EXPECT_TRUE(ad.IsLoaded());
}

TEST_F(AdsFixture, TimeScaleDoesNotSlowTheCountdown) {
    Configure(0.0, AdFailure::None, 1.0);
    RewardedAd ad = LoadedRewarded();
    ASSERT_TRUE(h.Rt().GetClock().SetTimeScale(0.0f));
    ad.Show();
    // One frame for the overlay to go up and ten more for the countdown of 1.0 s. Nobody closes
    // the ad, so "earned" is the only event expected.
    Step(11);
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"earned"}));
}

struct HoldCase {
    const char* what;
    bool rewarded;
    bool takenDown;  // the overlay's object destroyed by someone else instead of closed
    friend void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.what; }
};

class AdHold : public AdsFixture, public ::testing::WithParamInterface<HoldCase> {};

// A resume or any other write of the time scale while the ad is up starts nothing; the game goes on at the scale
// last written once the ad has gone.
TEST_P(AdHold, GameTimeStandsStillWhileTheAdIsUpWhateverTheTimeScale) {
    Configure(0.0, AdFailure::None, 1.0);
    RewardedAd rewarded = LoadedRewarded();
    // The interstitial has no handlers on heard, so only the rewarded cases can check events. Both
    // ads are loaded in either case, and the parameter decides which one is shown.
    InterstitialAd interstitial = Ads().CreateInterstitialAd("unit-i");
    interstitial.Load();
    Step();
    ASSERT_TRUE(interstitial.IsLoaded());
    Clock& clock = h.Rt().GetClock();
    if (GetParam().rewarded) {
        rewarded.Show();
    } else {
        interstitial.Show();
    }
    Step();  // the overlay goes up in this frame's callbacks
    ASSERT_TRUE(clock.IsHeld());
    // Taken once the hold has begun; read before the Step above, it could include game time from
    // the frame that put the overlay up.
    const double time = clock.Time();
    // Thirty frames, or 3 s of real time, outlast the countdown of 1 s. Writing 1, 0 and 1 again
    // imitates a resume, a pause and another resume; the last write leaves the scale at 1, which
    // the final check of this test relies on.
    for (const float scale : {1.0f, 0.0f, 1.0f}) {
        ASSERT_TRUE(clock.SetTimeScale(scale));
        Step(10);
    }
    // An exact comparison of doubles is right here, because a held clock must not add even a tiny
    // step.
    EXPECT_EQ(clock.Time(), time);  // through the countdown and past it
    if (GetParam().rewarded) {
        EXPECT_EQ(heard.lines, (std::vector<std::string>{"earned"}));
    }
    // The hold has to end both when the overlay closes itself and when its object is destroyed
    // without Close being called; otherwise the game would stay frozen with no ad on screen.
    if (GetParam().takenDown) {
        Overlay()->Destroy();
    } else {
        Overlay()->GetComponent<AdOverlay>()->Close();
    }
    Step();
    EXPECT_FALSE(clock.IsHeld());
    Step();
    // Two frames have run since the ad went, yet only one kDt is expected: the first releases the
    // hold without moving game time, and the second is the first to count. The tolerance allows
    // for rounding in the sum.
    EXPECT_NEAR(clock.Time(), time + kDt, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Overlays, AdHold,
                         ::testing::Values(HoldCase{"RewardedClosed", true, false},
                                           HoldCase{"InterstitialClosed", false, false},
                                           HoldCase{"RewardedTakenDown", true, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(AdsFixture, AFailingLoadIsReportedInTheFrameLoopWithItsErrorText) {
    Configure(0.5, AdFailure::Load, 5.0);
    RewardedAd ad = Ads().CreateRewardedAd("unit-r");
    heard.Listen(ad);
    ad.Load();
    // Four frames are 0.4 s of the 0.5 s delay, so a failure takes as long to arrive as a fill
    // would. The fifth frame brings the report.
    Step(4);
    EXPECT_TRUE(heard.lines.empty());
    Step();
    ASSERT_EQ(heard.lines.size(), 1u);
    EXPECT_EQ(heard.lines[0], "load: no fill: the local ad provider is set to fail loads");
    EXPECT_FALSE(ad.IsLoaded());
    // It can be loaded again, and fills once the provider stops failing.
    Configure(0.5, AdFailure::None, 5.0);
    ad.Load();
    Step(5);
    EXPECT_TRUE(ad.IsLoaded());
    // Still the one line from the first attempt, so the second load reported no failure.
    EXPECT_EQ(heard.lines.size(), 1u);
}

TEST_F(AdsFixture, AFailingShowIsReportedInTheNextCallbacksAndPutsNothingOnScreen) {
    Configure(0.0, AdFailure::Show, 5.0);
    // The Show setting leaves loading alone, so the ad fills as usual and fails only when it is
    // shown.
    RewardedAd ad = LoadedRewarded();
    ad.Show();
    EXPECT_TRUE(heard.lines.empty());  // not from inside the call
    EXPECT_FALSE(ad.IsLoaded());       // used up
    Step();
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"show: the local ad provider is set to fail shows"}));
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_FALSE(Ads().IsShowing());
}

TEST_F(AdsFixture, ShowingAnAdThatIsNotLoadedFailsToShow) {
    Configure(5.0, AdFailure::None, 5.0);
    RewardedAd ad = Ads().CreateRewardedAd("unit-r");
    heard.Listen(ad);
    ad.Load();
    // The load is still pending, with 5 s to go, when Show is called. The error arrives with the
    // next frame, long before the ad could fill.
    ad.Show();
    Step();
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"show: the ad is not loaded"}));
    EXPECT_EQ(Overlay(), nullptr);
}

TEST_F(AdsFixture, EventsRunInTheCallbacksPhaseAfterTheFramesOwnHooks) {
    // The earned event of a zero countdown comes in the frame of the show, after OnFrame, never inside Show().
    Configure(0.0, AdFailure::None, 0.0);
    RewardedAd ad = LoadedRewarded();
    // Holds -1 until the handler runs, which tells "not heard yet" apart from a frame number.
    int64_t heardInFrame = -1;
    // This handler joins the one that heard already added for the same event. Both have to run,
    // which the check of heard.lines at the end confirms.
    ad.AddUserEarnedRewardHandler([&](const Reward&) { heardInFrame = h.Rt().GetClock().FrameCount(); });
    ad.Show();
    EXPECT_EQ(heardInFrame, -1);
    Step();
    EXPECT_EQ(heardInFrame, h.Rt().GetClock().FrameCount());
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"earned"}));
}

TEST_F(AdsFixture, ADestroyedAdReportsNotLoadedCannotBeShownAndHearsNothing) {
    Configure(0.0, AdFailure::None, 5.0);
    RewardedAd ad = LoadedRewarded();
    RewardedAd copy = ad;  // copies name the same ad
    ad.Destroy();
    EXPECT_TRUE(copy.IsDestroyed());
    EXPECT_FALSE(copy.IsLoaded());
    copy.Show();
    copy.Load();
    // With no fill delay one frame would be enough for a load to finish, so three frames give a
    // wrongly accepted Show or Load time to have an effect. Neither call may report a failure
    // either.
    Step(3);
    EXPECT_FALSE(copy.IsLoaded());
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_TRUE(heard.lines.empty());
}

TEST_F(AdsFixture, DestroyingWhileLoadingStopsTheLoadAndItsFailureReport) {
    Configure(0.5, AdFailure::Load, 5.0);
    RewardedAd ad = Ads().CreateRewardedAd("unit-r");
    heard.Listen(ad);
    ad.Load();
    Step(2);
    ad.Destroy();
    // The failure was due in the fifth frame after Load. Two had passed before Destroy, so ten
    // more go well beyond it.
    Step(10);
    EXPECT_FALSE(ad.IsLoaded());
    EXPECT_TRUE(heard.lines.empty());
}

TEST_F(AdsFixture, AnEmptyHandleDoesNothing) {
    RewardedAd none;
    none.Load();
    none.Show();
    none.Destroy();
    Step();
    EXPECT_FALSE(none.IsSet());
    EXPECT_FALSE(none.IsLoaded());
    EXPECT_EQ(none.UnitId(), "");
}

TEST_F(AdsFixture, LogsOneLinePerLoadAndShowAndNothingPerFrame) {
    Configure(0.5, AdFailure::None, 2.0);
    RewardedAd ad = LoadedRewarded();
    ad.Show();
    Step(100);  // the countdown runs out after 20 frames, then the ad waits to be closed
    Overlay()->GetComponent<AdOverlay>()->Close();
    // Frames after the close give a repeated or late line time to appear in the log.
    Step(50);
    std::vector<std::string> lines;
    for (const auto& line : h.Rt().GetLog().Captured()) {
        if (line.text.starts_with("ads: ")) lines.push_back(line.text);
    }
    // The whole list is compared, so an extra line with the prefix fails the test as surely as a
    // missing one. The last line says "reward earned" because the countdown had run out before
    // Close.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"ads: rewarded ad \"unit-r\" loaded", "ads: showing rewarded ad \"unit-r\"",
                                        "ads: rewarded ad \"unit-r\" closed, reward earned"}));
}

struct BadOptions {
    const char* what;
    AdServiceOptions options;
    friend void PrintTo(const BadOptions& c, std::ostream* os) { *os << c.what; }
};

class AdOptionsCheck : public AdsFixture, public ::testing::WithParamInterface<BadOptions> {};

TEST_P(AdOptionsCheck, RefusesADelayThatIsNegativeNotFiniteOrTooLong) {
    const AdServiceOptions before = Ads().Options();
    EXPECT_THROW(Ads().SetOptions(GetParam().options), std::invalid_argument);
    // A refused call has to leave the earlier options in place. Both delays are compared because
    // each case pairs one bad delay with a usable one, which must not be taken over on its own. A
    // stored NaN would fail too, as it equals nothing.
    EXPECT_EQ(Ads().Options().fillSeconds, before.fillSeconds);
    EXPECT_EQ(Ads().Options().countdownSeconds, before.countdownSeconds);
}

// The braces fill AdServiceOptions in the order fill delay, failure, countdown. NaN needs its own
// case because comparisons such as `x < 0` are false for it, so a plain range check can let it
// through.
INSTANTIATE_TEST_SUITE_P(
    Values, AdOptionsCheck,
    ::testing::Values(BadOptions{"NegativeFill", {-0.5, AdFailure::None, 5.0}},
                      BadOptions{"NanFill", {std::numeric_limits<double>::quiet_NaN(), AdFailure::None, 5.0}},
                      BadOptions{"InfiniteCountdown", {1.0, AdFailure::None, std::numeric_limits<double>::infinity()}},
                      BadOptions{"CountdownOverAnHour", {1.0, AdFailure::None, 3601.0}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(AdFailureNames, ReadBackWhatTheyWrite) {
    for (AdFailure failure : {AdFailure::None, AdFailure::Load, AdFailure::Show})
        EXPECT_EQ(ParseAdFailure(AdFailureName(failure)), failure);
    // Names are matched with their case: the round trip above shows that Load has a name which
    // parses, and this spelling is not accepted for it.
    EXPECT_EQ(ParseAdFailure("LOAD"), std::nullopt);
    EXPECT_EQ(ParseAdFailure(""), std::nullopt);
}

}  // namespace
}  // namespace rt::testing
