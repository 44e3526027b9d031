// The hero's controller: the weapon display by the stored code, one jump per press, the two control modes.
#include "hero/player_m.h"
#include "hero/press_state_button.h"
#include "platform/input/input.h"
#include "platform/storage/preferences.h"
#include "platform/ui/joystick.h"

#include "harness.h"
#include "hero_fixture.h"
#include <gtest/gtest.h>

namespace {

using rt::testing::Harness;

// The tests run PlayerM in a real scene, frame by frame: they write an input (the stored "weapon"
// number, a button's Pressed flag, the joystick's direction or the Horizontal axis), step the
// harness, then read the result from the holders, the icon or the body's velocity. An input has no
// effect until a frame has run, so each change is followed by a step before it is checked. SetUp
// opens the scene and runs one frame for the tests of the fixture; the landing test builds its own
// harness because it starts the player higher up.
class PlayerMTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.Open(hero_testing::PlayerScene("MainGame"));
        h.Step(1);
    }
    PlayerM& Player() { return *h.At("Player").GetComponent<PlayerM>(); }
    rt::Rigidbody2D& Body() { return *h.At("Player").GetComponent<rt::Rigidbody2D>(); }
    JoyButton& Jump() { return *h.At("Canvas/Jump Joystick").GetComponent<JoyButton>(); }
    // Comparing this list with a one-element list proves two things at once: the expected holder
    // is on and the other three are off.
    std::vector<std::string> ActivePrimaries() {
        std::vector<std::string> on;
        for (const char* holder : {"gun1", "rifleHolder1", "shotGun1", "knifeHolder1"}) {
            if (h.At(std::string("Player/") + holder).ActiveSelf()) on.emplace_back(holder);
        }
        return on;
    }
    Harness h{hero_testing::RegisterForTests};
};

struct WeaponCase {
    int code;
    const char* holder;
    rt::UiShape icon;
};

TEST_F(PlayerMTest, ShowsTheStoredWeaponAndLeavesTheDisplayAloneForUnknownCodes) {
    const WeaponCase cases[] = {{0, "gun1", rt::UiShape::Circle},
                                {1, "gun1", rt::UiShape::Circle},
                                {2, "rifleHolder1", rt::UiShape::Bar},
                                {3, "shotGun1", rt::UiShape::Panel},
                                {4, "knifeHolder1", rt::UiShape::Rounded}};
    for (const WeaponCase& c : cases) {
        // The known code is stored again before each unknown one, so each unknown code meets a
        // display that was just set. The values lie on both sides of the known range 0 to 4.
        for (int unknown : {-1, 5, 7}) {
            h.Rt().GetPrefs().SetInt("weapon", c.code);
            h.Step(1);
            EXPECT_EQ(ActivePrimaries(), std::vector<std::string>{c.holder}) << "code " << c.code;
            EXPECT_EQ(Player().gunsImage->sprite, c.icon) << "code " << c.code;
            EXPECT_TRUE(h.At("Player/A").ActiveSelf());
            EXPECT_FALSE(h.At("Player/H").ActiveSelf());
            h.Rt().GetPrefs().SetInt("weapon", unknown);
            h.Step(2);
            EXPECT_EQ(ActivePrimaries(), std::vector<std::string>{c.holder}) << "unknown " << unknown;
            EXPECT_EQ(Player().gunsImage->sprite, c.icon) << "unknown " << unknown;
        }
    }
    for (const char* extra : {"gunholder2", "rifleHolder3", "knifeHolder4"})
        EXPECT_FALSE(h.At(std::string("Player/") + extra).ActiveSelf()) << extra;
}

TEST_F(PlayerMTest, ShowsThePlayerWithoutAWeaponWhileNoPrimaryHolderIsOn) {
    h.Rt().GetPrefs().SetInt("weapon", 9);  // leaves the holders to this test
    // Code 9 is unknown, so the controller does not switch gun1 back on, and H takes the place of
    // A.
    h.At("Player/gun1").SetActive(false);
    h.Step(1);
    EXPECT_TRUE(h.At("Player/H").ActiveSelf());
    EXPECT_FALSE(h.At("Player/A").ActiveSelf());
}

