// The run's weapon icon shows the picture of the gun in hand: each primary holder carries its own picture, so the
// one the saved "weapon" puts in hand is the one drawn, in all three run scenes.
#include "catalogue/scenes.h"
#include "platform/storage/preferences.h"

#include "harness.h"
#include "register_game.h"
#include "tutorials_done_save.h"
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace rt::testing {
namespace {

struct HeldGun {
    int weapon;
    const char* holder;
};

constexpr std::array<HeldGun, 5> kHeldGuns{
    {{0, "gun1"}, {1, "gun1"}, {2, "rifleHolder1"}, {3, "shotGun1"}, {4, "knifeHolder1"}}};
constexpr std::array<const char*, 4> kPrimaryHolders{"gun1", "rifleHolder1", "shotGun1", "knifeHolder1"};

class WeaponIcon : public ::testing::TestWithParam<int> {};

TEST_P(WeaponIcon, ShowsThePictureOfTheGunInHandOnly) {
    for (const HeldGun& held : kHeldGuns) {
        Harness h(RegisterGame, RUNFIRE_CONTENT_DIR);
        WriteTutorialsDoneSave(h.Data());
        SetUpGame(h.Rt());
        h.Rt().Scenes().SetTable(MakeGameDefinition().scenes);
        h.Rt().GetPrefs().SetInt("weapon", held.weapon);
        h.Rt().Scenes().Open(GetParam());
        h.Step(2);
        for (const char* holder : kPrimaryHolders) {
            GameObject& icon = h.At(std::string("Player/") + holder + "/Icon");
            EXPECT_EQ(icon.ActiveInHierarchy(), std::string(holder) == held.holder)
                << "weapon " << held.weapon << ", " << holder;
            EXPECT_FALSE(h.At(std::string("Player/") + holder + "/Icon/Picture").Children().empty());
        }
        EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
    }
}

INSTANTIATE_TEST_SUITE_P(RunScenes, WeaponIcon,
                         ::testing::Values(catalogue::kMainGame, catalogue::kMainGameMedium, catalogue::kMainGameHard));

}  // namespace
}  // namespace rt::testing
