// What a frame draws and in which order, the quality levels, and the off-screen back end's picture.
#include "platform/core/registry.h"
#include "platform/render/frame_drawer.h"
#include "platform/render/graphics.h"
#include "platform/render/offscreen_backend.h"
#include "platform/render/palette.h"
#include "platform/render/sprite_renderer.h"

#include "harness.h"
#include <gtest/gtest.h>

#include <stdexcept>

namespace rt::testing {
namespace {

// Remembers what was drawn: one entry per call, the fill colour's red channel as an identifier.
class RecordingPainter : public Painter {
public:
    std::vector<std::string> calls;
    // Holds one entry per polygon in drawing order. The sorting test gives its sprites different
    // reds, so this list reads as the order of the sprites.
    std::vector<float> polygonReds;

    void FillRect(Rect, Color, float) override { calls.push_back("rect"); }
    void StrokeRect(Rect, Color, float, float) override { calls.push_back("stroke"); }
    void FillCircle(Vec2, float, Color) override { calls.push_back("circle"); }
    void FillPolygon(std::span<const Vec2>, Color color) override {
        calls.push_back("polygon");
        polygonReds.push_back(color.r);
    }
    void DrawText(std::string_view text, Rect, float, Color, TextAlign, Color) override {
        // The prefix sets labels apart from the shape entries, and Texts() strips it again.
        calls.push_back("text:" + std::string(text));
    }
    // Text has no size here, which is enough for tests that compare what is drawn and in which
    // order.
    Vec2 MeasureText(std::string_view, float) override { return {}; }
};

// A user-interface element that writes its label; "boom" throws instead.
class Label : public Component, public CanvasDrawable {
public:
    std::string label;
    void DrawOnCanvas(Painter& painter) override {
        // Thrown before the painter is called, so a broken label leaves no text entry behind.
        if (label == "boom") throw std::runtime_error("cannot draw");
        painter.DrawText(label, {}, 10, {}, TextAlign::Left);
    }
};

// Passed to the Harness so that scene text can use the type "Label" and fill its label field.
void RegisterLabel(Registry& registry) {
    RT_COMPONENT(Label, RT_FIELD(label));
}

// Keeps just the written labels, in drawing order, without their five-character prefix: "text:hud"
// becomes "hud".
std::vector<std::string> Texts(const RecordingPainter& painter) {
    std::vector<std::string> texts;
    for (const auto& c : painter.calls) {
        // rfind with position 0 can match at the start alone, which makes it a prefix test.
        if (c.rfind("text:", 0) == 0) texts.push_back(c.substr(5));
    }
    return texts;
}

// Looks the level up by name so that tests do not depend on its index. An unknown name throws,
// which fails the test instead of quietly using another level.
const QualitySettings& Level(std::string_view name) {
    for (const auto& q : QualityLevels()) {
        if (q.name == name) return q;
    }
    throw std::runtime_error("no quality level " + std::string(name));
}

TEST(Frame, SpritesDrawBySortingOrderThenHierarchyAndSkipWhatIsOff) {
    Harness h;
    h.Open(R"({"name": "S", "objects": [
        {"name": "Cam", "components": [{"type": "Camera"}]},
        {"name": "Front", "components": [{"type": "SpriteRenderer", "color": [0.9, 0, 0, 1], "sortingOrder": 3}]},
        {"name": "BackA", "components": [{"type": "SpriteRenderer", "color": [0.1, 0, 0, 1], "sortingOrder": -1}]},
        {"name": "Mid", "components": [{"type": "SpriteRenderer", "color": [0.5, 0, 0, 1]}],
         "children": [{"name": "MidChild", "components": [{"type": "SpriteRenderer", "color": [0.6, 0, 0, 1]}]}]},
        {"name": "BackB", "components": [{"type": "SpriteRenderer", "color": [0.2, 0, 0, 1], "sortingOrder": -1}]},
        {"name": "Hidden", "active": false, "components": [{"type": "SpriteRenderer", "color": [0.7, 0, 0, 1]}]},
        {"name": "Clear", "components": [{"type": "SpriteRenderer", "color": [0.8, 0, 0, 0]}]},
        {"name": "FarAway", "position": [500, 0, 0], "components": [{"type": "SpriteRenderer", "color": [0.3, 0, 0, 1]}]}]})");
    RecordingPainter painter;
    // The painter records polygons whatever their source, so the exact list below also requires
    // that nothing but sprites draws a polygon at this level.
    DrawFrame(h.Rt(), painter, Level("Low"));
    // BackA and BackB share order -1 and keep their scene order, Mid and its child follow at the
    // default order, and Front comes last with 3. Left out are the inactive Hidden, Clear with
    // alpha 0, and FarAway, which lies far outside the camera's view.
    EXPECT_EQ(painter.polygonReds, (std::vector<float>{0.1f, 0.2f, 0.5f, 0.6f, 0.9f}));
}

