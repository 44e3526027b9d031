// What a frame draws and in which order, the quality levels, and the off-screen back end's picture.
#include "platform/core/registry.h"
#include "platform/render/frame_drawer.h"
#include "platform/render/graphics.h"
#include "platform/render/offscreen_backend.h"
#include "platform/render/palette.h"
#include "platform/render/sprite_renderer.h"

#include "harness.h"
#include "scene_json.h"
#include <gtest/gtest.h>

#include <stdexcept>

namespace rt::testing {
namespace {

// Remembers what was drawn: one entry per call, the fill colour's red channel as an identifier.
class RecordingPainter : public Painter {
public:
    // Kept in call order, which is what the tests on drawing order compare.
    std::vector<std::string> calls;
    // Filled by FillPolygon alone, so rectangles, circles and text leave no trace here.
    std::vector<float> polygonReds;

    void FillRect(Rect, Color, float) override { calls.push_back("rect"); }
    void StrokeRect(Rect, Color, float, float) override { calls.push_back("stroke"); }
    void FillCircle(Vec2, float, Color) override { calls.push_back("circle"); }
    void FillPolygon(std::span<const Vec2>, Color color) override {
        calls.push_back("polygon");
        polygonReds.push_back(color.r);
    }
    // The prefix keeps labels apart from the shape entries, so that Texts can pick them out again
    // even if a label reads "rect".
    void DrawText(std::string_view text, Rect, float, Color, TextAlign, Color) override {
        calls.push_back("text:" + std::string(text));
    }
    // Text has no size here, so a caller that lays things out by measured width gets zero.
    Vec2 MeasureText(std::string_view, float) override { return {}; }
};

// A user-interface element that writes its label; "boom" throws instead.
class Label : public Component, public CanvasDrawable {
public:
    std::string label;
    void DrawOnCanvas(Painter& painter) override {
        // Thrown before the painter is called, so a broken label leaves no entry in the recording,
        // just the logged error.
        if (label == "boom") throw std::runtime_error("cannot draw");
        painter.DrawText(label, {}, 10, {}, TextAlign::Left);
    }
};

// A Label component entry that draws `text`.
nlohmann::json LabelEntry(const std::string& text) {
    return ComponentEntry("Label", {{"label", text}});
}

// Handed to the Harness constructor, so that the scenes of that test can use Label entries and set
// the label field from them.
void RegisterLabel(Registry& registry) {
    RT_COMPONENT(Label, RT_FIELD(label));
}

// The labels in the order they were drawn, without their prefix; shape calls are skipped.
std::vector<std::string> Texts(const RecordingPainter& painter) {
    std::vector<std::string> texts;
    for (const auto& c : painter.calls) {
        // Searching backwards from position 0 can match at the very start alone, which makes this
        // a prefix test. The 5 is the length of "text:".
        if (c.rfind("text:", 0) == 0) texts.push_back(c.substr(5));
    }
    return texts;
}

// An unknown name throws and so fails the test, instead of letting it carry on with some other
// level.
const QualitySettings& Level(std::string_view name) {
    for (const auto& q : QualityLevels()) {
        if (q.name == name) return q;
    }
    throw std::runtime_error("no quality level " + std::string(name));
}

TEST(Frame, SpritesDrawBySortingOrderThenHierarchyAndSkipWhatIsOff) {
    Harness h;
    // A sprite whose colour's red part names it; `sortingOrder` 0 is left to the default.
    const auto sprite = [](double red, double alpha = 1, int sortingOrder = 0) {
        nlohmann::json fields{{"color", {red, 0, 0, alpha}}};
        if (sortingOrder != 0) fields["sortingOrder"] = sortingOrder;
        // A list of one component, ready to be passed as an object's component list.
        return std::vector<nlohmann::json>{ComponentEntry("SpriteRenderer", std::move(fields))};
    };
    h.Open(SceneText(
        "S",
        {ObjectEntry("Cam", {ComponentEntry("Camera")}), ObjectEntry("Front", sprite(0.9, 1, 3)),
         ObjectEntry("BackA", sprite(0.1, 1, -1)),
         ObjectEntry("Mid", sprite(0.5), {ObjectEntry("MidChild", sprite(0.6))}),
         ObjectEntry("BackB", sprite(0.2, 1, -1)), ObjectEntry("Hidden", sprite(0.7), {}, {{"active", false}}),
         ObjectEntry("Clear", sprite(0.8, 0)), ObjectEntry("FarAway", sprite(0.3), {}, {{"position", {500, 0, 0}}})}));
    RecordingPainter painter;
    DrawFrame(h.Rt(), painter, Level("Low"));
    // Order -1 comes first, BackA before BackB as in the scene; then order 0 with Mid before its
    // child; then Front, although it stands ahead of them in the file. Left out are 0.7 (switched
    // off), 0.8 (alpha 0) and 0.3 (at x 500, far outside the view). The whole list is compared, so
    // a single extra polygon would fail.
    EXPECT_EQ(painter.polygonReds, (std::vector<float>{0.1f, 0.2f, 0.5f, 0.6f, 0.9f}));
}

TEST(Frame, CanvasElementsDrawAfterTheWorldInHierarchyOrderAndAThrowIsLoggedNotFatal) {
    Harness h(RegisterLabel);
    h.Open(SceneText("S", {ObjectEntry("Canvas", {LabelEntry("a")},
                                       {ObjectEntry("B", {LabelEntry("b")}, {ObjectEntry("C", {LabelEntry("c")})}),
                                        ObjectEntry("Broken", {LabelEntry("boom")}),
                                        ObjectEntry("Off", {LabelEntry("off")}, {}, {{"active", false}}),
                                        ObjectEntry("D", {LabelEntry("d")})}),
                           ObjectEntry("Sprite", {ComponentEntry("SpriteRenderer")}),
                           ObjectEntry("Cam", {ComponentEntry("Camera")})}));
    RecordingPainter painter;
    DrawFrame(h.Rt(), painter, Level("High"));
    // A parent is drawn before its children and siblings follow file order. D comes after the
    // element that throws, so one failure must not end the frame for the rest.
    EXPECT_EQ(Texts(painter), (std::vector<std::string>{"a", "b", "c", "d"}));
    // The sprite is drawn before the first label.
    const auto firstText = std::find(painter.calls.begin(), painter.calls.end(), "text:a");
    // The search ends at the first label and returns that position when no polygon came earlier,
    // which is the failing case.
    EXPECT_NE(std::find(painter.calls.begin(), firstText, "polygon"), firstText);
    // Exactly one: the throw is logged once, and nothing else in the frame logs an error. Stopping
    // here also keeps the index below within the list.
    ASSERT_EQ(h.Errors().size(), 1u);
    EXPECT_NE(h.Errors()[0].find("Canvas/Broken: Label.DrawOnCanvas: cannot draw"), std::string::npos) << h.Errors()[0];
}

TEST(Frame, CanvasesDrawByTheirSortingOrderThenHierarchy) {
    Harness h(RegisterLabel);
    // The file order is the reverse of the expected one, so drawing by hierarchy alone would fail.
    // Bar's canvas sits below a plain object and still sorts by its own order, and Top carries its
    // label on the canvas object itself. There is no camera in this scene, and the labels must be
    // drawn regardless.
    h.Open(SceneText("S", {ObjectEntry("Top", {ComponentEntry("Canvas", {{"sortingOrder", 2}}), LabelEntry("top")}),
                           ObjectEntry("Screen", {ComponentEntry("Canvas")}, {ObjectEntry("Hud", {LabelEntry("hud")})}),
                           ObjectEntry("Enemy", {},
                                       {ObjectEntry("Bar", {ComponentEntry("Canvas", {{"sortingOrder", -1}})},
                                                    {ObjectEntry("Fill", {LabelEntry("bar")})})})}));
    RecordingPainter painter;
    DrawFrame(h.Rt(), painter, Level("Low"));
    // Orders -1, 0 (the default, for Screen) and 2.
    EXPECT_EQ(Texts(painter), (std::vector<std::string>{"bar", "hud", "top"}));
}

TEST(Frame, SurvivorsAreDrawnToo) {
    Harness h(RegisterLabel);
    h.Open(SceneText("S", {ObjectEntry("Overlay", {ComponentEntry("SurviveSceneLoads"), LabelEntry("kept")})}));
    h.Step();
    // Opening a second scene replaces the first, but Overlay is marked to survive and must still
    // be there for the frame.
    h.Open(SceneText("T", {ObjectEntry("Here", {LabelEntry("new")})}), "t.json");
    h.Step();
    RecordingPainter painter;
    DrawFrame(h.Rt(), painter, Level("Low"));
    // The new scene's objects come first and the survivor after them, so it ends up on top.
    EXPECT_EQ(Texts(painter), (std::vector<std::string>{"new", "kept"}));
}

TEST(Graphics, QualityLevelsAreNamedLowestFirstAndSettingOneClamps) {
    Harness h;
    Graphics* graphics = h.Rt().GetSystem<Graphics>();
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(graphics->QualityNames(), (std::vector<std::string>{"Low", "Medium", "High"}));
    // Pairs of the level asked for and the level expected. Out-of-range values go to the nearest
    // end: -1 becomes 0, 3 becomes 2, and very large values in both directions behave the same.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {-1, 0}, {-1000, 0}, {3, 2}, {1 << 30, 2}};
    for (auto [asked, got] : cases) {
        graphics->SetQualityLevel(asked);
        EXPECT_EQ(graphics->QualityLevel(), got) << asked;
        // Checks that the settings in use changed along with the index. The cast is fine because
        // each expected value is 0 or more.
        EXPECT_EQ(graphics->Quality().name, graphics->QualityNames()[static_cast<size_t>(got)]);
    }
}

TEST(Graphics, HigherLevelsAddDetail) {
    const auto levels = QualityLevels();
    // Starts at 1 because each level is compared with the one below it.
    for (size_t i = 1; i < levels.size(); ++i) {
        EXPECT_GT(levels[i].circleSegments, levels[i - 1].circleSegments);
        // The four settings are added up, and the sum must grow by at least 1 from one level to
        // the next. Which of them changes is left open.
        EXPECT_GE(
            levels[i].textOutlines + levels[i].skyGradient + levels[i].hills + levels[i].shadows,
            levels[i - 1].textOutlines + levels[i - 1].skyGradient + levels[i - 1].hills + levels[i - 1].shadows + 1);
    }
}

// The pitch is the row length in bytes and may include padding, so the row offset comes from it
// and not from the width. Dividing by 4 turns it into pixels, which holds for 32-bit surfaces
// only. The coordinates are not checked.
Uint32 PixelAt(SDL_Surface* surface, int x, int y) {
    return static_cast<const Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
}

// The off-screen back end needs no display; the flat low level and the dusk sky of the higher ones differ.
TEST(Offscreen, LowDrawsTheCameraBackgroundFlatHighDrawsTheDuskSky) {
    Harness h;
    h.Open(SceneText("S", {ObjectEntry("Cam", {ComponentEntry("Camera", {{"background", {0, 0, 1, 1}}})})}));
    OffscreenBackend backend;
    // One whole frame: begin, draw, end, with the same quality passed to the back end and the
    // drawer. A failed ASSERT inside a lambda leaves just the lambda, and the test carries on
    // after it.
    const auto draw = [&](const QualitySettings& quality) {
        Painter* painter = backend.BeginFrame(quality, BackgroundColor(h.Rt()));
        ASSERT_NE(painter, nullptr);
        DrawFrame(h.Rt(), *painter, quality);
        backend.EndFrame();
    };
    // Fetched once, before the first frame, and read after both: the back end has to keep drawing
    // into this same surface.
    SDL_Surface* s = backend.Surface();
    // Converted to the surface's own pixel format, so raw pixel values can be compared directly.
    const Uint32 blue = SDL_MapRGBA(s->format, 0, 0, 255, 255);
    draw(Level("Low"));
    // This point and the next lie near opposite corners of the 1280 × 720 picture, so the
    // background must fill all of it.
    EXPECT_EQ(PixelAt(s, 5, 5), blue);
    EXPECT_EQ(PixelAt(s, 1270, 710), blue);
    draw(Level("High"));
    EXPECT_NE(PixelAt(s, 5, 5), blue);
    EXPECT_NE(PixelAt(s, 5, 5), PixelAt(s, 5, 400));  // a gradient, not a flat colour
}

}  // namespace
}  // namespace rt::testing
