// Shapes drawn from pictures made once (stamps, layers) and shadows blended only where they show: the same picture
// as drawing everything straight, frame after frame.
#include "platform/render/offscreen_backend.h"
#include "platform/render/palette.h"
#include "platform/render/sdl_painter.h"
#include "platform/render/shape_stamps.h"
#include "platform/render/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace rt {
namespace {

// Draws the same picture in two ways and compares the results pixel by pixel. Frame paints a
// gradient and then the caller's shapes through an OffscreenBackend, and Compare or
// LargestDifference judges the two surfaces. Stamps, shadows with a hole and layers are each held
// against plain polygon or gradient calls this way. Two tests also build their own software
// renderer, to count how many stamps are kept and how often a layer is painted.
constexpr Color kBackdropTop{0.10f, 0.12f, 0.27f, 1.0f};
constexpr Color kBackdropBottom{0.98f, 0.55f, 0.33f, 1.0f};
// See-through on purpose: a pixel blended twice, or not at all, comes out in a different colour,
// which an opaque fill would hide.
constexpr Color kTranslucent{1.0f, 1.0f, 1.0f, 0.22f};
constexpr Color kOpaque{0.36f, 0.85f, 0.55f, 1.0f};

// How two frames differ: the largest difference of any channel, and how many pixels differ by more than 2 levels.
struct Difference {
    int largest = 0;
    int pixels = 0;
};

// Both surfaces need the same size and the same format of four bytes per pixel, since the loops
// take their limits from the first one and compare bytes by position.
Difference Compare(SDL_Surface* a, SDL_Surface* b) {
    Difference d;
    for (int y = 0; y < a->h; ++y) {
        // Rows are stepped by pitch, in bytes, because a surface may pad its rows beyond 4 * w.
        const auto* rowA = static_cast<const uint8_t*>(a->pixels) + static_cast<ptrdiff_t>(y) * a->pitch;
        const auto* rowB = static_cast<const uint8_t*>(b->pixels) + static_cast<ptrdiff_t>(y) * b->pitch;
        for (int x = 0; x < a->w; ++x) {
            int worst = 0;
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int{rowA[4 * x + c]} - int{rowB[4 * x + c]}));
            d.largest = std::max(d.largest, worst);
            // The comparison adds 0 or 1, so a pixel counts once however many of its channels
            // differ.
            d.pixels += worst > 2;
        }
    }
    return d;
}

int LargestDifference(SDL_Surface* a, SDL_Surface* b) {
    return Compare(a, b).largest;
}

// One off-screen frame over a gradient (so blending shows), drawn by `draw`.
void Frame(OffscreenBackend& backend, const std::function<void(Painter&)>& draw) {
    // The level chosen here fixes how round the painter's circles are. Tests that build the
    // matching outline themselves have to take circleSegments from the same level.
    Painter* painter = backend.BeginFrame(QualityLevels().back(), kBackdropTop);
    painter->FillGradientRect({0.0f, 0.0f, kCanvasSize.x, kCanvasSize.y}, kBackdropTop, kBackdropBottom);
    draw(*painter);
    backend.EndFrame();
}

// One picture described twice. The drawing functions capture the test's locals by reference, so a
// case must not outlive the test that builds it.
struct ShapeCase {
    const char* name;
    std::function<void(Painter&)> stamped;   // through the painter's stamps
    std::function<void(Painter&)> straight;  // the same triangles drawn straight
    int seamPixels;                          // at most this many pixels differ by more than 2 levels
};

