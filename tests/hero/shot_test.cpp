// The player's shots: flights by class and scene, the lifetime, damage through the enemy damage entry in its fixed
// order, and vanishing on any contact.
#include "catalogue/damage.h"
#include "hero/player_shot.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody2d.h"

#include "harness.h"
#include "hero_fixture.h"
#include "scene_json.h"
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using rt::testing::Harness;

// An enemy health component of any class, for the shots to hit: it notes the order of the calls it gets.
class FakeEnemy : public rt::Component, public catalogue::EnemyDamageEntry {
public:
    int32_t set = 0;
    int32_t taken = 0;
    std::vector<int32_t>* journal = nullptr;
    void TakeDamage(int32_t damage) override {
        taken += damage;
        if (journal) journal->push_back(set);
    }
    [[nodiscard]] catalogue::EnemySet DamageSet() const override { return static_cast<catalogue::EnemySet>(set); }
};

void Register(rt::Registry& registry) {
    hero_testing::RegisterForTests(registry);
    RT_COMPONENT(FakeEnemy, RT_FIELD(set), RT_FIELD(taken));
}

using rt::testing::ComponentEntry;
using rt::testing::ObjectEntry;

// One shot template per class, named after it, flying right at speed 20.
std::string Scene(const std::string& name, std::vector<nlohmann::json> objects = {}) {
    nlohmann::json templates = nlohmann::json::object();
    for (const char* cls : {"Bullet", "BulletM", "BulletHard"}) {
        templates[cls] = ObjectEntry("Shot",
                                     {ComponentEntry("Rigidbody2D", {{"gravityScale", 0}}),
                                      ComponentEntry("BoxCollider2D", {{"size", {0.2, 0.2}}, {"isTrigger", true}}),
                                      ComponentEntry(cls, {{"rb", "@Shot:Rigidbody2D"}})},
                                     {}, {{"layer", "PlayerShot"}});
    }
    return rt::testing::SceneText(name, std::move(objects), {{"templates", templates}});
}

nlohmann::json EnemyAt(double x, double y) {
    return ObjectEntry("Enemy", {}, {}, {{"tag", "Enemy"}, {"position", {x, y}}});
}

const nlohmann::json kFarEnemy = EnemyAt(5, 0);

class Shots : public ::testing::Test {
protected:
    // Held, so that the test may still ask a destroyed shot whether it is destroyed.
    std::shared_ptr<rt::GameObject> Fire(const char* cls, rt::Vec3 at = {}, float rotation = 0.0f) {
        return h.Rt().Clone(cls, at, rotation).shared_from_this();
    }
    std::vector<rt::GameObject*> Alive() {
        std::vector<rt::GameObject*> shots;
        for (const auto& object : h.Rt().Scenes().Active().Objects()) {
            if (object->name == "Shot" && !object->IsDestroying()) shots.push_back(object.get());
        }
        return shots;
    }
    Harness h{Register};
};

TEST_F(Shots, AStraightShotTouchingNothingEndsOneSecondAfterItsFirstFrameTwentyUnitsOn) {
    h.Open(Scene("MainGameHardL"));
    auto shot = Fire("BulletHard", {0, 0, 0}, 0.0f);
    h.Step(1, 0.02);
    float x = 0.0f;
    for (int frame = 0; frame < 49; ++frame) {
        h.Step(1, 0.02);
        x = shot->transform.Position().x;
    }
    EXPECT_FALSE(shot->IsDestroyed());
    h.Step(1, 0.02);
    EXPECT_TRUE(shot->IsDestroyed());
    EXPECT_NEAR(x, 20.0f, 0.5f);
}

