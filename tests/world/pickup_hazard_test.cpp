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
    // One entry per call, in order, so a second hit from the same touch would show as an extra
    // entry.
    std::vector<int32_t> hits;
    void TakeDamge(int32_t damage) override { hits.push_back(damage); }
};

// Scenes name components by type, so DamageRecorder has to be registered before an entry can ask
// for it.
void RegisterWithRecorder(Registry& registry) {
    RegisterForWorldTests(registry);
    RT_COMPONENT(DamageRecorder);
}

// A body that touches things: tagged `tag`, not falling, a unit box, at (0, 5), with `more` components.
nlohmann::json Toucher(const std::string& tag, std::vector<nlohmann::json> more = {}) {
    // The body and its box come first and `more` is appended, so every toucher can make contact
    // whatever else it carries.
    std::vector<nlohmann::json> components{ComponentEntry("Rigidbody2D", {{"gravityScale", 0}}),
                                           ComponentEntry("BoxCollider2D")};
    components.insert(components.end(), more.begin(), more.end());
    // The name stays "Toucher" whatever the tag: the tests find it by that name, and the
    // compressor's log line is expected to contain it.
    return ObjectEntry("Toucher", components, {}, {{"tag", tag}, {"position", {0, 5}}});
}

// A thing at (10, 0) with a unit box and one component entry.
nlohmann::json Thing(const nlohmann::json& component, bool trigger = false) {
    // The name is fixed, so a scene can hold one Thing; the test that needs several builds its own
    // entries.
    return ObjectEntry("Thing", {ComponentEntry("BoxCollider2D", {{"isTrigger", trigger}}), component}, {},
                       {{"position", {10, 0}}});
}

// An object named `name` with one component of `type`.
nlohmann::json With(const std::string& name, const std::string& type,
                    nlohmann::json fields = nlohmann::json::object()) {
    return ObjectEntry(name, {ComponentEntry(type, std::move(fields))});
}

// Starts switched off and without components, so that finding it active later shows that a pickup
// switched it on.
nlohmann::json Off(const std::string& name) {
    return ObjectEntry(name, {}, {}, {{"active", false}});
}

class Things : public ::testing::Test {
protected:
    Harness h{RegisterWithRecorder};

    // Takes any mix of single objects and lists, as SceneOf does. Each test calls it first,
    // because the scene and the filled health that the checks rely on come from here.
    template <class... Entries>
    void OpenAndStart(const Entries&... entries) {
        h.Open(SceneOf(entries...));
        h.Step(1, kStep);  // the health fills to 40
        h.Rt().GetLog().ClearCaptured();
    }
    // Looks the component up at each call and doesn't check for null, so it needs an open scene
    // with a Health object, which PlayerRig brings.
    PlayerHealthM& Health() { return *h.At("Health").GetComponent<PlayerHealthM>(); }
};

TEST_F(Things, TheAmmunitionCrateSetsTheMagazineSizeTo30AndVanishes) {
    OpenAndStart(PlayerRig(), With("Gun", "ShootScript"),
                 Thing(ComponentEntry("AmooWoodenCrate", {{"shootScript", "@Gun"}})));
    Touch(h, h.At("Player"), h.At("Thing"));
    // The scene gives the gun no magazine size, and an untouched one stays at 0, so the 30 comes
    // from the crate.
    EXPECT_EQ(h.At("Gun").GetComponent<ShootScript>()->magzineSize, 30);
    EXPECT_EQ(h.Rt().FindPath("Thing"), nullptr);
}

