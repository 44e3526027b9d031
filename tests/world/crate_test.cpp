// Weapon crates: numbering by the scene's counter, the extra holder each gives by the weapon held when it is opened,
// and the cases where a crate gives nothing.
#include "catalogue/prefs.h"
#include "platform/physics/box_collider2d.h"
#include "platform/storage/preferences.h"
#include "world/weapon_counter.h"
#include "world/wooden_crate1.h"

#include "world_fixture.h"
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

// Makes `count` crates named Crate1, Crate2 and so on, ten units apart: with 3 they stand at x =
// 10, 20 and 30. The index starts at 1 so that a crate's name carries the number it should be
// given when the crates are opened in order.
std::vector<nlohmann::json> Crates(int count, bool trigger = false) {
    std::vector<nlohmann::json> crates;
    for (int i = 1; i <= count; ++i) {
        crates.push_back(
            ObjectEntry("Crate" + std::to_string(i),
                        {ComponentEntry("BoxCollider2D", {{"isTrigger", trigger}}), ComponentEntry("WoodenCrate1")}, {},
                        {{"position", {10 * i, 0}}}));
    }
    return crates;
}

const nlohmann::json kCounter = ObjectEntry("Counter", {ComponentEntry("WeoponCounter")});

// Returns a set, so the order of the holders in the scene doesn't matter. ActiveSelf reads each
// holder's own switch.
std::set<std::string> ExtrasOn(Harness& h) {
    std::set<std::string> on;
    for (const auto& type : kHolders) {
        // Starts at 1 because the first entry of each type isn't an extra: no crate is expected to
        // switch it on.
        for (size_t i = 1; i < type.size(); ++i) {
            if (h.At("Player/" + std::string(type[i])).ActiveSelf()) on.insert(std::string(type[i]));
        }
    }
    return on;
}

// Holds what was logged since the last ClearCaptured. Error lines are left out; the tests check
// those through Errors().
std::vector<std::string> InfoLines(Harness& h) {
    std::vector<std::string> out;
    for (const auto& line : h.Rt().GetLog().Captured()) {
        if (!line.error) out.push_back(line.text);
    }
    return out;
}

// Writes the preference, then runs a step. Without the step a crate touched straight afterwards
// could still meet the previous weapon.
void Equip(Harness& h, int code) {
    h.Rt().GetPrefs().SetInt(std::string(catalogue::kWeapon.key), code);
    h.Step(1, kStep);  // the controller shows it
}

// The length of heldPerCrate is also the number of crates in the scene, so it must not be empty:
// {1, 2, 3} opens three crates, the first with weapon 1.
struct CrateCase {
    const char* what;
    std::vector<int> heldPerCrate;       // the weapon code equipped when each crate is opened, in order
    std::vector<std::string> onAlready;  // extra holders switched on before the first crate
    std::set<std::string> extrasAfter;   // every extra holder that is on at the end
};

class WeaponCrates : public ::testing::TestWithParam<CrateCase> {
protected:
    Harness h{RegisterForWorldTests};
};