TEST(Frame, CanvasElementsDrawAfterTheWorldInHierarchyOrderAndAThrowIsLoggedNotFatal) {
    Harness h(RegisterLabel);
    // Labels are visited parent first and depth first, so C, inside B, comes before D. Broken sits
    // between them to show that its exception does not stop D, and Sprite is listed after the
    // canvas to show that scene order does not put it on top.
    h.Open(R"({"name": "S", "objects": [
        {"name": "Canvas", "components": [{"type": "Label", "label": "a"}], "children": [
            {"name": "B", "components": [{"type": "Label", "label": "b"}], "children": [
                {"name": "C", "components": [{"type": "Label", "label": "c"}]}]},
            {"name": "Broken", "components": [{"type": "Label", "label": "boom"}]},
            {"name": "Off", "active": false, "components": [{"type": "Label", "label": "off"}]},
            {"name": "D", "components": [{"type": "Label", "label": "d"}]}]},
        {"name": "Sprite", "components": [{"type": "SpriteRenderer"}]},
        {"name": "Cam", "components": [{"type": "Camera"}]}]})");
    RecordingPainter painter;
    DrawFrame(h.Rt(), painter, Level("High"));
    EXPECT_EQ(Texts(painter), (std::vector<std::string>{"a", "b", "c", "d"}));
    // The sprite is drawn before the first label.
    const auto firstText = std::find(painter.calls.begin(), painter.calls.end(), "text:a");
    // The search ends at the first label and returns that same iterator when no polygon came
    // before it, hence the comparison with firstText.
    EXPECT_NE(std::find(painter.calls.begin(), firstText, "polygon"), firstText);
    ASSERT_EQ(h.Errors().size(), 1u);
    // The log entry has to lead to the culprit: the object's path, the component and method, and
    // then the exception's own text.
    EXPECT_NE(h.Errors()[0].find("Canvas/Broken: Label.DrawOnCanvas: cannot draw"), std::string::npos) << h.Errors()[0];
}

TEST(Frame, CanvasesDrawByTheirSortingOrderThenHierarchy) {
    Harness h(RegisterLabel);
    // A label takes its order from a Canvas on its own object, as with Top, or on its parent, as
    // with Hud and Fill. That gives -1 for bar, the default for hud and 2 for top, the reverse of
    // the scene order. There is no camera in this scene, and the labels must be drawn without one.
    h.Open(R"({"name": "S", "objects": [
        {"name": "Top", "components": [{"type": "Canvas", "sortingOrder": 2}, {"type": "Label", "label": "top"}]},
        {"name": "Screen", "components": [{"type": "Canvas"}], "children": [
            {"name": "Hud", "components": [{"type": "Label", "label": "hud"}]}]},
        {"name": "Enemy", "children": [{"name": "Bar", "components": [{"type": "Canvas", "sortingOrder": -1}],
            "children": [{"name": "Fill", "components": [{"type": "Label", "label": "bar"}]}]}]}]})");
    RecordingPainter painter;
    DrawFrame(h.Rt(), painter, Level("Low"));
    EXPECT_EQ(Texts(painter), (std::vector<std::string>{"bar", "hud", "top"}));
}

