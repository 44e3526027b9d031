// Scene loads (immediate, background, survivors), the scene-loaded event, searches, clones and static instances.
#include "platform/core/builtin.h"

#include "harness.h"
#include "scene_json.h"
#include "test_components.h"
#include <gtest/gtest.h>

namespace rt::testing {
namespace {

// Drives scene switches, object searches and clones through a runtime that is stepped frame by
// frame. The fixture opens scene A, which holds one object that survives loads and one that does
// not, while scene B waits in the table. A typical test asks for a load, steps, and then checks
// which objects, hooks and errors are left. Recorder keeps its journal and its `last` handle in
// statics, so they outlive a single test and tie the scenes of one test together.
class Scenes : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before Open, because creating the scene's Recorders already writes hooks to
        // the journal.
        Recorder::journal.clear();
        h.WriteScene("a.json",
                     SceneText("A", {ObjectEntry("Keeper", {ComponentEntry("SurviveSceneLoads"),
                                                            ComponentEntry("Recorder", {{"id", "keeper"}})}),
                                     ObjectEntry("Plain", {ComponentEntry("Recorder", {{"id", "plain"}, {"value", 7}})},
                                                 {}, {{"tag", "Thing"}})}));
        h.WriteScene("b.json", SceneText("B", {ObjectEntry("Fresh", {}, {}, {{"tag", "Thing"}})}));
        h.Rt().Scenes().SetTable({{0, "A", "a.json"}, {1, "B", "b.json"}});
        // Plain's Recorder is created after Keeper's, so `last` refers to Plain's from here on.
        // The static instance tests depend on that order.
        h.Rt().Scenes().Open(0);
    }
    Harness h{RegisterTestComponents};
};

TEST_F(Scenes, ALoadKeepsTheSurvivorsAndEndsTheRest) {
    std::vector<std::pair<int, std::string>> loaded;
    h.Rt().Scenes().OnSceneLoaded([&](int index, const std::string& name) { loaded.emplace_back(index, name); });
    h.Rt().Scenes().LoadScene(1);
    EXPECT_EQ(h.Rt().Scenes().Active().Name(), "A") << "an immediate load switches at the end of the frame";
    h.Step();
    EXPECT_EQ(h.Rt().Scenes().Active().Name(), "B");
    EXPECT_NE(h.Rt().FindByName("Keeper"), nullptr);
    EXPECT_EQ(h.Rt().FindByName("Plain"), nullptr);
    EXPECT_NE(h.Rt().FindByName("Fresh"), nullptr);
    EXPECT_EQ(loaded, (std::vector<std::pair<int, std::string>>{{1, "B"}}));
    EXPECT_NE(std::find(Recorder::journal.begin(), Recorder::journal.end(), "plain.OnDestroy"),
              Recorder::journal.end());
}

// A kept handle changes its component while it lives; once the scene has ended, a change through it is an error that
// names the component and its object, logged as any frame error, and the last values stay as they were.
TEST_F(Scenes, AStaticInstanceOfAnEndedSceneRefusesChangesAndNamesItself) {
    // `seen` is static as well and could still hold values from an earlier test.
    Changer::seen.clear();
    const nlohmann::json scene = {{"name", "C"},
                                  {"objects",
                                   {ObjectEntry("Writer", {ComponentEntry("Changer", {{"amount", 5}})}),
                                    ObjectEntry("After", {ComponentEntry("Probe")})}}};
    h.WriteScene("c.json", scene.dump());
    h.Rt().Scenes().SetTable({{0, "A", "a.json"}, {1, "B", "b.json"}, {2, "C", "c.json"}});
    h.At("Plain").AddComponent<Changer>();  // changes the live Recorder: no error
    h.Step();
    EXPECT_EQ(Recorder::last->value, 12);
    EXPECT_TRUE(h.Errors().empty());

    h.Rt().Scenes().LoadScene(2);
    // Plain's value started at 7; the first step made it 12, and this one adds 5 again before the
    // switch, giving 17.
    h.Step();  // the switch: Plain's own Changer runs once more before its scene ends
    // Get still returns the component after its scene has ended, so the raw pointer can be used to
    // read the last values. Scene C has no Recorder and Keeper is not created again, so `last` has
    // not moved on.
    const Recorder* plain = Recorder::last.Get();
    ASSERT_EQ(plain->id, "plain");
    ASSERT_FALSE(Recorder::last.Alive());
    EXPECT_EQ(plain->value, 17);
    EXPECT_TRUE(h.Errors().empty());
    // Drops the values read while Plain was alive, so that only Writer's reads are compared below.
    Changer::seen.clear();
    const int framesBefore = Probe::probe->frames;
    h.Step(2);
    // Changer reads through the handle before it calls Live(), so each of the two frames records
    // 17 and only then fails.
    EXPECT_EQ(Changer::seen, (std::vector<int>{17, 17})) << "its last values are still read";
    EXPECT_EQ(plain->value, 17) << "and nothing changed them";
    const std::string refused =
        "Writer: Changer.OnFrame: kept Recorder of Plain was destroyed with its scene: its last values can be read, "
        "not changed";
    EXPECT_EQ(h.Errors(), (std::vector<std::string>{refused, refused}));
    // Probe sits on an object listed after Writer, so its count also shows that an error in one
    // component does not stop the others.
    EXPECT_EQ(Probe::probe->frames, framesBefore + 2) << "the frame goes on after the refusal";
}

