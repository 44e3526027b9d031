// World placement through parents: rotation, scale, mirroring and re-parenting.
#include "harness.h"
#include <gtest/gtest.h>

namespace rt::testing {
namespace {

TEST(Transform, ChildPlacementFollowsParentRotationAndScale) {
    Harness h;
    h.Open(R"({"name": "S", "objects": [{"name": "P", "position": [10, 0, 0], "rotation": 90, "scale": [2, 2, 1],
        "children": [{"name": "C", "position": [1, 0, 0], "rotation": 10}]}]})");
    Transform& c = h.At("P/C").transform;
    EXPECT_NEAR(c.Position().x, 10.0f, 1e-5f);
    EXPECT_NEAR(c.Position().y, 2.0f, 1e-5f);
    EXPECT_NEAR(c.Rotation(), 100.0f, 1e-4f);
    c.SetPosition(Vec3{0, 0, 0});
    EXPECT_NEAR(c.Position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(c.Position().y, 0.0f, 1e-5f);
}

TEST(Transform, NegativeScaleMirrorsTheRightDirection) {
    Harness h;
    h.Open(R"({"name": "S", "objects": [{"name": "P", "scale": [-1, 1, 1], "children": [{"name": "C"}]}]})");
    EXPECT_NEAR(h.At("P/C").transform.Right().x, -1.0f, 1e-6f);
}

TEST(Transform, ReparentingKeepsTheWorldPosition) {
    Harness h;
    h.Open(
        R"({"name": "S", "objects": [{"name": "A", "position": [3, 4, 0]}, {"name": "B", "position": [-1, 1, 0]}]})");
    GameObject& a = h.At("A");
    a.SetParent(&h.At("B"));
    EXPECT_EQ(a.Path(), "B/A");
    EXPECT_NEAR(a.transform.Position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(a.transform.localPosition.x, 4.0f, 1e-5f);
    a.SetParent(nullptr);
    EXPECT_EQ(a.Path(), "A");
    EXPECT_NEAR(a.transform.Position().y, 4.0f, 1e-5f);
}

}  // namespace
}  // namespace rt::testing
