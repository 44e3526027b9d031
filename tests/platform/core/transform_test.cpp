// World placement through parents: rotation, scale, mirroring and re-parenting.
#include "harness.h"
#include "scene_json.h"
#include <gtest/gtest.h>

#include <string>

namespace rt::testing {
namespace {

// Checks how local position, rotation and scale combine through parents into a world placement,
// and how that placement reacts to changes. The first tests each set up a small hierarchy and
// compare it with hand-worked numbers. The parameterised chain test reads a leaf's placement,
// changes something above it, and reads again, so a result remembered from the first read would
// fail. Here C's (1, 0) is scaled to (2, 0), turned to (0, 2) and moved to (10, 2).
TEST(Transform, ChildPlacementFollowsParentRotationAndScale) {
    Harness h;
    h.Open(SceneText("S", {ObjectEntry("P", {}, {ObjectEntry("C", {}, {}, {{"position", {1, 0, 0}}, {"rotation", 10}})},
                                       {{"position", {10, 0, 0}}, {"rotation", 90}, {"scale", {2, 2, 1}}})}));
    Transform& c = h.At("P/C").transform;
    EXPECT_NEAR(c.Position().x, 10.0f, 1e-5f);
    EXPECT_NEAR(c.Position().y, 2.0f, 1e-5f);
    EXPECT_NEAR(c.Rotation(), 100.0f, 1e-4f);
    // Sets a world position, so the parent's placement has to be undone: the local position that
    // lands on the origin is (0, 5).
    c.SetPosition(Vec3{0, 0, 0});
    EXPECT_NEAR(c.Position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(c.Position().y, 0.0f, 1e-5f);
}

TEST(Transform, NegativeScaleMirrorsTheRightDirection) {
    Harness h;
    h.Open(SceneText("S", {ObjectEntry("P", {}, {ObjectEntry("C")}, {{"scale", {-1, 1, 1}}})}));
    EXPECT_NEAR(h.At("P/C").transform.Right().x, -1.0f, 1e-6f);
}

TEST(Transform, ReparentingKeepsTheWorldPosition) {
    Harness h;
    h.Open(SceneText("S", {ObjectEntry("A", {}, {}, {{"position", {3, 4, 0}}}),
                           ObjectEntry("B", {}, {}, {{"position", {-1, 1, 0}}})}));
    GameObject& a = h.At("A");
    // By default the world position is kept and the local one recomputed: 3 - (-1) = 4 in x and 4
    // - 1 = 3 in y.
    a.SetParent(&h.At("B"));
    EXPECT_EQ(a.Path(), "B/A");
    EXPECT_NEAR(a.transform.Position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(a.transform.localPosition.x, 4.0f, 1e-5f);
    a.SetParent(nullptr);
    EXPECT_EQ(a.Path(), "A");
    EXPECT_NEAR(a.transform.Position().y, 4.0f, 1e-5f);
}

// A change to any transform above an object, written straight into its fields, moves the object.
struct ChainCase {
    const char* what;
    // A plain function pointer, so a case's lambda cannot capture and must reach its objects
    // through the harness.
    void (*change)(Harness& h);
    Vec2 expected;  // the leaf's world position after the change
};

class TransformChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(TransformChain, ALeafFollowsEveryChangeAboveIt) {
    Harness h;
    const auto at = [](const std::string& name, nlohmann::json position, std::vector<nlohmann::json> children = {}) {
        return ObjectEntry(name, {}, std::move(children), {{"position", std::move(position)}});
    };
    h.Open(SceneText("S", {at("R", {10, 0, 0}, {at("M", {1, 0, 0}, {at("L", {1, 0, 0})})}), at("Other", {0, 5, 0})}));
    GameObject& leaf = h.At("R/M/L");
    EXPECT_NEAR(leaf.transform.Position().x, 12.0f, 1e-5f);  // the placement is known before the change
    EXPECT_NEAR(leaf.transform.TransformPoint({0, 0}).x, 12.0f, 1e-5f);
    const ChainCase& c = GetParam();
    // Most cases assign a field directly and call no setter, so the reads below must notice the
    // change by themselves.
    c.change(h);
    const Vec3 p = leaf.transform.Position();
    EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
    // TransformPoint was also used before the change, so it is checked separately from Position.
    const Vec2 q = leaf.transform.TransformPoint({0, 0});
    EXPECT_NEAR(q.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(q.y, c.expected.y, 1e-4f);
}

// The leaf starts at 10 + 1 + 1 = 12. Turning the root swings the offset (2, 0) to (0, 2), giving
// (10, 2); scaling it by -2 gives 10 - 4 = 6. Re-parenting with false keeps M's local (1, 0), so
// the leaf lands at (0 + 1 + 1, 5).
INSTANTIATE_TEST_SUITE_P(
    Cases, TransformChain,
    ::testing::Values(
        ChainCase{"RootMoved", [](Harness& h) { h.At("R").transform.localPosition.y = 3.0f; }, {12, 3}},
        ChainCase{"RootTurned", [](Harness& h) { h.At("R").transform.localRotation = 90.0f; }, {10, 2}},
        ChainCase{"RootScaled", [](Harness& h) { h.At("R").transform.localScale.x = -2.0f; }, {6, 0}},
        ChainCase{"MiddleMoved", [](Harness& h) { h.At("R/M").transform.localPosition.x = 4.0f; }, {15, 0}},
        ChainCase{"MiddleReparented", [](Harness& h) { h.At("R/M").SetParent(&h.At("Other"), false); }, {2, 5}}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace rt::testing
