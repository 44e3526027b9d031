// Fitting the 16:9 canvas into windows of any shape.
#include "platform/render/letterbox.h"

#include <gtest/gtest.h>

namespace rt {
namespace {

TEST(Letterbox, FitsTheLargest16By9ViewportCentredInTheWindow) {
    const struct {
        int width, height;
        float scale;
        Rect viewport;
    } cases[] = {
        {1280, 720, 1.0f, {0, 0, 1280, 720}},                // the reference size
        {1920, 1080, 1.5f, {0, 0, 1920, 1080}},              // same shape, larger
        {1000, 1000, 0.78125f, {0, 218.75f, 1000, 562.5f}},  // square: bars above and below
        {3000, 720, 1.0f, {860, 0, 1280, 720}},              // very wide: bars left and right
        {640, 720, 0.5f, {0, 180, 640, 360}},                // portrait phone
    };
    for (const auto& c : cases) {
        const Letterbox box = Letterbox::Fit(c.width, c.height);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_FLOAT_EQ(box.scale, c.scale);
        EXPECT_FLOAT_EQ(box.viewport.x, c.viewport.x);
        EXPECT_FLOAT_EQ(box.viewport.y, c.viewport.y);
        EXPECT_FLOAT_EQ(box.viewport.w, c.viewport.w);
        EXPECT_FLOAT_EQ(box.viewport.h, c.viewport.h);
        // Window pixels and canvas units map back and forth, and the window centre is the canvas centre.
        const Vec2 centre = box.ToCanvas({c.width * 0.5f, c.height * 0.5f});
        EXPECT_NEAR(centre.x, 640.0f, 1e-3f);
        EXPECT_NEAR(centre.y, 360.0f, 1e-3f);
        const Vec2 back = box.ToCanvas(box.ToWindow({123.0f, 456.0f}));
        EXPECT_NEAR(back.x, 123.0f, 1e-3f);
        EXPECT_NEAR(back.y, 456.0f, 1e-3f);
    }
}

TEST(Letterbox, PointsOnTheBarsFallOutsideTheCanvas) {
    const Letterbox box = Letterbox::Fit(3000, 720);
    EXPECT_LT(box.ToCanvas({100, 360}).x, 0.0f);
    EXPECT_GT(box.ToCanvas({2900, 360}).x, 1280.0f);
}

TEST(Letterbox, AnEmptyWindowStillGivesAUsableScale) {
    const Letterbox box = Letterbox::Fit(0, -5);
    EXPECT_GT(box.scale, 0.0f);
    const Vec2 p = box.ToCanvas({0, 0});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

}  // namespace
}  // namespace rt
