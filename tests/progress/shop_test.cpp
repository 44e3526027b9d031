// The weapon shop: purchases from the working balance, the ownership marks, the equipped gun and which buttons show.
#include "platform/core/operation.h"
#include "platform/storage/preferences.h"
#include "platform/ui/text.h"
#include "progress/register_progress.h"
#include "progress/saving_numbers.h"
#include "progress/saving_system.h"
#include "progress/shop.h"

#include "harness.h"
#include "scene_json.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

// The shop's wired objects and how the scene data sets them before anything is owned.
struct Wired {
    const char* name;
    bool active;
};
// Each name serves twice in ShopScene: as the name of the object under Canvas/Shop and as the Shop
// field that refers to it. A rename here changes both, but must still match a field of the
// component and the names the tests spell out.
constexpr Wired kWired[] = {
    {"PistolText", false},     {"PistolButtonUsee", true}, {"RifleButton", true},  {"RifleText", false},
    {"RifleUseButton", false}, {"ShotGunBuy", true},       {"ShotGunText", false}, {"ShotGunUseButton", false},
    {"KnifeBuy", true},        {"KnifeText", false},       {"KnifeUse", false},
};

// A menu with the progress component, the coin label with its owner, the shop and its eleven objects.
std::string ShopScene() {
    std::vector<nlohmann::json> objects{ObjectEntry("Spacer")};
    nlohmann::json fields = nlohmann::json::object();
    for (const Wired& w : kWired) {
        objects.push_back(ObjectEntry(w.name, {}, {}, {{"active", w.active}}));
        fields[w.name] = std::string("@Canvas/Shop/") + w.name;
    }
    return SceneText("ShopMenu",
                     {ObjectEntry("Progress", {ComponentEntry("SavingNumbers")}),
                      ObjectEntry("Canvas", {ComponentEntry("Canvas")},
                                  {ObjectEntry("Coin", {ComponentEntry("Text", {{"text", "scene text"}})}),
                                   ObjectEntry("Menu", {ComponentEntry("MenuControllor", {{"coin", "@Canvas/Coin"}})}),
                                   ObjectEntry("Shop", {ComponentEntry("Shop", fields)}, objects)})});
}

// GoogleTest builds a new fixture, and with it a new harness, for each test case. The helpers look
// objects up by path on every call, so apart from Pref and Logged they need ShopScene to be open.
class ShopTest : public ::testing::Test {
protected:
    Harness h{RegisterProgress};

    // Stores the given preferences, opens the menu and runs its first frame.
    void Start(const std::map<std::string, int32_t>& prefs) {
        // The preferences go in before the scene opens, since the label has to carry the stored
        // balance by the time the shop's first frame reads it.
        for (const auto& [key, value] : prefs)
            h.Rt().GetPrefs().SetInt(key, value);
        h.Open(ShopScene());
        // The shop takes its balance from the label in this frame; the CoinLabel tests rely on
        // that by changing the text just before it.
        h.Step();
    }
    // Works only for the layout of ShopScene. A test that opens another scene has to fetch the
    // component by its own path.
    Shop& TheShop() { return *h.At("Canvas/Shop").GetComponent<Shop>(); }
    bool Shown(const std::string& name) { return h.At("Canvas/Shop/" + name).ActiveSelf(); }
    // Takes the state of all the wired objects at once, so that one comparison also catches a
    // change to an object the test did not think of.
    std::map<std::string, bool> Display() {
        std::map<std::string, bool> out;
        for (const Wired& w : kWired)
            out[w.name] = Shown(w.name);
        return out;
    }
    // A missing key reads as 0, the same as a stored 0. Where the difference matters, the number
    // of entries has to be checked too, as Markers does.
    int32_t Pref(const std::string& key) { return h.Rt().GetPrefs().GetInt(key, 0); }
    std::string Label() { return h.At("Canvas/Coin").GetComponent<Text>()->text; }
    // Finds the operation by its registered name, so a misspelt one fails here instead of being
    // invoked through null. The ASSERT leaves only this helper: the calling test carries on after
    // the failure.
    void Call(const std::string& operation) {
        const OperationInfo* op = TheShop().Type()->FindOperation(operation);
        ASSERT_NE(op, nullptr) << operation;
        op->invoke(TheShop(), OpArg{});
    }
    // Compares whole lines: "100" does not match a longer line that contains 100.
    bool Logged(const std::string& text) {
        const auto& lines = h.Rt().GetLog().Captured();
        return std::any_of(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == text; });
    }
    // There is no space before the path because the tests compare the complete line for equality.
    std::string MissingSaveLine() { return "Save file not found in" + SavingSystem::PlayerPath(h.Rt()); }
};

