// Enemy health: death thresholds by class, the kill reward and count, the plain enemy's delayed end, the floating
// bar, kills counted once, and kills in scenes without a counter or player health.
#include "enemies/enemy_health_bar.h"
#include "enemies/enemy_health_behaviour.h"
#include "enemies/score_counter.h"
#include "hero/player_health_behaviour.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

#include "enemy_fixtures.h"
#include <gtest/gtest.h>

#include <string>

namespace enemies_test {
namespace {

// The test-name part for a damage: "Damage10", or "Heal5" for a negative one.
std::string DamageName(int damage) {
    // GoogleTest accepts only letters, digits and underscores in parameterised test names, so a
    // minus sign must not get through: -4 becomes "Heal4".
    return damage < 0 ? "Heal" + std::to_string(-damage) : "Damage" + std::to_string(damage);
}

// Each helper looks its object up again by path in the open scene instead of keeping a pointer, so
// it stays valid after a second scene is opened. The ones that dereference a component need the
// scene to hold it: Score() needs Counter(), PlayerHealthOf() needs Player("PlayerHealthM").
class EnemyHealthTest : public ::testing::Test {
protected:
    /// Opens a scene and runs its first frame (the health fills, the bar with it).
    template <class... Entries>
    void OpenAndStart(const Entries&... entries) {
        h.Open(Scene(entries...));
        h.Step(1);
    }
    // Goes through the damage interface the player's shots use, so the same call fits all the
    // health classes. Negative damage heals. EntryOf gives nullptr for an object without an entry,
    // so the target must have a health component.
    void Hit(const std::string& enemy, int damage) { EntryOf(h.At(enemy))->TakeDamage(damage); }
    // A killed enemy can still be found until its frame ends, so the tests run a frame between the
    // lethal hit and this query.
    [[nodiscard]] bool Gone(const std::string& path) { return h.Rt().FindPath(path) == nullptr; }
    // Asks for the common base class, which finds whichever health class the scene gave the enemy.
    EnemyHealthBehaviour& Health(const std::string& enemy) { return *h.At(enemy).GetComponent<EnemyHealthBehaviour>(); }
    int Score() { return h.At("Canvas/Score").GetComponent<ScoreCounter>()->score; }
    PlayerHealthM& PlayerHealthOf() { return *h.At("Player").GetComponent<PlayerHealthM>(); }
    rt::Slider& BarSlider(const std::string& enemy) { return *h.At(enemy + "/Bar/Slider").GetComponent<rt::Slider>(); }
    rt::Color BarColor(const std::string& enemy) {
        return h.At(enemy + "/Bar/Slider").GetComponent<rt::Image>()->color;
    }

