// The tutorial player: the lower jump, the progress counter reported every frame, the joystick movement and the
// look that follows the pistol alone.
#include "hero/press_state_button.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/ui/joystick.h"
#include "progress/saving_numbers.h"
#include "tutorial/playerr.h"

#include "tutorial_fixture.h"
#include <gtest/gtest.h>

namespace tutorial_test {
namespace {

// Opens the first tutorial around a player and gives short access to the parts the tests drive.
// The accessors look the object up on each call and dereference the result, so Open has to come
// first.
class PlayerrTest : public ::testing::Test {
protected:
    // `currentTlevel` is the counter the player starts with. Two frames run before the test goes
    // on, so the player has already updated when it looks.
    void Open(int currentTlevel, bool withProgress = true) {
        WriteScene(h, catalogue::kTutorial1, TutorialPlayer(currentTlevel, withProgress));
        OpenTable(h, catalogue::kTutorial1);
        h.Step(2, kStep);
    }
    Playerr& Player() { return *h.At("Player").GetComponent<Playerr>(); }
    rt::Rigidbody2D& Body() { return *h.At("Player").GetComponent<rt::Rigidbody2D>(); }
    JoyButton& Jump() { return *h.At("Canvas/Jump Joystick").GetComponent<JoyButton>(); }
    SavingNumbers& Progress() { return *h.At("Progress").GetComponent<SavingNumbers>(); }

    rt::testing::Harness h{RegisterForTutorialTests};
};

TEST_F(PlayerrTest, AJumpAddsSixOncePerPress) {
    Open(0);
    // The jump needs the ground; without it the checks below would say nothing about the button.
    ASSERT_TRUE(Player().onGround);
    Jump().Pressed = true;
    h.Step(1, kStep);
    EXPECT_FLOAT_EQ(Body().Velocity().y, 6.0f);  // no gravity in this fixture: the impulse alone
    h.Step(1, kStep);
    EXPECT_FLOAT_EQ(Body().Velocity().y, 6.0f) << "holding the button does not jump again";
    // The flag stays set while the button is held, which is what blocks a second impulse; it
    // clears in the frame after the release.
    EXPECT_TRUE(Player().jump);
    Jump().Pressed = false;
    h.Step(1, kStep);
    EXPECT_FALSE(Player().jump);
}

TEST_F(PlayerrTest, CopiesTheProgressCounterIntoTheProgressComponentEveryFrame) {
    Open(3);
    EXPECT_EQ(Progress().currentlevelT, 3);
    Player().currentTlevel = 5;
    // A different value on the receiving side shows the direction of the copy. Resetting it again
    // below, with the player's counter unchanged, shows that the copy does not wait for a change.
    Progress().currentlevelT = 0;
    h.Step(1, kStep);
    EXPECT_EQ(Progress().currentlevelT, 5);
    Progress().currentlevelT = 0;
    h.Step(1, kStep);
    EXPECT_EQ(Progress().currentlevelT, 5);
}

TEST_F(PlayerrTest, WithoutAProgressComponentTheRestOfTheFrameStillRuns) {
    Open(3, false);
    // The pistol and the jump are set up together, so one frame shows that both the look and the
    // movement still work without the progress object.
    h.At("Player/gun1").SetActive(true);
    Jump().Pressed = true;
    h.Step(1, kStep);
    EXPECT_TRUE(h.At("Player/A").ActiveSelf());
    EXPECT_FLOAT_EQ(Body().Velocity().y, 6.0f);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

TEST_F(PlayerrTest, RunsByTheJoystickAlwaysAndShowsTheArmedLookByThePistolAlone) {
    Open(0);
    EXPECT_TRUE(h.At("Player/H").ActiveSelf());
    EXPECT_FALSE(h.At("Player/A").ActiveSelf());
    auto& stick = *h.At("Canvas/Fixed Joystick").GetComponent<rt::Joystick>();
    // The speed is five times the deflection: 0.5 gives 2.5. Returning to 0 stops the player at
    // once, with no speed left from the step before.
    for (auto [direction, speed] : {std::pair{-1.0f, -5.0f}, {0.5f, 2.5f}, {0.0f, 0.0f}}) {
        stick.SetDirection({direction, 0.0f});
        h.Step(1, kStep);
        EXPECT_FLOAT_EQ(Body().Velocity().x, speed) << "deflection " << direction;
    }
    h.At("Player/gun1").SetActive(true);
    h.Step(1, kStep);
    EXPECT_TRUE(h.At("Player/A").ActiveSelf());
    EXPECT_FALSE(h.At("Player/H").ActiveSelf());
}

}  // namespace
}  // namespace tutorial_test