TEST_F(PlayerMTest, JumpsOncePerPressAndAgainAfterARelease) {
    h.Step(30);  // settled on the ground
    ASSERT_TRUE(Player().onGround);
    int jumps = 0;
    float lastVy = Body().Velocity().y;
    auto countJumps = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            h.Step(1);
            const float vy = Body().Velocity().y;
            // Only the crossing counts, so the later frames of the same rise add nothing: from 0
            // to about 8 is one jump, and the next frame already finds lastVy above 4.
            if (vy > 4.0f && lastVy <= 4.0f) ++jumps;  // only a jump sends the body up this fast
            lastVy = vy;
        }
    };
    Jump().Pressed = true;
    countJumps(240);  // held through the jump and the landing
    EXPECT_EQ(jumps, 1);
    EXPECT_TRUE(Player().onGround);
    Jump().Pressed = false;
    // The controller must see one frame with the button up. Without this step, the release and the
    // new press would fall between two frames and look like one long press.
    countJumps(1);
    Jump().Pressed = true;
    countJumps(1);
    EXPECT_EQ(jumps, 2);
}

TEST(PlayerMJump, APressHeldFromTheAirJumpsInTheFrameOfLanding) {
    Harness h{hero_testing::RegisterForTests};
    h.Open(hero_testing::PlayerScene("MainGame", "[]", "", 8.0f));
    auto& player = *h.At("Player").GetComponent<PlayerM>();
    auto& body = *h.At("Player").GetComponent<rt::Rigidbody2D>();
    h.Step(2);
    h.At("Canvas/Jump Joystick").GetComponent<JoyButton>()->Pressed = true;
    float before = body.Velocity().y;
    for (int frame = 0; !player.onGround && frame < 300; ++frame) {
        // Taken before every step, so after the loop it holds the falling speed from just before
        // the landing frame.
        before = body.Velocity().y;
        EXPECT_LE(before, 0.0f);
        h.Step(1);
    }
    ASSERT_TRUE(player.onGround);
    // The frame the ground came within reach jumped: the falling speed plus 8, less at most one step of gravity.
    EXPECT_NEAR(body.Velocity().y - before, 8.0f, 0.25f);
    EXPECT_TRUE(player.jump);
}

TEST_F(PlayerMTest, TheGroundTestReachesOneUnitAroundTheCheckPoint) {
    auto& feet = h.At("Player/Feet");
    Body().SetEnabled(false);  // hold the player still
    // The feet hang 1 below the player and the ground's top is at 0.5. Height 2.45 puts the feet
    // at 1.45, 0.95 above the ground and within reach; 2.55 puts them 1.05 above it, just out of
    // reach.
    for (auto [height, expected] : {std::pair{1.4f, true}, {2.45f, true}, {2.55f, false}, {5.0f, false}}) {
        h.At("Player").transform.SetPosition(rt::Vec3{0, height, 0});
        h.Step(1);
        EXPECT_EQ(Player().onGround, expected) << "feet at " << feet.transform.Position().y;
    }
}

TEST_F(PlayerMTest, SetsTheRunSpeedFromTheActiveControls) {
    auto& input = *h.Rt().GetSystem<rt::Input>();
    auto& stick = *h.At("Canvas/Fixed Joystick").GetComponent<rt::Joystick>();
    auto& joystickObject = h.At("Canvas/Fixed Joystick");
    auto& arrowLeft = h.At("Canvas/ArrowLeft");
    h.Step(30);

    // Arrows only: the axis decides.
    joystickObject.SetActive(false);
    arrowLeft.SetActive(true);
    input.Axes().Set("Horizontal", &input, -1.0f);
    h.Step(1);
    EXPECT_FLOAT_EQ(Body().Velocity().x, -5.0f);

    // Both: the joystick's value stays.
    joystickObject.SetActive(true);
    stick.SetDirection({0.5f, 0.0f});
    h.Step(1);
    EXPECT_FLOAT_EQ(Body().Velocity().x, 2.5f);

    // A value of 0 stops at once.
    stick.SetDirection({0.0f, 0.0f});
    // The axis is still at -1, so a speed of 0 also shows that a centred joystick does not hand
    // control back to the arrows.
    h.Step(1);
    EXPECT_FLOAT_EQ(Body().Velocity().x, 0.0f);

    // Neither: the controller leaves x to the physics.
    joystickObject.SetActive(false);
    arrowLeft.SetActive(false);
    Body().SetVelocity({3.0f, 0.0f});
    h.Step(1);
    // The axis still holds -1 here, so a controller that went on writing x would give -5 or 0. The
    // margin below 3 leaves room for the physics to slow the body a little.
    EXPECT_GT(Body().Velocity().x, 2.5f);
    EXPECT_TRUE(h.Errors().empty());
}

}  // namespace