// The digit in key is also the value that a purchase stores under it, so a case needs no separate
// field for the mark.
struct PurchaseCase {
    const char* what;
    int32_t balance;
    const char* operation;
    const char* key;
    bool bought;
    int32_t balanceAfter;
};

class Purchase : public ShopTest, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(Purchase, SpendsThePriceFromBothBalancesOrLoadsTheSaveFileAndRefuses) {
    const PurchaseCase& c = GetParam();
    Start({{"coin", c.balance}});
    // coinI is the shop's working balance, apart from the stored "coin". If it did not start
    // right, the results below would say nothing about the price.
    ASSERT_EQ(TheShop().coinI, c.balance);
    h.Rt().GetLog().ClearCaptured();

    Call(c.operation);

    EXPECT_EQ(TheShop().coinI, c.balanceAfter);
    EXPECT_EQ(Pref("coin"), c.balanceAfter);  // the stored balance pays as well
    // "c4" gives 4 once its first letter is dropped, so an owned knife is stored as c4 = 4. After
    // a refusal the key is still missing and reads as 0.
    EXPECT_EQ(Pref(c.key), c.bought ? std::stoi(std::string(c.key).substr(1)) : 0);
    EXPECT_EQ(Pref("weapon"), 0);  // buying equips nothing
    if (c.bought) {
        EXPECT_EQ(Label(), std::to_string(c.balanceAfter));
        EXPECT_EQ(SavingNumbers::savingNumbers->coinsSumShopMenu, c.balanceAfter);
        EXPECT_TRUE(h.Errors().empty());
    } else {
        // A refusal tries to load a save file that does not exist here, which leaves this sum at 0
        // and logs exactly one error.
        EXPECT_EQ(SavingNumbers::savingNumbers->coinsSumShopMenu, 0);
        EXPECT_EQ(h.Errors(), std::vector<std::string>{MissingSaveLine()});
    }
    h.Step();
    EXPECT_EQ(Label(), std::to_string(c.balanceAfter));  // the frame shows the stored balance again
}

