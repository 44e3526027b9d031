// Hook order, activation, destruction at the end of the frame, and exceptions thrown by hooks.
#include "harness.h"
#include "scene_json.h"
#include "test_components.h"
#include <gtest/gtest.h>

namespace rt::testing {
namespace {

// Builds small scenes from JSON text, steps frames by hand and compares the exact list of hook
// calls. Recorder components write lines such as "a.OnFrame" into one static journal shared by
// their instances, so it is emptied in SetUp, after the harness exists. The tests empty it again
// between phases, which leaves only the calls caused by the next action. Changes made between
// frames and the step that follows are checked separately, because some hooks run inside the call
// and others wait for the frame.
class Hooks : public ::testing::Test {
protected:
    void SetUp() override { Recorder::journal.clear(); }
    Harness h{RegisterTestComponents};
    std::vector<std::string>& journal = Recorder::journal;
};

TEST_F(Hooks, RunInOrderCreateEnableStartFrameDisableDestroy) {
    // B is inactive from the start, so it gets OnCreate but no OnEnable.
    h.Open(SceneText("S", {ObjectEntry("A", {ComponentEntry("Recorder", {{"id", "a"}})}),
                           ObjectEntry("B", {ComponentEntry("Recorder", {{"id", "b"}})}, {}, {{"active", false}})}));
    EXPECT_EQ(journal, (std::vector<std::string>{"a.OnCreate", "a.OnEnable", "b.OnCreate"}));
    journal.clear();
    h.Step(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.OnStart", "a.OnFrame", "a.OnFrame"}));
    journal.clear();
    // Destroy only marks A: it still gets a last OnFrame, and OnDisable and OnDestroy close that
    // frame. SetActive runs b.OnEnable inside the call, before any step.
    h.At("A").Destroy();
    h.At("B").SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"b.OnEnable"}));
    h.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"b.OnEnable", "b.OnStart", "a.OnFrame", "b.OnFrame", "a.OnDisable",
                                                 "a.OnDestroy"}));
    EXPECT_TRUE(h.Errors().empty());
}

TEST_F(Hooks, ComponentsSwitchedOnTogetherStartInTheOrderTheyWereCreated) {
    h.Open(SceneText("S", {ObjectEntry("A", {ComponentEntry("Recorder", {{"id", "a"}})}, {}, {{"active", false}}),
                           ObjectEntry("B", {ComponentEntry("Recorder", {{"id", "b"}})}),
                           ObjectEntry("C", {ComponentEntry("Recorder", {{"id", "c"}})}, {}, {{"active", false}}),
                           ObjectEntry("D", {ComponentEntry("Recorder", {{"id", "d"}})})}));
    // C is switched on before A, yet the expected starts run a, b, c: creation order decides, not
    // the order of activation.
    h.At("C").SetActive(true);
    h.At("A").SetActive(true);
    h.At("D").SetActive(false);  // switched off before its first frame: no start until it is back
    journal.clear();
    h.Step();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a.OnStart", "b.OnStart", "c.OnStart", "a.OnFrame", "b.OnFrame", "c.OnFrame"}));
    journal.clear();
    // Only d is new here, so a, b and c go straight to OnFrame without a second OnStart.
    h.At("D").SetActive(true);
    h.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"d.OnEnable", "d.OnStart", "a.OnFrame", "b.OnFrame", "c.OnFrame",
                                                 "d.OnFrame"}));
}

TEST_F(Hooks, ALookupThatFoundNoComponentFindsOneAddedAfterIt) {
    h.Open(SceneText("S", {ObjectEntry("A")}));
    GameObject& a = h.At("A");
    // The miss has to come first: a lookup that remembers its result must not go on answering null
    // after AddComponent.
    EXPECT_EQ(a.GetComponent<Recorder>(), nullptr);
    Recorder& added = a.AddComponent<Recorder>();
    EXPECT_EQ(a.GetComponent<Recorder>(), &added);
    EXPECT_EQ(a.GetComponent<Component>(), &added);
}

// The frame loop passes over objects without a frame hook: one that gains a component, one made after the first
// frames and one destroyed between them all keep their places in scene order.
TEST_F(Hooks, FramesReachObjectsThatGainAComponentOrAreMadeLaterInSceneOrder) {
    h.Open(R"({"name": "S", "objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Recorder", "id": "b"}]},
        {"name": "C"}]})");
    h.Step();
    // Components are added in the order C, A, D while the objects stand as A, B, C, D. Starts
    // follow the first order and frames the second. The ids are set only after AddComponent, so
    // the journal is cleared before the step.
    h.At("C").AddComponent<Recorder>().id = "c";
    h.At("A").AddComponent<Recorder>().id = "a";
    h.Rt().CreateObject("D").AddComponent<Recorder>().id = "d";
    h.At("B").Destroy();
    journal.clear();
    h.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"c.OnStart", "a.OnStart", "d.OnStart", "a.OnFrame", "b.OnFrame",
                                                 "c.OnFrame", "d.OnFrame", "b.OnDisable", "b.OnDestroy"}));
    h.Rt().CreateObject("E").AddComponent<Recorder>().id = "e";
    journal.clear();
    h.Step(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"e.OnStart", "a.OnFrame", "c.OnFrame", "d.OnFrame", "e.OnFrame",
                                                 "a.OnFrame", "c.OnFrame", "d.OnFrame", "e.OnFrame"}));
}