TEST_F(Scenes, AStaticInstanceReadsItsLastFieldsAfterItsSceneEnded) {
    Recorder* plain = h.At("Plain").GetComponent<Recorder>();
    ASSERT_EQ(Recorder::last.Get(), plain);
    // Differs from the 7 in the scene file, so the later read must come from the ended instance
    // itself.
    plain->value = 42;
    h.Rt().Scenes().LoadScene(1);
    h.Step();
    EXPECT_FALSE(Recorder::last.Alive());
    EXPECT_EQ(Recorder::last->value, 42);
    // Only the component's own fields outlive the scene; asking for its object throws.
    EXPECT_THROW((void)Recorder::last->GetObject(), MissingReference);
    // Reaches `last` because RegisterTestComponents lists it with RT_STATIC.
    h.Rt().GetRegistry().ResetStatics();
    EXPECT_FALSE(Recorder::last.IsSet());
}

TEST_F(Scenes, BackgroundLoadReportsProgressHoldsAtNinetyPercentThenSwitches) {
    auto load = h.Rt().Scenes().LoadSceneInBackground(1);
    std::vector<float> seen;
    // Progress is sampled before each step, so the last sample belongs to the frame before the
    // switch. The limit of 20 frames keeps a load that never finishes from hanging the test.
    for (int frame = 0; frame < 20 && !load->IsDone(); ++frame) {
        seen.push_back(load->Progress());
        EXPECT_EQ(h.Rt().Scenes().Active().Name(), "A");
        h.Step();
    }
    ASSERT_TRUE(load->IsDone());
    EXPECT_FALSE(load->Failed());
    EXPECT_FLOAT_EQ(load->Progress(), 1.0f);
    EXPECT_EQ(h.Rt().Scenes().Active().Name(), "B");
    ASSERT_GE(seen.size(), 3u);
    EXPECT_FLOAT_EQ(seen.back(), 0.9f) << "the last frame before the switch shows 0.9";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST_F(Scenes, ABrokenSceneFailsTheLoadAndTheOldSceneStays) {
    // Replaces the file after the table was set, which works because the scene is read when it is
    // loaded.
    h.WriteScene("b.json", SceneText("B", {ObjectEntry("X", {ComponentEntry("Nope")})}));
    auto load = h.Rt().Scenes().LoadSceneInBackground(1);
    h.Step(5);
    EXPECT_TRUE(load->Failed());
    EXPECT_EQ(h.Rt().Scenes().Active().Name(), "A");
    // Five frames yield one error: the failure is reported once, not on every step.
    ASSERT_EQ(h.Errors().size(), 1u);
    EXPECT_NE(h.Errors()[0].find("unknown component Nope"), std::string::npos);
}

TEST_F(Scenes, SearchesFindActiveObjectsByExactName) {
    h.WriteScene("c.json",
                 SceneText("C", {ObjectEntry("Shoot Joystick "), ObjectEntry("Hidden", {}, {}, {{"active", false}}),
                                 ObjectEntry("Twin", {}, {}, {{"tag", "T"}})}));
    // Opens a file that is not in the table and takes effect at once, so no step is needed before
    // the searches.
    h.Rt().Scenes().OpenFile(h.Content() / "scenes" / "c.json");
    EXPECT_NE(h.Rt().FindByName("Shoot Joystick "), nullptr);
    // The stored name ends in a space, and the search does not trim it.
    EXPECT_EQ(h.Rt().FindByName("Shoot Joystick"), nullptr);
    EXPECT_EQ(h.Rt().FindByName("hidden"), nullptr);
    EXPECT_EQ(h.Rt().FindByName("Hidden"), nullptr) << "an inactive object is not found by name";
    EXPECT_NE(h.Rt().FindPath("Hidden"), nullptr) << "but a path reaches it";
    EXPECT_NE(h.Rt().FindByTag("T"), nullptr);
    // Scene C has no Recorder of its own, so a hit proves that Keeper came along.
    EXPECT_NE(h.Rt().FindFirstActive<Recorder>(), nullptr) << "the survivor's recorder";
}

TEST_F(Scenes, ACloneIsCreatedBeforeTheCallReturnsAndPointsIntoItself) {
    h.WriteTemplate("Pair",
                    ObjectEntry("Pair", {ComponentEntry("Recorder", {{"id", "pair"}, {"target", "@Pair/Half"}})},
                                {ObjectEntry("Half", {}, {}, {{"position", {1, 0, 0}}})})
                        .dump());
    // Removes the hooks that Keeper and Plain logged while scene A opened.
    Recorder::journal.clear();
    GameObject& clone = h.Rt().Clone("Pair", {5, 2, 0}, 90.0f);
    // OnStart is absent: it does not run inside the Clone call.
    EXPECT_EQ(Recorder::journal, (std::vector<std::string>{"pair.OnCreate", "pair.OnEnable"}));
    auto* recorder = clone.GetComponent<Recorder>();
    ASSERT_TRUE(recorder->target);
    EXPECT_EQ(recorder->target.Get(), clone.FindChild("Half"));
    // Half sits at (1, 0) in Pair; turned by 90 degrees that is (0, 1), and adding (5, 2) gives
    // (5, 3).
    const Vec3 half = clone.FindChild("Half")->transform.Position();
    EXPECT_NEAR(half.x, 5.0f, 1e-5f);
    EXPECT_NEAR(half.y, 3.0f, 1e-5f);
}

TEST_F(Scenes, ATemplateThatPointsOutsideItselfFailsToCloneAndLeavesNothing) {
    // An object named Plain does exist in the open scene, so the clone fails because the reference
    // leaves the template, not because the name is unknown.
    h.WriteTemplate("Leaky", ObjectEntry("Leaky", {ComponentEntry("Recorder", {{"target", "@Plain"}})}).dump());
    const size_t before = h.Rt().Scenes().Active().Objects().size();
    EXPECT_THROW(h.Rt().Clone("Leaky", {}, 0.0f), LoadError);
    EXPECT_EQ(h.Rt().Scenes().Active().Objects().size(), before);
}

// Clones its own template when it starts, so each clone will in turn make another.
class SelfCloner : public Component {
public:
    Template self;
    void OnStart() override { GetRuntime().Clone(self, {}, 0.0f); }
};

TEST(Clone, ACloneMadeInOnStartStartsInTheNextFrame) {
    Harness h([](Registry& registry) { RT_COMPONENT(SelfCloner, RT_FIELD(self)); });
    h.Open(SceneText(
        "S", {TemplateEntry("Seed")},
        {{"templates", {{"Seed", ObjectEntry("Seed", {ComponentEntry("SelfCloner", {{"self", "template:Seed"}})})}}}}));
    // Seed starts in the first frame and adds a clone, which starts in the second, and so on: 1 +
    // 3 = 4 objects. If a clone started in the frame that made it, the chain would never end.
    h.Step(3);
    EXPECT_EQ(h.Rt().Scenes().Active().Objects().size(), 4u) << "one clone per frame, not a clone storm";
}

TEST_F(Scenes, TemplateNamesCannotLeaveTheTemplateFolder) {
    // Covers climbing out directly, an absolute path, climbing out from the middle (`a/../../b`
    // ends one level above the folder), a backslash and a trailing slash.
    for (const char* name : {"../scenes/a", "/etc/passwd", "a/../../b", "", "x\\y", "ok/"}) {
        EXPECT_THROW((void)h.Rt().FindTemplate(name), LoadError) << name;
    }
}

}  // namespace
}  // namespace rt::testing