TEST(ShapeStamps, StampedShapesLookAsDrawnStraightWhenMadeAndWhenReused) {
    const int segments = QualityLevels().back().circleSegments;
    // Positions and sizes lie off the pixel grid, so a stamp that lost the fraction would cover
    // other edge pixels than the straight drawing.
    const Vec2 centre{181.37f, 402.61f};
    const Rect panel{600.3f, 100.7f, 420.5f, 260.2f};
    const ShapeCase cases[] = {
        {"disc", [&](Painter& p) { p.FillCircle(centre, 96.4f, kTranslucent); },
         [&](Painter& p) {
             p.FillPolygon(EllipseOutline(centre, {96.4f, 96.4f}, segments), kTranslucent);
         },
         0},
        {"rounded panel", [&](Painter& p) { p.FillRect(panel, palette::kPanel, 18.0f); },
         [&](Painter& p) { p.FillPolygon(RoundedRectOutline(panel, 18.0f, segments), palette::kPanel); }, 1000},
    };
    for (const ShapeCase& c : cases) {
        OffscreenBackend straight;
        Frame(straight, c.straight);
        OffscreenBackend stamped;
        Frame(stamped, c.stamped);  // makes the stamp
        // Measured before the second Frame call, which draws over the same surface. The two counts
        // can then show that reusing a stamp gives the same result as making it.
        const Difference made = Compare(straight.Surface(), stamped.Surface());
        Frame(stamped, c.stamped);  // reuses it
        const Difference reused = Compare(straight.Surface(), stamped.Surface());
        EXPECT_EQ(made.pixels, reused.pixels) << c.name;
        // Straight fans blend some pixels on the edges between their triangles twice (a faint seam); a stamp
        // blends each once. Nothing else may differ.
        EXPECT_LE(reused.pixels, c.seamPixels) << c.name;
    }
}

TEST(ShapeStamps, AStampIsMadeOncePerShapeAndDroppedWhenUnused) {
    // The order of declaration matters: the renderer draws into the surface and the stamps use the
    // renderer, so they must be destroyed in reverse.
    sdl::Surface surface(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888));
    sdl::Renderer renderer(SDL_CreateSoftwareRenderer(surface.get()));
    ASSERT_TRUE(renderer);
    ShapeStamps stamps(renderer.get());
    const SDL_Color c{255, 255, 255, 56};
    const std::vector<SDL_Vertex> triangle{{{4.2f, 4.7f}, c, {}}, {{40.1f, 6.0f}, c, {}}, {{20.3f, 50.9f}, c, {}}};
    std::vector<SDL_Vertex> moved = triangle;
    for (SDL_Vertex& v : moved)
        v.position.x += 0.5f;
    const std::vector<int> indices{0, 1, 2};
    ASSERT_TRUE(stamps.Draw(triangle, indices));
    ASSERT_TRUE(stamps.Draw(triangle, indices));
    EXPECT_EQ(stamps.Size(), 1u);
    ASSERT_TRUE(stamps.Draw(moved, indices));  // half a pixel to the right covers other pixels: a stamp of its own
    EXPECT_EQ(stamps.Size(), 2u);
    // The first call closes the frame in which both stamps were drawn, and the other kKeepFrames
    // calls are frames without any use. After that both must be gone.
    for (int64_t frame = 0; frame <= ShapeStamps::kKeepFrames; ++frame)
        stamps.EndFrame();
    EXPECT_EQ(stamps.Size(), 0u);

    std::vector<SDL_Vertex> mixed = triangle;
    // One corner gets alpha 200 while the others keep 56, so the triangle no longer has a single
    // colour and Draw has to refuse it.
    mixed[1].color.a = 200;
    EXPECT_FALSE(stamps.Draw(mixed, indices)) << "stamps hold one colour";
    std::vector<SDL_Vertex> huge = triangle;
    huge[1].position.x = static_cast<float>(ShapeStamps::kMaxSide) * 2.0f;
    EXPECT_FALSE(stamps.Draw(huge, indices)) << "larger than a stamp may be";
}

struct HoleCase {
    const char* name;
    Rect hole;
};

