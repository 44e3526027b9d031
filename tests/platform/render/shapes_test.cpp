// Sprite shapes: outlines that fill their size, are convex, and follow the object's transform; names in scene files.
#include "platform/base/error.h"
#include "platform/render/shapes.h"
#include "platform/render/sprite_renderer.h"

#include "harness.h"
#include "scene_json.h"
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace rt::testing {
namespace {

// Starts inside out, with each minimum above its maximum, so the first point replaces all four
// values. An empty outline would leave it that way.
struct Bounds {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
};

Bounds BoundsOf(const std::vector<Vec2>& points) {
    Bounds b;
    for (Vec2 p : points) {
        b.minX = std::min(b.minX, p.x);
        b.maxX = std::max(b.maxX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

// Signed area (shoelace); positive for counter-clockwise in a y-up frame.
float SignedArea(const std::vector<Vec2>& points) {
    // Sums the cross product of each pair of neighbouring points, which is twice the area. For a 2
    // × 1 box around the origin each of the four edges adds 1, so the sum is 4 and the area 2. An
    // empty list gives 0.
    float twice = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec2 a = points[i];
        // The remainder joins the last point back to the first, closing the outline.
        const Vec2 b = points[(i + 1) % points.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice * 0.5f;
}

// True when every turn goes the same way as the outline's winding (a fan from any vertex then covers it).
bool IsConvex(const std::vector<Vec2>& points) {
    // Taking the direction from the area lets the check work for outlines of both windings, so the
    // callers test for counter-clockwise separately where it matters.
    const float winding = SignedArea(points) > 0 ? 1.0f : -1.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec2 a = points[i];
        const Vec2 b = points[(i + 1) % points.size()];
        const Vec2 c = points[(i + 2) % points.size()];
        const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        // The small allowance lets points on a straight run through, where rounding can turn a
        // zero slightly negative.
        if (cross * winding < -1e-4f) return false;
    }
    return true;
}

TEST(Shapes, EachShapeFillsItsSizeConvexCounterClockwiseWithTheExpectedArea) {
    const float pi = std::numbers::pi_v<float>;
    // A capsule's area is its straight part plus two half circles. Standing at 0.9 × 2, the
    // straight part is 0.9 × (2 - 0.9) = 0.99 and the ends add π × 0.45², about 0.64.
    const struct {
        SpriteShape shape;
        Vec2 size;
        float area;
    } cases[] = {
        {SpriteShape::Box, {2, 1}, 2.0f},
        {SpriteShape::Triangle, {1.4f, 2}, 1.4f},
        {SpriteShape::Circle, {1, 1}, pi * 0.25f},
        {SpriteShape::Circle, {3, 1}, pi * 1.5f * 0.5f},                      // an ellipse
        {SpriteShape::Capsule, {0.9f, 2}, 0.9f * 1.1f + pi * 0.45f * 0.45f},  // standing
        {SpriteShape::Capsule, {3, 1}, 2.0f + pi * 0.25f},                    // lying down
        {SpriteShape::Capsule, {1, 1}, pi * 0.25f},                           // degenerate: a circle
        {SpriteShape::Box, {-2, 1}, 2.0f},                                    // negative sizes count by magnitude
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(ShapeName(c.shape)) + " " + std::to_string(c.size.x) + "x" + std::to_string(c.size.y));
        const std::vector<Vec2> points = TessellateShape(c.shape, c.size, 64);
        // Fewer than three points have no area, so the remaining checks are skipped for good.
        ASSERT_GE(points.size(), 3u);
        const Bounds b = BoundsOf(points);
        // The magnitude is taken for the width alone, because no case has a negative height.
        const float hw = std::fabs(c.size.x) * 0.5f;
        const float hh = c.size.y * 0.5f;
        EXPECT_NEAR(b.minX, -hw, 1e-3f);
        EXPECT_NEAR(b.maxX, hw, 1e-3f);
        EXPECT_NEAR(b.minY, -hh, 1e-3f);
        EXPECT_NEAR(b.maxY, hh, 1e-3f);
        EXPECT_TRUE(IsConvex(points));
        EXPECT_GT(SignedArea(points), 0.0f);
        // A polygon with its corners on the curve covers slightly less than the curve does. With
        // 64 segments a circle loses about 0.16 percent, well within the 1 percent allowed.
        EXPECT_NEAR(SignedArea(points), c.area, c.area * 0.01f);
    }
}

TEST(Shapes, SegmentCountSetsRoundnessWithAFloor) {
    EXPECT_EQ(TessellateShape(SpriteShape::Circle, {1, 1}, 64).size(), 64u);
    EXPECT_EQ(TessellateShape(SpriteShape::Circle, {1, 1}, 12).size(), 12u);
    // Asking for too few segments, even 0, still gives an 8-sided outline. A box has four corners
    // whatever the count.
    EXPECT_EQ(TessellateShape(SpriteShape::Circle, {1, 1}, 0).size(), 8u);
    EXPECT_EQ(TessellateShape(SpriteShape::Box, {1, 1}, 64).size(), 4u);
}

TEST(Shapes, RoundedRectStaysInsideItsRectangleAndClampsTheRadius) {
    const Rect rect{10, 20, 200, 60};
    // The last radius is far too large and must be cut to 30, half the shorter side; the ends then
    // become half circles.
    for (float radius : {0.0f, 12.0f, 30.0f, 500.0f}) {
        const std::vector<Vec2> points = RoundedRectOutline(rect, radius, 32);
        const Bounds b = BoundsOf(points);
        EXPECT_NEAR(b.minX, 10.0f, 1e-3f);
        EXPECT_NEAR(b.maxX, 210.0f, 1e-3f);
        EXPECT_NEAR(b.minY, 20.0f, 1e-3f);
        EXPECT_NEAR(b.maxY, 80.0f, 1e-3f);
        EXPECT_TRUE(IsConvex(points));
        // Each rounded corner removes a square of side r less a quarter circle, so all four take
        // away (4 - π) × r². At r = 30 that is about 773, leaving 11227 of 12000.
        const float r = std::min(radius, 30.0f);
        // The sign is dropped because this test does not fix the outline's winding.
        EXPECT_NEAR(std::fabs(SignedArea(points)), 200.0f * 60.0f - (4.0f - std::numbers::pi_v<float>)*r * r, 40.0f);
    }
}

TEST(Shapes, NamesReadBackAndUnknownNamesAreRefused) {
    for (SpriteShape s : {SpriteShape::Box, SpriteShape::Circle, SpriteShape::Capsule, SpriteShape::Triangle})
        EXPECT_EQ(ShapeFromName(ShapeName(s)), s);
    // Names are matched by case, and an unknown or empty one gives no value, not a default shape.
    EXPECT_EQ(ShapeFromName("Box"), std::nullopt);
    EXPECT_EQ(ShapeFromName(""), std::nullopt);
}

TEST(SpriteRenderer, OutlineFollowsPositionRotationAndMirroringOfTheHierarchy) {
    Harness h;
    h.Open(SceneText(
        "S",
        {ObjectEntry("Turned", {ComponentEntry("SpriteRenderer", {{"size", {2, 1}}})}, {},
                     {{"position", {5, 1, 0}}, {"rotation", 90}}),
         ObjectEntry("Mirror", {},
                     {ObjectEntry("Arm", {ComponentEntry("SpriteRenderer", {{"shape", "triangle"}, {"size", {2, 2}}})},
                                  {}, {{"position", {3, 0, 0}}})},
                     {{"position", {0, 0, 0}}, {"scale", {-1, 1, 1}}})}));
    // Turned a quarter, the 2 × 1 box is 1 wide and 2 high around (5, 1): x 4.5..5.5 and y 0..2.
    const Bounds turned = BoundsOf(h.At("Turned").GetComponent<SpriteRenderer>()->WorldOutline(32));
    EXPECT_NEAR(turned.minX, 4.5f, 1e-4f);  // the 2 × 1 box stands up
    EXPECT_NEAR(turned.maxX, 5.5f, 1e-4f);
    EXPECT_NEAR(turned.minY, 0.0f, 1e-4f);
    EXPECT_NEAR(turned.maxY, 2.0f, 1e-4f);
    // The parent's scale of -1 takes the arm's centre from x 3 to -3, and its width of 2 then
    // spans -4..-2.
    const Bounds arm = BoundsOf(h.At("Mirror/Arm").GetComponent<SpriteRenderer>()->WorldOutline(32));
    EXPECT_NEAR(arm.minX, -4.0f, 1e-4f);  // the child sits on the mirrored side
    EXPECT_NEAR(arm.maxX, -2.0f, 1e-4f);
}

TEST(SpriteRenderer, SceneFileWithAnUnknownShapeFailsNamingTheField) {
    Harness h;
    // The load has to throw; reaching FAIL means the unknown name was accepted. The message must
    // lead to the mistake: object, field and the name that was refused.
    try {
        h.Open(SceneText("S", {ObjectEntry("Rock", {ComponentEntry("SpriteRenderer", {{"shape", "hexagon"}})})}));
        FAIL() << "the scene loaded";
    } catch (const LoadError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Rock"), std::string::npos) << what;
        EXPECT_NE(what.find("SpriteRenderer.shape"), std::string::npos) << what;
        EXPECT_NE(what.find("hexagon"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace rt::testing
