// Enemy shots: start velocity by class (and without a player), homing on the player's first spot, the medium
// shot's random flight, lifetimes, and contact: the class's player health only, vanishing on any touch.
#include "enemies/enemy_shot.h"
#include "hero/player_health_behaviour.h"
#include "platform/base/random.h"
#include "platform/physics/rigidbody2d.h"

#include "enemy_fixtures.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace enemies_test {
namespace {

using rt::testing::ComponentEntry;
using rt::testing::ObjectEntry;

// A shot of `shotClass` with its own body (no gravity) and trigger box; `placement` gives position, rotation and
// scale keys.
nlohmann::json Shot(const std::string& shotClass, float speed, nlohmann::json placement) {
    return ObjectEntry("Shot",
                       {ComponentEntry(shotClass, {{"speed", speed}, {"rb", "@Shot"}}),
                        ComponentEntry("Rigidbody2D", {{"gravityScale", 0}}),
                        ComponentEntry("BoxCollider2D", {{"size", {0.2, 0.2}}, {"isTrigger", true}})},
                       {}, std::move(placement));
}

// A player tagged "Player" with no body, so that nothing touches the shot.
nlohmann::json Marker(float x, float y) {
    return ObjectEntry("Player", {}, {}, {{"tag", "Player"}, {"position", {x, y}}});
}

// The first seed whose first `draws` draws of 1..2 all give `value`.
uint64_t SeedDrawing(int value, int draws) {
    for (uint64_t seed = 1;; ++seed) {
        rt::Random random(seed);
        int same = 0;
        while (same < draws && random.Range(1, 3) == value)
            ++same;
        if (same == draws) return seed;
    }
}

class EnemyShotTest : public ::testing::Test {
protected:
    rt::GameObject* ShotObject() { return h.Rt().FindPath("Shot"); }
    rt::Vec2 Velocity() { return ShotObject()->GetComponent<rt::Rigidbody2D>()->Velocity(); }

