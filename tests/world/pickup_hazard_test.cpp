// The other things the player touches: the ammunition and plain crates, the health box, the deadly square, the
// tutorial's gun pickup, and the compressor, which damages anything damageable.
#include "catalogue/damage.h"
#include "hero/player_health_behaviour.h"
#include "hero/shoot_script.h"
#include "platform/ui/text.h"

#include "world_fixture.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rt::testing {
namespace {

// A component that can be damaged through the game's damageable interface, recording each hit.
class DamageRecorder : public Component, public catalogue::IDamagable {
public:
    std::vector<int32_t> hits;
    void TakeDamge(int32_t damage) override { hits.push_back(damage); }
};

void RegisterWithRecorder(Registry& registry) {
    RegisterForWorldTests(registry);
    RT_COMPONENT(DamageRecorder);
}

// A body that touches things: tagged `tag`, not falling, a unit box, at (0, 5).
std::string Toucher(const std::string& tag, const std::string& extraComponent = "") {
    return R"(, {"name": "Toucher", "tag": ")" + tag + R"(", "position": [0, 5], "components": [
        {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "BoxCollider2D"})" +
           extraComponent + "]}";
}

// A thing at (10, 0) with a unit box and one component entry.
std::string Thing(const std::string& component, bool trigger = false) {
    return R"(, {"name": "Thing", "position": [10, 0], "components": [{"type": "BoxCollider2D", "isTrigger": )" +
           std::string(trigger ? "true" : "false") + "}, " + component + "]}";
}

class Things : public ::testing::Test {
protected:
    Harness h{RegisterWithRecorder};

    void OpenAndStart(const std::string& objects) {
        h.Open(SceneOf(objects));
        h.Step(1, kStep);  // the health fills to 40
        h.Rt().GetLog().ClearCaptured();
    }
    PlayerHealthM& Health() { return *h.At("Health").GetComponent<PlayerHealthM>(); }
};

TEST_F(Things, TheAmmunitionCrateSetsTheMagazineSizeTo30AndVanishes) {
    OpenAndStart(PlayerRig() + R"(, {"name": "Gun", "components": [{"type": "ShootScript"}]})" +
                 Thing(R"({"type": "AmooWoodenCrate", "shootScript": "@Gun"})"));
    Touch(h, h.At("Player"), h.At("Thing"));
    EXPECT_EQ(h.At("Gun").GetComponent<ShootScript>()->magzineSize, 30);
    EXPECT_EQ(h.Rt().FindPath("Thing"), nullptr);
}