    rt::testing::Harness h{RegisterAll};
};

struct ThresholdCase {
    const char* healthClass;
    catalogue::EnemySet set;
    int damage;  // taken from 11
    bool dies;
    bool hidesGun;
};

class EnemyHealthThresholds : public EnemyHealthTest, public ::testing::WithParamInterface<ThresholdCase> {};

// Everything about the kill except the removal is checked before the next frame: gun, score and
// heal must change inside TakeDamage itself. The Step then shows whether the enemy really goes.
TEST_P(EnemyHealthThresholds, DieAtTheirClassThresholdCountingTheKillAndHealingThePlayer) {
    const ThresholdCase& c = GetParam();
    OpenAndStart(Enemy(c.healthClass, "Enemy", 11), Counter(), Player("PlayerHealthM"));
    EXPECT_EQ(EntryOf(h.At("Enemy"))->DamageSet(), c.set);
    // Starts well below the player's cap of 40, so that the kill's 5 points show in full as 35.
    PlayerHealthOf().currentHealth = 30;
    // Fetched before the hit and read before the next Step, because the gun is a child of the
    // enemy and goes with it.
    rt::GameObject& gun = h.At("Enemy/Gun");
    Hit("Enemy", c.damage);
    EXPECT_EQ(Health("Enemy").startHealth, 11 - c.damage);
    EXPECT_EQ(gun.ActiveSelf(), !c.hidesGun);
    EXPECT_EQ(Score(), c.dies ? 1 : 0);
    EXPECT_EQ(PlayerHealthOf().currentHealth, c.dies ? 35 : 30);
    h.Step(1);
    EXPECT_EQ(Gone("Enemy"), c.dies);
    EXPECT_TRUE(h.Errors().empty());
}

// From 11 health, 10 damage leaves 1, which kills the easy and medium classes but not the hard and
// plain ones; 9 leaves 2, which the easy class survives. The hard class dies at 0 and leaves its
// gun showing. Damage of -4 gives 15, so healing may pass maxHealth.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnemyHealthThresholds,
    ::testing::Values(ThresholdCase{"EnemiHealthE", catalogue::EnemySet::Easy, 10, true, true},
                      ThresholdCase{"EnemiesHealthM", catalogue::EnemySet::Medium, 10, true, true},
                      ThresholdCase{"EnemeisHealthH", catalogue::EnemySet::Hard, 10, false, false},
                      ThresholdCase{"EnemyHealth", catalogue::EnemySet::Plain, 10, false, false},
                      ThresholdCase{"EnemiHealthE", catalogue::EnemySet::Easy, 9, false, false},
                      ThresholdCase{"EnemeisHealthH", catalogue::EnemySet::Hard, 11, true, false},
                      ThresholdCase{"EnemeisHealthH", catalogue::EnemySet::Hard, -4, false, false}),
    [](const auto& info) { return std::string(info.param.healthClass) + DamageName(info.param.damage); });

// The player's health before the kill, straight after the hit, and one frame later.
struct HealCase {
    int before;
    int afterKill;
    int nextFrame;
};

class EnemyKillHeal : public EnemyHealthTest, public ::testing::WithParamInterface<HealCase> {};

// The kill adds 5 without looking at the cap; the player's own frame brings the value down. From
// 38 it reads 43 after the hit and 40 after the Step. The scene has no counter, which must not
// stop the heal.
TEST_P(EnemyKillHeal, AddsFiveThatThePlayersNextFrameCapsAtForty) {
    const HealCase& c = GetParam();
    OpenAndStart(Enemy("EnemiesHealthM"), Player("PlayerHealthM"));
    PlayerHealthOf().currentHealth = c.before;
    Hit("Enemy", 20);
    EXPECT_EQ(PlayerHealthOf().currentHealth, c.afterKill);
    h.Step(1);
    EXPECT_EQ(PlayerHealthOf().currentHealth, c.nextFrame);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnemyKillHeal,
                         ::testing::Values(HealCase{30, 35, 35}, HealCase{38, 43, 40}, HealCase{40, 45, 40}),
                         [](const auto& info) { return "From" + std::to_string(info.param.before); });

TEST_F(EnemyHealthTest, ThreeKillsInAnyOrderCountThreeOnTheLabel) {
    OpenAndStart(Enemy("EnemiHealthE", "A", 20, -5), Enemy("EnemiHealthE", "B", 20, 0),
                 Enemy("EnemiHealthE", "C", 20, 5), Counter());
    // An order that differs from the scene's, so counting cannot depend on which enemy was created
    // first.
    for (const char* enemy : {"C", "A", "B"}) {
        // Through the operation controls and input scripts call.
        rt::Component& health = *h.At(enemy).GetComponent("EnemiHealthE");
        // The operation is found by name on the component's runtime type, so this also fails if
        // the class is registered without it. Damage of 25 takes the health of 20 to -5, past the
        // threshold rather than onto it.
        health.Type()->FindOperation("TakeDamage")->invoke(health, rt::OpArg{25});
        h.Step(1);
        EXPECT_TRUE(Gone(enemy));
    }
    EXPECT_EQ(Score(), 3);
    EXPECT_EQ(h.At("Canvas/Score").GetComponent<rt::Text>()->text, "3");
}

class EnemyKilledTwice : public EnemyHealthTest, public ::testing::WithParamInterface<const char*> {};

// A dead enemy lingers until the end of the frame; a second lethal hit in that frame must not pay out again.
TEST_P(EnemyKilledTwice, CountsOneKillAndOneHealForTwoLethalHitsInOneFrame) {
    OpenAndStart(Enemy(GetParam()), Counter(), Player("PlayerHealthM"));
    // Low enough that a second payout would show as 20 instead of being hidden by the cap of 40.
    PlayerHealthOf().currentHealth = 10;
    Hit("Enemy", 20);
    Hit("Enemy", 20);
    EXPECT_EQ(Score(), 1);
    EXPECT_EQ(PlayerHealthOf().currentHealth, 15);
    h.Step(1);
    EXPECT_TRUE(Gone("Enemy"));
}

// The plain class is left out because its death pays neither a kill nor a heal.
INSTANTIATE_TEST_SUITE_P(Classes, EnemyKilledTwice,
                         ::testing::Values("EnemiHealthE", "EnemiesHealthM", "EnemeisHealthH"));

// Two of the player's shots overlapping the enemy (not each other) both land in the same physics step.
TEST_F(EnemyHealthTest, TwoPlayerShotsInOnePhysicsStepCountOneKill) {
    using rt::testing::ComponentEntry;
    using rt::testing::ObjectEntry;
    // Speed 0 keeps the shots in place. With boxes 0.2 wide, the two at -0.3 and 0.3 cover -0.4 to
    // -0.2 and 0.2 to 0.4, so they touch the enemy but not each other.
    const auto shot = [](double x) {
        return ObjectEntry("Bullet",
                           {ComponentEntry("BulletHard", {{"speed", 0}, {"damage", 20}, {"rb", "@Bullet"}}),
                            ComponentEntry("Rigidbody2D", {{"gravityScale", 0}}),
                            ComponentEntry("BoxCollider2D", {{"size", {0.2, 0.2}}, {"isTrigger", true}})},
                           {}, {{"position", {x, 0}}});
    };
    // Built by hand because Enemy() adds no body or collider, and without them no shot could make
    // contact.
    h.Open(Scene(ObjectEntry("Enemy",
                             {ComponentEntry("Rigidbody2D", {{"gravityScale", 0}}), ComponentEntry("BoxCollider2D"),
                              ComponentEntry("EnemiHealthE")},
                             {}, {{"tag", "Enemy"}}),
                 shot(-0.3), shot(0.3), Counter()));
    // A frame of 0.02 s holds one physics step, so both contacts arrive before the dead enemy is
    // removed at the end of the frame.
    h.Step(1, 1.0 / 50.0);
    EXPECT_TRUE(Gone("Enemy"));
    EXPECT_EQ(CountRoots(h.Rt(), "Bullet"), 0);
    EXPECT_EQ(h.At("Canvas/Score").GetComponent<ScoreCounter>()->score, 1);
}

// The hit comes after the first frame, so the two seconds run from there: the enemy is still
// present after 119 more frames and gone after the 120th. The second hit just before that must
// neither fail nor put off the end.
TEST_F(EnemyHealthTest, APlainEnemyVanishesTwoSecondsAfterDeathAndCanBeHitMeanwhile) {
    OpenAndStart(Enemy("EnemyHealth"), Counter(), Player("PlayerHealthM"));
    PlayerHealthOf().currentHealth = 30;
    Hit("Enemy", 20);  // at 0.0167 s
    h.Step(119);       // 1.9997 s
    ASSERT_FALSE(Gone("Enemy"));
    Hit("Enemy", 5);
    // The health itself is not clamped: 20 - 20 - 5 = -5. Only the slider stops at 0.
    EXPECT_EQ(Health("Enemy").startHealth, -5);
    EXPECT_EQ(BarSlider("Enemy").Value(), 0.0f);
    h.Step(1);
    EXPECT_TRUE(Gone("Enemy"));
    // A plain enemy's death gives no kill and no heal, even with both receivers in the scene.
    EXPECT_EQ(Score(), 0);
    EXPECT_EQ(PlayerHealthOf().currentHealth, 30);
}

struct BarCase {
    int damage;  // from 20, on a 0..20 bar from red to green
    float value;
    rt::Color color;
};

class EnemyBarColour : public EnemyHealthTest, public ::testing::WithParamInterface<BarCase> {};

// The bar is read right after the hit with no frame between, so TakeDamage itself must update both
// the slider and the colour.
TEST_P(EnemyBarColour, FollowsTheHealthClampedToTheSliderRange) {
    const BarCase& c = GetParam();
    OpenAndStart(Enemy("EnemyHealth"));
    EXPECT_EQ(BarSlider("Enemy").maxValue, 20.0f);
    EXPECT_EQ(BarColor("Enemy"), (rt::Color{0, 1, 0, 1}));
    Hit("Enemy", c.damage);
    EXPECT_FLOAT_EQ(BarSlider("Enemy").Value(), c.value);
    const rt::Color color = BarColor("Enemy");
    EXPECT_FLOAT_EQ(color.r, c.color.r);
    EXPECT_FLOAT_EQ(color.g, c.color.g);
    EXPECT_FLOAT_EQ(color.b, c.color.b);
}

// Damage of 5 leaves 15 of 20, which is 0.75 of the way from red to green: (0.25, 0.75, 0). Damage
// of 25 gives -5, shown as 0 and red; -5 gives 25, shown as 20 and green.
INSTANTIATE_TEST_SUITE_P(Cases, EnemyBarColour,
                         ::testing::Values(BarCase{5, 15, {0.25f, 0.75f, 0}}, BarCase{20, 0, {1, 0, 0}},
                                           BarCase{25, 0, {1, 0, 0}}, BarCase{-5, 20, {0, 1, 0}}),
                         [](const auto& info) { return DamageName(info.param.damage); });

TEST_F(EnemyHealthTest, TheBarFloatsOverTheEnemyByTheMainCamera) {
    OpenAndStart(Enemy("EnemiHealthE", "Enemy", 20, 2),
                 rt::testing::ObjectEntry("Camera", {rt::testing::ComponentEntry("Camera", {{"orthographicSize", 5}})},
                                          {}, {{"tag", "MainCamera"}, {"position", {1, 0, -10}}}));
    const rt::Camera& camera = *rt::Camera::Main(h.Rt());
    const rt::RectTransform& rect = *h.At("Enemy/Bar/Slider").GetComponent<rt::RectTransform>();
    // The 1.5 repeats the bar offset that Enemy() sets; the two must change together.
    const auto expectOver = [&](rt::Vec3 enemy) {
        const rt::Vec2 screen = camera.WorldToScreen(enemy + rt::Vec3{0, 1.5f, 0});
        EXPECT_NEAR(rect.Rect().Center().x, screen.x, 1e-3f);
        EXPECT_NEAR(rect.Rect().Center().y, screen.y, 1e-3f);
    };
    expectOver({2, 0, 0});
    EXPECT_NEAR(rect.position.x, 72.0f, 1e-3f);  // one unit right of the camera, 72 canvas units per unit
    h.At("Enemy").transform.SetPosition(rt::Vec3{-3, 4, 0});
    // The bar follows only when a frame runs, so moving the enemy must be followed by a Step
    // before the check.
    h.Step(1);
    expectOver({-3, 4, 0});
    EXPECT_TRUE(h.Errors().empty());
}

TEST_F(EnemyHealthTest, WithoutACameraTheBarStaysWhereItIs) {
    OpenAndStart(Enemy("EnemiHealthE", "Enemy", 20, 2));
    // The enemy stands at x = 2, so an unmoved bar at (0, 0) shows that nothing was placed, and no
    // error is logged either.
    EXPECT_EQ(h.At("Enemy/Bar/Slider").GetComponent<rt::RectTransform>()->position, (rt::Vec2{0, 0}));
    EXPECT_TRUE(h.Errors().empty());
}

class EnemyKillAlone : public EnemyHealthTest, public ::testing::WithParamInterface<const char*> {};

// The counter and the player health of an ended scene are still kept by their statics; they must not be paid.
TEST_P(EnemyKillAlone, StillDiesWithoutACounterOrPlayerHealthInTheScene) {
    OpenAndStart(Counter(), Player("PlayerHealthM"));
    // Proves that the first scene filled the static; otherwise the later check that it is no
    // longer alive would pass without meaning anything.
    ASSERT_TRUE(ScoreCounter::scoreCounter.Alive());
    OpenAndStart(Enemy(GetParam()));
    ASSERT_FALSE(ScoreCounter::scoreCounter.Alive());
    // Taken before the kill, through the handle to the ended scene's player, whose component can
    // still be read although it is no longer alive.
    const int health = PlayerHealthM::playerHealth->currentHealth;
    Hit("Enemy", 20);
    h.Step(1);
    EXPECT_TRUE(Gone("Enemy"));
    EXPECT_EQ(ScoreCounter::scoreCounter->score, 0);
    EXPECT_EQ(PlayerHealthM::playerHealth->currentHealth, health);
    EXPECT_TRUE(h.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Classes, EnemyKillAlone,
                         ::testing::Values("EnemiHealthE", "EnemiesHealthM", "EnemeisHealthH"));

TEST_F(EnemyHealthTest, AnEnemyWithoutABarStillCountsDownAndDies) {
    // Neither bar nor gun is wired, and there is no player to heal. maxHealth is left to the
    // class, whose 20 gives the 5 expected after 15 damage.
    h.Open(Scene(rt::testing::ObjectEntry("Enemy", {rt::testing::ComponentEntry("EnemeisHealthH")}), Counter()));
    h.Step(1);
    Hit("Enemy", 15);
    EXPECT_EQ(Health("Enemy").startHealth, 5);
    Hit("Enemy", 5);
    h.Step(1);
    EXPECT_TRUE(Gone("Enemy"));
    EXPECT_EQ(Score(), 1);
    EXPECT_TRUE(h.Errors().empty());
}

}  // namespace
}  // namespace enemies_test
