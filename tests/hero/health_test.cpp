// The player's health and bar, the knife's reach and the aiming aid.
#include "catalogue/damage.h"
#include "hero/auto_aim.h"
#include "hero/player_health_behaviour.h"
#include "platform/core/runtime.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"

#include "harness.h"
#include "hero_fixture.h"
#include "scene_json.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rt::testing::Harness;

// A health class on "Player" with its bar (range 0..max, red at 0 to green at 1) and the objects its death switches;
// `fields` go on the health class beside its references.
std::string HealthScene(const std::string& cls, nlohmann::json fields = nlohmann::json::object()) {
    using rt::testing::ComponentEntry;
    using rt::testing::ObjectEntry;
    // The references are merged over the caller's fields, so a test can add values such as
    // `maxHealth` but cannot redirect these.
    fields.update({{"joysticks", "@Joysticks"},
                   {"score", "@Score"},
                   {"fightingS", "@Fighting"},
                   {"gameOver", "@GameOver"},
                   {"healthBar", "@Canvas/Bar:HealthBarPlayer"}});
    // The two classes differ in one reference: PlayerHealthM is given the player object, which its
    // death switches off, and the other class the message, which its death hides.
    if (cls == "PlayerHealthM")
        fields["playerObject"] = "@Player";
    else
        fields["tuText"] = "@Message";
    // Two keys make the colour a straight blend, so a test can work out the expected red and green
    // from the fill fraction alone.
    const nlohmann::json gradient{{"keys", {{{"time", 0}, {"color", {1, 0, 0}}}, {{"time", 1}, {"color", {0, 1, 0}}}}}};
    return rt::testing::SceneText(
        "S",
        {ObjectEntry("Player", {ComponentEntry(cls, fields)}), ObjectEntry("Joysticks"), ObjectEntry("Score"),
         ObjectEntry("Fighting"), ObjectEntry("Message"), ObjectEntry("GameOver", {}, {}, {{"active", false}}),
         ObjectEntry("Canvas", {ComponentEntry("Canvas")},
                     {ObjectEntry("Bar", {ComponentEntry("RectTransform"),
                                          ComponentEntry("Slider", {{"interactable", false}}), ComponentEntry("Image"),
                                          ComponentEntry("HealthBarPlayer", {{"slider", "@Canvas/Bar:Slider"},
                                                                             {"fill", "@Canvas/Bar:Image"},
                                                                             {"gradient", gradient}})})})});
}

class Health : public ::testing::Test {
protected:
    // `cls` names the component put in the scene and `T` is the type it is fetched as; the two
    // must match, as the result is dereferenced unchecked. The one frame run here means that
    // start-up and the first update are done before a test looks.
    template <class T>
    T& Open(const std::string& cls, nlohmann::json fields = nlohmann::json::object()) {
        h.Open(HealthScene(cls, fields));
        h.Step(1);
        return *h.At("Player").GetComponent<T>();
    }
    rt::Slider& Bar() { return *h.At("Canvas/Bar").GetComponent<rt::Slider>(); }
    rt::Color Fill() { return h.At("Canvas/Bar").GetComponent<rt::Image>()->color; }
    bool Over() { return h.At("GameOver").ActiveSelf(); }
    Harness h{hero_testing::RegisterForTests};
};

TEST_F(Health, AHitLowersTheHealthAndTheBarTakesTheGradientsColourByFill) {
    auto& health = Open<PlayerHealthM>("PlayerHealthM");
    EXPECT_EQ(health.currentHealth, 40);
    EXPECT_FLOAT_EQ(Bar().maxValue, 40.0f);
    health.TakeDamagee(10);
    EXPECT_EQ(health.currentHealth, 30);
    EXPECT_FLOAT_EQ(Bar().Value(), 30.0f);
    // 40 - 10 = 30 health fills 30/40 = 0.75 of the bar, which is three quarters of the way from
    // red to green: red 0.25, green 0.75.
    EXPECT_NEAR(Fill().r, 0.25f, 1e-5f);
    EXPECT_NEAR(Fill().g, 0.75f, 1e-5f);
    EXPECT_FALSE(Over());
}