TEST_F(Things, ThePlainCrateShowsItsObjectAndVanishes) {
    OpenAndStart(PlayerRig() + R"(, {"name": "Shown", "active": false})" +
                 Thing(R"({"type": "WoodenCrate", "gunholder2": "@Shown"})", true));
    Touch(h, h.At("Player"), h.At("Thing"));
    EXPECT_TRUE(h.At("Shown").ActiveSelf());
    EXPECT_EQ(h.Rt().FindPath("Thing"), nullptr);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

TEST_F(Things, TheHealthBoxAddsFiveAtEachTouchAndStays) {
    OpenAndStart(PlayerRig() + Thing(R"({"type": "HealthBox", "playerHealth": "@Health"})"));
    Health().currentHealth = 20;
    for (int32_t expected : {25, 30, 35}) {
        Touch(h, h.At("Player"), h.At("Thing"));
        EXPECT_EQ(Health().currentHealth, expected);
    }
    Touch(h, h.At("Player"), h.At("Thing"));
    Touch(h, h.At("Player"), h.At("Thing"));
    EXPECT_EQ(Health().currentHealth, 40);  // the health caps what the box adds
    EXPECT_NE(h.Rt().FindPath("Thing"), nullptr);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

TEST_F(Things, TheDeadlySquareKillsAPlayerAtFullHealthAndHidesTheExtraLifeButton) {
    OpenAndStart(
        PlayerRig() +
        Thing(R"({"type": "DeadSquare", "playerHealth": "@Health", "anotherLifeButton": "@Controls/AnotherLife"})"));
    ASSERT_EQ(Health().currentHealth, PlayerHealthM::kCap);
    Touch(h, h.At("Player"), h.At("Thing"));
    EXPECT_EQ(Health().currentHealth, 40 - 99);
    EXPECT_FALSE(h.At("Controls/AnotherLife").ActiveSelf());
    EXPECT_FALSE(h.At("Player").ActiveSelf());  // the death switches the player off
    EXPECT_TRUE(h.At("Controls/GameOver").ActiveSelf());
    EXPECT_NE(h.Rt().FindPath("Thing"), nullptr);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

// A body tagged "player" in lower case is not the player: nothing reacts to it.
TEST_F(Things, NothingReactsToALowerCasePlayer) {
    OpenAndStart(PlayerRig() + R"(, {"name": "Gun", "components": [{"type": "ShootScript"}]},
        {"name": "Shown", "active": false}, {"name": "Label", "components": [{"type": "Text", "text": "Pick it up"}]},
        {"name": "Things", "children": [
        {"name": "Ammo", "position": [10, 0], "components": [{"type": "BoxCollider2D"},
            {"type": "AmooWoodenCrate", "shootScript": "@Gun"}]},
        {"name": "Box", "position": [20, 0], "components": [{"type": "BoxCollider2D"},
            {"type": "HealthBox", "playerHealth": "@Health"}]},
        {"name": "Square", "position": [30, 0], "components": [{"type": "BoxCollider2D"},
            {"type": "DeadSquare", "playerHealth": "@Health", "anotherLifeButton": "@Controls/AnotherLife"}]},
        {"name": "Pickup", "position": [40, 0], "components": [{"type": "BoxCollider2D", "isTrigger": true},
            {"type": "WeaponPickUp", "game": "@Shown", "text": "@Label"}]}]})" +
                 Toucher("player"));
    for (const char* thing : {"Things/Ammo", "Things/Box", "Things/Square", "Things/Pickup"})
        Touch(h, h.At("Toucher"), h.At(thing));
    EXPECT_EQ(h.At("Things").Children().size(), 4u);
    EXPECT_EQ(h.At("Gun").GetComponent<ShootScript>()->magzineSize, 0);
    EXPECT_EQ(Health().currentHealth, 40);
    EXPECT_TRUE(h.At("Controls/AnotherLife").ActiveSelf());
    EXPECT_FALSE(h.At("Shown").ActiveSelf());
    EXPECT_EQ(h.At("Label").GetComponent<Text>()->text, "Pick it up");
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

struct PickupCase {
    const char* what;
    bool trigger;
    bool picked;
};

class GunPickup : public ::testing::TestWithParam<PickupCase> {
protected:
    Harness h{RegisterForWorldTests};
};

TEST_P(GunPickup, ThePlayerEnteringItsTriggerShowsTheGunVanishesAndSetsTheText) {
    const PickupCase& c = GetParam();
    h.Open(SceneOf(PlayerRig() + R"(, {"name": "Gun", "active": false},
        {"name": "Label", "components": [{"type": "Text", "text": "Pick it up"}]})" +
                   Thing(R"({"type": "WeaponPickUp", "game": "@Gun", "text": "@Label"})", c.trigger)));
    h.Step(1, kStep);
    Touch(h, h.At("Player"), h.At("Thing"));
    EXPECT_EQ(h.At("Gun").ActiveSelf(), c.picked);
    EXPECT_EQ(h.Rt().FindPath("Thing") == nullptr, c.picked);
    EXPECT_EQ(h.At("Label").GetComponent<Text>()->text, c.picked ? "Kill The enemy" : "Pick it up");
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Cases, GunPickup,
                         ::testing::Values(PickupCase{"Trigger", true, true},
                                           PickupCase{"SolidBoxIsNotATriggerEntry", false, false}),
                         [](const auto& info) { return std::string(info.param.what); });

struct CompressorCase {
    const char* what;
    std::string tag;
    bool damageable;
};

class CompressorHits : public ::testing::TestWithParam<CompressorCase> {
protected:
    Harness h{RegisterWithRecorder};
};

TEST_P(CompressorHits, LogsTheEnteringShapeAndDeals101ToAnythingDamageable) {
    const CompressorCase& c = GetParam();
    h.Open(SceneOf(R"({"name": "Compressor", "position": [10, 0], "components": [
        {"type": "BoxCollider2D", "isTrigger": true}, {"type": "Compressor"}]})" +
                   Toucher(c.tag, c.damageable ? R"(, {"type": "DamageRecorder"})" : "")));
    h.Step(1, kStep);
    h.Rt().GetLog().ClearCaptured();
    Touch(h, h.At("Toucher"), h.At("Compressor"));
    std::vector<std::string> lines;
    for (const auto& line : h.Rt().GetLog().Captured())
        lines.push_back(line.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Toucher (BoxCollider2D)"}));
    if (c.damageable) {
        EXPECT_EQ(h.At("Toucher").GetComponent<DamageRecorder>()->hits, (std::vector<int32_t>{101}));
    }
    EXPECT_NE(h.Rt().FindPath("Compressor"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompressorHits,
                         ::testing::Values(CompressorCase{"DamageablePlayer", "Player", true},
                                           CompressorCase{"DamageableUntagged", "", true},
                                           CompressorCase{"NotDamageable", "Player", false}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace rt::testing
