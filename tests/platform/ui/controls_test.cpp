// The controls' own rules: joystick deflection and snapping, the arrow-driven axis, slider clamping, gradients,
// layout of rectangles and the text limit of entry fields.
#include "platform/core/loader.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/gradient.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

#include "ui_fixture.h"
#include <gtest/gtest.h>

#include <cmath>

namespace rt::testing {
namespace {

// Drives the controls through a shared UI scene and compares what they report with numbers worked
// out by hand. Interactive tests feed pointer events in through In(), run h.Step() and then read
// the control, so the step must sit between input and expectation. Bindings of the slider,
// dropdown and entry field report to the Recorder on the "Log" object, which keeps a call count
// and the last value received. Tests of loading and layout build their own small scene in a
// Harness instead, while gradient evaluation and text cutting are called directly.
class Controls : public UiTest {
protected:
    // One step has already run before a test sends its first input, so tests start from a scene
    // that is up, not merely loaded.
    void SetUp() override {
        OpenUi();
        h.Step();
    }
};

struct JoystickCase {
    // Becomes the test name through the generator below, so it must be unique within the suite and
    // hold no spaces or punctuation.
    const char* what;
    float dragX;  // canvas units right of the centre; the radius is 120
    // Share of the radius from which the reading jumps to a full -1 or 1; a smaller deflection
    // reads 0. With 0 the reading stays proportional to the drag.
    float snapX;
    float horizontal;
};

class JoystickDrag : public Controls, public ::testing::WithParamInterface<JoystickCase> {};

TEST_P(JoystickDrag, ReadsTheDragAsHorizontal) {
    auto& stick = On<Joystick>("Canvas/Fixed Joystick");
    stick.snapX = GetParam().snapX;
    // The press lands on the centre, so the deflection comes from the move alone.
    In().PointerDown(1, {200, 520});
    h.Step();
    In().PointerMove(1, {200 + GetParam().dragX, 520});
    h.Step();
    EXPECT_FLOAT_EQ(stick.Horizontal(), GetParam().horizontal);
    EXPECT_FLOAT_EQ(stick.Vertical(), 0.0f);
    In().PointerUp(1, {200 + GetParam().dragX, 520});
    h.Step();
    EXPECT_FLOAT_EQ(stick.Horizontal(), 0.0f) << "back to rest on release";
}

// The expected value is dragX / 120 held within -1..1, then snapped. A drag of 60 gives 0.5, and
// 400 is held at 1. With a threshold of 0.4, a drag of 36 gives 0.3 and reads 0, while 48 gives
// exactly 0.4 and reads 1, so the threshold itself counts as reached. The sign survives snapping:
// -60 gives -0.5 and reads -1.
INSTANTIATE_TEST_SUITE_P(Cases, JoystickDrag,
                         ::testing::Values(JoystickCase{"FullyRight", 120, 0, 1.0f},
                                           JoystickCase{"FullyRightSnapped", 120, 0.4f, 1.0f},
                                           JoystickCase{"BeyondTheRimHoldsOne", 400, 0, 1.0f},
                                           JoystickCase{"HalfRight", 60, 0, 0.5f},
                                           JoystickCase{"HalfLeftSnapsToMinusOne", -60, 0.4f, -1.0f},
                                           JoystickCase{"InsideTheSnapThresholdReadsZero", 36, 0.4f, 0.0f},
                                           JoystickCase{"AtTheSnapThresholdSnaps", 48, 0.4f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Controls, JoystickVerticalGrowsUpward) {
    auto& stick = On<Joystick>("Canvas/Fixed Joystick");
    // Canvas y grows downward, so a point 60 units above the centre has the smaller y and must
    // read +60 / 120 = 0.5. No move follows: a press away from the centre deflects the stick by
    // itself.
    In().PointerDown(1, {200, 520 - 60});
    h.Step();
    EXPECT_FLOAT_EQ(stick.Vertical(), 0.5f);
    EXPECT_FLOAT_EQ(stick.Horizontal(), 0.0f);
}

struct ArrowCase {
    const char* what;
    bool left;
    bool right;
    float axis;
};

class Arrows : public Controls, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(Arrows, DriveTheHorizontalAxis) {
    // Each arrow gets its own pointer id so that both can be held at once; the two then cancel out
    // to 0.
    if (GetParam().left) In().PointerDown(1, {500, 620});
    if (GetParam().right) In().PointerDown(2, {700, 620});
    h.Step();
    EXPECT_FLOAT_EQ(In().GetAxis("Horizontal"), GetParam().axis);
    // Both releases are sent in every case, so a release for a pointer that never went down must
    // also leave the axis at rest.
    In().PointerUp(1, {500, 620});
    In().PointerUp(2, {700, 620});
    h.Step();
    EXPECT_FLOAT_EQ(In().GetAxis("Horizontal"), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Arrows,
                         ::testing::Values(ArrowCase{"None", false, false, 0.0f}, ArrowCase{"Left", true, false, -1.0f},
                                           ArrowCase{"Right", false, true, 1.0f}, ArrowCase{"Both", true, true, 0.0f}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Controls, UnknownAxisReadsZero) {
    EXPECT_FLOAT_EQ(In().GetAxis("Vertical"), 0.0f);
}

TEST_F(Controls, SliderHoldsItsValueInsideTheRange) {
    auto& slider = On<Slider>("Canvas/Settings/Volume");  // −80..0
    struct Case {
        float set;
        float held;
    };
    // Values outside the range go to the nearer end, infinity included. NaN has no nearer end and
    // compares false with everything, so it gets a case of its own: it must end up at the minimum.
    // The order matters, since the last case leaves the slider at -80 for the empty fill checked
    // after the loop.
    for (const Case c : {Case{5.0f, 0.0f}, Case{-20.0f, -20.0f}, Case{-1000.0f, -80.0f}, Case{NAN, -80.0f},
                         Case{INFINITY, 0.0f}, Case{-80.0f, -80.0f}}) {
        slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider.value, c.held) << "set " << c.set;
        EXPECT_FLOAT_EQ(slider.Value(), c.held) << "set " << c.set;
    }
    EXPECT_FLOAT_EQ(slider.FillFraction(), 0.0f);
    slider.SetValue(-20.0f);
    // (-20 - -80) / 80 = 0.75 of the track.
    EXPECT_FLOAT_EQ(slider.FillFraction(), 0.75f);
    // Narrowing the range pulls the value in and tells the binding.
    const int calls = On<Recorder>("Log").calls;
    // The held -20 lies below the new minimum of -10. The call count was read after the last
    // SetValue, so the one extra call can only come from this range change.
    slider.SetRange(-10.0f, 0.0f);
    EXPECT_FLOAT_EQ(slider.value, -10.0f);
    EXPECT_EQ(On<Recorder>("Log").calls, calls + 1);
    EXPECT_FLOAT_EQ(On<Recorder>("Log").lastFloat, -10.0f);
}

TEST_F(Controls, SliderBindingRunsOnlyWhenTheValueChanges) {
    auto& slider = On<Slider>("Canvas/Settings/Volume");
    auto& log = On<Recorder>("Log");
    slider.SetValue(0.0f);
    slider.SetValue(5.0f);  // clamped to 0 again: no change
    // The count is absolute, not a difference, so a call made while the scene was opened would
    // show up here too.
    EXPECT_EQ(log.calls, 1);
    EXPECT_FLOAT_EQ(log.lastFloat, 0.0f);
}

TEST_F(Controls, SliderDraggedAlongItsTrackFollowsThePointer) {
    auto& slider = On<Slider>("Canvas/Settings/Volume");  // x 440..840
    In().PointerDown(1, {540, 300});
    h.Step();
    // 540 is 100 units into a track 400 wide, a quarter of the way: -80 + 0.25 * 80 = -60.
    EXPECT_FLOAT_EQ(slider.value, -60.0f);
    // Far off the track's right end: the pressed pointer keeps driving the slider, and the value
    // stops at the maximum.
    In().PointerMove(1, {2000, 300});
    h.Step();
    EXPECT_FLOAT_EQ(slider.value, 0.0f);
}

TEST(SliderLoad, ValueBeyondTheRangeInSceneDataIsClampedWhenCreated) {
    Harness h;
    h.Open(SceneText(
        "S",
        {ObjectEntry("Canvas", {ComponentEntry("Canvas")},
                     {ObjectEntry("Health", {ComponentEntry(
                                                "Slider", {{"minValue", 0}, {"maxValue", 100}, {"value", 150}})})})}));
    // Read straight after Open, with no step in between, so the clamping has to be part of
    // loading.
    EXPECT_FLOAT_EQ(h.At("Canvas/Health").GetComponent<Slider>()->value, 100.0f);
}

TEST(GradientEvaluate, InterpolatesBetweenTheKeysAroundT) {
    Gradient g;
    // Keys out of order on purpose: evaluation does not rely on sorting.
    g.keys = {{1.0f, {0, 0, 1, 1}}, {0.0f, {1, 0, 0, 1}}, {0.5f, {0, 1, 0, 0.5f}}};
    struct Case {
        float t;
        Color expected;
    };
    // At 0.75, halfway between the keys at 0.5 and 1, each channel is the mean of the two, alpha
    // included: (0.5 + 1) / 2 = 0.75. A t that hits a key gives that key's colour. Outside the
    // keys the nearest end colour holds, and NaN takes the earliest key's.
    for (const Case c :
         {Case{0.75f, {0, 0.5f, 0.5f, 0.75f}}, Case{0.25f, {0.5f, 0.5f, 0, 0.75f}}, Case{0.5f, {0, 1, 0, 0.5f}},
          Case{-3.0f, {1, 0, 0, 1}}, Case{7.0f, {0, 0, 1, 1}}, Case{NAN, {1, 0, 0, 1}}}) {
        const Color got = g.Evaluate(c.t);
        EXPECT_FLOAT_EQ(got.r, c.expected.r) << "t " << c.t;
        EXPECT_FLOAT_EQ(got.g, c.expected.g) << "t " << c.t;
        EXPECT_FLOAT_EQ(got.b, c.expected.b) << "t " << c.t;
        EXPECT_FLOAT_EQ(got.a, c.expected.a) << "t " << c.t;
    }
}

TEST(GradientEvaluate, OneKeyIsFlatAndNoKeysIsWhite) {
    Gradient g;
    EXPECT_EQ(g.Evaluate(0.3f), (Color{1, 1, 1, 1}));
    g.keys = {{0.6f, {0.2f, 0.3f, 0.4f, 1}}};
    EXPECT_EQ(g.Evaluate(0.0f), (Color{0.2f, 0.3f, 0.4f, 1}));
    EXPECT_EQ(g.Evaluate(1.0f), (Color{0.2f, 0.3f, 0.4f, 1}));
}

TEST_F(Controls, SliderFillTakesTheGradientColourAtItsFraction) {
    auto& slider = On<Slider>("Canvas/Settings/Volume");  // red at 0, green at 1
    slider.SetValue(-20.0f);
    const Color fill = slider.FillColor();
    // The fraction is 0.75, so a quarter of the red is left and three quarters of the green has
    // come in.
    EXPECT_FLOAT_EQ(fill.r, 0.25f);
    EXPECT_FLOAT_EQ(fill.g, 0.75f);
}

struct BadGradient {
    const char* what;
    // JSON text of the fillGradient field. It must parse, because the test parses it before the
    // try block and only a LoadError is caught there.
    const char* gradient;
    const char* message;
};

class GradientLoad : public ::testing::TestWithParam<BadGradient> {};

TEST_P(GradientLoad, RefusesBadKeysNamingTheField) {
    Harness h;
    const std::string scene = SceneText(
        "G", {ObjectEntry("Bar",
                          {ComponentEntry("Slider", {{"fillGradient", nlohmann::json::parse(GetParam().gradient)}})})});
    try {
        h.Open(scene);
        // FAIL records the failure and returns from the test, so a scene that loads despite its
        // bad gradient cannot pass.
        FAIL() << "loaded";
    } catch (const LoadError& e) {
        const std::string text = e.what();
        // The message must lead to the spot in the scene: object, component and field, besides the
        // specific complaint.
        EXPECT_NE(text.find("Bar: Slider.fillGradient"), std::string::npos) << text;
        EXPECT_NE(text.find(GetParam().message), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GradientLoad,
    ::testing::Values(BadGradient{"TimeAboveOne", R"({"keys": [{"time": 1.5, "color": [1, 0, 0]}]})", "not in 0..1"},
                      BadGradient{"NotAList", R"({"keys": 3})", "a list of keys"},
                      BadGradient{"UnknownKeyField", R"({"keys": [{"time": 0, "colour": [1, 0, 0]}]})", "colour"},
                      BadGradient{"MissingTime", R"({"keys": [{"color": [1, 0, 0]}]})", "needs \"time\""},
                      BadGradient{"NoKeys", R"({"stops": []})", "Gradient.stops"}),
    [](const auto& info) { return std::string(info.param.what); });

struct LayoutCase {
    const char* what;
    nlohmann::json parent;  // RectTransform fields of the parent, or null for none
    nlohmann::json child;   // RectTransform fields of the child, or null for none
    Rect expected;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, ComputesTheChildRectangle) {
    Harness h;
    // Null gives an object without any RectTransform, which is not the same as one with default
    // fields: the first fills its parent, the second is anchored at the parent's centre.
    const auto rect = [](const nlohmann::json& fields) {
        return fields.is_null() ? std::vector<nlohmann::json>{}
                                : std::vector<nlohmann::json>{ComponentEntry("RectTransform", fields)};
    };
    h.Open(SceneText("L", {ObjectEntry("Canvas", {ComponentEntry("Canvas")},
                                       {ObjectEntry("Parent", rect(GetParam().parent),
                                                    {ObjectEntry("Child", rect(GetParam().child))})})}));
    const Rect got = CanvasRect(h.At("Canvas/Parent/Child"));
    EXPECT_FLOAT_EQ(got.x, GetParam().expected.x);
    EXPECT_FLOAT_EQ(got.y, GetParam().expected.y);
    EXPECT_FLOAT_EQ(got.w, GetParam().expected.w);
    EXPECT_FLOAT_EQ(got.h, GetParam().expected.h);
}

// The anchors mark out a part of the parent, size is added to that part's extent, and position
// shifts its centre. Stretched: 1280 - 40 = 1240 wide, centred, so x is 20. Nested: the parent's
// centre is (1280 - 200, 720 - 100) = (1080, 620), which puts its corner at (880, 520); the child
// takes the left half of its 400 width. A negative extent becomes 0 while the centre stays, hence
// x 640.
INSTANTIATE_TEST_SUITE_P(
    Cases, Layout,
    ::testing::Values(
        LayoutCase{"NoRectTransformsFillTheCanvas", nullptr, nullptr, {0, 0, 1280, 720}},
        LayoutCase{"DefaultIsCentredHundredSquare", nullptr, {{"size", {100, 100}}}, {590, 310, 100, 100}},
        LayoutCase{"TopLeftCornerWithOffset",
                   nullptr,
                   {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"position", {60, 40}}, {"size", {100, 50}}},
                   {10, 15, 100, 50}},
        LayoutCase{"StretchedWithMargins",
                   nullptr,
                   {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {-40, -20}}},
                   {20, 10, 1240, 700}},
        LayoutCase{"NestedInsideAnAnchoredParent",
                   {{"anchorMin", {1, 1}}, {"anchorMax", {1, 1}}, {"position", {-200, -100}}, {"size", {400, 200}}},
                   {{"anchorMin", {0, 0}}, {"anchorMax", {0.5, 1}}, {"size", {0, 0}}},
                   {880, 520, 200, 200}},
        LayoutCase{"WithoutRectTransformFillsItsParent",
                   {{"position", {10, 20}}, {"size", {200, 100}}},
                   nullptr,
                   {550, 330, 200, 100}},
        LayoutCase{"NegativeSizeCollapsesToNothing", nullptr, {{"size", {-5, 10}}}, {640, 355, 0, 10}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(InputFieldText, IsCutToTheCharacterLimitInWholeCharacters) {
    struct Case {
        const char* text;
        int limit;
        const char* cut;
    };
    // The limit counts characters, not bytes: two characters of the accented word take three
    // bytes, and one three-byte character is kept whole. A limit of 0 or below means no limit.
    for (const Case c : {Case{"duel", 8, "duel"}, Case{"a long room name", 6, "a long"},
                         Case{"h\xC3\xA9llo", 2, "h\xC3\xA9"}, Case{"\xE2\x82\xAC\xE2\x82\xAC", 1, "\xE2\x82\xAC"},
                         Case{"abc", 0, "abc"}, Case{"abc", -1, "abc"}, Case{"", 3, ""}})
        EXPECT_EQ(CutToCharacters(c.text, c.limit), c.cut) << c.text << " / " << c.limit;
}

TEST_F(Controls, DropdownOpensOnPressAndChoosesTheEntryPressed) {
    auto& dropdown = On<Dropdown>("Canvas/Settings/Quality");  // header y 335..385, entries 50 high below it
    // Press and release both arrive before the single step, as in a quick tap.
    const auto tap = [&](Vec2 at) {
        In().PointerDown(1, at);
        In().PointerUp(1, at);
        h.Step();
    };
    tap({640, 360});
    EXPECT_TRUE(dropdown.IsOpen());
    // The entries start at y 385, so the third spans 485..535 and has index 2.
    tap({640, 510});  // the third entry
    EXPECT_FALSE(dropdown.IsOpen());
    EXPECT_EQ(dropdown.value, 2);
    EXPECT_EQ(On<Recorder>("Log").lastInt, 2);
    tap({640, 510});  // closed again: nothing is under that point now
    EXPECT_EQ(dropdown.value, 2);
    EXPECT_FALSE(dropdown.IsOpen());
}

TEST_F(Controls, InputFieldTakesFocusWhenTapped) {
    auto& field = On<InputField>("Canvas/Settings/RoomName");
    In().PointerDown(1, {640, 200});
    In().PointerUp(1, {640, 200});
    h.Step();
    EXPECT_TRUE(field.IsFocused());
    field.SetTextAsTyped("duel");
    field.EndEdit();
    EXPECT_FALSE(field.IsFocused());
    // Checked without another step: EndEdit itself hands the text to the binding.
    EXPECT_EQ(On<Recorder>("Log").lastText, "duel");
}

}  // namespace
}  // namespace rt::testing
