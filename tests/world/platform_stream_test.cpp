// The platform stream: the generator's steps and heights, the platforms' destruction behind the point, and the
// spawners' one-off clones.
#include "world/platform_generator.h"

#include "world_fixture.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

// Live objects of the active scene with that name, in creation order.
std::vector<GameObject*> Named(Harness& h, const std::string& name) {
    std::vector<GameObject*> out;
    for (const auto& object : h.Rt().Scenes().Active().Objects()) {
        // An object marked for destruction may still be in the list, so both flags are checked.
        // Objects() also lists children, which means a nested object with the name is found too.
        if (object->name == name && !object->IsDestroying() && !object->IsDestroyed()) out.push_back(object.get());
    }
    return out;
}

// A platform template's object entry named "Platform" with these components.
nlohmann::json PlatformEntry(std::vector<nlohmann::json> components = {}, std::vector<nlohmann::json> children = {},
                             nlohmann::json extra = nlohmann::json::object()) {
    return ObjectEntry("Platform", std::move(components), std::move(children), std::move(extra));
}

// A width of 0 leaves "size" out of the entry, so the collider falls back to its own default size;
// the BoxWithoutSizeIsOneWide case relies on that.
nlohmann::json Box(double width = 0) {
    return width > 0 ? ComponentEntry("BoxCollider2D", {{"size", {width, 1}}}) : ComponentEntry("BoxCollider2D");
}

// A generator at (generatorX, 0, 3) turned by 15 degrees, cloning `platform` (an object entry) while behind a point
// at pointX.
std::string GeneratorScene(float generatorX, float pointX, float distanceBetween,
                           const nlohmann::json& platform = PlatformEntry({Box(2)})) {
    // The platform comes from the scene's own "templates" block. yAxis starts at 99, a value that
    // must stay out of kHeights, because the tests take a listed height in that field as proof
    // that a draw took place.
    return SceneText("Stream",
                     {ObjectEntry("Point", {}, {}, {{"position", {pointX, 0}}}),
                      ObjectEntry("Generator",
                                  {ComponentEntry("PlatformGenrator", {{"thePlatform", "template:Platform"},
                                                                       {"generationPoint", "@Point"},
                                                                       {"distanceBetween", distanceBetween},
                                                                       {"yAxis", 99}})},
                                  {}, {{"position", {generatorX, 0, 3}}, {"rotation", 15}})},
                     {{"templates", {{"Platform", platform}}}});
}

// Exact float comparison without tolerance: a height that arithmetic had shifted even slightly
// would not pass.
bool IsHeight(float y) {
    return std::find(PlatformGenrator::kHeights.begin(), PlatformGenrator::kHeights.end(), y) !=
           PlatformGenrator::kHeights.end();
}

// `platforms` is the number of clones expected after one frame. `what` becomes the suffix of the
// test's name, so it must be unique and made of letters, digits or underscores.
struct BehindCase {
    const char* what;
    float generatorX;
    float pointX;
    size_t platforms;
};

class GeneratorBehindThePoint : public ::testing::TestWithParam<BehindCase> {
protected:
    Harness h{RegisterForWorldTests};
};