TEST(Frame, SurvivorsAreDrawnToo) {
    Harness h(RegisterLabel);
    h.Open(R"({"name": "S", "objects": [
        {"name": "Overlay", "components": [{"type": "SurviveSceneLoads"}, {"type": "Label", "label": "kept"}]}]})");
    h.Step();
    h.Open(R"({"name": "T", "objects": [{"name": "Here", "components": [{"type": "Label", "label": "new"}]}]})",
           "t.json");
    h.Step();
    RecordingPainter painter;
    DrawFrame(h.Rt(), painter, Level("Low"));
    // The survivor is older than the new scene's object but is drawn after it, so a kept overlay
    // stays on top.
    EXPECT_EQ(Texts(painter), (std::vector<std::string>{"new", "kept"}));
}

TEST(Graphics, QualityLevelsAreNamedLowestFirstAndSettingOneClamps) {
    Harness h;
    Graphics* graphics = h.Rt().GetSystem<Graphics>();
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(graphics->QualityNames(), (std::vector<std::string>{"Low", "Medium", "High"}));
    // Pairs of the level asked for and the level expected. Requests below 0 end at 0 and requests
    // above 2 end at 2, however far out they are.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {-1, 0}, {-1000, 0}, {3, 2}, {1 << 30, 2}};
    for (auto [asked, got] : cases) {
        graphics->SetQualityLevel(asked);
        EXPECT_EQ(graphics->QualityLevel(), got) << asked;
        // The settings in force and the list of names must use the same index.
        EXPECT_EQ(graphics->Quality().name, graphics->QualityNames()[static_cast<size_t>(got)]);
    }
}

TEST(Graphics, HigherLevelsAddDetail) {
    const auto levels = QualityLevels();
    for (size_t i = 1; i < levels.size(); ++i) {
        // Neighbouring levels are compared, so this also relies on the list running from lowest to
        // highest.
        EXPECT_GT(levels[i].circleSegments, levels[i - 1].circleSegments);
        // The four effects are added up, and the sum must grow by at least 1 from one level to the
        // next. A single effect may still go down if others make up for it.
        EXPECT_GE(
            levels[i].textOutlines + levels[i].skyGradient + levels[i].hills + levels[i].shadows,
            levels[i - 1].textOutlines + levels[i - 1].skyGradient + levels[i - 1].hills + levels[i - 1].shadows + 1);
    }
}

// The pitch is the length of a row in bytes and may include padding, so it is divided by the 4
// bytes of a pixel instead of using the width. This needs a 32-bit surface and coordinates inside
// it. The result is in the surface's own format.
Uint32 PixelAt(SDL_Surface* surface, int x, int y) {
    return static_cast<const Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
}

// The off-screen back end needs no display; the flat low level and the dusk sky of the higher ones differ.
TEST(Offscreen, LowDrawsTheCameraBackgroundFlatHighDrawsTheDuskSky) {
    Harness h;
    h.Open(R"({"name": "S", "objects": [
        {"name": "Cam", "components": [{"type": "Camera", "background": [0, 0, 1, 1]}]}]})");
    OffscreenBackend backend;
    // The lambda returns nothing because ASSERT_NE needs a void function, and a failure there
    // leaves just the lambda. The order matters: BeginFrame supplies the painter that DrawFrame
    // uses, and EndFrame completes the picture before pixels are read.
    const auto draw = [&](const QualitySettings& quality) {
        Painter* painter = backend.BeginFrame(quality, BackgroundColor(h.Rt()));
        ASSERT_NE(painter, nullptr);
        DrawFrame(h.Rt(), *painter, quality);
        backend.EndFrame();
    };
    // Fetched once and read after both frames, so the back end has to keep drawing into the same
    // surface.
    SDL_Surface* s = backend.Surface();
    // Mapped through the surface's format so that it can be compared with raw pixels whatever the
    // channel order.
    const Uint32 blue = SDL_MapRGBA(s->format, 0, 0, 255, 255);
    draw(Level("Low"));
    // Two opposite corners of the 1280 by 720 picture stand for the whole flat background.
    EXPECT_EQ(PixelAt(s, 5, 5), blue);
    EXPECT_EQ(PixelAt(s, 1270, 710), blue);
    draw(Level("High"));
    EXPECT_NE(PixelAt(s, 5, 5), blue);
    // Both points are in the same column, so the difference comes from their height in the
    // picture.
    EXPECT_NE(PixelAt(s, 5, 5), PixelAt(s, 5, 400));  // a gradient, not a flat colour
}

}  // namespace
}  // namespace rt::testing