TEST_F(Hooks, SwitchingAParentOffSwitchesItsChildrenOffAndBackOn) {
    h.Open(SceneText("S", {ObjectEntry("P", {}, {ObjectEntry("C", {ComponentEntry("Recorder", {{"id", "c"}})})})}));
    journal.clear();
    h.At("P").SetActive(false);
    EXPECT_FALSE(h.At("P/C").ActiveInHierarchy());
    // The parent's switch changes only the child's state in the hierarchy; its own flag stays on,
    // which is how it comes back with P.
    EXPECT_TRUE(h.At("P/C").ActiveSelf());
    h.Step();
    // No frame ran before P went off, so c has not started yet and OnStart comes only after this
    // second OnEnable.
    h.At("P").SetActive(true);
    h.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"c.OnDisable", "c.OnEnable", "c.OnStart", "c.OnFrame"}));
}

TEST_F(Hooks, ADestroyedObjectIsFoundUntilItsFrameEnds) {
    h.Open(SceneText("S", {ObjectEntry("Target", {}, {ObjectEntry("Child")})}));
    h.At("Target").Destroy();
    EXPECT_NE(h.Rt().FindByName("Target"), nullptr);
    EXPECT_NE(h.Rt().FindByName("Child"), nullptr);
    h.Step();
    EXPECT_EQ(h.Rt().FindByName("Target"), nullptr);
    EXPECT_EQ(h.Rt().FindByName("Child"), nullptr);
}

TEST_F(Hooks, AThrowingHookIsLoggedWithObjectAndComponentAndTheFrameGoesOn) {
    h.Open(SceneText("S", {ObjectEntry("Bad", {ComponentEntry("Recorder", {{"id", "bad"}, {"throwIn", "OnFrame"}})}),
                           ObjectEntry("Good", {ComponentEntry("Recorder", {{"id", "good"}})})}));
    journal.clear();
    h.Step(2);
    // Bad throws in both frames, giving two errors: a throw neither switches the component off nor
    // keeps Good from its frame.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "good.OnFrame"), 2);
    ASSERT_EQ(h.Errors().size(), 2u);
    EXPECT_EQ(h.Errors()[0], "Bad: Recorder.OnFrame: boom in bad");
}

TEST_F(Hooks, FollowingAnEmptyReferenceThrowsIntoTheLogNotTheGame) {
    h.Open(SceneText(
        "S", {ObjectEntry("A", {ComponentEntry("Recorder", {{"id", "a"}, {"target", "@B"}})}), ObjectEntry("B")}));
    auto* recorder = h.At("A").GetComponent<Recorder>();
    ASSERT_TRUE(recorder->target);
    h.At("B").Destroy();
    h.Step();
    // The reference notices that B is gone: it tests false, and following it throws instead of
    // reaching a dead object.
    EXPECT_FALSE(recorder->target);
    EXPECT_THROW((void)recorder->target->name, MissingReference);
}

TEST(EmptyReference, NamesTheTypeAsWrittenInTheSource) {
    const auto messageOf = [](auto&& follow) -> std::string {
        try {
            follow();
        } catch (const MissingReference& e) {
            return e.what();
        }
        // Returned as text so that a missing throw shows up as a plain mismatch in the comparison
        // below.
        return "no throw";
    };
    const Ref<GameObject> object;
    const Ref<Recorder> recorder;
    EXPECT_EQ(messageOf([&] { (void)object->name; }),
              "reference is empty or its target was destroyed (rt::GameObject)");
    EXPECT_EQ(messageOf([&] { (void)recorder->value; }),
              "reference is empty or its target was destroyed (rt::testing::Recorder)");
}

TEST_F(Hooks, ComponentSwitchRunsEnableAndDisableAndStopsFrames) {
    h.Open(SceneText("S", {ObjectEntry("A", {ComponentEntry("Recorder", {{"id", "a"}})})}));
    h.Step();
    journal.clear();
    auto* recorder = h.At("A").GetComponent<Recorder>();
    recorder->SetEnabled(false);
    h.Step();
    // OnStart is missing from the expected list because it already ran in the first step;
    // switching back on repeats only OnEnable.
    recorder->SetEnabled(true);
    h.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.OnDisable", "a.OnEnable", "a.OnFrame"}));
}

}  // namespace
}  // namespace rt::testing