TEST(ShadowAround, LeavingOutWhatTheOpaqueBoxCoversChangesNoPixel) {
    // The shadow reaches past the box by 5.4 on the right (725.9 against 720.5) and by 7.1 below
    // (447.8 against 440.7), so a strip of it stays visible in the first case.
    const std::vector<Vec2> shadow{{205.5f, 307.2f}, {725.9f, 307.2f}, {725.9f, 447.8f}, {205.5f, 447.8f}};
    const Rect box{200.3f, 300.1f, 520.2f, 140.6f};
    const HoleCase cases[] = {
        {"the box itself", box},
        {"a box thinner than the margin", {200.3f, 300.1f, 520.2f, 3.0f}},
        {"a box off the canvas", {-900.0f, -900.0f, 100.0f, 100.0f}},
        {"a box larger than the canvas", {-10.0f, -10.0f, 1400.0f, 800.0f}},
    };
    for (const HoleCase& c : cases) {
        // The opaque cover has exactly the hole's outline. Painted last in both frames, it hides
        // whatever the shadow left out, so a hole cut even slightly too large shows as a
        // difference.
        const std::vector<Vec2> cover{{c.hole.x, c.hole.y},
                                      {c.hole.x + c.hole.w, c.hole.y},
                                      {c.hole.x + c.hole.w, c.hole.y + c.hole.h},
                                      {c.hole.x, c.hole.y + c.hole.h}};
        OffscreenBackend straight;
        Frame(straight, [&](Painter& p) {
            p.FillPolygon(shadow, palette::kShadow);
            p.FillPolygon(cover, kOpaque);
        });
        OffscreenBackend around;
        Frame(around, [&](Painter& p) {
            // For the box off the canvas there is nothing to leave out, so this has to paint the
            // whole shadow.
            p.FillPolygonAround(shadow, palette::kShadow, c.hole);
            p.FillPolygon(cover, kOpaque);
        });
        EXPECT_EQ(LargestDifference(straight.Surface(), around.Surface()), 0) << c.name;
    }
}

TEST(Layer, IsPaintedOncePerKeyAndTargetSizeAndCopiedAsPainted) {
    sdl::Surface surface(SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888));
    sdl::Renderer renderer(SDL_CreateSoftwareRenderer(surface.get()));
    ASSERT_TRUE(renderer);
    TextCache text(renderer.get());
    SdlPainter painter(renderer.get(), text);
    int painted = 0;
    const auto sky = [&](Painter& p) {
        // Counts real paintings: a layer that is copied from an earlier frame does not run this
        // function.
        ++painted;
        p.FillGradientRect({0.0f, 0.0f, kCanvasSize.x, kCanvasSize.y}, kBackdropTop, kBackdropBottom);
        p.FillCircle({921.6f, 504.0f}, 70.0f, palette::kSun);
    };
    const Rect canvas{0.0f, 0.0f, kCanvasSize.x, kCanvasSize.y};
    struct Step {
        Letterbox box;
        uint64_t key;
        int paintedAfter;
    };
    // The first step paints and the second copies. A new key paints again (2), a target of half
    // the size paints again under the same key (3), and the last step copies.
    const Step steps[] = {
        {Letterbox::Fit(1280, 720), 1, 1}, {Letterbox::Fit(1280, 720), 1, 1}, {Letterbox::Fit(1280, 720), 2, 2},
        {Letterbox::Fit(640, 360), 2, 3},  {Letterbox::Fit(640, 360), 2, 3},
    };
    for (const Step& step : steps) {
        painter.SetLetterbox(step.box);
        painter.DrawLayer(step.key, canvas, true, sky);
        painter.EndFrame();
        EXPECT_EQ(painted, step.paintedAfter);
    }

    // The copy is the picture the calls paint on the target itself.
    OffscreenBackend straight;
    // Repeats the calls of sky without its counter; the two have to be changed together.
    Frame(straight, [](Painter& p) {
        p.FillGradientRect({0.0f, 0.0f, kCanvasSize.x, kCanvasSize.y}, kBackdropTop, kBackdropBottom);
        p.FillCircle({921.6f, 504.0f}, 70.0f, palette::kSun);
    });
    OffscreenBackend layered;
    // Two frames, so that the surface compared below comes from a frame after the one that first
    // made the layer.
    for (int frame = 0; frame < 2; ++frame)
        Frame(layered, [&](Painter& p) { p.DrawLayer(7, canvas, true, sky); });
    EXPECT_LE(LargestDifference(straight.Surface(), layered.Surface()), 0);
}

}  // namespace
}  // namespace rt
