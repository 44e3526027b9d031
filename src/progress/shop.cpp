#include "progress/shop.h"

#include "catalogue/weapon.h"
#include "platform/base/log.h"
#include "platform/core/operation.h"
#include "platform/core/runtime.h"
#include "platform/storage/preferences.h"
#include "platform/ui/text.h"
#include "progress/menu_controllor.h"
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
    Checker();  // with the ownership as it was: the bought gun's buttons change at the next refresh
    // Purchases spend the stored balance, which a rewarded ad may have raised since the shop started: the working
    // balance is taken from it afresh (it shows on the label, so it is what the player sees).
    coinI = Stored(catalogue::kCoin);
    if (coinI < offer.price) {
        // Nothing from the save file is used; loading it reports a missing file.
        static_cast<void>(SavingSystem::LoadPlayer(GetRuntime()));
        if (offer.logsRefusal) Logger().Info(std::to_string(coinI));
        return;
    }
    coinI -= offer.price;  // cannot overflow: coinI >= price > 0
    // The stored balance pays too, so that the label's next refresh from "coin" shows what was spent.
    Prefs().SetInt(catalogue::kCoin.key, coinI);
    Prefs().SetInt(offer.key.key, offer.ownedValue);
    Logger().Info(std::to_string(offer.ownedValue));
    WriteCoinLabel(coinI);
    SavingNumbers::savingNumbers->coinsSumShopMenu = coinI;
    Logger().Info(std::to_string(coinI));
}

void Shop::PistolButtonUse() {
    Checker();
    Show(RifleText, false);
    static_cast<void>(SavingSystem::LoadPlayer(GetRuntime()));
    Prefs().SetInt(catalogue::kC1.key, kShopPistol);
    Logger().Info(std::to_string(kShopPistol));
}

void Shop::ButonUseForRifleNotPurchase() {
    Checker();
    Show(RifleButton, false);
    Show(RifleText, true);
    Show(RifleUseButton, false);
    Show(PistolText, false);
    Show(PistolButtonUsee, true);
    if (Stored(catalogue::kC3) == kShopShotgun) ShowShotGunOwned();
    if (Stored(catalogue::kC4) == kShopKnife) ShowKnifeOwned();
    Prefs().SetInt(catalogue::kWeapon.key, kShopRifle);
}

void Shop::ShotGunUse() {
    if (Stored(catalogue::kC2) == kShopRifle) ShowRifleOwned();
    if (Stored(catalogue::kC4) == kShopKnife) ShowKnifeOwned();
    Show(PistolText, false);
    Show(PistolButtonUsee, true);
    Show(ShotGunText, true);
    Show(ShotGunUseButton, false);
    Prefs().SetInt(catalogue::kWeapon.key, kShopShotgun);
}

void Shop::KnifeUseButton() {
    if (Stored(catalogue::kC3) == kShopShotgun) ShowShotGunOwned();
    if (Stored(catalogue::kC2) == kShopRifle) ShowRifleOwned();
    Show(PistolText, false);
    Show(KnifeText, true);
    Show(KnifeUse, false);
    Show(PistolButtonUsee, true);
    Prefs().SetInt(catalogue::kWeapon.key, kShopKnife);
}

void Shop::Checker() {
    const int32_t c1 = Stored(catalogue::kC1);
    const int32_t c2 = Stored(catalogue::kC2);
    const int32_t c3 = Stored(catalogue::kC3);
    const int32_t c4 = Stored(catalogue::kC4);
    Logger().Info(std::to_string(Stored(catalogue::kWeapon)));
    if (c1 == kShopPistol) {
        // Once the pistol has been used, every refresh makes it the equipped gun again.
        Prefs().SetInt(catalogue::kWeapon.key, kShopPistol);
        Show(PistolText, true);
        Show(PistolButtonUsee, false);
    }
    if (c2 == kShopRifle) ShowRifleOwned();
    if (c3 == kShopShotgun) {
        Show(ShotGunBuy, false);
        ShowShotGunOwned();
    }
    if (c4 == kShopKnife) {
        Show(KnifeBuy, false);
        ShowKnifeOwned();
    }
}

void Shop::OnStart() {
    Checker();
    coinI = ReadCoinLabel();
    Logger().Info(std::to_string(coinI));
}

void Shop::OnFrame() {
    const int32_t coin = Stored(catalogue::kCoin);
    if (coin >= 0) WriteCoinLabel(coin);
}

void Shop::ShowRifleOwned() {
    Show(RifleUseButton, true);
    Show(RifleText, false);
    Show(RifleButton, false);
}

void Shop::ShowShotGunOwned() {
    Show(ShotGunText, false);
    Show(ShotGunUseButton, true);
}

void Shop::ShowKnifeOwned() {
    Show(KnifeText, false);
    Show(KnifeUse, true);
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