TEST_F(Things, ThePlainCrateShowsItsObjectAndVanishes) {
    // This crate is a trigger, while the ammunition crate above is solid.
    OpenAndStart(PlayerRig(), Off("Shown"), Thing(ComponentEntry("WoodenCrate", {{"gunholder2", "@Shown"}}), true));
    Touch(h, h.At("Player"), h.At("Thing"));
    EXPECT_TRUE(h.At("Shown").ActiveSelf());
    EXPECT_EQ(h.Rt().FindPath("Thing"), nullptr);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

TEST_F(Things, TheHealthBoxAddsFiveAtEachTouchAndStays) {
    OpenAndStart(PlayerRig(), Thing(ComponentEntry("HealthBox", {{"playerHealth", "@Health"}})));
    // Health starts full at 40, where an added five would not show. From 20, three touches give
    // 25, 30 and 35.
    Health().currentHealth = 20;
    for (int32_t expected : {25, 30, 35}) {
        Touch(h, h.At("Player"), h.At("Thing"));
        EXPECT_EQ(Health().currentHealth, expected);
    }
    // The fourth touch reaches 40 and the fifth would make 45, so the second of these is the one
    // that meets the cap.
    Touch(h, h.At("Player"), h.At("Thing"));
    Touch(h, h.At("Player"), h.At("Thing"));
    EXPECT_EQ(Health().currentHealth, 40);  // the health caps what the box adds
    EXPECT_NE(h.Rt().FindPath("Thing"), nullptr);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

TEST_F(Things, TheDeadlySquareKillsAPlayerAtFullHealthAndHidesTheExtraLifeButton) {
    OpenAndStart(PlayerRig(), Thing(ComponentEntry("DeadSquare", {{"playerHealth", "@Health"},
                                                                  {"anotherLifeButton", "@Controls/AnotherLife"}})));
    // Stops the test here if the health isn't full, since the sum below starts from 40.
    ASSERT_EQ(Health().currentHealth, PlayerHealthM::kCap);
    Touch(h, h.At("Player"), h.At("Thing"));
    // The square takes 99, which leaves -59: health isn't held at zero.
    EXPECT_EQ(Health().currentHealth, 40 - 99);
    EXPECT_FALSE(h.At("Controls/AnotherLife").ActiveSelf());
    EXPECT_FALSE(h.At("Player").ActiveSelf());  // the death switches the player off
    EXPECT_TRUE(h.At("Controls/GameOver").ActiveSelf());
    EXPECT_NE(h.Rt().FindPath("Thing"), nullptr);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

// A body tagged "player" in lower case is not the player: nothing reacts to it.
TEST_F(Things, NothingReactsToALowerCasePlayer) {
    // Like Thing, but with a name and place of its own, so that four can stand in one scene, ten
    // units apart.
    const auto at = [](const std::string& name, int x, bool trigger, const nlohmann::json& component) {
        return ObjectEntry(
            name,
            {ComponentEntry("BoxCollider2D", trigger ? nlohmann::json{{"isTrigger", true}} : nlohmann::json::object()),
             component},
            {}, {{"position", {x, 0}}});
    };
    // The rig is there for its Health and Controls objects, while Toucher does the touching. The
    // four things share a parent so that one count of its children shows whether any of them
    // vanished.
    OpenAndStart(
        PlayerRig(), With("Gun", "ShootScript"), Off("Shown"), With("Label", "Text", {{"text", "Pick it up"}}),
        ObjectEntry("Things", {},
                    {at("Ammo", 10, false, ComponentEntry("AmooWoodenCrate", {{"shootScript", "@Gun"}})),
                     at("Box", 20, false, ComponentEntry("HealthBox", {{"playerHealth", "@Health"}})),
                     at("Square", 30, false,
                        ComponentEntry("DeadSquare",
                                       {{"playerHealth", "@Health"}, {"anotherLifeButton", "@Controls/AnotherLife"}})),
                     at("Pickup", 40, true, ComponentEntry("WeaponPickUp", {{"game", "@Shown"}, {"text", "@Label"}}))}),
        Toucher("player"));
    for (const char* thing : {"Things/Ammo", "Things/Box", "Things/Square", "Things/Pickup"})
        Touch(h, h.At("Toucher"), h.At(thing));
    EXPECT_EQ(h.At("Things").Children().size(), 4u);
    EXPECT_EQ(h.At("Gun").GetComponent<ShootScript>()->magzineSize, 0);
    // A hit from the square would have left -59.
    EXPECT_EQ(Health().currentHealth, 40);
    EXPECT_TRUE(h.At("Controls/AnotherLife").ActiveSelf());
    EXPECT_FALSE(h.At("Shown").ActiveSelf());
    EXPECT_EQ(h.At("Label").GetComponent<Text>()->text, "Pick it up");
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

// `picked` decides all three results together: the gun shown, the pickup gone and the text
// changed.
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
    h.Open(SceneOf(PlayerRig(), Off("Gun"), With("Label", "Text", {{"text", "Pick it up"}}),
                   Thing(ComponentEntry("WeaponPickUp", {{"game", "@Gun"}, {"text", "@Label"}}), c.trigger)));
    h.Step(1, kStep);
    Touch(h, h.At("Player"), h.At("Thing"));
    EXPECT_EQ(h.At("Gun").ActiveSelf(), c.picked);
    // Compares two truths: the pickup must be missing exactly when it was picked up, and still
    // there otherwise.
    EXPECT_EQ(h.Rt().FindPath("Thing") == nullptr, c.picked);
    EXPECT_EQ(h.At("Label").GetComponent<Text>()->text, c.picked ? "Kill The enemy" : "Pick it up");
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

// The same touch on a solid box is a collision and not a trigger entry, so the pickup must ignore
// it.
INSTANTIATE_TEST_SUITE_P(Cases, GunPickup,
                         ::testing::Values(PickupCase{"Trigger", true, true},
                                           PickupCase{"SolidBoxIsNotATriggerEntry", false, false}),
                         [](const auto& info) { return std::string(info.param.what); });

struct CompressorCase {
    const char* what;
    std::string tag;
    bool damageable;
};

// Uses the registration with the recorder, because the damageable cases put a DamageRecorder on
// the toucher.
class CompressorHits : public ::testing::TestWithParam<CompressorCase> {
protected:
    Harness h{RegisterWithRecorder};
};

TEST_P(CompressorHits, LogsTheEnteringShapeAndDeals101ToAnythingDamageable) {
    const CompressorCase& c = GetParam();
    // Left empty for the case that can't be damaged, so that toucher is just a body with a box.
    std::vector<nlohmann::json> recorder;
    if (c.damageable) recorder.push_back(ComponentEntry("DamageRecorder"));
    h.Open(SceneOf(ObjectEntry("Compressor",
                               {ComponentEntry("BoxCollider2D", {{"isTrigger", true}}), ComponentEntry("Compressor")},
                               {}, {{"position", {10, 0}}}),
                   Toucher(c.tag, recorder)));
    h.Step(1, kStep);
    h.Rt().GetLog().ClearCaptured();
    Touch(h, h.At("Toucher"), h.At("Compressor"));
    std::vector<std::string> lines;
    // Error lines are kept here too, so an error logged during the touch would also break the
    // exact comparison below.
    for (const auto& line : h.Rt().GetLog().Captured())
        lines.push_back(line.text);
    // One line for one entry: the object's name, then the type of the shape that entered, in
    // brackets.
    EXPECT_EQ(lines, (std::vector<std::string>{"Toucher (BoxCollider2D)"}));
    if (c.damageable) {
        // Exactly one hit of 101; a touch counted twice would give {101, 101}. Read only in the
        // damageable cases, since otherwise there is no recorder to find.
        EXPECT_EQ(h.At("Toucher").GetComponent<DamageRecorder>()->hits, (std::vector<int32_t>{101}));
    }
    EXPECT_NE(h.Rt().FindPath("Compressor"), nullptr);
}

// The tag plays no part: an untagged toucher is damaged as the player is, and a "Player" without
// the damageable interface is only logged.
INSTANTIATE_TEST_SUITE_P(Cases, CompressorHits,
                         ::testing::Values(CompressorCase{"DamageablePlayer", "Player", true},
                                           CompressorCase{"DamageableUntagged", "", true},
                                           CompressorCase{"NotDamageable", "Player", false}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace rt::testing