    rt::testing::Harness h{RegisterAll};
};

struct StartCase {
    const char* shotClass;
    bool withPlayer;
    rt::Vec2 velocity;
};

class EnemyShotStart : public EnemyShotTest, public ::testing::WithParamInterface<StartCase> {};

// Turned 90° and mirrored: the rotation alone gives the direction. Only the hard shot sets its velocity before
// looking for the player, so only it flies without one.
TEST_P(EnemyShotStart, FliesAlongItsRotationOnlyWhereItsClassStartsSo) {
    const StartCase& c = GetParam();
    const nlohmann::json shot = Shot(c.shotClass, 5, {{"position", {3, 4}}, {"rotation", 90}, {"scale", {-1, 1}}});
    h.Open(c.withPlayer ? Scene(shot, Marker(3, 100)) : Scene(shot));
    h.Step(1);
    EXPECT_NEAR(Velocity().x, c.velocity.x, 1e-5f);
    EXPECT_NEAR(Velocity().y, c.velocity.y, 1e-5f);
    EXPECT_TRUE(h.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnemyShotStart,
    ::testing::Values(StartCase{"EnemyBullet", true, {0, 5}}, StartCase{"EnmeyBulletE", true, {0, 5}},
                      StartCase{"EnmeyBulletH", true, {0, 5}}, StartCase{"EnemyBullet", false, {0, 0}},
                      StartCase{"EnmeyBulletE", false, {0, 0}}, StartCase{"EnmeyBulletH", false, {0, 5}}),
    [](const auto& info) { return std::string(info.param.shotClass) + (info.param.withPlayer ? "" : "NoPlayer"); });

// Frames a little longer than one physics step: each frame's homing step (1.025) beats the body's push (1.0) in
// that frame's one step, so the shot lands on the target in its first frame and is pulled back onto it after every
// push, its velocity untouched.
TEST_F(EnemyShotTest, AHardShotLandsExactlyOnANearTargetAndIsPulledBackThere) {
    h.Open(Scene(Shot("EnmeyBulletH", 50, {{"position", {0, 0, 0.5}}}), Marker(0.6f, 0.2f)));
    const rt::Vec3 target{0.6f, 0.2f, 0.0f};
    for (int frame = 1; frame <= 15; ++frame) {
        h.Step(1, 0.0205);
        ASSERT_EQ(ShotObject()->transform.Position(), target) << "frame " << frame;
        EXPECT_EQ(Velocity(), (rt::Vec2{50, 0}));
    }
}

TEST_F(EnemyShotTest, AHardShotWithoutAPlayerHomesOnTheOrigin) {
    h.Open(Scene(Shot("EnmeyBulletH", 10, {{"position", {3, 4}}, {"rotation", 180}})));
    h.Step(1, 0.01);  // too short for a physics step: only the homing step of 0.1 along (-3, -4) / 5
    const rt::Vec3 p = ShotObject()->transform.Position();
    EXPECT_NEAR(p.x, 3.0f - 0.06f, 1e-5f);
    EXPECT_NEAR(p.y, 4.0f - 0.08f, 1e-5f);
}

struct DrawCase {
    const char* what;
    int draw;
    rt::Vec2 velocity;
    rt::Vec2 position;  // after five frames of 0.1 s
};

class EnemyShotMixed : public EnemyShotTest, public ::testing::WithParamInterface<DrawCase> {};

// Speed 3, turned 90°, the player's spot 10 units to the right: homing moves right 0.3 per frame, flying moves up.
TEST_P(EnemyShotMixed, TheMediumShotHomesOnOneAndFliesStraightOnTwo) {
    const DrawCase& c = GetParam();
    h.Open(Scene(Shot("EnmeyBulletM", 3, {{"rotation", 90}}), Marker(10, 0)));
    h.Rt().GetRandom().Seed(SeedDrawing(c.draw, 5));
    h.Step(5, 0.1);
    EXPECT_NEAR(Velocity().x, c.velocity.x, 1e-5f);
    EXPECT_NEAR(Velocity().y, c.velocity.y, 1e-5f);
    const rt::Vec3 p = ShotObject()->transform.Position();
    EXPECT_NEAR(p.x, c.position.x, 1e-4f);
    EXPECT_NEAR(p.y, c.position.y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnemyShotMixed,
                         ::testing::Values(DrawCase{"AlwaysOne", 1, {0, 0}, {1.5f, 0}},
                                           DrawCase{"AlwaysTwo", 2, {0, 3}, {0, 1.2f}}),  // no push in frame 1
                         [](const auto& info) { return std::string(info.param.what); });

struct LifetimeCase {
    const char* shotClass;
    int frames;  // of 0.25 s, from the first frame to the last one the shot is still there
};

class EnemyShotLifetime : public EnemyShotTest, public ::testing::WithParamInterface<LifetimeCase> {};

TEST_P(EnemyShotLifetime, VanishesWhenItsLifetimeHasPassedAndNotWhilePaused) {
    const LifetimeCase& c = GetParam();
    h.Open(Scene(Shot(c.shotClass, 1, {{"position", {0, 0}}})));
    h.Step(1, 0.25);
    ASSERT_TRUE(h.Rt().GetClock().SetTimeScale(0.0f));
    h.Step(50, 0.25);
    ASSERT_TRUE(h.Rt().GetClock().SetTimeScale(1.0f));
    h.Step(c.frames - 1, 0.25);
    ASSERT_NE(ShotObject(), nullptr);
    h.Step(1, 0.25);
    EXPECT_EQ(ShotObject(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnemyShotLifetime,
                         ::testing::Values(LifetimeCase{"EnemyBullet", 8}, LifetimeCase{"EnmeyBulletE", 4},
                                           LifetimeCase{"EnmeyBulletM", 4}, LifetimeCase{"EnmeyBulletH", 4}),
                         [](const auto& info) { return std::string(info.param.shotClass); });

struct ContactCase {
    const char* what;
    const char* shotClass;
    std::vector<nlohmann::json> touched;  // the object entries the shot overlaps from the start
    int playerHealth;                     // after the contact; -1 where there is no player
};

class EnemyShotContact : public EnemyShotTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(EnemyShotContact, HurtsOnlyItsPlayerHealthClassAndVanishesWhateverItTouched) {
    const ContactCase& c = GetParam();
    h.Open(Scene(Shot(c.shotClass, 0, {{"position", {0, 0}}}), c.touched));
    h.Step(1, 1.0 / 50.0);
    EXPECT_EQ(ShotObject(), nullptr);
    if (c.playerHealth >= 0) {
        const rt::GameObject& player = h.At("Player");
        const PlayerHealthBehaviour* health = player.GetComponent<PlayerHealthBehaviour>();
        ASSERT_NE(health, nullptr);
        EXPECT_EQ(health->currentHealth, c.playerHealth);
    }
    EXPECT_TRUE(h.Errors().empty());
}

const std::vector<nlohmann::json> kWall{ObjectEntry("Wall", {ComponentEntry("BoxCollider2D", {{"size", {2, 2}}})})};
const std::vector<nlohmann::json> kCrate{
    ObjectEntry("Crate", {ComponentEntry("Rigidbody2D", {{"gravityScale", 0}}), ComponentEntry("BoxCollider2D")})};

INSTANTIATE_TEST_SUITE_P(
    Cases, EnemyShotContact,
    ::testing::Values(ContactCase{"TutorialShotHurtsPlayerHealth", "EnemyBullet", Player("PlayerHealth"), 30},
                      ContactCase{"TutorialShotSparesPlayerHealthM", "EnemyBullet", Player("PlayerHealthM"), 40},
                      ContactCase{"EasyShotHurtsPlayerHealthM", "EnmeyBulletE", Player("PlayerHealthM"), 30},
                      ContactCase{"MediumShotHurtsPlayerHealthM", "EnmeyBulletM", Player("PlayerHealthM"), 30},
                      ContactCase{"HardShotHurtsPlayerHealthM", "EnmeyBulletH", Player("PlayerHealthM"), 30},
                      ContactCase{"HardShotSparesPlayerHealth", "EnmeyBulletH", Player("PlayerHealth"), 40},
                      ContactCase{"EasyShotOnAWall", "EnmeyBulletE", kWall, -1},
                      ContactCase{"TutorialShotOnACrate", "EnemyBullet", kCrate, -1}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace enemies_test
