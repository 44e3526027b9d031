// The keyboard as a thumb: a held key holds its control through the normal pointer routing.
#include "platform/ui/joystick.h"
#include "platform/ui/key_control.h"

#include "ui_fixture.h"
#include <gtest/gtest.h>

namespace rt::testing {
namespace {

// Starts from an opened and stepped scene without key bindings; each test adds the ones it needs.
class KeyControls : public UiTest {
protected:
    void SetUp() override {
        OpenUi();
        h.Step();
    }
    // Adds a new KeyControl on each call, so one object can carry several, as the joystick does
    // for left and right. The offset moves the press away from the control's centre, and the
    // default presses the centre itself.
    KeyControl& Bind(const char* path, const char* key, Vec2 offset = {}) {
        auto& control = h.At(path).AddComponent<KeyControl>();
        control.key = key;
        control.offset = offset;
        return control;
    }
    Input& In() { return *h.Rt().GetSystem<Input>(); }
};

TEST_F(KeyControls, AHeldKeyHoldsTheButtonUntilReleased) {
    Bind("Canvas/Fire", "space");
    auto& fire = On<PointerCounter>("Canvas/Fire");
    In().SetKey(Key::Space, true);
    // The key is held over three steps, yet the control must get one press and not one per frame.
    h.Step(3);
    EXPECT_TRUE(fire.Pressed);
    EXPECT_EQ(fire.downs, 1);
    In().SetKey(Key::Space, false);
    h.Step();
    EXPECT_FALSE(fire.Pressed);
    EXPECT_EQ(fire.ups, 1);
}

TEST_F(KeyControls, KeysPushTheJoystickByTheirOffsets) {
    // The offsets equal the joystick's radius of 120, so a held key gives a full deflection: -120
    // / 120 = -1.
    Bind("Canvas/Fixed Joystick", "left", {-120, 0});
    Bind("Canvas/Fixed Joystick", "right", {120, 0});
    auto& stick = On<Joystick>("Canvas/Fixed Joystick");
    In().SetKey(Key::Right, true);
    h.Step(2);
    EXPECT_FLOAT_EQ(stick.Horizontal(), 1.0f);
    // One key is released and the other pressed before the same step, so the stick must pass from
    // one finger to the other without sticking at the old side.
    In().SetKey(Key::Right, false);
    In().SetKey(Key::Left, true);
    h.Step(2);
    EXPECT_FLOAT_EQ(stick.Horizontal(), -1.0f);
    In().SetKey(Key::Left, false);
    h.Step(2);
    EXPECT_FLOAT_EQ(stick.Horizontal(), 0.0f);
}

// A pad and the keyboard holding one key: the control stays held until both let go, and is pressed once.
TEST_F(KeyControls, AKeyHeldByTheKeyboardAndAPadIsHeldUntilBothLetGo) {
    Bind("Canvas/Fire", "space");
    auto& fire = On<PointerCounter>("Canvas/Fire");
    In().SetKey(Key::Space, true, KeySource::Gamepad);
    In().SetKey(Key::Space, true);
    h.Step();
    // Each source's hold on the key counts separately. The pad lets go first, and the keyboard's
    // hold has to keep the button down without a second press.
    In().SetKey(Key::Space, false, KeySource::Gamepad);
    h.Step();
    EXPECT_TRUE(fire.Pressed);
    In().SetKey(Key::Space, false);
    h.Step();
    EXPECT_FALSE(fire.Pressed);
    EXPECT_EQ(fire.downs, 1);
    EXPECT_EQ(fire.ups, 1);
}

TEST_F(KeyControls, TheLettersADAndWHoldTheControlsOfLeftRightAndUp) {
    Bind("Canvas/Fixed Joystick", "left", {-120, 0});
    Bind("Canvas/Fixed Joystick", "right", {120, 0});
    Bind("Canvas/Fire", "up");
    auto& stick = On<Joystick>("Canvas/Fixed Joystick");
    auto& fire = On<PointerCounter>("Canvas/Fire");
    struct Case {
        Key letter;
        float horizontal;
        bool fire;
    };
    // The bindings name left, right and up only; the letters must reach the same controls through
    // them. W leaves the stick at 0 and presses the fire button instead.
    for (const Case c : {Case{Key::A, -1.0f, false}, Case{Key::D, 1.0f, false}, Case{Key::W, 0.0f, true}}) {
        SCOPED_TRACE(static_cast<int>(c.letter));
        In().SetKey(c.letter, true);
        h.Step(2);
        EXPECT_FLOAT_EQ(stick.Horizontal(), c.horizontal);
        EXPECT_EQ(fire.Pressed, c.fire);
        In().SetKey(c.letter, false);
        h.Step(2);
        EXPECT_FLOAT_EQ(stick.Horizontal(), 0.0f);
        EXPECT_FALSE(fire.Pressed);
    }
    // Both sets at once hold one finger, until the last key goes up.
    In().SetKey(Key::Up, true);
    In().SetKey(Key::W, true);
    h.Step(2);
    // Releasing Up leaves W down, so the press must go on. The count of 2 is one press from the W
    // case in the loop and one for this pair; a third would mean that the change of key pressed
    // again.
    In().SetKey(Key::Up, false);
    h.Step(2);
    EXPECT_TRUE(fire.Pressed);
    EXPECT_EQ(fire.downs, 2);
    In().SetKey(Key::W, false);
    h.Step();
    EXPECT_FALSE(fire.Pressed);
}

TEST_F(KeyControls, SwitchingTheControlOffLetsItsFingerGoAndAnUnknownKeyPressesNothing) {
    Bind("Canvas/Fire", "space");
    Bind("Canvas/ArrowLeft", "F13");
    auto& fire = On<PointerCounter>("Canvas/Fire");
    In().SetKey(Key::Space, true);
    h.Step();
    ASSERT_TRUE(fire.Pressed);
    // The key is still down when the control is switched off, so the release has to come from the
    // switch and not from the key.
    h.At("Canvas/Fire").GetComponent<KeyControl>()->SetEnabled(false);
    h.Step();
    EXPECT_FALSE(fire.Pressed);
    // The binding to "F13" sits on the left arrow. That name presses nothing, so the axis stays at
    // 0, and no error is reported for it.
    EXPECT_EQ(h.Rt().GetSystem<Input>()->GetAxis("Horizontal"), 0.0f);
    EXPECT_TRUE(h.Errors().empty());
}

}  // namespace
}  // namespace rt::testing
