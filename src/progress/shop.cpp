#include "progress/shop.h"

#include "catalogue/weapon.h"
#include "platform/base/log.h"
#include "platform/core/operation.h"
#include "platform/core/runtime.h"
#include "platform/storage/preferences.h"
#include "platform/ui/text.h"
#include "progress/menu_controller.h"
#include "progress/saving_numbers.h"
#include "progress/saving_system.h"

#include <string>
#include <variant>

namespace {

// The weapon codes the shop stores under "weapon" and in the ownership marks.
constexpr int32_t kShopPistol = catalogue::ToCode(catalogue::WeaponCode::Pistol);
constexpr int32_t kShopRifle = catalogue::ToCode(catalogue::WeaponCode::Rifle);
constexpr int32_t kShopShotgun = catalogue::ToCode(catalogue::WeaponCode::Shotgun);
constexpr int32_t kShopKnife = catalogue::ToCode(catalogue::WeaponCode::Knife);

}  // namespace

void Shop::BuyKnife() {
    Buy({kKnifePrice, catalogue::kC4, kShopKnife, false});
}

void Shop::RifleButtonUse() {
    Buy({kRiflePrice, catalogue::kC2, kShopRifle, false});
}

void Shop::ShotGunButtonBuy() {
    Buy({kShotGunPrice, catalogue::kC3, kShopShotgun, true});
}

void Shop::Buy(const Offer& offer) {
    Checker();
    // Purchases spend the stored balance, which a rewarded ad may have raised since the shop started: the working
    // balance is taken from it afresh (it shows on the label, so it is what the player sees).
    coinI = Stored(catalogue::kCoin);
    if (Stored(offer.key) == offer.ownedValue) {
        // A second tap before the card changed, or a stale button: an owned gun is never paid for again.
        Logger().Info("Shop: gun " + std::to_string(offer.ownedValue) + " is owned already; nothing is charged");
        return;
    }
    if (coinI < offer.price) {
        // Nothing from the save file is used; loading it reports a missing file.
        static_cast<void>(SavingSystem::LoadPlayer(GetRuntime()));
        if (offer.logsRefusal) Logger().Info(std::to_string(coinI));
        return;
    }
    const int32_t left = coinI - offer.price;  // cannot overflow: coinI >= price > 0
    // The lower balance and the ownership mark go to disk together: a crash between two writes would either lose
    // the price or give the gun away.
    if (!Prefs().SetAll({{std::string(catalogue::kCoin.key), left}, {std::string(offer.key.key), offer.ownedValue}})) {
        Logger().Error("Shop: the purchase of gun " + std::to_string(offer.ownedValue) +
                       " could not be stored; nothing is charged");
        coinI = Stored(catalogue::kCoin);
        return;
    }
    coinI = left;
    Logger().Info(std::to_string(offer.ownedValue));
    WriteCoinLabel(coinI);
    SavingNumbers::savingNumbers.Live().coinsSumShopMenu = coinI;
    Logger().Info(std::to_string(coinI));
    Checker();  // the bought gun's card shows its use button at once
}

void Shop::PistolButtonUse() {
    static_cast<void>(SavingSystem::LoadPlayer(GetRuntime()));
    Prefs().SetAll(
        {{std::string(catalogue::kC1.key), kShopPistol}, {std::string(catalogue::kWeapon.key), kShopPistol}});
    Logger().Info(std::to_string(kShopPistol));
    Checker();
}

void Shop::ButonUseForRifleNotPurchase() {
    Equip(kShopRifle);
}

void Shop::ShotGunUse() {
    Equip(kShopShotgun);
}

void Shop::KnifeUseButton() {
    Equip(kShopKnife);
}

void Shop::Equip(int32_t weapon) {
    Prefs().SetInt(catalogue::kWeapon.key, weapon);
    Checker();
}

void Shop::Checker() {
    const int32_t weapon = Stored(catalogue::kWeapon);
    Logger().Info(std::to_string(weapon));
    // Nothing chosen yet means the pistol, as the runs read it.
    const bool pistolInUse = weapon == kShopPistol || weapon == catalogue::ToCode(catalogue::WeaponCode::Nothing);
    Show(PistolText, pistolInUse);
    Show(PistolButtonUsee, !pistolInUse);
    ShowCard({catalogue::kC2, kShopRifle, RifleButton, RifleText, RifleUseButton}, weapon);
    ShowCard({catalogue::kC3, kShopShotgun, ShotGunBuy, ShotGunText, ShotGunUseButton}, weapon);
    ShowCard({catalogue::kC4, kShopKnife, KnifeBuy, KnifeText, KnifeUse}, weapon);
}

void Shop::OnStart() {
    // The balance first: a refresh that fails on a missing wired object must not leave it unread.
    coinI = ReadCoinLabel();
    Logger().Info(std::to_string(coinI));
    Checker();
}

void Shop::OnFrame() {
    const int32_t coin = Stored(catalogue::kCoin);
    if (coin >= 0) WriteCoinLabel(coin);
}

void Shop::ShowCard(const Card& card, int32_t weapon) {
    // A gun not owned keeps its buy button and the scene data's display.
    if (Stored(card.key) != card.code) return;
    const bool inUse = weapon == card.code;
    Show(card.buy, false);
    Show(card.marker, inUse);
    Show(card.use, !inUse);
}

int32_t Shop::ReadCoinLabel() const {
    const MenuControllor* menu = MenuControllor::menuControllor.Get();
    const rt::Text* label = menu ? menu->coin.Get() : nullptr;
    if (!label) {
        Logger().Error("Shop: there is no coin label to read the balance from; the shop starts with 0 coins");
        return 0;
    }
    const auto parsed = rt::ConvertArg(rt::OpArg{label->text}, rt::ArgKind::Int);
    if (!parsed) {
        Logger().Error("Shop: the coin label \"" + label->text +
                       "\" is not a whole number; the shop starts with 0 coins");
        return 0;
    }
    return std::get<int>(*parsed);
}

void Shop::WriteCoinLabel(int32_t coins) const {
    MenuControllor::menuControllor->coin->text = std::to_string(coins);
}

int32_t Shop::Stored(catalogue::IntPref pref) const {
    return Prefs().GetInt(pref.key, pref.fallback);
}

void Shop::Show(const rt::Ref<rt::GameObject>& object, bool on) {
    object->SetActive(on);
}
