// Bodies through the frame loop: falling and resting, teleports, switching objects off and on, layers, clones,
// scene switches and circle queries.
#include "platform/core/loader.h"
#include "platform/physics/box_collider2d.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody2d.h"

#include "contact_recorder.h"
#include "harness.h"
#include "scene_json.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

// Static ground 20 wide and 1 high, its top at y = 0.5.
const nlohmann::json kGround = ObjectEntry("Ground", {ComponentEntry("BoxCollider2D", {{"size", {20, 1}}})}, {},
                                           {{"layer", 8}, {"position", {0, 0}}});

// A falling unit box with a contact recorder at (x, y); `body` adds the body's fields.
nlohmann::json Box(const std::string& name, float x, float y, nlohmann::json body = nlohmann::json::object()) {
    return ObjectEntry(name,
                       {ComponentEntry("Rigidbody2D", std::move(body)),
                        ComponentEntry("BoxCollider2D", {{"size", {1, 1}}}), ComponentEntry("ContactRecorder")},
                       {}, {{"position", {x, y}}});
}

// Wraps the objects in a scene named Physics. Templates travel in the scene text beside the
// objects; without the second argument that section is an empty object.
std::string Scene(std::vector<nlohmann::json> objects, nlohmann::json templates = nlohmann::json::object()) {
    return SceneText("Physics", std::move(objects), {{"templates", std::move(templates)}});
}

// Googletest builds a new fixture for each test, so bodies, layer switches and logged errors from
// one test do not reach the next.
class Physics : public ::testing::Test {
protected:
    // The system pointer is dereferenced unchecked, as is the component in BodyOf: ask BodyOf just
    // for objects whose entry has a Rigidbody2D.
    PhysicsWorld& World() { return *h.Rt().GetSystem<PhysicsWorld>(); }
    Vec3 PositionOf(const char* path) { return h.At(path).transform.Position(); }
    Rigidbody2D& BodyOf(const char* path) { return *h.At(path).GetComponent<Rigidbody2D>(); }

    Harness h{RegisterContactRecorder};
};

TEST_F(Physics, ABoxDroppedOntoGroundComesToRestOnIt) {
    h.Open(Scene({kGround, Box("Box", 0, 5)}));
    // Three seconds, at 50 steps to the second. The box has 4 units to fall: its centre starts at
    // 5 and rests at 1.0, the ground's top (0.5) plus half the box's height (0.5).
    h.Step(150, kStep);
    // Box2D keeps shapes a skin's width (about 0.015) apart.
    EXPECT_NEAR(PositionOf("Box").y, 1.0f, 0.03f);
    EXPECT_NEAR(PositionOf("Box").x, 0.0f, 1e-4f);
    // Compared without a tolerance, so the body must have come to a full stop; a small leftover
    // jitter would fail. The field and the getter have to agree on it.
    EXPECT_EQ(BodyOf("Box").velocity, (Vec2{0, 0}));
    EXPECT_EQ(BodyOf("Box").Velocity(), (Vec2{0, 0}));
    // It touched the ground once, from above: the normal points from the box down to the ground.
    const auto& box = *h.At("Box").GetComponent<ContactRecorder>();
    // The whole list is compared, so a bounce that reported a second contact would fail here.
    EXPECT_EQ(box.seen, (std::vector<std::string>{"contact Ground"}));
    EXPECT_NEAR(box.lastNormal.y, -1.0f, 1e-4f);
    EXPECT_TRUE(h.Errors().empty());
}

TEST_F(Physics, BodyFieldsShapeTheMotion) {
    // The three boxes stay clear of each other for the whole run, so a collision can't disturb the
    // distances checked below.
    h.Open(Scene({Box("Floating", 0, 0, {{"gravityScale", 0}, {"velocity", {2, 0}}}),
                  Box("Kinematic", 0, 10, {{"bodyType", "kinematic"}, {"velocity", {0, -1}}}),
                  Box("Pinned", 5, 5, {{"bodyType", "static"}})}));
    h.Step(50, kStep);  // one second
    // 2 units per second for one second. With gravityScale 0 the height must not change either.
    EXPECT_NEAR(PositionOf("Floating").x, 2.0f, 1e-3f);
    EXPECT_NEAR(PositionOf("Floating").y, 0.0f, 1e-6f);
    // The kinematic body follows its own velocity and gravity adds nothing: 10 - 1 × 1 = 9.
    EXPECT_NEAR(PositionOf("Kinematic").y, 9.0f, 1e-3f);
    EXPECT_EQ(PositionOf("Pinned"), (Vec3{5, 5, 0}));
    // Game code writes the fields directly; the next step follows them.
    BodyOf("Floating").velocity = {0, 3};
    // Changing the type of a body that is already in the world must be picked up by the next step.
    // Gravity then gives it a downward speed, which the step writes back to the velocity field.
    BodyOf("Pinned").bodyType = BodyType::Dynamic;
    h.Step(1, kStep);
    EXPECT_NEAR(BodyOf("Floating").Velocity().y, 3.0f, 1e-5f);
    EXPECT_LT(BodyOf("Pinned").velocity.y, 0.0f);
}