TEST_P(GeneratorBehindThePoint, MakesAPlatformOnlyWhenStrictlyBehind) {
    const BehindCase& c = GetParam();
    // The box of 2 and the gap of 3 give a step of 5, far more than the hair's breadth in these
    // cases, so one frame is enough to tell behind from not behind.
    h.Open(GeneratorScene(c.generatorX, c.pointX, 3));
    h.Step(1);
    EXPECT_EQ(Named(h, "Platform").size(), c.platforms);
    EXPECT_TRUE(IsHeight(h.At("Generator").GetComponent<PlatformGenrator>()->yAxis));  // drawn either way
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

// Equal positions expect 0 clones and a lag of 0.0001 expects 1, which pins the comparison to a
// strict less-than.
INSTANTIATE_TEST_SUITE_P(Cases, GeneratorBehindThePoint,
                         ::testing::Values(BehindCase{"ExactlyAtThePoint", 0, 0, 0},
                                           BehindCase{"AHairBehind", 0, 0.0001f, 1},
                                           BehindCase{"AHairAhead", 0.0001f, 0, 0}, BehindCase{"FarAhead", 50, 0, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(PlatformGenrator, CatchesUpOneStepAFrameAtTheHeightDrawnInThatFrame) {
    Harness h{RegisterForWorldTests};
    // Steps of 2 (the box) + 3: five steps from 0 reach 25, the point.
    h.Open(GeneratorScene(0, 25, 3));
    GameObject& generator = h.At("Generator");
    // Held by reference, so reading yAxis after a Step gives the height drawn in that very frame.
    const auto& stream = *generator.GetComponent<PlatformGenrator>();
    for (size_t frame = 1; frame <= 5; ++frame) {
        h.Step(1);
        const std::vector<GameObject*> platforms = Named(h, "Platform");
        // The generator starts 25 behind, yet one clone per frame is expected, not five at once.
        // The assertion also keeps back() below from running on an empty list.
        ASSERT_EQ(platforms.size(), frame);
        const GameObject& newest = *platforms.back();
        EXPECT_TRUE(IsHeight(stream.yAxis));
        // In frame 3, for example, x is 15, y is that frame's draw and z is the generator's own 3.
        // Multiples of 5 this small are exact in float, so plain equality works.
        EXPECT_EQ(newest.transform.Position(), (Vec3{5.0f * static_cast<float>(frame), stream.yAxis, 3}));
        EXPECT_EQ(newest.transform.Rotation(), 15.0f);
        EXPECT_EQ(newest.Parent(), nullptr);
        // The generator moves along with its clones; its position is the starting place for the
        // next step.
        EXPECT_EQ(generator.transform.Position(), newest.transform.Position());
    }
    std::set<float> drawnAhead;
    // After frame 5 the generator stands at x = 25, level with the point and so no longer behind
    // it. These 30 frames must add no platform while yAxis goes on changing.
    for (int frame = 0; frame < 30; ++frame) {
        h.Step(1);
        drawnAhead.insert(stream.yAxis);
    }
    EXPECT_EQ(Named(h, "Platform").size(), 5u);
    EXPECT_GT(drawnAhead.size(), 1u) << "the height is drawn every frame, also when ahead";
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

TEST(PlatformGenrator, DrawsTheThreeHeightsAboutEquallyOften) {
    Harness h{RegisterForWorldTests};
    // Without a box the step is the gap of 1, so 3000 frames cover about 3000 units and the point
    // at 1e9 stays out of reach. That yields one platform per frame.
    h.Open(GeneratorScene(0, 1e9f, 1, PlatformEntry()));
    constexpr int kPlatforms = 3000;
    h.Step(kPlatforms);
    // Keyed by the exact height, so a fourth value, or a slightly altered one, would add an entry
    // and fail the size check.
    std::map<float, int> counts;
    for (const GameObject* platform : Named(h, "Platform"))
        ++counts[platform->transform.Position().y];
    ASSERT_EQ(counts.size(), 3u);
    // The expected count is 3000 / 3 = 1000 and the accepted range is 901 to 1099. With even odds
    // the standard deviation is about 26, so the margin is nearly four deviations.
    for (float height : PlatformGenrator::kHeights) {
        EXPECT_GT(counts[height], kPlatforms / 3 - 100) << height;
        EXPECT_LT(counts[height], kPlatforms / 3 + 100) << height;
    }
}

struct WidthCase {
    const char* what;
    nlohmann::json platform;  // the template's object entry
    float step;               // expected distance between platforms: box width + 3
};

class PlatformWidth : public ::testing::TestWithParam<WidthCase> {
protected:
    Harness h{RegisterForWorldTests};
};

TEST_P(PlatformWidth, StepsByTheTemplatesUnscaledBoxWidthPlusTheGap) {
    const WidthCase& c = GetParam();
    // Written before the scene is opened so that a platform entry naming "Ground" as its template
    // can be resolved. Its box of 4 is what makes that case step by 4 + 3 = 7.
    h.WriteTemplate("Ground", ObjectEntry("Ground", {Box(4)}).dump());
    // Two steps of at most 7 end at 14, well short of the point at 100, so both frames make a
    // platform.
    h.Open(GeneratorScene(0, 100, 3, c.platform));
    h.Step(2);
    const std::vector<GameObject*> platforms = Named(h, "Platform");
    ASSERT_EQ(platforms.size(), 2u);
    EXPECT_FLOAT_EQ(platforms[0]->transform.Position().x, c.step);
    // The second platform shows that the step repeats unchanged from the generator's new place: 5
    // and then 10 for a box of 2.
    EXPECT_FLOAT_EQ(platforms[1]->transform.Position().x, 2 * c.step);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

// The numbers rule out the likely mistakes: a scaled width would step by 9 instead of 5, summing
// both boxes by 12 instead of 5, and counting the child's box by 4 instead of 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformWidth,
    ::testing::Values(WidthCase{"BoxWithSize", PlatformEntry({Box(2)}), 5},
                      WidthCase{"BoxWithoutSizeIsOneWide", PlatformEntry({Box()}), 4},
                      WidthCase{"ScaleIsIgnored", PlatformEntry({Box(2)}, {}, {{"scale", {3, 1}}}), 5},
                      WidthCase{"FirstBoxCounts", PlatformEntry({Box(2), Box(7)}), 5},
                      WidthCase{"NoBoxStepsByTheGapAlone", PlatformEntry({ComponentEntry("SpriteRenderer")}), 3},
                      WidthCase{"ABoxOnAChildIsNotThePlatforms", PlatformEntry({}, {ObjectEntry("Top", {Box()})}), 3},
                      WidthCase{"AnInstanceOfAnotherTemplateUsesItsBox",
                                PlatformEntry({}, {}, {{"template", "Ground"}}), 7}),
    [](const auto& info) { return std::string(info.param.what); });

class PlatformDestruction : public ::testing::Test {
protected:
    Harness h{RegisterForWorldTests};

    // The platform stands at x = 3 and is wired to a decoy at x = 100. Were the wired reference
    // used, the platform would be behind it and gone after the first frame, so its survival shows
    // that the decoy is ignored.
    void OpenWith(const std::string& pointName) {
        h.Open(SceneOf(ObjectEntry(pointName, {}, {}, {{"position", {0, 0}}}),
                       ObjectEntry("Decoy", {}, {}, {{"position", {100, 0}}}),
                       PlatformEntry({ComponentEntry("PlatformDestoryer", {{"plateformDestructionPoint", "@Decoy"}})},
                                     {}, {{"position", {3, 0}}})));
    }
};

TEST_F(PlatformDestruction, APlatformAtThePointSurvivesAndGoesTheFirstFrameItIsBehind) {
    OpenWith("PlatformDestructionPoint");  // the lookup by name replaces the wired decoy
    GameObject& point = h.At("PlatformDestructionPoint");
    // The last value equals the platform's own x, which does not yet count as behind.
    for (float x : {1.0f, 2.0f, 3.0f}) {
        point.transform.SetPosition(Vec3{x, 0, 0});
        h.Step(1);
        ASSERT_NE(h.Rt().FindPath("Platform"), nullptr) << "point at " << x;
    }
    // Near 3 neighbouring floats lie about 0.0000002 apart, so 3.0001 is a distinct value just
    // past the platform.
    point.transform.SetPosition(Vec3{3.0001f, 0, 0});
    h.Step(1);
    EXPECT_EQ(h.Rt().FindPath("Platform"), nullptr);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

TEST_F(PlatformDestruction, WithoutAPointNamedSoNothingIsDestroyed) {
    // No object bears the name the component looks up. The platform must then stay, although the
    // wired decoy is far ahead of it, and the frames must run without errors.
    OpenWith("SomeOtherPoint");
    h.Step(3);
    EXPECT_NE(h.Rt().FindPath("Platform"), nullptr);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

class Spawners : public ::testing::Test {
protected:
    Harness h{RegisterForWorldTests};

    // `count` spawners under a moving platform turned by 30 degrees, each listing `templates`.
    void OpenSpawners(int count, const std::vector<std::string>& templates) {
        // The positions (i, 1) are local to a parent at (10, 5) turned by 30 degrees. World and
        // local places therefore differ, and a clone put at the local one would be noticed.
        std::vector<nlohmann::json> spawners;
        for (int i = 0; i < count; ++i) {
            spawners.push_back(ObjectEntry("Spawner", {ComponentEntry("SpawnerGenrator", {{"objects", templates}})}, {},
                                           {{"position", {i, 1}}}));
        }
        h.Open(SceneText("Spawn", {PlatformEntry({}, spawners, {{"position", {10, 5}}, {"rotation", 30}})},
                         {{"templates", {{"Crate", ObjectEntry("Crate")}, {"Enemy", ObjectEntry("Enemy")}}}}));
    }
};

TEST_F(Spawners, EachClonesOneOfItsTemplatesOnceAtItsPlaceUnturnedAndFree) {
    // With 40 spawners and even odds, the chance that one of the two templates is not picked at
    // all is negligible.
    OpenSpawners(40, {"template:Crate", "template:Enemy"});
    h.Step(1);
    // World positions are copied before the platform is destroyed, so the comparison below does
    // not depend on the spawners still being there.
    const auto spawnerPositions = [&] {
        std::vector<Vec3> out;
        for (GameObject* spawner : h.At("Platform").Children())
            out.push_back(spawner->transform.Position());
        return out;
    }();
    h.At("Platform").Destroy();
    h.Step(3);
    const std::vector<GameObject*> crates = Named(h, "Crate");
    const std::vector<GameObject*> enemies = Named(h, "Enemy");
    EXPECT_EQ(crates.size() + enemies.size(), 40u);
    EXPECT_FALSE(crates.empty());
    EXPECT_FALSE(enemies.empty());
    std::vector<GameObject*> clones = crates;
    clones.insert(clones.end(), enemies.begin(), enemies.end());
    for (const GameObject* clone : clones) {
        // The spawners are turned by their parent's 30 degrees, so zero shows that a clone takes
        // over the place but not the rotation.
        EXPECT_EQ(clone->transform.Rotation(), 0.0f);
        EXPECT_EQ(clone->Parent(), nullptr);
        EXPECT_NE(std::find(spawnerPositions.begin(), spawnerPositions.end(), clone->transform.Position()),
                  spawnerPositions.end());
    }
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

TEST_F(Spawners, AnEmptyListClonesNothing) {
    OpenSpawners(1, {});
    h.Step(2);
    // The two objects are the platform and its single spawner; a clone would be the third.
    EXPECT_EQ(h.Rt().Scenes().Active().Objects().size(), 2u);
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

}  // namespace
}  // namespace rt::testing
