// Enemy brains: turning towards a near player, firing at an interval whatever the distance, the sound manager
// each class plays through, and standing still without a player.
#include "enemies/enemy_brains.h"
#include "sound/register_sound.h"

#include "enemy_fixtures.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace enemies_test {
namespace {

using rt::testing::ComponentEntry;
using rt::testing::ObjectEntry;

// An enemy at the origin whose brain of `brainClass` fires the scene-local "Shot" template from a muzzle on its
// left (a new enemy faces left); `more` adds object entries (the player, a sound manager).
std::string BrainScene(const std::string& brainClass, float startTimeBtwShots,
                       const std::vector<nlohmann::json>& more = {}) {
    const nlohmann::json enemy =
        ObjectEntry("Enemy",
                    {ComponentEntry(brainClass, {{"startTimeBtwShots", startTimeBtwShots},
                                                 {"projectTile", "template:Shot"},
                                                 {"shootingPoint", "@Enemy/Muzzle"}})},
                    {ObjectEntry("Muzzle", {}, {}, {{"position", {-1, 0.5}}, {"rotation", 30}})});
    return rt::testing::SceneText("S", rt::testing::Objects(enemy, more),
                                  {{"templates", {{"Shot", ObjectEntry("Shot")}}}});
}

nlohmann::json PlayerAt(float x, float y) {
    return ObjectEntry("Player", {}, {}, {{"tag", "Player"}, {"position", {x, y}}});
}

class EnemyBrainTest : public ::testing::Test {
protected:
    rt::GameObject& EnemyObject() { return h.At("Enemy"); }
    EnmeyAiBrainE& Brain() { return *EnemyObject().GetComponent<EnmeyAiBrainE>(); }
    int Shots() { return CountRoots(h.Rt(), "Shot"); }