TEST_F(Physics, SettingAPositionTeleportsTheBody) {
    // No gravity, so the sideways speed of 1 is the sole cause of movement and the result after
    // the jump can be worked out exactly.
    h.Open(Scene({kGround, Box("Box", 0, 3, {{"gravityScale", 0}, {"velocity", {1, 0}}})}));
    h.Step(1, kStep);
    // Written through the transform and not the body: the next step has to notice the change and
    // move the body there before simulating.
    h.At("Box").transform.SetPosition(Vec2{40, 7});
    h.At("Ground").transform.SetPosition(Vec2{40, 0});  // a static body moves too
    h.Step(1, kStep);
    // The body kept its velocity through the jump.
    EXPECT_NEAR(PositionOf("Box").x, 40.0f + 1.0f * kStep, 1e-4f);
    EXPECT_NEAR(PositionOf("Box").y, 7.0f, 1e-5f);
    // The old places must be empty in the queries too. The ground now spans x 30..50, so even the
    // small circle at the origin, once in its middle, finds nothing.
    EXPECT_EQ(World().OverlapCircle({0, 3}, 0.6f), nullptr);
    EXPECT_EQ(World().OverlapCircle({0, 0}, 0.1f), nullptr);
    // Addresses are compared, so the hit must be this very object and not one like it.
    EXPECT_EQ(&World().OverlapCircle({40, 7}, 0.1f)->GetObject(), &h.At("Box"));
    EXPECT_EQ(&World().OverlapCircle({40, 0}, 0.1f)->GetObject(), &h.At("Ground"));
}

TEST_F(Physics, ASwitchedOffObjectLeavesTheWorldAndComesBackWhenSwitchedOn) {
    h.Open(Scene({kGround, Box("Box", 0, 3)}));
    ASSERT_EQ(World().BodyCount(), 2u);
    h.At("Ground").SetActive(false);
    // No step has run since the switch: the body leaves the world within SetActive itself.
    EXPECT_EQ(World().BodyCount(), 1u);
    h.Step(60, kStep);
    // The ground's underside was at -0.5. A centre below -1 puts the box's top below that, so the
    // whole box has passed through.
    EXPECT_LT(PositionOf("Box").y, -1.0f);  // fell through where the ground was
    EXPECT_TRUE(h.At("Box").GetComponent<ContactRecorder>()->seen.empty());

    // A teleport keeps the velocity, so the speed gathered in the fall has to be cleared as well;
    // otherwise the box would start its second drop already moving fast.
    h.At("Box").transform.SetPosition(Vec2{0, 3});
    BodyOf("Box").SetVelocity({0, 0});
    h.At("Ground").SetActive(true);
    EXPECT_EQ(World().BodyCount(), 2u);
    h.Step(100, kStep);
    EXPECT_NEAR(PositionOf("Box").y, 1.0f, 0.03f);

    // A switched-off body keeps its velocity for when it comes back.
    BodyOf("Box").gravityScale = 0.0f;
    // No step runs between here and the last check, so the velocity can be compared exactly:
    // neither gravity nor a contact has had a chance to change it.
    BodyOf("Box").SetVelocity({0, 4});
    h.At("Box").SetActive(false);
    EXPECT_FALSE(BodyOf("Box").IsSimulated());
    h.At("Box").SetActive(true);
    EXPECT_EQ(BodyOf("Box").Velocity(), (Vec2{0, 4}));
}

TEST_F(Physics, LayersSwitchedApartPassThroughEachOther) {
    // Box leaves the layer out, so it is added to the finished entry before the scene is built.
    nlohmann::json ghost = Box("Ghost", 0, 3);
    ghost["layer"] = 9;
    h.Open(Scene({kGround, ghost}));
    EXPECT_TRUE(World().SetLayersCollide(8, 9, false));
    // Asked in the opposite order from the call above: the setting belongs to the pair, whichever
    // layer is named first.
    EXPECT_FALSE(World().LayersCollide(9, 8));
    // Layers are bits of a 32-bit mask, 0 to 31, so 32 is refused and the call reports it by
    // returning false.
    EXPECT_FALSE(World().SetLayersCollide(8, 32, false));
    h.Step(60, kStep);
    EXPECT_LT(PositionOf("Ghost").y, -1.0f);
    EXPECT_TRUE(h.At("Ghost").GetComponent<ContactRecorder>()->seen.empty());
    // Moving the object onto a layer that collides takes effect at the next step.
    h.At("Ghost").transform.SetPosition(Vec2{0, 3});
    // Layer 0 was not switched apart from the ground's layer 8. The fall speed is not cleared
    // here, so the box comes down faster than in a drop from rest and must still be stopped.
    h.At("Ghost").layer = 0;
    h.Step(100, kStep);
    EXPECT_NEAR(PositionOf("Ghost").y, 1.0f, 0.03f);
}

