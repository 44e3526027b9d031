// The press-state buttons: held from a pointer going down on them until it is released anywhere, let go when their
// object is switched off; a finger still down when the button comes back does not hold it, a key still held does.
#include "hero/press_state_button.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"

#include "harness.h"
#include "hero_fixture.h"
#include "scene_json.h"
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using rt::testing::Harness;

// Both buttons on one canvas, each with a key of its own; the fire button sits at the canvas centre.
std::string Scene() {
    using rt::testing::ComponentEntry;
    using rt::testing::ObjectEntry;
    const auto button = [](const std::string& name, const std::string& type, const std::string& key,
                           nlohmann::json rect) {
        return ObjectEntry(name, {ComponentEntry("RectTransform", std::move(rect)), ComponentEntry(type),
                                  ComponentEntry("KeyControl", {{"key", key}})});
    };
    return rt::testing::SceneText(
        "MainGame",
        {ObjectEntry("Canvas", {ComponentEntry("Canvas")},
                     {ObjectEntry("Fighting", {},
                                  {button("Shoot Joystick ", "ShootButton", "space", {{"size", {100, 100}}}),
                                   button("Jump Joystick", "JoyButton", "up",
                                          {{"position", {300, 0}}, {"size", {100, 100}}})})})});
}

constexpr rt::Vec2 kFireCentre{640, 360};
constexpr rt::Vec2 kJumpCentre{940, 360};

enum class Hold { Finger, Key };

struct HideCase {
    const char* what;
    Hold by;
    const char* hidden;    // the object switched off: the button's own or its parent
    bool liftWhileHidden;  // the finger or key goes up while the button is away
    bool pressedAfter;     // Pressed once the button is back (before any new press)
    friend void PrintTo(const HideCase& c, std::ostream* os) { *os << c.what; }
};

class Buttons : public ::testing::Test {
protected:
    void SetUp() override {
        h.Open(Scene());
        h.Step();
    }
    rt::Input& In() { return *h.Rt().GetSystem<rt::Input>(); }
    ShootButton& Fire() { return *h.At("Canvas/Fighting/Shoot Joystick ").GetComponent<ShootButton>(); }
    void Down(Hold by) {
        if (by == Hold::Finger) In().PointerDown(1, kFireCentre);
        if (by == Hold::Key) In().SetKey(rt::Key::Space, true);
    }
    void Up(Hold by) {
        if (by == Hold::Finger) In().PointerUp(1, kFireCentre);
        if (by == Hold::Key) In().SetKey(rt::Key::Space, false);
    }
    Harness h{hero_testing::RegisterForTests};
};

class ButtonHidden : public Buttons, public ::testing::WithParamInterface<HideCase> {};

TEST_P(ButtonHidden, LetsGoWhenSwitchedOffAndOnlyAHeldKeyPressesItAgain) {
    const HideCase& c = GetParam();
    Down(c.by);
    h.Step(2);
    ASSERT_TRUE(Fire().Pressed);
    rt::GameObject& hidden = h.At(c.hidden);
    hidden.SetActive(false);
    EXPECT_FALSE(Fire().Pressed);
    h.Step(5);
    if (c.liftWhileHidden) Up(c.by);
    h.Step(5);
    hidden.SetActive(true);
    h.Step(3);
    EXPECT_EQ(Fire().Pressed, c.pressedAfter);
    // Lifting (if still down) and pressing again always holds it.
    if (!c.liftWhileHidden) Up(c.by);
    h.Step();
    EXPECT_FALSE(Fire().Pressed);
    Down(c.by);
    h.Step();
    EXPECT_TRUE(Fire().Pressed);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors()[0];
}

INSTANTIATE_TEST_SUITE_P(
    Holds, ButtonHidden,
    ::testing::Values(HideCase{"FingerStaysDown", Hold::Finger, "Canvas/Fighting/Shoot Joystick ", false, false},
                      HideCase{"FingerLiftedWhileHidden", Hold::Finger, "Canvas/Fighting/Shoot Joystick ", true, false},
                      HideCase{"FingerStaysDownParentHidden", Hold::Finger, "Canvas/Fighting", false, false},
                      HideCase{"KeyStaysDown", Hold::Key, "Canvas/Fighting/Shoot Joystick ", false, true},
                      HideCase{"KeyStaysDownParentHidden", Hold::Key, "Canvas/Fighting", false, true},
                      HideCase{"KeyLiftedWhileHidden", Hold::Key, "Canvas/Fighting/Shoot Joystick ", true, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Buttons, AFingerReleasedAwayFromTheButtonLetsItGo) {
    In().PointerDown(1, kJumpCentre);
    h.Step();
    auto& jump = *h.At("Canvas/Fighting/Jump Joystick").GetComponent<JoyButton>();
    ASSERT_TRUE(jump.Pressed);
    In().PointerMove(1, {20, 20});
    h.Step();
    EXPECT_TRUE(jump.Pressed);  // a thumb sliding off still holds it
    In().PointerUp(1, {20, 20});
    h.Step();
    EXPECT_FALSE(jump.Pressed);
}

TEST_F(Buttons, StaysHeldUntilTheLastOfTwoHoldsLetsGo) {
    In().PointerDown(1, kFireCentre);
    In().SetKey(rt::Key::Space, true);
    h.Step(2);
    In().PointerUp(1, kFireCentre);
    h.Step();
    EXPECT_TRUE(Fire().Pressed);  // the key still holds it
    In().SetKey(rt::Key::Space, false);
    h.Step();
    EXPECT_FALSE(Fire().Pressed);
}

}  // namespace