// The exact balances, 45, 200 and 120, must buy and leave 0, while 44 must be refused: a price
// equal to the balance is affordable. KnifeFrom100 leaves 100 - 45 = 55, which shows that the
// price is subtracted and the balance not just emptied.
INSTANTIATE_TEST_SUITE_P(Shop, Purchase,
                         ::testing::Values(PurchaseCase{"KnifeExactly", 45, "BuyKnife", "c4", true, 0},
                                           PurchaseCase{"KnifeOneShort", 44, "BuyKnife", "c4", false, 44},
                                           PurchaseCase{"KnifeFrom100", 100, "BuyKnife", "c4", true, 55},
                                           PurchaseCase{"RifleFrom100", 100, "RifleButtonUse", "c2", false, 100},
                                           PurchaseCase{"RifleExactly", 200, "RifleButtonUse", "c2", true, 0},
                                           PurchaseCase{"ShotGunFrom100", 100, "ShotGunButtonBuy", "c3", false, 100},
                                           PurchaseCase{"ShotGunExactly", 120, "ShotGunButtonBuy", "c3", true, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ShopTest, ARefusedShotgunPurchaseAlsoLogsTheBalance) {
    Start({{"coin", 100}});
    // Drops what the start logged, so that a "100" found below can only come from the purchase.
    h.Rt().GetLog().ClearCaptured();
    TheShop().ShotGunButtonBuy();
    EXPECT_TRUE(Logged("100"));
    h.Rt().GetLog().ClearCaptured();
    // The rifle costs 200, so this is refused as well, but without logging the balance. The log
    // was cleared again because the shotgun's line would otherwise still be found.
    TheShop().RifleButtonUse();
    EXPECT_FALSE(Logged("100"));
}

TEST_F(ShopTest, ASecondTapOnAGunsBuyChargesNothingAndItsCardShowsUseAfterTheFirst) {
    // With 500 the balance goes 455, 255, 135 after the knife, the rifle and the shotgun. Each
    // remainder still covers the price just paid, so a second tap is stopped by ownership and not
    // by lack of coins.
    Start({{"coin", 500}});
    for (const char* operation : {"BuyKnife", "RifleButtonUse", "ShotGunButtonBuy"}) {
        Call(operation);
        SCOPED_TRACE(operation);
        const int32_t left = Pref("coin");
        h.Rt().GetLog().ClearCaptured();
        Call(operation);
        EXPECT_EQ(Pref("coin"), left);
        EXPECT_EQ(TheShop().coinI, left);
        EXPECT_TRUE(h.Errors().empty());
    }
    EXPECT_EQ(Pref("coin"), 500 - 45 - 200 - 120);
    for (const char* buy : {"KnifeBuy", "RifleButton", "ShotGunBuy"})
        EXPECT_FALSE(Shown(buy)) << buy;
    for (const char* use : {"KnifeUse", "RifleUseButton", "ShotGunUseButton"})
        EXPECT_TRUE(Shown(use)) << use;
    EXPECT_TRUE(Shown("PistolText"));  // nothing chosen yet: the pistol is in use, and buying equips nothing
    EXPECT_EQ(Pref("weapon"), 0);
}

TEST_F(ShopTest, TheStartAndPurchasesLeaveTheEquippedGunAsThePlayerChoseIt) {
    // The shotgun is already owned and in use, so the last operation in the loop is a tap on an
    // owned gun, while the first two are real purchases.
    Start({{"coin", 500}, {"c1", 1}, {"c3", 3}, {"weapon", 3}});
    EXPECT_EQ(Pref("weapon"), 3);
    EXPECT_TRUE(Shown("ShotGunText"));
    EXPECT_FALSE(Shown("ShotGunUseButton"));
    EXPECT_FALSE(Shown("PistolText"));
    EXPECT_TRUE(Shown("PistolButtonUsee"));
    for (const char* operation : {"BuyKnife", "RifleButtonUse", "ShotGunButtonBuy"}) {
        Call(operation);
        EXPECT_EQ(Pref("weapon"), 3) << operation;
        EXPECT_TRUE(Shown("ShotGunText")) << operation;
    }
}

TEST_F(ShopTest, ThePistolsUseEquipsItAtOnce) {
    Start({{"c3", 3}, {"weapon", 3}});
    h.Rt().GetLog().ClearCaptured();
    TheShop().PistolButtonUse();
    // No c1 was stored at the start: using the pistol writes its mark without any purchase.
    EXPECT_EQ(Pref("c1"), 1);
    EXPECT_EQ(Pref("weapon"), 1);
    // No frame runs after the call, so the operation itself has to switch the objects.
    EXPECT_TRUE(Shown("PistolText"));
    EXPECT_FALSE(Shown("PistolButtonUsee"));
    EXPECT_FALSE(Shown("ShotGunText"));
    EXPECT_TRUE(Shown("ShotGunUseButton"));
    EXPECT_TRUE(Logged("1"));
    EXPECT_EQ(h.Errors(), std::vector<std::string>{MissingSaveLine()});  // it loads the save file and uses nothing
}

// display names only the objects that matter to the case; the others go unchecked.
struct MarkerCase {
    const char* what;
    std::map<std::string, int32_t> prefs;
    std::map<std::string, bool> display;
};

class Markers : public ShopTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(Markers, FollowTheStoredWeaponAndTheRefreshWritesNothing) {
    Start(GetParam().prefs);
    for (const auto& [name, shown] : GetParam().display)
        EXPECT_EQ(Shown(name), shown) << name;
    for (const auto& [key, value] : GetParam().prefs)
        EXPECT_EQ(Pref(key), value) << key;
    // The loop above would miss a key that the refresh added, so the count must match too. For
    // NewPlayer it is 0: showing the pistol as in use must not store it as the weapon.
    EXPECT_EQ(h.Rt().GetPrefs().Entries().size(), GetParam().prefs.size());
}

INSTANTIATE_TEST_SUITE_P(
    Shop, Markers,
    ::testing::Values(
        MarkerCase{"NewPlayer", {}, {{"PistolText", true}, {"PistolButtonUsee", false}, {"KnifeBuy", true}}},
        MarkerCase{"PistolChosen",
                   {{"c1", 1}, {"c4", 4}, {"weapon", 1}},
                   {{"PistolText", true}, {"PistolButtonUsee", false}, {"KnifeText", false}, {"KnifeUse", true}}},
        MarkerCase{"KnifeChosen",
                   {{"c1", 1}, {"c4", 4}, {"weapon", 4}},
                   {{"PistolText", false}, {"PistolButtonUsee", true}, {"KnifeText", true}, {"KnifeUse", false}}},
        // A mark the store lost: the knife's card stays as the scene sets it, the pistol's use button offers a way
        // back.
        MarkerCase{"KnifeChosenButNotOwned",
                   {{"weapon", 4}},
                   {{"PistolText", false}, {"PistolButtonUsee", true}, {"KnifeBuy", true}, {"KnifeUse", false}}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ShopTest, UsingTheShotgunWhileTheRifleIsNotOwnedChangesNoneOfTheRiflesButtons) {
    // Without c2 the rifle counts as not owned, so putting another gun in use must not offer it.
    Start({{"c3", 3}});
    // Odd scene states, so that any write to the rifle's objects would show.
    h.At("Canvas/Shop/RifleText").SetActive(true);
    h.At("Canvas/Shop/RifleUseButton").SetActive(true);
    TheShop().ShotGunUse();
    EXPECT_TRUE(Shown("RifleButton"));
    EXPECT_TRUE(Shown("RifleText"));
    EXPECT_TRUE(Shown("RifleUseButton"));
    EXPECT_EQ(Pref("weapon"), 3);
}

// weapon is the number expected under "weapon" after the operation, the same digit as in the gun's
// mark: 2 for c2.
struct UseCase {
    const char* operation;
    int32_t weapon;
    std::map<std::string, bool> display;  // the objects this use sets, everything owned
};

class PutInUse : public ShopTest, public ::testing::WithParamInterface<UseCase> {};

TEST_P(PutInUse, MarksTheGunInUseAndTheOtherOwnedGunsUsable) {
    // No c1 is stored, yet the cases expect the pistol's use button: the pistol needs no mark to
    // be usable.
    Start({{"c2", 2}, {"c3", 3}, {"c4", 4}});
    Call(GetParam().operation);
    EXPECT_EQ(Pref("weapon"), GetParam().weapon);
    for (const auto& [name, shown] : GetParam().display)
        EXPECT_EQ(Shown(name), shown) << name;
}

// In each case the gun in use shows its text and hides its use button, and the other guns show the
// reverse. RifleButton stays hidden throughout because the rifle is owned.
INSTANTIATE_TEST_SUITE_P(Shop, PutInUse,
                         ::testing::Values(UseCase{"ButonUseForRifleNotPurchase",
                                                   2,
                                                   {{"RifleButton", false},
                                                    {"RifleText", true},
                                                    {"RifleUseButton", false},
                                                    {"PistolText", false},
                                                    {"PistolButtonUsee", true},
                                                    {"ShotGunText", false},
                                                    {"ShotGunUseButton", true},
                                                    {"KnifeText", false},
                                                    {"KnifeUse", true}}},
                                           UseCase{"ShotGunUse",
                                                   3,
                                                   {{"RifleButton", false},
                                                    {"RifleText", false},
                                                    {"RifleUseButton", true},
                                                    {"PistolText", false},
                                                    {"PistolButtonUsee", true},
                                                    {"ShotGunText", true},
                                                    {"ShotGunUseButton", false},
                                                    {"KnifeText", false},
                                                    {"KnifeUse", true}}},
                                           UseCase{"KnifeUseButton",
                                                   4,
                                                   {{"RifleButton", false},
                                                    {"RifleText", false},
                                                    {"RifleUseButton", true},
                                                    {"PistolText", false},
                                                    {"PistolButtonUsee", true},
                                                    {"ShotGunText", false},
                                                    {"ShotGunUseButton", true},
                                                    {"KnifeText", true},
                                                    {"KnifeUse", false}}}),
                         [](const auto& info) { return std::string(info.param.operation); });

TEST_F(ShopTest, TheRefreshShowsOwnedGunsUsableAndLeavesTheRestAsTheSceneSetsThem) {
    Start({{"c3", 3}});
    std::map<std::string, bool> expected;
    // Starts from the scene's own states, so whatever is not overridden below must have been left
    // alone.
    for (const Wired& w : kWired)
        expected[w.name] = w.active;
    expected["ShotGunBuy"] = false;
    expected["ShotGunText"] = false;
    expected["ShotGunUseButton"] = true;
    expected["PistolText"] = true;  // nothing chosen yet: the pistol is in use
    expected["PistolButtonUsee"] = false;
    EXPECT_EQ(Display(), expected);
}

class CoinLabel : public ShopTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CoinLabel, ThatHoldsNoWholeNumberStartsTheShopAtZeroWithOneErrorLine) {
    h.Rt().GetPrefs().SetInt("coin", 70);
    // Start cannot be used here, because the label has to be overwritten between opening the scene
    // and the first frame.
    h.Open(ShopScene());
    h.At("Canvas/Coin").GetComponent<Text>()->text = GetParam();  // an earlier writer left this
    h.Step();
    // The stored 70 does not help: the starting balance comes from the label alone, and text that
    // cannot be read counts as 0.
    EXPECT_EQ(TheShop().coinI, 0);
    ASSERT_EQ(h.Errors().size(), 1u);
    EXPECT_NE(h.Errors()[0].find("is not a whole number"), std::string::npos) << h.Errors()[0];
    EXPECT_EQ(Label(), "70");  // the frame shows the stored balance
}

// The texts fail in different ways: empty, trailing letters, a space before or after, a fraction,
// and a number above 2147483647, the largest that int32_t holds.
INSTANTIATE_TEST_SUITE_P(Shop, CoinLabel, ::testing::Values("", "12abc", " 12", "12 ", "1.5", "99999999999"));

TEST_F(ShopTest, WithoutACoinLabelTheShopStartsAtZeroWithAClearError) {
    h.Open(SceneText("ShopMenu", {ObjectEntry("Shop", {ComponentEntry("Shop")})}));
    h.Step();
    EXPECT_EQ(h.At("Shop").GetComponent<Shop>()->coinI, 0);
    const std::vector<std::string> errors = h.Errors();
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                            [](const std::string& e) { return e.find("no coin label") != std::string::npos; }));
}

TEST_F(ShopTest, ANegativeStoredBalanceIsNotShown) {
    Start({{"coin", 30}});
    EXPECT_EQ(Label(), "30");
    h.Rt().GetPrefs().SetInt("coin", -5);
    h.Step();
    EXPECT_EQ(Label(), "30");
    // Zero is the lowest balance shown: -5 left the old 30 standing, while 0 replaces it.
    h.Rt().GetPrefs().SetInt("coin", 0);
    h.Step();
    EXPECT_EQ(Label(), "0");
}

}  // namespace
}  // namespace rt::testing