TEST_F(Physics, ACloneCollidesInItsFirstPhysicsStep) {
    nlohmann::json crateTemplate = Box("Crate", 0, 0);
    // The template carries no position of its own; the place of the crate comes from the Clone
    // call.
    crateTemplate.erase("position");
    h.Open(Scene({kGround}, {{"Crate", crateTemplate}}));
    h.Step(1, kStep);
    GameObject& crate = h.Rt().Clone("Crate", {3, 0.9f, 0}, 0);  // overlapping the ground's top
    // The clone's body is in the world as soon as Clone returns, before a step has run. The
    // template itself adds no body: the count is the ground plus this one crate.
    EXPECT_EQ(World().BodyCount(), 2u);
    h.Step(1, kStep);
    // The crate's underside starts at 0.9 - 0.5 = 0.4, which is 0.1 below the ground's top, so a
    // contact exists from the start and one step must be enough to report it.
    EXPECT_EQ(crate.GetComponent<ContactRecorder>()->seen, (std::vector<std::string>{"contact Ground"}));
    EXPECT_GT(crate.transform.Position().y, 0.9f);  // pushed out of the ground
}

TEST_F(Physics, SurvivorsKeepTheirBodiesAcrossASceneSwitch) {
    // Written before the first scene opens, so that the file is there when the switch below asks
    // for it by name.
    h.WriteScene("next.json", Scene({kGround}));
    h.Open(Scene({kGround, ObjectEntry("Keeper",
                                       {ComponentEntry("SurviveSceneLoads"),
                                        ComponentEntry("Rigidbody2D", {{"gravityScale", 0}, {"velocity", {1, 0}}}),
                                        ComponentEntry("BoxCollider2D", {{"size", {1, 1}}})},
                                       {}, {{"position", {0, 5}}})}));
    h.Step(5, kStep);
    // The switch has to be complete by the end of the step that follows, with the old ground's
    // body gone and the new one's added.
    h.Rt().Scenes().LoadSceneFile("next.json");
    h.Step(1, kStep);
    EXPECT_EQ(World().BodyCount(), 2u);  // the new ground and the survivor
    h.Step(5, kStep);
    // 5 + 1 + 5 steps at speed 1 give 11 × 0.02 = 0.22. The step that carries out the switch
    // counts as well, so the survivor may not lose a step or start over.
    EXPECT_NEAR(PositionOf("Keeper").x, 11 * kStep, 1e-4f);
    EXPECT_EQ(BodyOf("Keeper").Velocity(), (Vec2{1, 0}));
    EXPECT_TRUE(h.Errors().empty());
}

// One query and whether it should hit. In the mask, bit n stands for layer n; the ground's is bit
// 8. The text in what becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
struct CircleCase {
    const char* what;
    Vec2 center;
    float radius;
    uint32_t mask;
    bool found;
};

class CircleQuery : public Physics, public ::testing::WithParamInterface<CircleCase> {};

TEST_P(CircleQuery, MeasuresToTheShapesOutline) {
    // The ground spans x -10..10 and y -0.5..0.5 on layer 8.
    h.Open(Scene({kGround}));
    const CircleCase& c = GetParam();
    // Goes through the static function that takes the runtime, where the other tests ask the world
    // directly.
    Collider* hit = Physics2D::OverlapCircle(h.Rt(), c.center, c.radius, LayerMask{c.mask});
    EXPECT_EQ(hit != nullptr, c.found);
    if (hit) {
        EXPECT_EQ(&hit->GetObject(), &h.At("Ground"));
    }
}

