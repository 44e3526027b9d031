// Input-script actions of the user-interface and input modules: what each delivers, and how each fails.
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/slider.h"

#include "ui_fixture.h"
#include <gtest/gtest.h>

namespace rt::testing {
namespace {

class ScriptActions : public UiTest {
protected:
    // Opens the scene without stepping, so the first Step of a test plays frame 1 of its script.
    void SetUp() override { OpenUi(); }
};

TEST_F(ScriptActions, TypeChooseAndSlideDeliverToTheirBindings) {
    Script(R"([{"frame": 2, "type": "Canvas/Settings/RoomName", "text": "duel"},
               {"frame": 3, "choose": "Canvas/Settings/Quality", "index": 2},
               {"frame": 4, "slide": "Canvas/Settings/Volume", "value": -20}])");
    auto& log = On<Recorder>("Log");
    // Plays frames 1 and 2, so only the typing has happened; each later step adds one action and
    // is checked on its own.
    h.Step(2);
    EXPECT_EQ(log.lastText, "duel");
    EXPECT_EQ(On<InputField>("Canvas/Settings/RoomName").text, "duel");
    h.Step();
    EXPECT_EQ(log.lastInt, 2);
    EXPECT_EQ(On<Dropdown>("Canvas/Settings/Quality").value, 2);
    h.Step();
    EXPECT_FLOAT_EQ(log.lastFloat, -20.0f);
    // One call per action: setting a value by script must notify its binding once, not once for
    // the change and again for the end of it.
    EXPECT_EQ(log.calls, 3);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

TEST_F(ScriptActions, TypedTextIsCutToTheLimitAndSlidValuesAreClamped) {
    Script(R"([{"frame": 1, "type": "RoomName", "text": "a very long room"},
               {"frame": 1, "slide": "Volume", "value": -500}])");
    h.Step();
    // The field takes 8 characters and spaces count, so "a very long room" stops after the l of
    // "long".
    EXPECT_EQ(On<Recorder>("Log").lastText, "a very l");
    // A value outside the slider's range is not an error; -500 goes to the lower end, -80. An axis
    // value out of range does fail, as the AxisOutOfRange case shows.
    EXPECT_FLOAT_EQ(On<Slider>("Canvas/Settings/Volume").value, -80.0f);
}

TEST_F(ScriptActions, AxisKeyAndJoystickSetTheirInputs) {
    // With this threshold the scripted 0.5 lies beyond 0.4 and snaps to a full 1.0, so the test
    // also shows that scripted joystick input passes through the joystick's own snapping.
    On<Joystick>("Canvas/Fixed Joystick").snapX = 0.4f;
    Script(R"([{"frame": 1, "axis": "Horizontal", "value": -1}, {"frame": 1, "key": "space", "down": true},
               {"frame": 1, "joystick": "Fixed Joystick", "x": 0.5},
               {"frame": 3, "axis": "Horizontal", "value": 0}, {"frame": 3, "key": "space", "down": false},
               {"frame": 3, "joystick": "Fixed Joystick", "x": 0}])");
    h.Step();
    EXPECT_FLOAT_EQ(In().GetAxis("Horizontal"), -1.0f);
    EXPECT_TRUE(In().IsKeyDown(Key::Space));
    EXPECT_FLOAT_EQ(On<Joystick>("Canvas/Fixed Joystick").Horizontal(), 1.0f);
    // Plays frames 2 and 3; the actions of frame 3 put each input back to rest.
    h.Step(2);
    EXPECT_FLOAT_EQ(In().GetAxis("Horizontal"), 0.0f);
    EXPECT_FALSE(In().IsKeyDown(Key::Space));
    EXPECT_FLOAT_EQ(On<Joystick>("Canvas/Fixed Joystick").Horizontal(), 0.0f);
}

// The scripted +1 and the arrow's -1 are summed to 0. If the script replaced the arrow the axis
// would read 1, and if the arrow won it would read -1.
TEST_F(ScriptActions, ScriptedAxisAddsToAHeldArrow) {
    Script(R"([{"frame": 1, "axis": "Horizontal", "value": 1}, {"frame": 1, "press": "ArrowLeft"}])");
    h.Step();
    EXPECT_FLOAT_EQ(In().GetAxis("Horizontal"), 0.0f);
}

