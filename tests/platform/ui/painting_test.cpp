// Every widget draws through the painter without a hook error, and inside the canvas.
#include "platform/core/runtime.h"
#include "platform/render/painter.h"
#include "platform/ui/canvas.h"

#include "ui_fixture.h"
#include <gtest/gtest.h>

#include <map>

namespace rt::testing {
namespace {

/// Counts the calls per object and checks that each shape lies on the canvas.
class RecordingPainter : public Painter {
public:
    // Grows by one per noted shape, and a polygon notes each of its points, so only an increase
    // has meaning here, not the exact number.
    int calls = 0;
    int offCanvas = 0;
    // Holds copies, because the string_view handed to DrawText need not outlive the call.
    std::vector<std::string> texts;

    void FillRect(Rect r, Color, float) override { Note(r); }
    void StrokeRect(Rect r, Color, float, float) override { Note(r); }
    void FillCircle(Vec2 c, float radius, Color) override {
        Note({c.x - radius, c.y - radius, 2 * radius, 2 * radius});
    }
    // The canvas is a convex rectangle, so a polygon lies on it when all its corners do; each
    // corner is checked as a rectangle of zero size.
    void FillPolygon(std::span<const Vec2> points, Color) override {
        for (Vec2 p : points)
            Note({p.x, p.y, 0, 0});
    }
    void DrawText(std::string_view text, Rect box, float, Color, TextAlign, Color) override {
        texts.emplace_back(text);
        Note(box);
    }
    [[nodiscard]] Vec2 MeasureText(std::string_view text, float fontSize) override {
        return {static_cast<float>(text.size()) * fontSize * 0.5f, fontSize};
    }

private:
    void Note(Rect r) {
        ++calls;
        // One unit of slack on each side lets outlines and rounding touch the edge: x = -1 still
        // passes, x = -1.5 counts as off the canvas.
        if (r.x < -1 || r.y < -1 || r.x + r.w > kCanvasWidth + 1 || r.y + r.h > kCanvasHeight + 1) ++offCanvas;
    }
};

class Painting : public UiTest {};

TEST_F(Painting, EveryWidgetDrawsOnTheCanvasInEveryState) {
    OpenUi();
    h.Step();
    RecordingPainter painter;
    const auto drawAll = [&] {
        for (const auto& object : h.Rt().Scenes().Active().Objects()) {
            for (const auto& c : object->Components()) {
                if (auto* d = dynamic_cast<CanvasDrawable*>(c.get())) {
                    const int before = painter.calls;
                    // Guard names the component and the hook, so a failing draw ends up among the
                    // errors checked at the end of the test.
                    h.Rt().Guard(*c, "DrawOnCanvas", [&] { d->DrawOnCanvas(painter); });
                    EXPECT_GT(painter.calls, before) << object->Path() << " drew nothing";
                }
            }
        }
    };
    drawAll();
    // Held, dragged, open and focused states draw too.
    In().PointerDown(1, {1130, 570});
    // Pointers 1, 2 and 3 stay down through the second round of drawing, while pointer 4 is
    // released where it pressed, which opens the list. The step after them delivers all of it
    // before anything is drawn.
    In().PointerDown(2, {260, 520});
    In().PointerDown(3, {500, 620});
    In().PointerDown(4, {640, 360});
    In().PointerUp(4, {640, 360});
    h.Step();
    drawAll();
    EXPECT_EQ(painter.offCanvas, 0);
    EXPECT_NE(std::find(painter.texts.begin(), painter.texts.end(), "Over"), painter.texts.end());
    // This text is looked for only after the second round, the one drawn with the list open.
    EXPECT_NE(std::find(painter.texts.begin(), painter.texts.end(), "High"), painter.texts.end()) << "the open list";
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

}  // namespace
}  // namespace rt::testing