// Distances run from the circle's centre to the nearest point of the box. From y = 1.4 to the top
// at 0.5 is 0.9, within radius 1; from 1.6 it is 1.1. The corner case is 0.75 away on both axes,
// so a test of each axis alone would call it a hit, but the diagonal is about 1.06. A centre
// inside the box hits at a tiny radius, while a negative radius finds nothing even there.
INSTANTIATE_TEST_SUITE_P(Cases, CircleQuery,
                         ::testing::Values(CircleCase{"NearestPointAt0_9", {0, 1.4f}, 1.0f, 1u << 8, true},
                                           CircleCase{"NearestPointAt1_1", {0, 1.6f}, 1.0f, 1u << 8, false},
                                           CircleCase{"BeyondTheEndAt0_9", {10.9f, 0}, 1.0f, 1u << 8, true},
                                           CircleCase{"BeyondTheEndAt1_1", {11.1f, 0}, 1.0f, 1u << 8, false},
                                           CircleCase{"CornerDiagonalAt1_06", {10.75f, 1.25f}, 1.0f, 1u << 8, false},
                                           CircleCase{"CentreInside", {3, 0}, 0.01f, 1u << 8, true},
                                           CircleCase{"LayerNotInMask", {0, 1.4f}, 1.0f, ~(1u << 8), false},
                                           CircleCase{"NegativeRadius", {0, 0}, -1.0f, ~0u, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Physics, OverlapCircleAllFindsEveryShapeOnTheMaskedLayers) {
    h.Open(Scene({kGround,
                  ObjectEntry("Zone", {ComponentEntry("BoxCollider2D", {{"size", {1, 1}}, {"isTrigger", true}})}, {},
                              {{"layer", 3}, {"position", {0, 1.5}}}),
                  ObjectEntry("Far", {ComponentEntry("BoxCollider2D")}, {}, {{"position", {0, 9}}})}));
    // The circle reaches from y 0.4 to 1.6: it dips below the ground's top at 0.5 and crosses the
    // trigger's lower edge at 1.0. Without a mask argument both layers, 8 and 3, are searched.
    EXPECT_EQ(World().OverlapCircleAll({0, 1}, 0.6f).size(), 2u);  // ground and trigger, not Far
    const auto groundOnly = World().OverlapCircleAll({0, 1}, 0.6f, LayerMask{1u << 8});
    // Stops the test on a wrong count, so the index below is not used on an empty list.
    ASSERT_EQ(groundOnly.size(), 1u);
    EXPECT_EQ(&groundOnly[0]->GetObject(), &h.At("Ground"));
}

TEST_F(Physics, AnUnknownBodyTypeFailsTheLoadNamingTheField) {
    // An exception of another type is not caught here, and googletest then reports the test as
    // failed. The message must give the object, the component's field and the refused value.
    try {
        h.Open(Scene({ObjectEntry("Odd", {ComponentEntry("Rigidbody2D", {{"bodyType", "floaty"}})})}));
        FAIL() << "the load went through";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("Odd: Rigidbody2D.bodyType"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("floaty"), std::string::npos) << e.what();
    }
}

// One box query and the names it should return. The list must be written in sorted order, because
// the test sorts what it finds before comparing.
struct BoundsCase {
    const char* what;
    Vec2 lower;
    Vec2 upper;
    std::vector<std::string> found;  // object names, sorted
};

class BoundsQuery : public Physics, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(BoundsQuery, FindsTheShapesWhoseBoxesOverlap) {
    // The ground spans x -10..10, y -0.5..0.5; the box stands at x 30, y 0.5..1.5; a trigger at x -30.
    h.Open(Scene({kGround, Box("Box", 30, 1, {{"bodyType", "static"}}),
                  ObjectEntry("Trigger", {ComponentEntry("BoxCollider2D", {{"size", {2, 2}}, {"isTrigger", true}})}, {},
                              {{"position", {-30, 0}}})}));
    const BoundsCase& c = GetParam();
    std::vector<std::string> names;
    for (const Collider* collider : World().BoundsOverlapping(c.lower, c.upper))
        names.push_back(collider->GetObject().name);
    // The query's order is not part of what is tested, so the names are sorted first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.found);
}

// The gap case asks for x 12..28, between the ground's end at 10 and the box's left side at 29.5.
// The edge case overlaps the last 0.1 of the ground. A box with its corners swapped finds nothing
// although it lies around the origin, where the ground is, and a corner that is not a number also
// gives an empty result.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundsQuery,
    ::testing::Values(BoundsCase{"Everything", {-1e9f, -1e9f}, {1e9f, 1e9f}, {"Box", "Ground", "Trigger"}},
                      BoundsCase{"RightOfTheGround", {10.5f, -1e9f}, {1e9f, 1e9f}, {"Box"}},
                      BoundsCase{"TheGroundsEdge", {9.9f, 0}, {10.1f, 0.1f}, {"Ground"}},
                      BoundsCase{"AGapBetween", {12, -5}, {28, 5}, {}},
                      BoundsCase{"TriggersCount", {-31, -1}, {-29, 1}, {"Trigger"}},
                      BoundsCase{"UpsideDownBox", {1, 1}, {-1, -1}, {}},
                      BoundsCase{"NotANumber", {std::nanf(""), 0}, {1, 1}, {}}),
    [](const ::testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace rt::testing
