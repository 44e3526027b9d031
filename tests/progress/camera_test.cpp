// The cameras: following a target with no lag, panning between limits with the arrow keys, logging the start.
#include "platform/input/input.h"
#include "progress/register_progress.h"

#include "harness.h"
#include "scene_json.h"
#include <gtest/gtest.h>

#include <string>

namespace rt::testing {
namespace {

// Moves its object right in every physics step, as game code moving a target would.
class Shover : public Component {
public:
    // Starts from the current position each time and changes x alone, so the height that the
    // falling body has reached is kept.
    void OnPhysicsStep() override {
        const Vec3 p = GetTransform().Position();
        GetTransform().SetPosition(Vec3{p.x + 0.25f, p.y, p.z});
    }
};

// The scenes refer to components by name, so Shover is registered next to the progress components
// before a test opens a scene that uses it.
void RegisterForTests(Registry& registry) {
    RegisterProgress(registry);
    RT_COMPONENT(Shover);
}

// The parameter is the name of a camera component, which the test puts into its scene, so both
// classes must meet the same expectations.
class CameraFollowing : public ::testing::TestWithParam<const char*> {
protected:
    Harness h{RegisterForTests};
};

TEST_P(CameraFollowing, LeavesTheCameraExactlyAtTheOffsetAfterEveryStep) {
    // The camera comes first, so the target's own step hook and its falling body both move it after the camera's
    // hook has run.
    h.Open(SceneText("S", {ObjectEntry("Camera", {ComponentEntry(GetParam(), {{"target", "@Target"},
                                                                              {"offset", {1, 2, -10}},
                                                                              {"smoothFactor", 0.125}})}),
                           ObjectEntry("Target", {ComponentEntry("Rigidbody2D"), ComponentEntry("Shover")}, {},
                                       {{"position", {0, 5, 3}}})}));
    GameObject& camera = h.At("Camera");
    GameObject& target = h.At("Target");
    // Ten frames of one step and ten of two make 30 physics steps, the 30 in the check of x below.
    for (double dt : {1.0 / 50.0, 2.0 / 50.0}) {  // one step per frame, then two
        for (int frame = 0; frame < 10; ++frame) {
            h.Step(1, dt);
            // The expected place is computed from where the target ended the frame and compared
            // without tolerance. A camera that used the target's position from before its last
            // move, or eased towards it by the smoothFactor of 0.125, would fail.
            const Vec3 expected = target.transform.Position() + Vec3{1, 2, -10};
            EXPECT_EQ(camera.transform.Position(), expected);
        }
    }
    // Proves that the body really moved the target, which starts at y = 5; otherwise the loop
    // above would have tested sideways motion alone.
    EXPECT_LT(target.transform.Position().y, 4.0f);  // it did fall
    EXPECT_NEAR(target.transform.Position().x, 30 * 0.25f, 1e-4f);
    EXPECT_TRUE(h.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(BothClasses, CameraFollowing, ::testing::Values("CameraFollow", "CameraFollowTutorial"));

// The scene leaves out the target field. The camera must report this once, under its object's and
// class's names, and stay at its starting place instead of jumping to the offset.
TEST(CameraFollowing, AMissingTargetIsLoggedAndTheFrameGoesOn) {
    Harness h{RegisterForTests};
    h.Open(SceneText("S", {ObjectEntry("Camera", {ComponentEntry("CameraFollow", {{"offset", {0, 0, -10}}})}, {},
                                       {{"position", {4, 4}}})}));
    h.Step(1, 1.0 / 50.0);
    // An assertion, because the next line reads the first error and must not run on an empty list.
    ASSERT_EQ(h.Errors().size(), 1u);
    // Searching backwards from position 0 can match nowhere but at the start, so this checks the
    // message's prefix and leaves the rest open.
    EXPECT_EQ(h.Errors()[0].rfind("Camera: CameraFollow.", 0), 0u) << h.Errors()[0];
    EXPECT_EQ(h.At("Camera").transform.Position(), (Vec3{4, 4, 0}));
}

TEST(CameraFollowing, StaysWhereItIsOnceItsTargetIsDestroyed) {
    Harness h{RegisterForTests};
    h.Open(SceneText(
        "S",
        {ObjectEntry("Player", {}, {}, {{"position", {1, 2}}}),
         ObjectEntry("Camera", {ComponentEntry("CameraFollow", {{"target", "@Player"}, {"offset", {0, 0, -10}}})})}));
    // One frame with the target alive brings the camera to (1, 2, 0) + (0, 0, -10) = (1, 2, -10),
    // the place it must keep afterwards.
    h.Step(1, 1.0 / 50.0);
    h.At("Player").Destroy();
    h.Step(5, 1.0 / 50.0);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
    EXPECT_EQ(h.At("Camera").transform.Position(), (Vec3{1, 2, -10}));
}

// One run of the panning camera: where it starts, which arrows are held, for how many frames, and
// the x it must end at. The first field becomes the test's name, so it must be unique and made of
// letters and digits.
struct PanCase {
    const char* what;
    float startX;
    bool right;
    bool left;
    int frames;
    float endX;
};

class CameraPanning : public ::testing::TestWithParam<PanCase> {
protected:
    Harness h{RegisterForTests};
};

// Speed 10 and frames of 0.1 s: each held arrow moves the camera one unit per frame; limits at -5 and 5.
TEST_P(CameraPanning, MovesWhileInsideItsLimits) {
    const PanCase& c = GetParam();
    h.Open(SceneText(
        "S", {ObjectEntry("Camera",
                          {ComponentEntry("CamerController", {{"speed", 10}, {"clampLeft", -5}, {"clampRight", 5}})},
                          {}, {{"position", {c.startX, 1.0f, -10.0f}}})}));
    Input& input = *h.Rt().GetSystem<Input>();
    // The keys are set once before stepping and stay down for all frames of the case.
    input.SetKey(Key::Right, c.right);
    input.SetKey(Key::Left, c.left);
    h.Step(c.frames, 0.1);
    const Vec3 p = h.At("Camera").transform.Position();
    // x is a sum of speed times frame time, so it gets a few rounding steps of tolerance; y and z
    // must come through panning unchanged.
    EXPECT_FLOAT_EQ(p.x, c.endX);
    EXPECT_EQ(p.y, 1.0f);
    EXPECT_EQ(p.z, -10.0f);
}

// Each direction is tested against its own limit before moving, and the result is not clamped. At
// 5 with both arrows held, the right move is blocked and the left one gives 4. From 4.5 the first
// frame is still inside and goes to 5.5; the next two are blocked, so it ends at 5.5.
INSTANTIATE_TEST_SUITE_P(Cases, CameraPanning,
                         ::testing::Values(PanCase{"Right", 0, true, false, 1, 1},
                                           PanCase{"Left", 0, false, true, 1, -1},
                                           PanCase{"BothCancel", 0, true, true, 3, 0},
                                           PanCase{"NoKey", 2, false, false, 3, 2},
                                           PanCase{"RightAtClampRight", 5, true, false, 2, 5},
                                           PanCase{"LeftAtClampLeft", -5, false, true, 2, -5},
                                           PanCase{"BothAtClampRightMoveLeft", 5, true, true, 1, 4},
                                           PanCase{"BothAtClampLeftMoveRight", -5, true, true, 1, -4},
                                           PanCase{"OvershootsOnceThenStops", 4.5f, true, false, 3, 5.5f}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(CameraPanningLog, TheSpaceBarLogsTheStartingXEveryHeldFrame) {
    Harness h{RegisterForTests};
    h.Open(SceneText(
        "S", {ObjectEntry("Camera",
                          {ComponentEntry("CamerController", {{"speed", 10}, {"clampLeft", -50}, {"clampRight", 50}})},
                          {}, {{"position", {2.5, 0}}})}));
    Input& input = *h.Rt().GetSystem<Input>();
    // Drops whatever was logged while the scene opened, so that the list compared below holds the
    // lines of the stepped frames alone.
    h.Rt().GetLog().ClearCaptured();
    input.SetKey(Key::Right, true);
    input.SetKey(Key::Space, true);
    // Four frames with both keys held, then two with the right arrow alone: four log lines, but
    // six units of panning, from 2.5 to 8.5.
    h.Step(4, 0.1);
    input.SetKey(Key::Space, false);
    h.Step(2, 0.1);
    std::vector<std::string> lines;
    for (const auto& line : h.Rt().GetLog().Captured())
        lines.push_back(line.text);
    // The camera has moved on by a unit per frame, yet each line repeats 2.5: the value logged is
    // the start, not the current x.
    EXPECT_EQ(lines, (std::vector<std::string>{"2.5", "2.5", "2.5", "2.5"}));
    EXPECT_FLOAT_EQ(h.At("Camera").transform.Position().x, 8.5f);  // it panned six units meanwhile
}

}  // namespace
}  // namespace rt::testing
