// The scenery components (the random tint and the camera-facing sign) and the world's registration.
#include "platform/base/random.h"
#include "platform/core/registry.h"
#include "platform/render/sprite_renderer.h"

#include "world_fixture.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rt::testing {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
// Halves are exact in float, so this equals the 0.5 values read from the scene. The scene gives no
// alpha, which must therefore default to 1.
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};  // the sprite's colour in the scene data

// Red, green and blue, as a RandomColor's "colorsAll".
const nlohmann::json kThreeColours{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// `sprite` is the component's own flag for applying the colour, while `draws` tells whether the
// shared random source is expected to be used at all.
struct TintCase {
    const char* what;
    nlohmann::json colors;
    bool sprite;
    bool draws;
};

class RandomTint : public ::testing::TestWithParam<TintCase> {
protected:
    Harness h{RegisterForWorldTests};
};

// The harness seeds the shared random source with 1; a fresh source with that seed replays the draws.
TEST_P(RandomTint, DrawsOneColourBeforeTheFirstFrameAndAppliesItOnlyWhenAsked) {
    const TintCase& c = GetParam();
    h.Open(
        SceneOf(ObjectEntry("Sign", {ComponentEntry("SpriteRenderer", {{"color", {0.5, 0.5, 0.5}}}),
                                     ComponentEntry("RandomColor", {{"colorsAll", c.colors}, {"sprite", c.sprite}})})));
    h.Step(1);
    Random replay(1);
    const std::vector<Color> choices{kRed, kGreen, kBlue};
    // The replay has to draw here even when the colour is not applied, or the two sources would be
    // out of step in the check below. Range excludes its upper bound, so the index is 0 to 2. An
    // empty list takes nothing from the source.
    const Color drawn = c.draws ? choices[static_cast<size_t>(replay.Range(0, 3))] : kGrey;
    EXPECT_EQ(h.At("Sign").GetComponent<SpriteRenderer>()->color, c.sprite ? drawn : kGrey);
    // Compares the next value of both sources. A draw too many or too few would shift one of them,
    // and the wide range makes a chance match very unlikely.
    EXPECT_EQ(h.Rt().GetRandom().Range(0, 1 << 30), replay.Range(0, 1 << 30)) << "the draws made so far";
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Cases, RandomTint,
                         ::testing::Values(TintCase{"Applied", kThreeColours, true, true},
                                           TintCase{"DrawnButNotApplied", kThreeColours, false, true},
                                           TintCase{"EmptyListKeepsTheColour", nlohmann::json::array(), true, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(RandomTintChoices, EveryColourOfTheListComesUp) {
    Harness h{RegisterForWorldTests};
    std::vector<nlohmann::json> signs;
    // With even odds a given colour is missing from 30 signs with a chance of (2/3)^30, about 5 in
    // a million. The fixed seed makes the outcome the same from run to run.
    for (int i = 0; i < 30; ++i) {
        signs.push_back(
            ObjectEntry("Sign", {ComponentEntry("SpriteRenderer"),
                                 ComponentEntry("RandomColor", {{"colorsAll", kThreeColours}, {"sprite", true}})}));
    }
    h.Open(SceneOf(signs));
    h.Step(1);
    std::vector<int> seen(3, 0);
    // The renderer is used without a null check because the scene holds nothing but signs; another
    // object added to it would need one.
    for (const auto& object : h.Rt().Scenes().Active().Objects()) {
        const Color color = object->GetComponent<SpriteRenderer>()->color;
        ASSERT_TRUE(color == kRed || color == kGreen || color == kBlue);
        // The assertion above has ruled out other colours, so the last branch can stand for blue.
        ++seen[color == kRed ? 0 : color == kGreen ? 1 : 2];
    }
    for (int count : seen)
        EXPECT_GT(count, 0);
}

TEST(BillBord, HoldsItsWorldRotationAtZeroWhileACameraExists) {
    Harness h{RegisterForWorldTests};
    // The sign starts at 30 + 45 = 75 degrees in the world, so reaching 0 takes a real correction
    // of its local rotation.
    h.Open(SceneOf(ObjectEntry("Camera", {ComponentEntry("Camera")}, {}, {{"position", {0, 0, -10}}}),
                   ObjectEntry("Frame", {}, {ObjectEntry("Sign", {ComponentEntry("BillBord")}, {}, {{"rotation", 45}})},
                               {{"rotation", 30}})));
    h.Step(1);
    EXPECT_FLOAT_EQ(h.At("Frame/Sign").transform.Rotation(), 0.0f);
    // If the sign were corrected just once, turning the frame from 30 to 80 would carry it to 50
    // degrees. Reading 0 again shows that the correction is repeated.
    h.At("Frame").transform.SetRotation(80);
    h.Step(1);
    EXPECT_FLOAT_EQ(h.At("Frame/Sign").transform.Rotation(), 0.0f);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

TEST(BillBord, WithoutACameraLeavesTheRotationAlone) {
    Harness h{RegisterForWorldTests};
    h.Open(SceneOf(ObjectEntry("Sign", {ComponentEntry("BillBord")}, {}, {{"rotation", 45}})));
    h.Step(2);
    EXPECT_FLOAT_EQ(h.At("Sign").transform.Rotation(), 45.0f);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

// The fields stand in registration order, since the test compares them by index.
struct RegisteredCase {
    const char* type;
    std::vector<const char*> fields;
};

// Scene files and the state dump name the classes and fields exactly as registered.
TEST(RegisterWorld, RegistersEveryClassWithItsFieldsAndTheCounterStatic) {
    // The hero's classes are registered here too, so the test looks up the listed names and does
    // not count the registry's classes.
    Harness h{RegisterForWorldTests};
    const Registry& registry = h.Rt().GetRegistry();
    const std::vector<RegisteredCase> cases{
        {"PlatformGenrator", {"thePlatform", "generationPoint", "distanceBetween", "yAxis", "platformWidth"}},
        {"PlatformDestoryer", {"plateformDestructionPoint"}},
        {"SpawnerGenrator", {"objects"}},
        {"dcCloneScript", {"yAxix", "platform"}},
        {"WeoponCounter", {"weaponsCurrent"}},
        {"WoodenCrate1", {"counter"}},
        {"WoodenCrate", {"gunholder2"}},
        {"AmooWoodenCrate", {"shootScript"}},
        {"HealthBox", {"playerHealth"}},
        {"WeaponPickUp", {"game", "text", "gameController"}},
        {"DeadSquare", {"damage", "playerHealth", "anotherLifeButton"}},
        {"Compressor", {}},
        {"IamAnObject", {}},
        {"RandomColor", {"colorsAll", "sprite"}},
        {"BillBord", {"cam"}},
    };
    for (const RegisteredCase& c : cases) {
        const ComponentType* type = registry.FindComponent(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        // Equal sizes are asserted first, both to catch an unlisted field and to keep the index
        // below within both lists.
        ASSERT_EQ(type->fields.size(), c.fields.size()) << c.type;
        for (size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(type->fields[i].name, c.fields[i]) << c.type;
    }
    // Statics are found by their full "Class.field" name, and others may be registered beside this
    // one.
    bool counterStatic = false;
    for (const StaticInfo& info : registry.Statics())
        counterStatic = counterStatic || info.name == "WeoponCounter.weoponCounter";
    EXPECT_TRUE(counterStatic);
}

}  // namespace
}  // namespace rt::testing
