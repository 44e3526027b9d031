// The tutorial enemies and the scene changes they drive: death thresholds, the progress key and counter, the
// second enemy's ceasefire, repeated deaths during the wait, unset references, the forwarding past finished
// tutorials and the hazard that restarts a tutorial.
#include "catalogue/damage.h"
#include "catalogue/prefs.h"
#include "enemies/enemy_brains.h"
#include "platform/storage/preferences.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "progress/saving_numbers.h"
#include "tutorial/playerr.h"
#include "tutorial/tutorial_enemy_health.h"

#include "tutorial_fixture.h"
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tutorial_test {
namespace {

// The object whose LoaderChecker forwards a finished tutorial to the loading scene.
nlohmann::json Gate() {
    return rt::testing::ObjectEntry("Gate", {rt::testing::ComponentEntry("LoaderChecker")});
}

// The shared fixture for the enemy, gate and hazard tests. The parameterised suites derive from it
// as well as from WithParamInterface, so they use the same helpers. An accessor may be used only
// when the scene the test wrote holds its object.
class TutorialEnemies : public ::testing::Test {
protected:
    Playerr& Player() { return *h.At("Player").GetComponent<Playerr>(); }
    // Finds the enemy's health through the common type, whichever of the two classes the scene
    // names.
    TutorialEnemyHealth& Health() { return *h.At("Enemy").GetComponent<TutorialEnemyHealth>(); }
    EnemyAIBrain& Brain() { return *h.At("Enemy").GetComponent<EnemyAIBrain>(); }
    // Damages the enemy directly, between frames and without physics, for scenes that have no
    // bullet.
    void Hit(int damage) { Health().TakeDamage(damage); }
    /// Lets the inactive shot over the enemy touch it in this frame's physics step.
    void Fire() {
        h.At("Bullet").SetActive(true);
        h.Step(1, kStep);
    }
    // An absent key gives nullopt, which tells "nothing stored" apart from a stored 0.
    [[nodiscard]] std::optional<int> StoredProgress() {
        if (!h.Rt().GetPrefs().HasKey(catalogue::kT12.key)) return std::nullopt;
        return h.Rt().GetPrefs().GetInt(catalogue::kT12.key, -1);
    }
    // Counts the enemy's shots by the name of root objects in the active scene. The test's own
    // projectile is called "Bullet" and so is not counted.
    [[nodiscard]] int Shots() {
        int count = 0;
        for (const rt::GameObject* root : h.Rt().Scenes().Active().Roots())
            count += root->name == "Shot" ? 1 : 0;
        return count;
    }

    rt::testing::Harness h{RegisterForTutorialTests};
};

TEST_F(TutorialEnemies, WithAnEmptyStoreTheFirstTutorialStaysUntilItsEnemyDiesThenTheSecondLoadsTwoSecondsLater) {
    WriteScene(h, catalogue::kTutorial1,
               rt::testing::Objects(TutorialPlayer(0), TutorialEnemy("EnemyTu"), ShotOnTheEnemy(20), Gate()));
    OpenTable(h, catalogue::kTutorial1);
    // Six seconds without a hit: time alone must neither change the scene nor store progress.
    h.Step(300, kStep);
    EXPECT_EQ(ActiveScene(h), catalogue::kTutorial1Name);
    EXPECT_EQ(StoredProgress(), std::nullopt);

    Fire();
    EXPECT_EQ(Health().startHealth, 0);
    EXPECT_EQ(StoredProgress(), catalogue::kTutorialFirstDone);
    EXPECT_EQ(Player().currentTlevel, 1);
    EXPECT_EQ(h.At("Progress").GetComponent<SavingNumbers>()->currentlevelT, 1);
    // Stopping one frame short and then taking one more pins the change to an exact frame, not
    // merely to some time within the wait.
    h.Step(kWaitFrames - 1, kStep);
    EXPECT_EQ(ActiveScene(h), catalogue::kTutorial1Name);
    h.Step(1, kStep);
    EXPECT_EQ(ActiveScene(h), catalogue::kTutorial2Name);
    h.Step(5, kStep);
    EXPECT_EQ(ActiveScene(h), catalogue::kTutorial2Name) << "one tutorial done does not forward";
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

// One shot at an enemy with 11 health. `progress` is compared only when `dies` is true; the
// surviving cases leave it at 0 and expect no key at all.
struct ThresholdCase {
    const char* healthClass;
    int damage;  // one shot's, from 11 health
    bool dies;
    int progress;            // stored under "t12" by the death
    std::string_view after;  // the active scene 2 s after the shot
};

class TutorialEnemyThresholds : public TutorialEnemies, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(TutorialEnemyThresholds, DieAtTheirClassThresholdFromAPlayersShot) {
    const ThresholdCase& c = GetParam();
    WriteScene(h, catalogue::kTutorial1,
               rt::testing::Objects(TutorialPlayer(0), TutorialEnemy(c.healthClass, 11), ShotOnTheEnemy(c.damage)));
    OpenTable(h, catalogue::kTutorial1);
    h.Step(1, kStep);
    Fire();
    EXPECT_EQ(Health().startHealth, 11 - c.damage);
    // The bar shows the health left after the shot: 11 - 9 = 2 for the weaker hit.
    EXPECT_FLOAT_EQ(h.At("Enemy/Bar/Slider").GetComponent<rt::Slider>()->Value(), 11.0f - c.damage);
    EXPECT_EQ(StoredProgress(), c.dies ? std::optional<int>(c.progress) : std::nullopt);
    EXPECT_EQ(Player().currentTlevel, c.dies ? 1 : 0);
    // Survivors are given the full wait too, which shows that their scene does not change late.
    h.Step(kWaitFrames, kStep);
    EXPECT_EQ(ActiveScene(h), c.after);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

// The cases lie on both sides of each class's threshold. EnemyHealthT2 dies with 11 - 10 = 1 left
// and lives with 2; EnemyTu lives with 1 left and dies at 0. The generated names combine class and
// damage, as in EnemyHealthT2Hit10, and must stay unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, TutorialEnemyThresholds,
    ::testing::Values(ThresholdCase{"EnemyHealthT2", 10, true, catalogue::kTutorialBothDone, catalogue::kLoadingName},
                      ThresholdCase{"EnemyHealthT2", 9, false, 0, catalogue::kTutorial1Name},
                      ThresholdCase{"EnemyTu", 10, false, 0, catalogue::kTutorial1Name},
                      ThresholdCase{"EnemyTu", 11, true, catalogue::kTutorialFirstDone, catalogue::kTutorial2Name}),
    [](const auto& info) { return std::string(info.param.healthClass) + "Hit" + std::to_string(info.param.damage); });

TEST_F(TutorialEnemies, TheSecondEnemyStopsFiringInTheFrameOfItsDeathTwoSecondsBeforeTheSceneChanges) {
    WriteScene(h, catalogue::kTutorial2,
               rt::testing::Objects(TutorialPlayer(1), TutorialEnemy("EnemyHealthT2"), ShotOnTheEnemy(20)));
    OpenTable(h, catalogue::kTutorial2);
    // Gives the enemy time to fire, so that the later silence means something.
    h.Step(30, kStep);
    ASSERT_GT(Shots(), 0) << "the enemy fires while alive";
    ASSERT_TRUE(Brain().shooti);

    Fire();
    EXPECT_FALSE(Brain().shooti);
    EXPECT_FALSE(h.At("Enemy/Gun").ActiveSelf());
    EXPECT_EQ(StoredProgress(), catalogue::kTutorialBothDone);
    EXPECT_EQ(Player().currentTlevel, 2);
    // Taken after the frame of the death, so a shot already in the scene does not count against
    // the ceasefire.
    const int shots = Shots();
    h.Step(kWaitFrames - 1, kStep);
    EXPECT_EQ(Shots(), shots);
    EXPECT_EQ(ActiveScene(h), catalogue::kTutorial2Name);
    h.Step(1, kStep);
    EXPECT_EQ(ActiveScene(h), catalogue::kLoadingName);
}

TEST_F(TutorialEnemies, HitsDuringTheWaitDieAgainAndTheFirstWaitToEndChangesTheScene) {
    // There is no shot object here; the test calls Hit itself to choose the frame of each death.
    WriteScene(h, catalogue::kTutorial2, rt::testing::Objects(TutorialPlayer(1), TutorialEnemy("EnemyHealthT2")));
    OpenTable(h, catalogue::kTutorial2);
    h.Step(1, kStep);
    Hit(20);
    h.Step(50, kStep);
    // With the key gone, finding it again after the next hit proves that the second death writes
    // it too.
    h.Rt().GetPrefs().DeleteKey(catalogue::kT12.key);
    // Health goes from 20 to 0 with the first hit and to -1 with this one. The counter rises at
    // both deaths, from 1 to 2 and then 3.
    Hit(1);
    EXPECT_EQ(Health().startHealth, -1);
    EXPECT_EQ(Player().currentTlevel, 3);
    EXPECT_EQ(StoredProgress(), catalogue::kTutorialBothDone) << "the key is written again";
    // Fifty frames of the first wait have passed, so this stops one short of its end. The wait
    // begun by the second hit would end 50 frames later, so the change in the next frame belongs
    // to the first.
    h.Step(kWaitFrames - 51, kStep);
    EXPECT_EQ(ActiveScene(h), catalogue::kTutorial2Name);
    h.Step(1, kStep);
    EXPECT_EQ(ActiveScene(h), catalogue::kLoadingName);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

// Which scene an enemy class is tried in, and what its death must still achieve when the enemy has
// no references set.
struct UnsetCase {
    const char* healthClass;
    int scene;  // opened
    int progress;
    std::string_view after;
};

class TutorialEnemyUnset : public TutorialEnemies, public ::testing::WithParamInterface<UnsetCase> {};

TEST_P(TutorialEnemyUnset, UnsetReferencesSkipOnlyTheirStep) {
    const UnsetCase& c = GetParam();
    // The last argument leaves the enemy's references unset. What needs them (the player's
    // counter, the ceasefire, the bar) must be skipped, while the health, the stored key and the
    // scene change work as usual.
    WriteScene(h, c.scene, rt::testing::Objects(TutorialPlayer(0), TutorialEnemy(c.healthClass, 20, false)));
    OpenTable(h, c.scene);
    h.Step(1, kStep);
    Hit(20);
    EXPECT_EQ(Health().startHealth, 0);
    EXPECT_EQ(StoredProgress(), c.progress);
    // The player is in the scene but the enemy holds no reference to it, so its counter keeps the
    // starting 0.
    EXPECT_EQ(Player().currentTlevel, 0);
    EXPECT_TRUE(Brain().shooti);
    EXPECT_TRUE(h.At("Enemy/Gun").ActiveSelf());
    EXPECT_FLOAT_EQ(h.At("Enemy/Bar/Slider").GetComponent<rt::Slider>()->Value(), 0.0f) << "the bar was never set";
    h.Step(kWaitFrames, kStep);
    EXPECT_EQ(ActiveScene(h), c.after);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Classes, TutorialEnemyUnset,
                         ::testing::Values(UnsetCase{"EnemyTu", catalogue::kTutorial1, catalogue::kTutorialFirstDone,
                                                     catalogue::kTutorial2Name},
                                           UnsetCase{"EnemyHealthT2", catalogue::kTutorial2,
                                                     catalogue::kTutorialBothDone, catalogue::kLoadingName}),
                         [](const auto& info) { return std::string(info.param.healthClass); });

// A stored progress value, with nullopt for a key that was never written, and whether the gate
// must then leave the tutorial.
struct GateCase {
    const char* name;
    std::optional<int> stored;
    bool forwards;
};

class LoaderCheckerGate : public TutorialEnemies, public ::testing::WithParamInterface<GateCase> {};

TEST_P(LoaderCheckerGate, ForwardsToTheLoadingSceneInTheFirstFrameOnceBothTutorialsAreDone) {
    const GateCase& c = GetParam();
    // Stored before the scene opens, because the gate decides in the first frame.
    if (c.stored) h.Rt().GetPrefs().SetInt(catalogue::kT12.key, *c.stored);
    WriteScene(h, catalogue::kTutorial1, {Gate()});
    OpenTable(h, catalogue::kTutorial1);
    h.Step(1, kStep);
    EXPECT_EQ(ActiveScene(h), c.forwards ? catalogue::kLoadingName : catalogue::kTutorial1Name);
    // Ten more frames show that the outcome is final: no late forwarding, and no way back from the
    // loading scene.
    h.Step(10, kStep);
    EXPECT_EQ(ActiveScene(h), c.forwards ? catalogue::kLoadingName : catalogue::kTutorial1Name);
}

// Forwarding starts at 2. The case with 3 shows that a higher value counts as done as well, which
// matters because a comparison for equality would pass the other four.
INSTANTIATE_TEST_SUITE_P(Cases, LoaderCheckerGate,
                         ::testing::Values(GateCase{"Missing", std::nullopt, false}, GateCase{"None", 0, false},
                                           GateCase{"FirstDone", 1, false}, GateCase{"BothDone", 2, true},
                                           GateCase{"Above", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HazardCase {
    int scene;
    const char* controller;  // the message component, wired to Canvas/Message (and the second's to the crate, ...)
    const char* firstMessage;
};

class TutorialHazard : public TutorialEnemies, public ::testing::WithParamInterface<HazardCase> {};

TEST_P(TutorialHazard, ThePlayersTouchRestartsTheActiveSceneFromItsFirstMessage) {
    const HazardCase& c = GetParam();
    using rt::testing::ComponentEntry;
    using rt::testing::ObjectEntry;
    // Both controllers get the text; only the second tutorial's also gets the three objects it
    // switches on.
    nlohmann::json messages{{"m_MyText", "@Canvas/Message:Text"}};
    if (std::string(c.controller) == "GameController")
        messages.update({{"wooden_Crate", "@Crate"}, {"fightS", "@Fighting"}, {"enemy", "@Foe"}});
    const auto off = [](const std::string& name) { return ObjectEntry(name, {}, {}, {{"active", false}}); };
    // The pit stands at x = 30, out of the player's reach, so nothing touches it until the test
    // moves the player there.
    const auto objects = rt::testing::Objects(
        TutorialPlayer(1),
        ObjectEntry("Pit", {ComponentEntry("BoxCollider2D"), ComponentEntry("TutorialDeadlySqaure")}, {},
                    {{"position", {30, 1.5}}}),
        off("Crate"), off("Fighting"), off("Foe"), ObjectEntry("Messages", {ComponentEntry(c.controller, messages)}));
    WriteScene(h, c.scene, objects);
    OpenTable(h, c.scene);
    // Eight seconds fall between the second tutorial's texts at 7 s and 10 s, so its message has
    // moved on and the crate is active. The first tutorial still shows its only text.
    h.Step(8 * 50, kStep);
    rt::Text& label = *h.At("Canvas/Message").GetComponent<rt::Text>();
    ASSERT_EQ(label.text, c.scene == catalogue::kTutorial2 ? "Check the wooden crate" : c.firstMessage);
    // The scene gives the counter 1; a 7 that turns back into 1 proves the player was built anew
    // and not just moved.
    Player().currentTlevel = 7;

    rt::GameObject& player = h.At("Player");
    player.transform.SetPosition(h.At("Pit").transform.Position());
    h.Step(1, kStep);  // the touch; the scene is built again at the end of the frame
    h.Step(1, kStep);
    EXPECT_EQ(ActiveScene(h), catalogue::kScenes[c.scene].name);
    // Looked up again, since `label` and `player` belong to the scene that the restart replaced.
    EXPECT_EQ(h.At("Canvas/Message").GetComponent<rt::Text>()->text, c.firstMessage);
    EXPECT_EQ(Player().currentTlevel, 1);
    // In the second tutorial the crate had been switched on by now, so finding it inactive shows
    // that the objects were reset too.
    EXPECT_FALSE(h.At("Crate").ActiveSelf());
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

// Each case is named after its scene, so a second case for the same scene would clash.
INSTANTIATE_TEST_SUITE_P(Scenes, TutorialHazard,
                         ::testing::Values(HazardCase{catalogue::kTutorial2, "GameController",
                                                      "Nice Job on the first tutorial"},
                                           HazardCase{catalogue::kTutorial1, "GameControllerT1", "Grab the gun"}),
                         [](const auto& info) { return std::string(catalogue::kScenes[info.param.scene].name); });

}  // namespace
}  // namespace tutorial_test