// Opens the crates one by one, checking after each that it is gone and which number it got. The
// holders, the counter and the log are compared once at the end, over the whole sequence.
TEST_P(WeaponCrates, GiveTheHeldTypeTheExtraHolderOfTheirNumberAndVanish) {
    const CrateCase& c = GetParam();
    const int crates = static_cast<int>(c.heldPerCrate.size());
    // Set before the scene opens, so that the preference and the rig, built with the same code,
    // agree from the first frame.
    h.Rt().GetPrefs().SetInt(std::string(catalogue::kWeapon.key), c.heldPerCrate.front());
    h.Open(SceneOf(PlayerRig(c.heldPerCrate.front()), kCounter, Crates(crates)));
    for (const auto& name : c.onAlready)
        h.At("Player/" + name).SetActive(true);
    h.Step(1, kStep);
    // Drops the lines logged while starting, since the log is later compared exactly.
    h.Rt().GetLog().ClearCaptured();

    std::vector<std::string> expectedLog;
    for (int i = 1; i <= crates; ++i) {
        Equip(h, c.heldPerCrate[static_cast<size_t>(i - 1)]);
        const std::string path = "Crate" + std::to_string(i);
        // Kept past the crate's destruction, to read the number it was given.
        const auto crate = h.At(path).GetComponent<WoodenCrate1>()->shared_from_this();
        Touch(h, h.At("Player"), h.At(path));
        EXPECT_EQ(h.Rt().FindPath(path), nullptr) << path << " vanishes";
        // The shared pointer keeps the component readable after its object has left the scene.
        // Numbers follow the order of opening, from 1.
        EXPECT_EQ(static_cast<WoodenCrate1&>(*crate).counter, i);
        expectedLog.push_back(std::to_string(i));
    }
    EXPECT_EQ(ExtrasOn(h), c.extrasAfter);
    // The counter starts at 1 and rises with each crate, even one that gives nothing: four crates
    // leave it at 5.
    EXPECT_EQ(WeoponCounter::weoponCounter->weaponsCurrent, crates + 1);
    EXPECT_EQ(InfoLines(h), expectedLog);
    // The message is evaluated only when the check fails, so front() isn't called on an empty
    // list.
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

// Crate n gives holder n + 1 of the type held at that moment. With {1, 2, 3} the first gives
// gunholder2, the second rifleHolder3 and the third shotGun4. A fourth crate would need a fifth
// holder, so it gives nothing, whatever is held.
INSTANTIATE_TEST_SUITE_P(
    Cases, WeaponCrates,
    ::testing::Values(
        CrateCase{"PistolGetsItsSecondThirdAndFourthGun", {1, 1, 1}, {}, {"gunholder2", "gunHolder3", "gunHolder4"}},
        CrateCase{"NothingChosenCountsAsThePistol", {0}, {}, {"gunholder2"}},
        CrateCase{"RifleGetsOnlyItsOwnHolder", {2}, {}, {"rifleHolder2"}},
        CrateCase{"ShotgunGetsOnlyItsOwnHolder", {3}, {}, {"shotGun2"}},
        CrateCase{"KnifeGetsOnlyItsOwnHolder", {4}, {}, {"knifeHolder2"}},
        CrateCase{
            "SwitchingTypeGivesTheHolderOfTheCratesNumber", {1, 2, 3}, {}, {"gunholder2", "rifleHolder3", "shotGun4"}},
        CrateCase{"TheFourthCrateGivesNothing", {1, 1, 1, 1}, {}, {"gunholder2", "gunHolder3", "gunHolder4"}},
        CrateCase{
            "TheFourthCrateGivesNothingToANewTypeEither", {1, 1, 1, 2}, {}, {"gunholder2", "gunHolder3", "gunHolder4"}},
        CrateCase{"AnActiveHolderChangesNothingElse", {1}, {"gunholder2"}, {"gunholder2"}},
        CrateCase{"AnActiveHolderOfAnotherTypeStaysAndIsNotTheOneGiven",
                  {2},
                  {"gunholder2"},
                  {"gunholder2", "rifleHolder2"}}),
    [](const auto& info) { return std::string(info.param.what); });

struct TouchCase {
    const char* what;
    bool crateIsTrigger;
    bool playerHasTwoShapes;  // two contact events with the crate in one step
};

class WeaponCrateTouch : public ::testing::TestWithParam<TouchCase> {
protected:
    Harness h{RegisterForWorldTests};
};

TEST_P(WeaponCrateTouch, OpensOncePerCrate) {
    const TouchCase& c = GetParam();
    h.Open(SceneOf(PlayerRig(), kCounter, Crates(1, c.crateIsTrigger)));
    // A second, smaller box on the same object, added before the first step, makes the player meet
    // the crate with two shapes.
    if (c.playerHasTwoShapes) h.At("Player").AddComponent<BoxCollider2D>().size = Vec2{0.5f, 0.5f};
    h.Step(1, kStep);
    Touch(h, h.At("Player"), h.At("Crate1"));
    EXPECT_EQ(h.Rt().FindPath("Crate1"), nullptr);
    // One opening takes the counter from 1 to 2; counting both contacts would make it 3.
    EXPECT_EQ(WeoponCounter::weoponCounter->weaponsCurrent, 2);
    EXPECT_EQ(ExtrasOn(h), (std::set<std::string>{"gunholder2"}));
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Cases, WeaponCrateTouch,
                         ::testing::Values(TouchCase{"SolidCrate", false, false},
                                           TouchCase{"TriggerCrate", true, false},
                                           TouchCase{"SolidCrateTwoShapes", false, true},
                                           TouchCase{"TriggerCrateTwoShapes", true, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// The three scenes share one test, so each must have an object named "Player", whatever its tag.
struct StayCase {
    const char* what;
    std::vector<nlohmann::json> objects;  // the scene besides the crate; its "Player" object touches the crate
};

class WeaponCrateStays : public ::testing::TestWithParam<StayCase> {
protected:
    Harness h{RegisterForWorldTests};
};

TEST_P(WeaponCrateStays, GivesNothingCountsNothingAndStays) {
    h.Open(SceneOf(GetParam().objects, Crates(1)));
    h.Step(1, kStep);
    h.Rt().GetLog().ClearCaptured();
    Touch(h, h.At("Player"), h.At("Crate1"));
    // One more step, so that a removal put off until after the touch would show before the crate
    // is looked for.
    h.Step(1, kStep);
    EXPECT_NE(h.Rt().FindPath("Crate1"), nullptr);
    // Numbers given start at 1, so 0 means the crate was never opened.
    EXPECT_EQ(h.At("Crate1").GetComponent<WoodenCrate1>()->counter, 0);
    // The NoCounter scene has no counter, so the static handle is tested before it is followed.
    if (WeoponCounter::weoponCounter.Alive()) {
        EXPECT_EQ(WeoponCounter::weoponCounter->weaponsCurrent, 1);
    }
    // ExtrasOn looks up every holder under Player, and the bare player of NoController has none.
    // Finding gun1 shows that the full rig is there.
    if (h.Rt().FindPath("Player/gun1")) {
        EXPECT_TRUE(ExtrasOn(h).empty());
    }
    EXPECT_TRUE(InfoLines(h).empty());
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

// Each scene lacks one thing an opening needs: the counter, the player's controller, or the tag
// "Player" with its capital.
INSTANTIATE_TEST_SUITE_P(Cases, WeaponCrateStays,
                         ::testing::Values(StayCase{"NoCounter", PlayerRig()},
                                           StayCase{"NoController",
                                                    {ObjectEntry("Player",
                                                                 {ComponentEntry("Rigidbody2D", {{"gravityScale", 0}}),
                                                                  ComponentEntry("BoxCollider2D")},
                                                                 {}, {{"tag", "Player"}}),
                                                     kCounter}},
                                           StayCase{"TouchedByLowerCasePlayer",
                                                    Objects(PlayerRig(1, "player"), kCounter)}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace rt::testing
