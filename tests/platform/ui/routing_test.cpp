// Pointer routing: which control a pointer goes to, what its object's listeners hear, and how long it keeps it.
#include "platform/ui/button.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui_system.h"

#include "scene_json.h"
#include "ui_fixture.h"
#include <gtest/gtest.h>

namespace rt::testing {
namespace {

// Drives pointers into opened scenes, by script or by direct input calls, and checks who hears
// them. Input is queued first and delivered by the next Step, so the checks come after a Step.
// PointerCounter shows the downs and ups an object's listeners heard, and Recorder shows the
// clicks that resulted. Together the tests pin down the rule that a press picks the topmost
// willing control, which then keeps that pointer until release or until it is switched off.
class Routing : public UiTest {};

TEST_F(Routing, ScriptedPressAndReleaseDeliverOneDownAndOneUpAndOneClick) {
    OpenUi();
    // The two entries name the same button, once by its bare name and once by its path.
    Script(R"([{"frame": 3, "press": "Fire"}, {"frame": 6, "release": "Canvas/Fire"}])");
    auto& counter = On<PointerCounter>("Canvas/Fire");
    auto& log = On<Recorder>("Log");

    // The first Step after opening runs frame 1, so these three end on the frame of the scripted
    // press; the two below reach frame 5, and one more runs the release in frame 6.
    h.Step(3);
    EXPECT_EQ(counter.downs, 1);
    EXPECT_EQ(counter.ups, 0);
    EXPECT_TRUE(counter.Pressed);
    EXPECT_TRUE(On<Button>("Canvas/Fire").IsHeld());
    EXPECT_EQ(log.clicks, 0) << "a click needs the release";

    h.Step(2);  // held frames deliver nothing new
    EXPECT_EQ(counter.downs, 1);

    h.Step(1);
    EXPECT_EQ(counter.downs, 1);
    EXPECT_EQ(counter.ups, 1);
    EXPECT_FALSE(counter.Pressed);
    EXPECT_EQ(log.clicks, 1);

    // Further frames must not repeat the up or the click.
    h.Step(5);
    EXPECT_EQ(counter.ups, 1);
    EXPECT_EQ(log.clicks, 1);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

TEST_F(Routing, AClickPressesAndReleasesInOneFrame) {
    OpenUi();
    Script(R"([{"frame": 2, "click": "Fire"}])");
    // Both halves of the click arrive within frame 2, so the down and the up are already counted
    // here, with no frame in between showing the button held.
    h.Step(2);
    EXPECT_EQ(On<PointerCounter>("Canvas/Fire").downs, 1);
    EXPECT_EQ(On<PointerCounter>("Canvas/Fire").ups, 1);
    EXPECT_EQ(On<Recorder>("Log").clicks, 1);
    h.Step(3);
    EXPECT_EQ(On<Recorder>("Log").clicks, 1);
}

TEST_F(Routing, OnlyTheTopmostOfTwoOverlappingButtonsGetsThePress) {
    OpenUi();
    h.Step();
    In().PointerDown(1, {640, 100});
    h.Step();
    EXPECT_EQ(On<PointerCounter>("Canvas/Over").downs, 1);
    EXPECT_EQ(On<PointerCounter>("Canvas/Under").downs, 0);
    In().PointerUp(1, {640, 100});
    h.Step();

    // A button that is not interactable lets the pointer through to the one below.
    On<Button>("Canvas/Over").interactable = false;
    // Over's count stays at 1 from the first press, so the new press went to Under alone.
    In().PointerDown(2, {640, 100});
    h.Step();
    EXPECT_EQ(On<PointerCounter>("Canvas/Over").downs, 1);
    EXPECT_EQ(On<PointerCounter>("Canvas/Under").downs, 1);
}

TEST_F(Routing, APointerGoesToTheCanvasDrawnOnTop) {
    // Without a position each pad sits centred, so both cover (640, 360) and only the drawing
    // order of their canvases decides between them.
    const auto pad = [](const std::string& name) {
        return ObjectEntry(name,
                           {ComponentEntry("RectTransform", {{"size", {200, 200}}}), ComponentEntry("PointerCounter")});
    };
    h.Open(SceneText(
        "S", {ObjectEntry("Screen", {ComponentEntry("Canvas")}, {pad("Front")}),
              ObjectEntry("Enemy", {},
                          {ObjectEntry("Bar", {ComponentEntry("Canvas", {{"sortingOrder", -1}})}, {pad("Behind")})})}));
    h.Step();
    In().PointerDown(1, {640, 360});
    h.Step();
    In().PointerUp(1, {640, 360});
    h.Step();
    EXPECT_EQ(On<PointerCounter>("Screen/Front").downs, 1);
    EXPECT_EQ(On<PointerCounter>("Enemy/Bar/Behind").downs, 0);

    // -2 is below Enemy/Bar's -1, which puts Screen underneath; the changed order must count for
    // the next press without reopening the scene.
    On<Canvas>("Screen").sortingOrder = -2;
    In().PointerDown(2, {640, 360});
    h.Step();
    EXPECT_EQ(On<PointerCounter>("Enemy/Bar/Behind").downs, 1);
}

TEST_F(Routing, ControlKeepsItsPointerOutsideItsRectUntilRelease) {
    OpenUi();
    h.Step();
    auto& stick = On<Joystick>("Canvas/Fixed Joystick");
    // The press lands on the stick's centre, so it gives no deflection itself; the move then
    // supplies 700 / sqrt(700² + 420²) ≈ 0.8575.
    In().PointerDown(1, {200, 520});
    h.Step();
    In().PointerMove(1, {900, 100});  // far outside the joystick, over Over's row
    h.Step();
    EXPECT_FLOAT_EQ(stick.Horizontal(), 0.8574929f);  // the direction (700, 420 up), at full length
    EXPECT_EQ(On<PointerCounter>("Canvas/Over").downs, 0);
    // The release happens away from the stick and still goes to it, which returns the axis to
    // zero.
    In().PointerUp(1, {900, 100});
    h.Step();
    EXPECT_FLOAT_EQ(stick.Horizontal(), 0.0f);
    EXPECT_EQ(On<PointerCounter>("Canvas/Over").ups, 0);
}

TEST_F(Routing, TwoFingersHoldJoystickAndFireButtonAtOnce) {
    OpenUi();
    h.Step();
    In().PointerDown(1, {200, 520});
    In().PointerDown(2, {1130, 570});
    h.Step();
    // 120 units straight to the right is enough for full deflection.
    In().PointerMove(1, {320, 520});
    h.Step();
    EXPECT_FLOAT_EQ(On<Joystick>("Canvas/Fixed Joystick").Horizontal(), 1.0f);
    EXPECT_TRUE(On<PointerCounter>("Canvas/Fire").Pressed);
    // Only pointer 2 is lifted, so the button's release and click must leave pointer 1's hold
    // untouched.
    In().PointerUp(2, {1130, 570});
    h.Step();
    EXPECT_FALSE(On<PointerCounter>("Canvas/Fire").Pressed);
    EXPECT_FLOAT_EQ(On<Joystick>("Canvas/Fixed Joystick").Horizontal(), 1.0f) << "the other finger still holds it";
    EXPECT_EQ(On<Recorder>("Log").clicks, 1);
}

TEST_F(Routing, APointerLetGoAndPressedAgainInOneFrameReleasesTheOldControlAndPressesTheNewOne) {
    struct Case {
        const char* second;
        Vec2 at;
        int fireDowns;
        int overDowns;
    };
    for (const Case c : {Case{"another control", {640, 100}, 1, 1}, Case{"the same control", {1130, 570}, 2, 0}}) {
        SCOPED_TRACE(c.second);
        // Reopening the scene for each case starts the counters from zero.
        OpenUi();
        h.Step();
        In().PointerDown(-1, {1130, 570});
        h.Step();
        // Both events wait for the same Step. The pointer is down before and after it, so
        // comparing only its state between frames would miss the release.
        In().PointerUp(-1, {1130, 570});
        In().PointerDown(-1, c.at);
        h.Step();
        auto& fire = On<PointerCounter>("Canvas/Fire");
        EXPECT_EQ(fire.ups, 1);
        EXPECT_EQ(fire.downs, c.fireDowns);
        // Fire is still pressed only if the second press landed on it too, which is the case with
        // two downs.
        EXPECT_EQ(fire.Pressed, c.fireDowns == 2);
        EXPECT_EQ(On<PointerCounter>("Canvas/Over").downs, c.overDowns);
        In().PointerUp(-1, c.at);
        h.Step();
        EXPECT_FALSE(fire.Pressed);
        EXPECT_FALSE(On<PointerCounter>("Canvas/Over").Pressed);
    }
}

TEST_F(Routing, ReleasingOffTheButtonEndsThePressWithoutAClick) {
    OpenUi();
    h.Step();
    In().PointerDown(1, {1130, 570});
    h.Step();
    // (600, 300) is off the button: Fire hears its up because it holds the pointer, but a click
    // needs the release to be over it.
    In().PointerUp(1, {600, 300});
    h.Step();
    EXPECT_EQ(On<PointerCounter>("Canvas/Fire").ups, 1);
    EXPECT_EQ(On<Recorder>("Log").clicks, 0);
}

TEST_F(Routing, ASwitchedOffControlLosesItsPointerAndItsAxis) {
    OpenUi();
    h.Step();
    In().PointerDown(1, {500, 620});
    h.Step();
    EXPECT_FLOAT_EQ(In().GetAxis("Horizontal"), -1.0f);
    // The finger is still down when the control goes away, so the axis must be cleared and the
    // pointer given up without any release event.
    h.At("Canvas/ArrowLeft").SetActive(false);
    h.Step();
    EXPECT_FLOAT_EQ(In().GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(h.Rt().GetSystem<UiSystem>()->Holder(1), nullptr);
    // The control is back on when the late release arrives, but it no longer holds the pointer, so
    // the axis stays at zero.
    h.At("Canvas/ArrowLeft").SetActive(true);
    In().PointerUp(1, {500, 620});
    h.Step();
    EXPECT_FLOAT_EQ(In().GetAxis("Horizontal"), 0.0f);
}

TEST_F(Routing, AListenerWithoutAButtonTakesPointersOnlyOnACanvas) {
    h.Open(SceneText("Bare", {ObjectEntry("Loose", {ComponentEntry("PointerCounter")}),
                              ObjectEntry("Canvas", {ComponentEntry("Canvas")},
                                          {ObjectEntry("Pad", {ComponentEntry("RectTransform", {{"size", {200, 200}}}),
                                                               ComponentEntry("PointerCounter")})})}));
    h.Step();
    In().PointerDown(1, {640, 360});
    // The pad spans 540 to 740 across and 260 to 460 down, so this pointer finds no control, and
    // the pad's single down below is pointer 1's.
    In().PointerDown(2, {100, 100});  // on the canvas, off the pad
    h.Step();
    In().PointerUp(1, {0, 0});
    In().PointerUp(2, {100, 100});
    h.Step();
    // Loose has no Canvas above it, so neither press reaches its listener.
    EXPECT_EQ(On<PointerCounter>("Loose").downs, 0);
    EXPECT_EQ(On<PointerCounter>("Canvas/Pad").downs, 1);
    EXPECT_EQ(On<PointerCounter>("Canvas/Pad").ups, 1) << "released off the pad, still its pointer";
}

}  // namespace
}  // namespace rt::testing
