// Consistency of the shared names: the scene table against itself and the scene files, preference keys,
// weapon codes, looked-up names and layers.
#include "catalogue/catalogue.h"

#include <climits>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {
namespace {

// Checks the catalogue's tables and lookup functions against each other and against the content
// directory fixed at build time. Most tests walk a table or a range of codes, send each entry
// through its lookup and back, then try values just outside and at the integer limits, which must
// give an empty optional. The scene test also opens the files on disk, so it needs the content
// directory in place.
const std::filesystem::path kContentDir{RUNFIRE_CONTENT_DIR};

// Stops at the first repeated text; an empty range counts as distinct. The set holds views, not
// copies, so the projection must return text that outlives the call, such as a table's key; a
// temporary string would leave dangling views.
template <typename Range, typename Projection>
bool AllDistinct(const Range& range, Projection project) {
    std::set<std::string_view> seen;
    for (const auto& item : range) {
        if (!seen.insert(project(item)).second) return false;
    }
    return true;
}

// Empty text counts as bad too, and testing it first keeps front() and back() from being called on
// an empty view. The casts are needed because isspace is undefined for negative char values.
bool HasOuterWhitespace(std::string_view text) {
    return text.empty() || std::isspace(static_cast<unsigned char>(text.front())) != 0 ||
           std::isspace(static_cast<unsigned char>(text.back())) != 0;
}

// The tables' own rules (rows in order, distinct names, file names, layer numbers, the preference key list) are
// static_asserts beside them in src/catalogue/.

TEST(SceneTable, LookupsRoundTripAndRejectNearMisses) {
    for (const SceneEntry& scene : kScenes) {
        EXPECT_EQ(SceneIndexOf(scene.name), scene.index);
        // Fatal, so that the dereference below never touches an empty optional.
        ASSERT_TRUE(SceneAt(scene.index).has_value());
        EXPECT_EQ(SceneAt(scene.index)->name, scene.name);
    }
    // Names are compared whole and case-sensitive: none of these is a scene.
    for (std::string_view nearMiss : {"tutorial1", "Tutorial1 ", " MainGame", "MainGameMedium", "", "Multiplayer\n"}) {
        EXPECT_FALSE(SceneIndexOf(nearMiss).has_value()) << '"' << nearMiss << '"';
    }
    // The table's size is the first index past its end, which catches an off-by-one in the bounds
    // check.
    for (int outOfRange : {-1, static_cast<int>(kScenes.size()), INT_MIN, INT_MAX}) {
        EXPECT_FALSE(SceneAt(outOfRange).has_value()) << outOfRange;
    }
}

TEST(SceneFiles, EachFileInTheTableExistsAndCarriesItsSceneName) {
    for (const SceneEntry& scene : kScenes) {
        const std::filesystem::path path = kContentDir / "scenes" / scene.file;
        std::ifstream in(path);
        ASSERT_TRUE(in.is_open()) << "missing scene file " << path;
        // With exceptions off, a syntax error gives a discarded value, so the failure message can
        // name the file.
        const nlohmann::json document = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
        ASSERT_FALSE(document.is_discarded()) << "not valid JSON: " << path;
        // The order matters: contains() is false for anything but an object, and indexing a const
        // document by a missing key is not allowed, so the type is read last.
        ASSERT_TRUE(document.is_object() && document.contains("name") && document["name"].is_string())
            << "no text field \"name\" in " << path;
        EXPECT_EQ(document["name"].get<std::string>(), scene.name) << path;
    }
}

// The first two checks together pin exactly one blank at the end: none fails the first, two fail
// the second.
TEST(LookedUpNames, OnlyTheFireButtonCarriesATrailingBlank) {
    EXPECT_TRUE(kShootJoystick.ends_with(' '));
    EXPECT_FALSE(kShootJoystick.ends_with("  "));
    EXPECT_NE(kShootJoystick, std::string_view{"Shoot Joystick"});

    // A stray blank anywhere else would make a search find nothing.
    const std::vector<std::string_view> exactNames{kPlatformDestructionPoint,
                                                   kMagazineLabel,
                                                   kFixedJoystick,
                                                   kJumpJoystick,
                                                   kArrowLeft,
                                                   kArrowRight,
                                                   kPlayerTag,
                                                   kEnemyTag,
                                                   kHealthbarTag,
                                                   kHorizontalAxis};
    for (std::string_view name : exactNames) {
        EXPECT_FALSE(HasOuterWhitespace(name)) << '"' << name << '"';
    }
    // Two equal names would make searches for different things find the same one.
    EXPECT_TRUE(AllDistinct(exactNames, [](std::string_view name) { return name; }));
}

TEST(WeaponCode, OnlyZeroToFourAreWeapons) {
    // Converting each code back catches a swapped pair, which a check for a value alone would let
    // through.
    for (int32_t code = 0; code <= 4; ++code) {
        const auto weapon = WeaponFromCode(code);
        ASSERT_TRUE(weapon.has_value()) << code;
        EXPECT_EQ(ToCode(*weapon), code);
    }
    for (int32_t code : {-1, 5, INT32_MIN, INT32_MAX}) {
        EXPECT_FALSE(WeaponFromCode(code).has_value()) << code;
    }
}

TEST(WeaponCode, NoChoiceYetShowsThePistolAndEveryOtherWeaponItself) {
    EXPECT_EQ(ShownInSinglePlayer(WeaponCode::Nothing), WeaponCode::Pistol);
    // Codes 1 to 4 must map to themselves, so the pistol stands in for no other weapon. The
    // results are dereferenced unchecked, relying on these codes being valid, as the test above
    // requires.
    for (int32_t code = 1; code <= 4; ++code) {
        EXPECT_EQ(ShownInSinglePlayer(*WeaponFromCode(code)), *WeaponFromCode(code));
    }
}

TEST(Preferences, ScoresDefaultIsAnEmptyJsonObject) {
    // The fallback is stored as text, so it must parse before anything can be said about its
    // content.
    const auto document = nlohmann::json::parse(kScores.fallback, nullptr, /*allow_exceptions=*/false);
    ASSERT_FALSE(document.is_discarded());
    // Needed beside the emptiness check, because an empty array or a JSON null also reports itself
    // as empty.
    EXPECT_TRUE(document.is_object());
    EXPECT_TRUE(document.empty());
}

TEST(Preferences, OwnershipMarksAreDistinctIntPrefsOfRealWeapons) {
    // Two weapons sharing a key would share one ownership mark, so owning one would mean owning
    // both.
    EXPECT_TRUE(AllDistinct(kWeaponMarks, [](const WeaponMark& mark) { return mark.pref.key; }));
    std::set<WeaponCode> weapons;
    for (const WeaponMark& mark : kWeaponMarks) {
        EXPECT_NE(mark.weapon, WeaponCode::Nothing);
        // insert() reports false for a weapon already seen, so no weapon may have two marks.
        EXPECT_TRUE(weapons.insert(mark.weapon).second);
        EXPECT_EQ(mark.pref.fallback, 0) << mark.pref.key;
        // Only the key is looked up in the general list of integer preferences; the fallback there
        // is not compared.
        EXPECT_TRUE(std::any_of(kIntPrefs.begin(), kIntPrefs.end(), [&](const IntPref& pref) {
            return pref.key == mark.pref.key;
        })) << mark.pref.key;
    }
}

TEST(Layers, LookupsAndMasksFollowTheNumbers) {
    for (const Layer& layer : kLayers) {
        EXPECT_EQ(LayerNumber(layer.name), layer.number);
        // The mask has the single bit of the layer's number: layer 5 gives 32. An empty optional
        // compares unequal to any number, so a failed lookup fails here too.
        EXPECT_EQ(LayerMask(layer.number), uint32_t{1} << layer.number);
    }
    EXPECT_EQ(LayerNumber("Default"), 0);
    EXPECT_FALSE(LayerNumber("default").has_value());
    for (int outOfRange : {-1, kLayerCount})
        EXPECT_FALSE(LayerMask(outOfRange).has_value()) << outOfRange;
    // The last layer takes the top bit, hence the unsigned one: in a signed 32-bit integer that
    // bit is the sign.
    EXPECT_EQ(LayerMask(kLayerCount - 1), uint32_t{1} << 31);
}

}  // namespace
}  // namespace catalogue