    rt::testing::Harness h{RegisterAll};
};

struct TurnCase {
    const char* what;
    float playerX;
    float playerY;
    float scaleX;  // the enemy's local scale x after a few frames: -1 once it turned right
};

class EnemyTurning : public EnemyBrainTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(EnemyTurning, TurnsOnceTowardsAPlayerStrictlyInsideTwentyUnits) {
    const TurnCase& c = GetParam();
    h.Open(BrainScene("EnmeyAiBrainE", 100, {PlayerAt(c.playerX, c.playerY)}));
    h.Step(5);
    EXPECT_EQ(EnemyObject().transform.localScale, (rt::Vec3{c.scaleX, 1, 1}));
    EXPECT_TRUE(h.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, EnemyTurning,
                         ::testing::Values(TurnCase{"RightJustInside", 19.9f, 0, -1},
                                           TurnCase{"RightAtTheRange", 20.0f, 0, 1},
                                           TurnCase{"DiagonalInside", 12.0f, 15.9f, -1},
                                           TurnCase{"DiagonalAtTheRange", 12.0f, 16.0f, 1},
                                           TurnCase{"SameX", 0.0f, 5.0f, 1}, TurnCase{"LeftWhileFacingLeft", -5, 0, 1}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(EnemyBrainTest, TurnsBackWhenThePlayerCrossesAndKeepsItsFacingWhenThePlayerIsFar) {
    h.Open(BrainScene("EnmeyAiBrainE", 100, {PlayerAt(5, 0)}));
    rt::GameObject& player = h.At("Player");
    h.Step(2);
    EXPECT_EQ(EnemyObject().transform.localScale.x, -1.0f);
    player.transform.SetPosition(rt::Vec3{-5, 0, 0});
    h.Step(2);
    EXPECT_EQ(EnemyObject().transform.localScale.x, 1.0f);
    player.transform.SetPosition(rt::Vec3{5, 0, 0});
    h.Step(1);
    player.transform.SetPosition(rt::Vec3{-100, 0, 0});  // far on the left: it still faces right
    h.Step(2);
    EXPECT_EQ(EnemyObject().transform.localScale.x, -1.0f);
    EXPECT_EQ(EnemyObject().transform.localRotation, 0.0f);
}

struct FireCase {
    const char* what;
    float startTimeBtwShots;
    int frames;
    std::vector<int> firingFrames;  // with frames of 0.25 s
};

class EnemyFiring : public EnemyBrainTest, public ::testing::WithParamInterface<FireCase> {};

// The firing frame does not count down: after a shot, the next comes in the frame after the one whose subtraction
// brought the interval to 0 or below. The player stands 100 units away: firing ignores the distance.
TEST_P(EnemyFiring, FiresAtItsIntervalWhateverTheDistance) {
    const FireCase& c = GetParam();
    h.Open(BrainScene("EnmeyAiBrainE", c.startTimeBtwShots, {PlayerAt(100, 0)}));
    std::vector<int> fired;
    for (int frame = 1; frame <= c.frames; ++frame) {
        const int before = Shots();
        h.Step(1, 0.25);
        if (Shots() > before) fired.push_back(frame);
        EXPECT_LE(Shots() - before, 1);
    }
    EXPECT_EQ(fired, c.firingFrames);
    EXPECT_EQ(EnemyObject().transform.localScale.x, 1.0f);
    EXPECT_TRUE(h.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, EnemyFiring,
                         ::testing::Values(FireCase{"ZeroFiresEveryFrame", 0.0f, 4, {1, 2, 3, 4}},
                                           FireCase{"OneFrameOfWait", 0.25f, 6, {2, 4, 6}},
                                           FireCase{"TwoFramesOfWait", 0.5f, 9, {3, 6, 9}},
                                           FireCase{"OvershootBelowZero", 0.6f, 8, {4, 8}}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(EnemyBrainTest, ShotsStartAtTheMuzzleWithItsRotationAlsoWhenMirrored) {
    h.Open(BrainScene("EnmeyAiBrainE", 0, {PlayerAt(5, 0)}));
    h.Step(1);  // turns right, which mirrors the muzzle to the enemy's right, then fires
    ASSERT_EQ(Shots(), 1);
    const rt::GameObject& shot = *h.Rt().FindByName("Shot");
    EXPECT_EQ(shot.Parent(), nullptr);
    EXPECT_EQ(shot.transform.Position(), (rt::Vec3{1, 0.5f, 0}));
    EXPECT_FLOAT_EQ(shot.transform.Rotation(), 30.0f);
}

TEST_F(EnemyBrainTest, APausedGameFreezesTheInterval) {
    h.Open(BrainScene("EnmeyAiBrainE", 0.5f, {PlayerAt(100, 0)}));
    h.Step(1, 0.25);  // 0.25 s left
    ASSERT_TRUE(h.Rt().GetClock().SetTimeScale(0.0f));
    h.Step(20, 0.25);
    EXPECT_EQ(Shots(), 0);
    ASSERT_TRUE(h.Rt().GetClock().SetTimeScale(1.0f));
    h.Step(1, 0.25);  // down to 0
    EXPECT_EQ(Shots(), 0);
    h.Step(1, 0.25);
    EXPECT_EQ(Shots(), 1);
}

TEST_F(EnemyBrainTest, WithoutAPlayerItNeitherTurnsNorFires) {
    h.Open(BrainScene("EnmeyAiBrainE", 0, {PlayerAt(5, 0)}));
    h.Step(1);
    ASSERT_EQ(Shots(), 1);
    h.At("Player").Destroy();
    h.Step(1);  // the player is gone at the end of this frame
    const int fired = Shots();
    h.Step(5);
    EXPECT_EQ(Shots(), fired);

    h.Open(BrainScene("EnmeyAiBrainE", 0));
    h.Step(5);
    EXPECT_EQ(Shots(), 0);
    EXPECT_EQ(EnemyObject().transform.localScale.x, 1.0f);
    EXPECT_TRUE(h.Errors().empty());
}

TEST_F(EnemyBrainTest, SwitchingShootiOffStopsTheFireButNotTheTurning) {
    h.Open(BrainScene("EnmeyAiBrainE", 0, {PlayerAt(5, 0)}));
    h.Step(1);
    Brain().shooti = false;
    h.At("Player").transform.SetPosition(rt::Vec3{-5, 0, 0});
    h.Step(3);
    EXPECT_EQ(Shots(), 1);
    EXPECT_EQ(EnemyObject().transform.localScale.x, 1.0f);
}

struct SoundCase {
    const char* brainClass;
    const char* managerClass;
    int plays;  // over three shots
};

class EnemyShotSound : public ::testing::TestWithParam<SoundCase> {
protected:
    rt::testing::Harness h{[](rt::Registry& registry) {
        RegisterSound(registry);
        RegisterAll(registry);
    }};
};

// A manager with no records logs one line per Play (its theme's included); only the brain's own manager class is
// asked to play the shot.
TEST_P(EnemyShotSound, PlaysThePistolShotThroughItsOwnManagerClassOnly) {
    const SoundCase& c = GetParam();
    h.Open(BrainScene(c.brainClass, 0, {PlayerAt(100, 0), ObjectEntry("Audio", {ComponentEntry(c.managerClass)})}));
    h.Step(3);
    int plays = 0;
    for (const auto& line : h.Rt().GetLog().Captured()) {
        if (!line.error && line.text == "Error. Please check the sound name") ++plays;
    }
    EXPECT_EQ(plays, 1 + c.plays);
    EXPECT_EQ(CountRoots(h.Rt(), "Shot"), 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnemyShotSound,
                         ::testing::Values(SoundCase{"EnemyAIBrain", "AudioManager", 3},
                                           SoundCase{"EnemyAIBrain", "AudioManagerGameMAin", 0},
                                           SoundCase{"EnmeyAiBrainE", "AudioManagerGameMAin", 3},
                                           SoundCase{"ENmeyAIBrainM", "AudioManagerGameMAin", 3},
                                           SoundCase{"EnmeyAIBrainH", "AudioManagerGameMAin", 3},
                                           SoundCase{"EnmeyAIBrainH", "AudioManager", 0}),
                         [](const auto& info) {
                             return std::string(info.param.brainClass) + "With" + info.param.managerClass;
                         });

}  // namespace
}  // namespace enemies_test
