// Input scripts: checked when loaded, played in the input phase of their frame, failures logged.
#include "platform/app/input_script.h"
#include "platform/core/builtin.h"

#include "harness.h"
#include "scene_json.h"
#include <gtest/gtest.h>

namespace rt::testing {
namespace {

// Plays JSON input scripts against a scene with one object, P, that carries a Probe. Play parses
// the text and loads it into the runtime's InputScript, h.Step then advances the frames in which
// the actions run, and the tests read the probe's value and the logged errors. Refusals at load
// time are tested on a separate InputScript that needs no scene.
class Script : public ::testing::Test {
protected:
    void SetUp() override { h.Open(SceneText("S", {ObjectEntry("P", {ComponentEntry("Probe")})})); }
    void Play(const char* text) { h.Rt().GetSystem<InputScript>()->Load(nlohmann::json::parse(text), "script.json"); }
    Probe& P() { return *h.At("P").GetComponent<Probe>(); }
    Harness h;
};

// The actions are listed out of order on purpose: frame 3 comes first, yet 7 is set in frame 2 and
// 150 a frame later. Both the string "150" and the number 7 reach the int parameter.
TEST_F(Script, CallsRunInTheirFrameWithConvertedArguments) {
    Play(
        R"([{"frame": 3, "call": "P:Probe.SetValue", "arg": "150"}, {"frame": 2, "call": "P:Probe.SetValue", "arg": 7}])");
    h.Step(2);
    EXPECT_EQ(P().value, 7);
    h.Step();
    EXPECT_EQ(P().value, 150);
    EXPECT_TRUE(h.Errors().empty());
}

// Three calls fail in frame 1, each in its own way, and the frame 2 call still sets 5. "12abc" is
// refused outright and not read as 12. An exception thrown inside the method is logged under the
// object's name, without the script's frame.
TEST_F(Script, AFailedCallIsLoggedAndTheRunGoesOn) {
    Play(R"([{"frame": 1, "call": "P:Probe.SetValue", "arg": "12abc"}, {"frame": 1, "call": "Q:Probe.SetValue"},
             {"frame": 1, "call": "P:Probe.Throw"}, {"frame": 2, "call": "P:Probe.SetValue", "arg": 5}])");
    h.Step(2);
    EXPECT_EQ(P().value, 5);
    const auto errors = h.Errors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "input script, frame 1, call: Probe.SetValue takes int");
    EXPECT_EQ(errors[1], "input script, frame 1, call: no object at Q");
    EXPECT_EQ(errors[2], "P: Probe.Throw: thrown on purpose");
}

// Action numbers in the messages count from 0. In the last case action 0 is valid, but the bad
// action 1 still makes the whole load throw.
TEST_F(Script, MalformedScriptsAreRefusedWhole) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"frame": 1})", "script.json: an input script is a list of actions"},
        {R"([{"call": "P:Probe.Throw"}])", "script.json: action 0: \"frame\" must be a whole number from 1"},
        {R"([{"frame": 1, "jump": true}])",
         "script.json: action 0: no action (press, release, axis, key, call, "
         "joystick, type, choose, slide, click, gamepad)"},
        {R"([{"frame": 1, "call": "P:Probe.Throw", "click": "X"}])",
         "script.json: action 0: one action does one thing, not call and click"},
        {R"([{"frame": 1, "call": "P:Probe.Throw"}, {"frame": 2, "press": "Jump"}])",
         "script.json: action 1: \"press\" actions need a module this build does not have"},
    };
    for (const auto& [text, error] : cases) {
        InputScript script;
        try {
            script.Load(nlohmann::json::parse(text), "script.json");
            ADD_FAILURE() << "accepted " << text;
        } catch (const LoadError& e) {
            EXPECT_EQ(std::string(e.what()), error);
        }
    }
}

}  // namespace
}  // namespace rt::testing