TEST_F(Shots, DamagesEveryEnemyClassOnTheTouchedObjectInTheFixedOrderAndVanishes) {
    // The six classes sit on the target in reverse order; the shot still asks them tutorial-second first.
    std::vector<nlohmann::json> components{ComponentEntry("BoxCollider2D", {{"size", {1, 4}}})};
    for (int set = 5; set >= 0; --set)
        components.push_back(ComponentEntry("FakeEnemy", {{"set", set}}));
    h.Open(Scene("MainGameHardL", {ObjectEntry("Target", components, {}, {{"position", {3, 0}}})}));
    std::vector<int32_t> journal;
    for (auto* fake : h.At("Target").GetComponentsInChildren<FakeEnemy>())
        fake->journal = &journal;
    auto shot = Fire("BulletHard");
    for (int frame = 0; frame < 30 && !shot->IsDestroyed(); ++frame)
        h.Step(1, 0.02);
    EXPECT_TRUE(shot->IsDestroyed());
    EXPECT_EQ(journal, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    for (auto* fake : h.At("Target").GetComponentsInChildren<FakeEnemy>())
        EXPECT_EQ(fake->taken, 10);
}

TEST_F(Shots, AContactWithAnythingEndsTheShotWithoutDamage) {
    h.Open(Scene("MainGame", {ObjectEntry("Wall", {ComponentEntry("BoxCollider2D", {{"size", {1, 4}}})}, {},
                                          {{"position", {3, 0}}}),
                              EnemyAt(3, 0)}));
    auto shot = Fire("Bullet");
    h.Step(20, 0.02);
    EXPECT_TRUE(shot->IsDestroyed());
    EXPECT_TRUE(h.Errors().empty());
}

TEST_F(Shots, HomingShotsStopAtTheEnemysOldPlaceAndAboutHalfOfRandomShotsHome) {
    h.Open(Scene("MainGameMediumL", {kFarEnemy}));
    // As in the game, shots do not end each other.
    h.Rt().GetSystem<rt::PhysicsWorld>()->SetLayersCollide(catalogue::kPlayerShotLayer.number,
                                                           catalogue::kPlayerShotLayer.number, false);
    for (int i = 0; i < 200; ++i)
        Fire("BulletM", {0, 0, 0}, 90.0f);  // straight ones fly up, homing ones go to (5, 0)
    h.Step(1, 0.02);
    h.At("Enemy").transform.SetPosition(rt::Vec3{-50, -50, 0});  // it moves off; the shots keep the old place
    h.Step(30, 0.02);
    int homing = 0;
    for (rt::GameObject* shot : Alive()) {
        const auto* bullet = shot->GetComponent<BulletM>();
        const rt::Vec3 p = shot->transform.Position();
        if (bullet->rand == 1) {
            ++homing;
            EXPECT_FLOAT_EQ(p.x, 5.0f);
            EXPECT_FLOAT_EQ(p.y, 0.0f);
        } else {
            EXPECT_EQ(bullet->rand, 2);
            EXPECT_NEAR(p.y, 31 * 0.02f * 20.0f, 0.5f);
        }
    }
    EXPECT_EQ(Alive().size(), 200u) << (h.Errors().empty() ? "" : h.Errors()[0]);
    EXPECT_GT(homing, 70);
    EXPECT_LT(homing, 130);
}

struct NoEnemyCase {
    const char* cls;
    const char* scene;
};

class NoEnemy : public Shots, public ::testing::WithParamInterface<NoEnemyCase> {};

// A homing shot made while no enemy is about has nothing to home on: it goes straight on along its muzzle's
// direction (up here) rather than staying at the muzzle.
TEST_P(NoEnemy, AHomingShotMadeWithNoEnemyAboutFliesStraight) {
    h.Open(Scene(GetParam().scene));
    h.Rt().GetSystem<rt::PhysicsWorld>()->SetLayersCollide(catalogue::kPlayerShotLayer.number,
                                                           catalogue::kPlayerShotLayer.number, false);
    for (int i = 0; i < 20; ++i)
        Fire(GetParam().cls, {2, 3, 0}, 90.0f);
    h.Step(10, 0.02);
    ASSERT_EQ(Alive().size(), 20u);
    for (rt::GameObject* shot : Alive()) {
        EXPECT_NEAR(shot->transform.Position().x, 2.0f, 0.01f);
        EXPECT_NEAR(shot->transform.Position().y, 3.0f + 10 * 0.02f * 20.0f, 0.5f);
    }
    EXPECT_TRUE(h.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(HomingFlights, NoEnemy,
                         ::testing::Values(NoEnemyCase{"BulletM", "MainGameMediumL"}, NoEnemyCase{"BulletM", "Lobby"},
                                           NoEnemyCase{"Bullet", "MainGameMediumL"}, NoEnemyCase{"Bullet", "MainGame"},
                                           NoEnemyCase{"Bullet", "Tutorial2"}),
                         [](const auto& info) { return std::string(info.param.cls) + info.param.scene; });

struct FlightCase {
    const char* scene;
    bool moves;         // the body got a velocity along the right direction
    bool homesToEnemy;  // it ends at the enemy's place
};

class BulletFlight : public Shots, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(BulletFlight, DependsOnTheScene) {
    const FlightCase& c = GetParam();
    h.Open(Scene(c.scene, {kFarEnemy}));
    auto shot = Fire("Bullet", {0, 0, 0}, 90.0f);
    h.Step(2, 0.02);
    auto* body = shot->GetComponent<rt::Rigidbody2D>();
    EXPECT_EQ(std::abs(body->Velocity().y) > 1.0f, c.moves);
    h.Step(20, 0.02);
    const rt::Vec3 p = shot->transform.Position();
    if (c.homesToEnemy) {
        EXPECT_NEAR(p.x, 5.0f, 0.5f);  // pulled towards the point every frame while the velocity pushes it on
    } else if (!c.moves) {
        EXPECT_FLOAT_EQ(p.x, 0.0f);
        EXPECT_FLOAT_EQ(p.y, 0.0f);
    }
    h.Step(30, 0.02);
    EXPECT_TRUE(shot->IsDestroyed());
}

INSTANTIATE_TEST_SUITE_P(Scenes, BulletFlight,
                         ::testing::Values(FlightCase{"MainGame", true, true}, FlightCase{"Tutorial1", true, true},
                                           FlightCase{"MainGameHardL", true, false},
                                           FlightCase{"Multiplayer", true, false},
                                           FlightCase{"MainMenus", false, false}));

}  // namespace