struct BadAction {
    const char* what;
    // A fragment of JSON without braces, spliced into the script after the frame number, so it
    // must be valid as the remaining members of that object.
    const char* action;  // without "frame"
    const char* reason;  // part of the error line
};

// ScriptActions is a plain fixture, so the parameter comes in through WithParamInterface, and the
// inherited SetUp still opens the scene.
class FailingAction : public ScriptActions, public ::testing::WithParamInterface<BadAction> {};

TEST_P(FailingAction, WritesOneErrorLineWithItsFrameAndTheRunGoesOn) {
    // For PressNoSuchObject this gives [{"frame": 2, "press": "Nobody"}, {"frame": 3, "click":
    // "Fire"}]. The click in the following frame shows whether the script goes on after the
    // failure.
    Script(std::string(R"([{"frame": 2, )") + GetParam().action + R"(}, {"frame": 3, "click": "Fire"}])");
    h.Step(3);
    const auto errors = h.Errors();
    // An assertion that stops the test, because the lines below read errors[0]; it also rules out
    // a second line for the same failure.
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(errors[0].rfind("input script, frame 2, ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().reason), std::string::npos) << errors[0];
    EXPECT_EQ(On<Recorder>("Log").clicks, 1) << "the next action still plays";
}

// The cases cover missing targets, targets of the wrong kind, and values that are absent, of the
// wrong type or out of range. PressCovered shows that a scripted press respects what lies on top,
// as a pointer would. With 3 options the indices run from 0 to 2, so 7 fails, and "2" as text
// fails although the number 2 is valid. Names end up in test names, so they hold letters and
// digits only and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailingAction,
    ::testing::Values(BadAction{"PressNoSuchObject", R"("press": "Nobody")", "no object \"Nobody\""},
                      BadAction{"PressNoControl", R"("press": "Log")", "Log has no button"},
                      BadAction{"PressCovered", R"("press": "Canvas/Under")", "Canvas/Under is covered by Canvas/Over"},
                      BadAction{"ReleaseNotPressed", R"("release": "Fire")", "was not pressed"},
                      BadAction{"ClickNoSuchPath", R"("click": "Canvas/Missing/Thing")", "no object"},
                      BadAction{"AxisOutOfRange", R"("axis": "Horizontal", "value": 3)", "\"value\" is not in"},
                      BadAction{"AxisWithoutValue", R"("axis": "Horizontal")", "needs \"value\""},
                      BadAction{"UnknownKey", R"("key": "f13", "down": true)", "no key \"f13\""},
                      BadAction{"KeyDownNotABool", R"("key": "space", "down": "yes")", "true or false"},
                      BadAction{"JoystickOnAButton", R"("joystick": "Fire", "x": 1)", "Canvas/Fire has no Joystick"},
                      BadAction{"TypeWithoutText", R"("type": "RoomName")", "needs \"text\""},
                      BadAction{"TypeIntoASlider", R"("type": "Volume", "text": "x")", "has no InputField"},
                      BadAction{"ChooseOutOfRange", R"("choose": "Quality", "index": 7)",
                                "index 7 is not one of the 3 options"},
                      BadAction{"ChooseTextIndex", R"("choose": "Quality", "index": "2")", "whole number"},
                      BadAction{"SlideNotANumber", R"("slide": "Volume", "value": "loud")", "takes a number"},
                      BadAction{"SlideNoSlider", R"("slide": "Quality", "value": 1)", "has no Slider"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ScriptActions, PressOnAnInactiveObjectIsAnError) {
    // Switched off before the first step, so the press in frame 1 finds the object by its path but
    // must refuse it, with a reason different from that of a missing object.
    h.At("Canvas/Fire").SetActive(false);
    Script(R"([{"frame": 1, "press": "Canvas/Fire"}])");
    h.Step();
    ASSERT_EQ(h.Errors().size(), 1u);
    EXPECT_NE(h.Errors()[0].find("Canvas/Fire is not active"), std::string::npos) << h.Errors()[0];
}

}  // namespace
}  // namespace rt::testing
