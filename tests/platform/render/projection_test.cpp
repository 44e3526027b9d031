// World ↔ canvas projection of the orthographic camera, and which camera is the main one.
#include "platform/render/camera.h"
#include "platform/render/painter.h"

#include "harness.h"
#include "scene_json.h"
#include <gtest/gtest.h>

namespace rt::testing {
namespace {

// Used for both canvas and world distances.
constexpr float kTolerance = 1e-3f;

TEST(Projection, CameraCentreIsCanvasCentreAndOrthographicSizeIsHalfTheHeight) {
    // Centres away from the origin and several sizes, so that a forgotten offset or a fixed scale
    // shows up.
    const struct {
        Vec2 center;
        float size;
    } cases[] = {{{0, 0}, 5}, {{12.5f, -3}, 5}, {{-4, 7}, 2.5f}, {{100, 0}, 20}};
    for (const auto& c : cases) {
        const Projection view{c.center, c.size};
        const Vec2 middle = view.WorldToScreen(c.center);
        EXPECT_NEAR(middle.x, 640.0f, kTolerance);
        EXPECT_NEAR(middle.y, 360.0f, kTolerance);
        // Up in the world is up on the canvas: the view's top edge is orthographicSize above the centre.
        EXPECT_NEAR(view.WorldToScreen({c.center.x, c.center.y + c.size}).y, 0.0f, kTolerance);
        // Canvas y grows downwards: the view's bottom edge is at 720 and its top edge at 0.
        EXPECT_NEAR(view.WorldToScreen({c.center.x, c.center.y - c.size}).y, 720.0f, kTolerance);
        // The width follows the 16:9 canvas.
        EXPECT_NEAR(view.WorldToScreen({c.center.x + c.size * 16.0f / 9.0f, c.center.y}).x, 1280.0f, 1e-2f);
        // The 720 units of canvas height show twice the orthographic size, so size 5 gives 720 /
        // 10 = 72 canvas units to a world unit.
        EXPECT_NEAR(view.PixelsPerUnit(), 360.0f / c.size, kTolerance);
    }
}

TEST(Projection, WorldToScreenAndBackIsTheIdentity) {
    // The last view has size 1, at 360 canvas units per world unit, and points far outside it: the
    // mapping is not cut off at the canvas edge.
    const Projection views[] = {{{0, 0}, 5}, {{3.25f, -8}, 7.5f}, {{-50, 20}, 1}};
    const Vec2 points[] = {{0, 0}, {1, 1}, {-7.5f, 3}, {40, -12}, {0.001f, -0.001f}};
    for (const Projection& view : views) {
        for (Vec2 p : points) {
            const Vec2 back = view.ScreenToWorld(view.WorldToScreen(p));
            EXPECT_NEAR(back.x, p.x, 1e-3f);
            EXPECT_NEAR(back.y, p.y, 1e-3f);
        }
    }
}

// The scale is 360 divided by the size, which would be infinite at 0. Just a finite result is
// asked for; its value is left open.
TEST(Projection, ZeroOrthographicSizeDoesNotDivideByZero) {
    const Vec2 p = Projection{{0, 0}, 0.0f}.WorldToScreen({1, 1});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(Camera, ProjectsThroughItsObjectsWorldPosition) {
    Harness h;
    h.Open(SceneText("S", {ObjectEntry("Rig", {},
                                       {ObjectEntry("Cam", {ComponentEntry("Camera", {{"orthographicSize", 4}})}, {},
                                                    {{"position", {2, 3, -10}}})},
                                       {{"position", {10, 0, 0}}})}));
    auto* camera = h.At("Rig/Cam").GetComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    // The rig's (10, 0) plus the camera's local (2, 3) is (12, 3). Using the local position alone
    // would put the middle elsewhere.
    const Vec2 middle = camera->WorldToScreen({12, 3, 0});
    EXPECT_NEAR(middle.x, 640.0f, kTolerance);
    EXPECT_NEAR(middle.y, 360.0f, kTolerance);
    const Vec3 topLeft = camera->ScreenToWorld({0, 0});
    // Half the view's width is 4 × 16 / 9, about 7.11, so the left edge is at about 4.89. The top
    // edge is 3 + 4 = 7.
    EXPECT_NEAR(topLeft.x, 12.0f - 4.0f * 16.0f / 9.0f, 1e-3f);
    EXPECT_NEAR(topLeft.y, 7.0f, 1e-3f);
}

TEST(Camera, MainIsTheFirstActiveTaggedCameraElseTheFirstActiveCamera) {
    Harness h;
    h.Open(
        SceneText("S", {ObjectEntry("Off", {ComponentEntry("Camera")}, {}, {{"tag", "MainCamera"}, {"active", false}}),
                        ObjectEntry("Plain", {ComponentEntry("Camera")}),
                        ObjectEntry("Tagged", {ComponentEntry("Camera")}, {}, {{"tag", "MainCamera"}})}));
    // Off is tagged and comes first but is inactive, so it is passed over. Plain stands before
    // Tagged, so the tag must count for more than the order.
    EXPECT_EQ(&Camera::Main(h.Rt())->GetObject(), &h.At("Tagged"));
    h.At("Tagged").SetActive(false);
    EXPECT_EQ(&Camera::Main(h.Rt())->GetObject(), &h.At("Plain"));
    // Disabling the component rules a camera out just as switching off its object does. With none
    // left the answer is null, which callers have to expect.
    h.At("Plain").GetComponent<Camera>()->SetEnabled(false);
    EXPECT_EQ(Camera::Main(h.Rt()), nullptr);
}

}  // namespace
}  // namespace rt::testing
