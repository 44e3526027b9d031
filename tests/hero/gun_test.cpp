// The gun scripts: the magazine label, the rate of fire, the empty magazine and its 3-second reload, the refill
// rules, pausing, and every switched-on holder firing from one press.
#include "hero/gun_script.h"
#include "hero/press_state_button.h"
#include "platform/core/runtime.h"
#include "platform/storage/preferences.h"
#include "platform/ui/text.h"

#include "harness.h"
#include "hero_fixture.h"
#include "scene_json.h"
#include <gtest/gtest.h>

#include <string>

namespace {

using rt::testing::Harness;

using rt::testing::ComponentEntry;
using rt::testing::ObjectEntry;

// A gun of the given class on every holder, with `fields`; the variants get every control wired.
std::string GunOnHolders(const std::string& gunClass, nlohmann::json fields) {
    // These two references are merged last, so they replace any value a test passes in `fields`
    // under the same key.
    fields.update({{"shootingPoint", "@Player/Muzzle"}, {"bulletTemplate", "template:Shot"}});
    // ShootScript is left without the three control references, yet its tests press the same
    // button and read the same label.
    if (gunClass != "ShootScript")
        fields.update({{"shootButton", "@Canvas/Shoot Joystick :ShootButton"},
                       {"shootingButton", "@Canvas/Shoot Joystick "},
                       {"magazineText", "@Canvas/magazine:Text"}});
    return nlohmann::json::array({ComponentEntry(gunClass, std::move(fields))}).dump();
}

// The shot every gun clones: a trigger that flies straight and lives a second.
nlohmann::json ShotTemplates() {
    // With no gravity and a trigger collider, a shot neither drops nor pushes what it meets, so it
    // does not disturb the scene while the tests count rounds.
    return {{"Shot", ObjectEntry("Shot",
                                 {ComponentEntry("Rigidbody2D", {{"gravityScale", 0}}),
                                  ComponentEntry("BoxCollider2D", {{"size", {0.2, 0.2}}, {"isTrigger", true}}),
                                  ComponentEntry("BulletHard", {{"rb", "@Shot:Rigidbody2D"}})},
                                 {}, {{"layer", "PlayerShot"}})}};
}

class Guns : public ::testing::Test {
protected:
    // Builds the player scene as text, parses it again to put the shot template in, and opens the
    // result. Preferences that decide the primary holder have to be set before this call, because
    // its two frames already switch that holder on.
    void Open(const std::string& scene, const std::string& gunClass, nlohmann::json fields = nlohmann::json::object()) {
        auto json = nlohmann::json::parse(hero_testing::PlayerScene(scene, GunOnHolders(gunClass, std::move(fields))));
        json["templates"] = ShotTemplates();
        h.Open(json.dump());
        h.Step(2);  // the controller switches the primary holder on, its gun starts in the next frame
    }
    // The lookup goes through the base class, so one helper serves every gun class. The holder
    // must carry a gun: the result is dereferenced unchecked.
    GunScript& Gun(const char* holder = "gun1") {
        return *h.At(std::string("Player/") + holder).GetComponent<GunScript>();
    }
    ShootButton& Button() { return *h.At("Canvas/Shoot Joystick ").GetComponent<ShootButton>(); }
    std::string Label() { return h.At("Canvas/magazine").GetComponent<rt::Text>()->text; }
    bool ButtonShown() { return h.At("Canvas/Shoot Joystick ").ActiveSelf(); }
    // Counts the shots alive now, not those fired: a shot drops out after its second of life.
    // Tests that need the number fired read the magazine instead.
    int Shots() {
        int count = 0;
        for (const auto& object : h.Rt().Scenes().Active().Objects())
            count += object->name == "Shot" && !object->IsDestroying();
        return count;
    }
    Harness h{hero_testing::RegisterForTests};
};

TEST_F(Guns, AFixedMagazineEmptiesHidesTheButtonAndRefillsThreeSecondsLater) {
    Open("MainGameHardL", "ShootScriptHard");
    EXPECT_EQ(Label(), "30/30");
    Button().Pressed = true;
    h.Step(30, 0.1);  // startTimeBtwShots 0: a shot every frame
    Button().Pressed = false;
    EXPECT_EQ(Gun().magazine, 0);
    h.Step(1, 0.1);
    EXPECT_EQ(Label(), "0/30");
    EXPECT_FALSE(ButtonShown());
    // The two checks stand on either side of the three-second mark, a frame or so away from it, so
    // rounding in the summed 0.1 s steps cannot decide the result.
    h.Step(28, 0.1);  // 2.9 s after the reload began
    EXPECT_FALSE(ButtonShown());
    h.Step(2, 0.1);
    EXPECT_TRUE(ButtonShown());
    EXPECT_EQ(Label(), "30/30");
    EXPECT_TRUE(h.Errors().empty()) << h.Errors()[0];
}

TEST_F(Guns, ShotsFollowTheIntervalRoundedUpToWholeFrames) {
    Open("MainGameMediumL", "ShootingScriptM", {{"startTimeBtwShots", 0.25}});
    Button().Pressed = true;
    h.Step(10, 0.1);  // the first shot waits 0.25 s, then one every third frame
    // Shots fall on frames 3, 6 and 9, since 0.25 s is first passed at 0.3 s and the wait then
    // starts afresh. Carrying the spare 0.05 s over would make shots due at 0.25, 0.5, 0.75 and
    // 1.0 s, four in the same ten frames.
    EXPECT_EQ(30 - Gun().magazine, 3);
}

// `weapon` is the value stored in the preferences, `holder` the child of Player whose gun is then
// expected to fire, and `refill` what its magazine holds after a reload from empty.
struct RefillCase {
    int weapon;
    const char* holder;
    int refill;
};

class GunRefill : public Guns, public ::testing::WithParamInterface<RefillCase> {};

TEST_P(GunRefill, ShootScriptRefillsByTheHeldKindOfGun) {
    const RefillCase& c = GetParam();
    // Stored before Open, so that the choice is there when the scene's first frames pick the
    // holder.
    h.Rt().GetPrefs().SetInt("weapon", c.weapon);
    Open("MainGame", "ShootScript", {{"magzineSize", 30}});
    Button().Pressed = true;
    h.Step(30, 0.1);
    Button().Pressed = false;
    // The button is up by now, so none of the refilled rounds is spent before the count is read.
    // 3.2 s covers the whole reload.
    h.Step(32, 0.1);
    EXPECT_EQ(Gun(c.holder).magazine, c.refill);
    // The label gets one more frame to catch up with the magazine. For the rifle it then reads
    // "120/30": a refill may exceed the size shown after the slash.
    h.Step(1, 0.1);
    EXPECT_EQ(Label(), std::to_string(c.refill) + "/30");
    EXPECT_EQ(Shots(), 0);  // each lived its second
}

INSTANTIATE_TEST_SUITE_P(PistolRifleShotgun, GunRefill,
                         ::testing::Values(RefillCase{1, "gun1", 30}, RefillCase{2, "rifleHolder1", 120},
                                           RefillCase{3, "shotGun1", 120}));

TEST_F(Guns, AReloadCalledByAControlAddsThirtyToWhatIsLeft) {
    Open("MainGameHardL", "ShootScriptHard");
    Button().Pressed = true;
    // Eighteen frames at a shot each leave 30 - 18 = 12 rounds, so this reload starts from a
    // magazine that is not empty.
    h.Step(18, 0.1);
    Button().Pressed = false;
    ASSERT_EQ(Gun().magazine, 12);
    Gun().ReloadTIme();
    EXPECT_TRUE(ButtonShown());
    h.Step(31, 0.1);
    // 12 + 30 = 42: the refill is added and not capped at 30. The button also stayed on show,
    // unlike in a reload that an empty magazine starts.
    EXPECT_EQ(Gun().magazine, 42);
}

TEST_F(Guns, PausingLengthensTheReloadByThePausedTime) {
    Open("MainGameHardL", "ShootScriptHard");
    Button().Pressed = true;
    h.Step(30, 0.1);
    Button().Pressed = false;
    h.Step(10, 0.1);  // 1 s into the reload
    h.Rt().GetClock().SetTimeScale(0.0f);
    // Five seconds of frames pass at time scale zero. If the reload counted them it would be over
    // long before the check below; as it is, 1 s + 1.9 s leaves it just short of three.
    h.Step(50, 0.1);
    h.Rt().GetClock().SetTimeScale(1.0f);
    h.Step(19, 0.1);
    EXPECT_FALSE(ButtonShown());
    h.Step(2, 0.1);
    EXPECT_TRUE(ButtonShown());
    EXPECT_EQ(Gun().magazine, 30);
}

TEST_F(Guns, ShootScriptMakesNoShotOutsideTheFightingScenes) {
    Open("Tutorial1", "ShootScript", {{"magzineSize", 30}});
    Button().Pressed = true;
    h.Step(5, 0.1);
    // Five rounds are spent although no shot appears. Only 0.5 s has passed, less than a shot's
    // life, so a count of zero means none was made, not that they have expired.
    EXPECT_EQ(Gun().magazine, 25);
    EXPECT_EQ(Shots(), 0);
}

TEST_F(Guns, ShootScriptWithAnEmptySizeWaitsForAnAmmunitionCrate) {
    Open("MainGame", "ShootScript");
    Button().Pressed = true;
    h.Step(40, 0.1);
    EXPECT_EQ(Shots(), 0);
    EXPECT_TRUE(ButtonShown());
    // The magazine is still empty, so giving it a size makes the next frame start a reload, seen
    // by the button going away.
    Gun().magzineSize = 30;  // what an ammunition crate does
    h.Step(1, 0.1);
    EXPECT_FALSE(ButtonShown());
    Button().Pressed = false;
    h.Step(31, 0.1);
    EXPECT_EQ(Gun().magazine, 30);
}

TEST_F(Guns, EverySwitchedOnHolderFiresFromOnePress) {
    Open("MainGameHardL", "ShootScriptHard");
    for (const char* extra : {"gunholder2", "gunHolder3", "gunHolder4"})
        h.At(std::string("Player/") + extra).SetActive(true);
    // The guns just switched on get a frame to start before the button goes down.
    h.Step(1, 0.1);
    Button().Pressed = true;
    h.Step(1, 0.1);
    Button().Pressed = false;
    // One frame with the button down gives one shot per holder: 4 shots, and 30 - 1 = 29 rounds
    // left in each magazine.
    EXPECT_EQ(Shots(), 4);
    for (const char* holder : {"gun1", "gunholder2", "gunHolder3", "gunHolder4"})
        EXPECT_EQ(Gun(holder).magazine, 29) << holder;
}

}  // namespace
