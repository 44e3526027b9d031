// The tutorials' messages: the first tutorial's instruction, and the second's timed sequence on the game clock.
#include "platform/core/clock.h"
#include "platform/ui/text.h"

#include "tutorial_fixture.h"
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tutorial_test {
namespace {

// Each test gets a fresh harness with the second tutorial open: one text, the controller that
// writes it, and three objects for the controller to switch on. No frame has run when a test
// begins.
class TutorialMessages : public ::testing::Test {
protected:
    void SetUp() override {
        using rt::testing::ComponentEntry;
        using rt::testing::ObjectEntry;
        // The objects start inactive, so being active later can only come from the controller.
        const auto off = [](const std::string& name) { return ObjectEntry(name, {}, {}, {{"active", false}}); };
        WriteScene(h, catalogue::kTutorial2,
                   {ObjectEntry("Message", {ComponentEntry("Text"),
                                            ComponentEntry("GameController", {{"m_MyText", "@Message:Text"},
                                                                              {"wooden_Crate", "@Crate"},
                                                                              {"fightS", "@Fighting"},
                                                                              {"enemy", "@Foe"}})}),
                    off("Crate"), off("Fighting"), off("Foe")});
        OpenTable(h, catalogue::kTutorial2);
    }
    [[nodiscard]] std::string Shown() { return h.At("Message").GetComponent<rt::Text>()->text; }

    rt::testing::Harness h{RegisterForTutorialTests};
};

// Game seconds after the first frame at which each message (and each object) first shows.
TEST_F(TutorialMessages, ShowTheSequenceOnTimeEndingWithKillTheEnemyAtSeventeenSeconds) {
    // The ten entries are seven texts and three objects. An object shares its time with the text
    // that announces it: the crate at 7 s, the fighting object at 14 s, the enemy at 17 s.
    const std::vector<std::pair<std::string, double>> expected{{"Nice Job on the first tutorial", 0},
                                                               {"Now lets try something new", 3},
                                                               {"Check the wooden crate", 7},
                                                               {"Every time you obtain a chest", 10},
                                                               {"You will get a new gun till 4 guns", 12},
                                                               {"Now lets give you your Fighting system", 14},
                                                               {"Kill the enemy", 17},
                                                               {"Crate", 7},
                                                               {"Fighting", 14},
                                                               {"Foe", 17}};
    std::map<std::string, double> seen;
    // Frame 0 is the first frame and counts as 0 s. At 50 frames a second the loop runs to 20 s,
    // three past the last entry, so that a further text would be noticed.
    for (int frame = 0; frame <= 20 * 50; ++frame) {
        h.Step(1, kStep);
        const double since = frame * kStep;
        // try_emplace keeps the first time a text is seen and ignores the later frames that still
        // show it. The crate text, for instance, enters at frame 350, which is 350 / 50 = 7 s.
        seen.try_emplace(Shown(), since);
        for (const char* object : {"Crate", "Fighting", "Foe"}) {
            if (h.At(object).ActiveSelf()) seen.try_emplace(object, since);
        }
    }
    // Equal sizes rule out a text that is not in the list, which the loop below would not look
    // for.
    ASSERT_EQ(seen.size(), expected.size());
    for (const auto& [what, seconds] : expected)
        EXPECT_NEAR(seen[what], seconds, 1e-6) << what;
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

TEST_F(TutorialMessages, APausedClockHoldsTheSequence) {
    // The extra frame is the one at 0 s. The 200 after it lead to 4 s, between the texts due at 3
    // s and 7 s.
    h.Step(1 + 4 * 50, kStep);  // 4 s after the first frame
    ASSERT_EQ(Shown(), "Now lets try something new");
    h.Rt().GetClock().SetTimeScale(0.0f);
    // Thirty seconds' worth of frames would be enough to finish the sequence if it did not follow
    // the scaled clock.
    h.Step(30 * 50, kStep);
    EXPECT_EQ(Shown(), "Now lets try something new");
    EXPECT_FALSE(h.At("Crate").ActiveSelf());
    h.Rt().GetClock().SetTimeScale(1.0f);
    // 649 frames add 12.98 s to the 4 s from before the pause; the paused frames add nothing. The
    // text due at 14 s is therefore still up, and one more frame reaches 17 s.
    h.Step(13 * 50 - 1, kStep);  // 16.98 s of game time since the first frame
    EXPECT_EQ(Shown(), "Now lets give you your Fighting system");
    h.Step(1, kStep);
    EXPECT_EQ(Shown(), "Kill the enemy");
    EXPECT_TRUE(h.At("Foe").ActiveSelf());
}

TEST(TutorialInstruction, TheFirstTutorialAsksToGrabTheGunBeforeItsFirstFrame) {
    rt::testing::Harness h{RegisterForTutorialTests};
    // The text starts as "old", so the final check passes only if the controller has replaced it.
    WriteScene(h, catalogue::kTutorial1,
               {rt::testing::ObjectEntry(
                   "Message", {rt::testing::ComponentEntry("Text", {{"text", "old"}}),
                               rt::testing::ComponentEntry("GameControllerT1", {{"m_MyText", "@Message:Text"}})})});
    OpenTable(h, catalogue::kTutorial1);
    h.Step(1, kStep);
    EXPECT_EQ(h.At("Message").GetComponent<rt::Text>()->text, "Grab the gun");
}

}  // namespace
}  // namespace tutorial_test
