// Contact and trigger events: who gets them, how often, and what hooks may do while they are delivered.
#include "platform/physics/physics_world.h"

#include "contact_recorder.h"
#include "harness.h"
#include "scene_json.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace rt::testing {
namespace {

// Gives each test a fresh harness whose registry knows ContactRecorder, so scenes can name it as a
// component.
class PhysicsEvents : public ::testing::Test {
protected:
    // Returns a reference into the live component, so the object must exist and carry a recorder,
    // and the reference must not be used after the object is destroyed.
    const std::vector<std::string>& Seen(const char* path) { return h.At(path).GetComponent<ContactRecorder>()->seen; }

    Harness h{RegisterContactRecorder};
};

TEST_F(PhysicsEvents, ABodyPassingThroughATriggerEntersItOnceAndBothObjectsHearOfIt) {
    h.Open(SceneText(
        "S", {ObjectEntry("Zone",
                          {ComponentEntry("BoxCollider2D", {{"size", {1, 1}}, {"isTrigger", true}}),
                           ComponentEntry("ContactRecorder")},
                          {}, {{"position", {0, 0}}}),
              ObjectEntry("Mover",
                          {ComponentEntry("Rigidbody2D", {{"gravityScale", 0}, {"velocity", {5, 0}}}),
                           ComponentEntry("BoxCollider2D", {{"size", {0.5, 0.5}}}), ComponentEntry("ContactRecorder")},
                          {}, {{"position", {-3, 0}}})}));
    // 100 steps of 1/50 s are 2 s, in which the mover goes 10 units, from -3 to about 7. It covers
    // 0.1 a step and overlaps the zone while its centre is between -0.75 and 0.75, about 15 steps,
    // yet each side may record one event only.
    h.Step(100, kStep);
    EXPECT_EQ(Seen("Zone"), (std::vector<std::string>{"trigger Mover"}));
    EXPECT_EQ(Seen("Mover"), (std::vector<std::string>{"trigger Zone"}));
    EXPECT_GT(h.At("Mover").transform.Position().x, 3.0f);  // a trigger does not push
}

TEST_F(PhysicsEvents, TwoBodiesMeetingBothGetTheContactWithOpposedNormals) {
    const auto mover = [](const std::string& name, int x, int velocity) {
        return ObjectEntry(name,
                           {ComponentEntry("Rigidbody2D", {{"gravityScale", 0}, {"velocity", {velocity, 0}}}),
                            ComponentEntry("BoxCollider2D"), ComponentEntry("ContactRecorder")},
                           {}, {{"position", {x, 0}}});
    };
    // The centres start 4 apart and close at 6 units a second, so the boxes are sure to meet
    // within the 50 steps, which make one second.
    h.Open(SceneText("S", {mover("Left", -2, 3), mover("Right", 2, -3)}));
    h.Step(50, kStep);
    EXPECT_EQ(Seen("Left"), (std::vector<std::string>{"contact Right"}));
    EXPECT_EQ(Seen("Right"), (std::vector<std::string>{"contact Left"}));
    const auto& left = *h.At("Left").GetComponent<ContactRecorder>();
    const auto& right = *h.At("Right").GetComponent<ContactRecorder>();
    // Each recorder gets the same contact with the normal pointing away from itself: Left sees
    // Right towards +x, and Right sees Left towards -x.
    EXPECT_NEAR(left.lastNormal.x, 1.0f, 1e-4f);
    EXPECT_NEAR(right.lastNormal.x, -1.0f, 1e-4f);
}

struct Reaction {
    const char* reaction;        // what the ground's recorder does on each event
    size_t bodiesAfterTheFrame;  // the ground and two boxes, less what the reaction removed
};

// Adds the reaction as a parameter to the fixture above, so every value runs as a test of its own
// with its own harness and scene.
class EventReaction : public PhysicsEvents, public ::testing::WithParamInterface<Reaction> {};

TEST_P(EventReaction, HooksMayDestroyOrSwitchOffObjectsWhileEventsAreDelivered) {
    // Both boxes overlap the ground, so both contacts begin in the first step and are delivered one after another.
    h.Open(SceneText(
        "S",
        {ObjectEntry("Ground", {ComponentEntry("BoxCollider2D", {{"size", {20, 1}}}),
                                ComponentEntry("ContactRecorder", {{"reaction", GetParam().reaction}})}),
         ObjectEntry("A",
                     {ComponentEntry("Rigidbody2D"), ComponentEntry("BoxCollider2D"),
                      ComponentEntry("ContactRecorder", {{"reaction", "destroy-self"}})},
                     {}, {{"position", {-2, 0.95}}}),
         ObjectEntry(
             "B", {ComponentEntry("Rigidbody2D"), ComponentEntry("BoxCollider2D"), ComponentEntry("ContactRecorder")},
             {}, {{"position", {2, 0.95}}})}));
    PhysicsWorld& world = *h.Rt().GetSystem<PhysicsWorld>();
    // A single step is enough for both contacts, so a reaction to the first event can remove an
    // object that a later event of the same delivery still concerns.
    h.Step(1, kStep);
    std::vector<std::string> all;
    for (const char* path : {"Ground", "A", "B"}) {
        GameObject* object = h.Rt().FindPath(path);
        // Destroyed objects are no longer found and their recorders went with them, so just the
        // surviving objects' notes are gathered. A is gone in every case, and the ground too under
        // "destroy-self".
        if (!object) continue;
        const auto& seen = object->GetComponent<ContactRecorder>()->seen;
        all.insert(all.end(), seen.begin(), seen.end());
    }
    // A note ends in "while-off" if its hook ran on an object already inactive or being destroyed.
    // None may, so events still due to such an object have to be dropped.
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const std::string& s) {
        return s.find("while-off") != std::string::npos;
    })) << ::testing::PrintToString(all);
    // Three bodies are made and A always goes. With no reaction the ground and B remain, 2;
    // "destroy-self" leaves B; "destroy-other" leaves the ground. "deactivate-other" also leaves
    // 1, because a switched-off object no longer counts as a body.
    EXPECT_EQ(world.BodyCount(), GetParam().bodiesAfterTheFrame);
    EXPECT_TRUE(h.Errors().empty()) << ::testing::PrintToString(h.Errors());
    // Further steps let the world run on without the removed bodies, so that anything still
    // referring to them has a chance to show up as an error.
    h.Step(5, kStep);
    EXPECT_TRUE(h.Errors().empty());
}

// Box A destroys itself on its first contact in every case.
INSTANTIATE_TEST_SUITE_P(Cases, EventReaction,
                         ::testing::Values(Reaction{"", 2}, Reaction{"destroy-self", 1}, Reaction{"destroy-other", 1},
                                           Reaction{"deactivate-other", 1}),
                         [](const auto& info) {
                             // GoogleTest wants a non-empty parameter name without dashes, so the
                             // empty reaction is called "none" and "destroy-self" becomes
                             // "destroyself".
                             std::string name = *info.param.reaction ? info.param.reaction : "none";
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace rt::testing
