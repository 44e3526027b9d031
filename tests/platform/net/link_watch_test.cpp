// The link watch's decisions on a timeline of its own (seconds handed in, no network).
#include "platform/net/link_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rooms::testing {
namespace {

using rt::net::LinkWatch;
using Action = LinkWatch::Action;

// Feeds the link watch made-up times and checks which actions it asks for. A test reports events
// such as Heard, Dropped or AttemptFailed, then drains the pending actions at a chosen moment.
// With these timings silence is announced after 2 s, the first attempt follows at 5 s and the
// watch gives up at 15 s, while retry pauses grow from 0.25 s to 2 s.
constexpr LinkWatch::Timing kTiming{2.0, 5.0, 15.0, 0.25, 2.0};

// Every action the watch asks for at `now`, in order.
std::vector<Action> ActionsAt(LinkWatch& watch, double now) {
    std::vector<Action> actions;
    // Next hands out one action per call, so it is called until None. The cap of 8 turns a watch
    // that never stops asking into a failed comparison instead of an endless loop.
    for (Action a = watch.Next(now); a != Action::None && actions.size() < 8; a = watch.Next(now))
        actions.push_back(a);
    return actions;
}

TEST(LinkWatch, StaysQuietOnAHealthyLinkAndAnnouncesSilenceOnceAfterTwoSeconds) {
    LinkWatch watch(kTiming);
    watch.Start(100.0);
    for (double t = 100.0; t < 110.0; t += 0.5) {
        watch.Heard(t);
        EXPECT_TRUE(ActionsAt(watch, t + 0.5).empty()) << t;
    }
    watch.Heard(110.0);
    EXPECT_TRUE(ActionsAt(watch, 111.9).empty());
    // Last heard at 110, so 111.9 is still too early and exactly 2 s of silence is enough.
    EXPECT_EQ(ActionsAt(watch, 112.0), std::vector<Action>{Action::AnnounceQuiet});
    EXPECT_TRUE(ActionsAt(watch, 113.0).empty());
    EXPECT_TRUE(watch.Reconnecting());
    EXPECT_TRUE(watch.Heard(113.5));  // back by itself
    EXPECT_FALSE(watch.Reconnecting());
    EXPECT_TRUE(ActionsAt(watch, 115.0).empty());
}

TEST(LinkWatch, GivesUpASilentLinkThenRetriesWithABackoffUntilTheWindowHasPassed) {
    LinkWatch watch(kTiming);
    watch.Start(0.0);
    EXPECT_EQ(ActionsAt(watch, 2.0), std::vector<Action>{Action::AnnounceQuiet});
    EXPECT_EQ(ActionsAt(watch, 5.0), std::vector<Action>{Action::Attempt});
    EXPECT_TRUE(ActionsAt(watch, 6.0).empty());  // the attempt runs: no second one
    // Failed attempts wait 0.25, 0.5, 1, 2, 2 … seconds before the next.
    double now = 6.0;
    // Each attempt is reported as failed at the moment it was issued, so the pauses add up: 6.25,
    // 6.75, 7.75, 9.75, 11.75.
    for (const double pause : {0.25, 0.5, 1.0, 2.0, 2.0}) {
        watch.AttemptFailed(now);
        EXPECT_TRUE(ActionsAt(watch, now + pause - 0.01).empty()) << pause;
        EXPECT_EQ(ActionsAt(watch, now + pause), std::vector<Action>{Action::Attempt}) << pause;
        now += pause;
    }
    watch.AttemptFailed(now);
    EXPECT_FALSE(watch.Heard(now));  // the new connection's messages do not move the window
    // The window runs from the start at 0, not from the message at 11.75. GiveUp comes alone,
    // although the time for another retry has passed too.
    EXPECT_EQ(ActionsAt(watch, 15.0), std::vector<Action>{Action::GiveUp});
    EXPECT_TRUE(ActionsAt(watch, 16.0).empty());
    EXPECT_FALSE(watch.Reconnecting());
}

struct DropCase {
    std::string name;
    double quietBefore;  // seconds of silence before the drop (0: dropped while heard)
    std::vector<Action> atDrop;
    // GoogleTest finds this by argument lookup and prints the case's name in failure messages.
    friend void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }
};

class LinkWatchDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(LinkWatchDrop, ADroppedLinkIsAnnouncedOnceAndRebuiltAtOnce) {
    const DropCase& c = GetParam();
    LinkWatch watch(kTiming);
    watch.Start(0.0);
    (void)ActionsAt(watch, c.quietBefore);
    // At 3 s the silence was already announced and drained above, so only the attempt is left; at
    // 0 s both are due. Neither case waits for the 5 s limit.
    watch.Dropped(c.quietBefore);
    EXPECT_EQ(ActionsAt(watch, c.quietBefore), c.atDrop);
    watch.Rebuilt(c.quietBefore + 1.0);
    EXPECT_FALSE(watch.Reconnecting());
    EXPECT_TRUE(ActionsAt(watch, c.quietBefore + 2.0).empty());
}

INSTANTIATE_TEST_SUITE_P(Drops, LinkWatchDrop,
                         ::testing::Values(DropCase{"WhileHeard", 0.0, {Action::AnnounceQuiet, Action::Attempt}},
                                           DropCase{"WhileQuiet", 3.0, {Action::Attempt}}),
                         [](const auto& info) { return info.param.name; });

TEST(LinkWatch, WatchesNothingOnceStopped) {
    LinkWatch watch(kTiming);
    EXPECT_TRUE(ActionsAt(watch, 50.0).empty());  // never started
    watch.Start(0.0);
    watch.Stop();
    // A drop reported after Stop must not start an attempt.
    watch.Dropped(1.0);
    EXPECT_TRUE(ActionsAt(watch, 30.0).empty());
    EXPECT_FALSE(watch.Heard(30.0));
}

}  // namespace
}  // namespace rooms::testing