TEST_F(Health, HealthReachingZeroSwitchesThePlayerOffAndShowsTheGameOverPanel) {
    auto& health = Open<PlayerHealthM>("PlayerHealthM");
    health.TakeDamagee(40);
    // No frame is run between the hit and these checks, so the death steps have to happen inside
    // TakeDamagee itself.
    EXPECT_TRUE(Over());
    for (const char* off : {"Player", "Joysticks", "Score", "Fighting"})
        EXPECT_FALSE(h.At(off).ActiveSelf()) << off;
    health.TakeDamagee(50);  // repeats the death steps: nothing changes, the bar shows its minimum
    // Health is not clamped at zero: 0 - 50 = -50. The player is switched off but not destroyed,
    // so `health` and the static reference to it still hold.
    EXPECT_EQ(health.currentHealth, -50);
    EXPECT_FLOAT_EQ(Bar().Value(), 0.0f);
    EXPECT_TRUE(Over());
    EXPECT_EQ(PlayerHealthM::playerHealth.Get(), &health);
    EXPECT_TRUE(h.Errors().empty());
}

TEST_F(Health, TheMainGamesHealthIsCutToFortyInTheNextFrame) {
    auto& health = Open<PlayerHealthM>("PlayerHealthM", {{"maxHealth", 60}});
    EXPECT_EQ(health.currentHealth, 40);  // started at 60, cut in its first frame
    health.currentHealth = 38 + 5;        // an enemy's kill reward
    // The extra health stands until the component's next update, as the cap is applied per frame
    // and not when the value is set.
    EXPECT_EQ(health.currentHealth, 43);
    h.Step(1);
    EXPECT_EQ(health.currentHealth, 40);
}

TEST_F(Health, TheTutorialsHealthHasNoCapAndItsDeathDestroysThePlayer) {
    auto& health = Open<PlayerHealth>("PlayerHealth");
    health.currentHealth = 45;
    h.Step(3);
    EXPECT_EQ(health.currentHealth, 45);
    health.TakeDamagee(45);
    EXPECT_TRUE(Over());
    EXPECT_FALSE(h.At("Message").ActiveSelf());
    // The player is destroyed by the end of this frame, so `health` must not be used from here on.
    // The lookup is by FindPath, which can answer null.
    h.Step(1);
    EXPECT_EQ(h.Rt().FindPath("Player"), nullptr);
    EXPECT_TRUE(h.Errors().empty());
}

// An easy, medium or hard enemy health component that only counts what it takes.
class CountingEnemy : public rt::Component, public catalogue::EnemyDamageEntry {
public:
    // Kept as a plain integer so that the scene's JSON can fill it in; DamageSet turns it into the
    // enum when asked.
    int32_t set = 3;
    // A running total over all hits, so a test compares readings from before and after a frame to
    // get the damage of that frame.
    int32_t taken = 0;
    void TakeDamage(int32_t damage) override { taken += damage; }
    [[nodiscard]] catalogue::EnemySet DamageSet() const override { return static_cast<catalogue::EnemySet>(set); }
};

// The harness takes one registration function, so this adds the counting enemy to the usual
// components. The field names given here are the keys the scene's JSON uses.
void RegisterWithEnemy(rt::Registry& registry) {
    hero_testing::RegisterForTests(registry);
    RT_COMPONENT(CountingEnemy, RT_FIELD(set), RT_FIELD(taken));
}

TEST(KnifeAttack, TakesThirtyPerShapeInReachEveryFrameFromTheKnifesClassesOnly) {
    Harness h{RegisterWithEnemy};
    using rt::testing::ComponentEntry;
    using rt::testing::ObjectEntry;
    // Builds an enemy whose colliders and counter sit on one object, so hits on any of its shapes
    // add up in the same `taken`.
    const auto target = [](const std::string& name, const std::string& layer, double x, double y,
                           std::vector<nlohmann::json> shapes, int set) {
        shapes.push_back(ComponentEntry("CountingEnemy", {{"set", set}}));
        return ObjectEntry(name, std::move(shapes), {}, {{"layer", layer}, {"position", {x, y}}});
    };
    const auto box = [](double side) { return ComponentEntry("BoxCollider2D", {{"size", {side, side}}}); };
    // The reach is 0.5 around the origin. TwoShapes has its near edges at 0.8 - 0.5 = 0.3 and 0.8
    // - 0.4 = 0.4, both inside. Plain also comes as near as 0.3 but belongs to a set this knife
    // does not hurt. Outside begins at 2.5, and OtherLayer reaches the origin from a layer that is
    // not in the mask.
    h.Open(rt::testing::SceneText(
        "MainGame",
        {ObjectEntry("Knife",
                     {ComponentEntry(
                         "KnifeAttack",
                         {{"attackPoint", "@Knife"}, {"attackrang", 0.5}, {"enmeylayer", {"Enemy"}}, {"damage", 5}})}),
         target("TwoShapes", "Enemy", 0.8, 0, {box(1), box(0.8)}, 4), target("Plain", "Enemy", -0.8, 0, {box(1)}, 2),
         target("Outside", "Enemy", 3, 0, {box(1)}, 3), target("OtherLayer", "Ground", 0, 0.5, {box(1)}, 5)}));
    h.Step(3, 0.02);
    auto taken = [&](const char* name) { return h.At(name).GetComponent<CountingEnemy>()->taken; };
    // OnStart has set the damage back to 30; the first frame's physics put the shapes in the world.
    EXPECT_EQ(taken("TwoShapes") % 60, 0);
    // Two shapes at 30 each make 60 a frame, so 120 asks for hits in at least two of the three
    // frames. The exact total is left open because it depends on when the shapes enter the physics
    // world.
    EXPECT_GE(taken("TwoShapes"), 120);
    EXPECT_EQ(taken("Plain"), 0);
    EXPECT_EQ(taken("Outside"), 0);
    EXPECT_EQ(taken("OtherLayer"), 0);
    const int before = taken("TwoShapes");
    h.Step(1, 0.02);
    // Once the shapes are in the world a single frame adds exactly 2 x 30 = 60, which shows that
    // the object is hit once per shape and that there is no pause between hits.
    EXPECT_EQ(taken("TwoShapes") - before, 60);
}

// `target` is where the target is put, and `degrees` the rotation the gun should then have.
struct AimCase {
    rt::Vec3 target;
    float degrees;
};

TEST(AutoAim, TurnsTheRightDirectionTowardsTheTarget) {
    Harness h{hero_testing::RegisterForTests};
    // The gun starts at 33 degrees, an angle no case expects, so a rotation that was left alone or
    // added to would show.
    h.Open(rt::testing::SceneText(
        "S", {rt::testing::ObjectEntry("Gun", {rt::testing::ComponentEntry("AutoAim", {{"currentTarget", "@Target"}})},
                                       {}, {{"position", {1, 1}}, {"rotation", 33}}),
              rt::testing::ObjectEntry("Target")}));
    // Angles are taken from the gun at (1, 1): a target at (1, 5) lies along (0, 4), which is 90
    // degrees, and one at (2, 2) along (1, 1), which is 45. The third case puts the target on the
    // gun itself; coming after 180, it shows that a zero direction gives 0 and does not keep the
    // last angle.
    for (const AimCase& c : {AimCase{{1, 5, 0}, 90.0f}, {{-3, 1, 0}, 180.0f}, {{1, 1, 0}, 0.0f}, {{2, 2, 0}, 45.0f}}) {
        h.At("Target").transform.SetPosition(c.target);
        h.Step(1);
        EXPECT_NEAR(h.At("Gun").transform.Rotation(), c.degrees, 1e-3f) << c.target.x << "," << c.target.y;
    }
}

}  // namespace
