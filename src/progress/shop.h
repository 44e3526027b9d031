// The main menu's weapon shop: buy buttons spend the stored balance once per gun, use buttons record the equipped
// gun in "weapon"; the ownership marks "c1".."c4" and "weapon" decide which buttons and markers show.
#pragma once

#include "catalogue/prefs.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <cstdint>

class Shop : public rt::Component {
public:
    /// Price of the rifle, in coins.
    static constexpr int32_t kRiflePrice = 200;
    /// Price of the shotgun, in coins.
    static constexpr int32_t kShotGunPrice = 120;
    /// Price of the knife, in coins.
    static constexpr int32_t kKnifePrice = 45;

    /// The pistol's in-use marker and use button (the pistol is never bought).
    rt::Ref<rt::GameObject> PistolText;
    rt::Ref<rt::GameObject> PistolButtonUsee;
    /// The rifle's buy button, in-use marker and use button.
    rt::Ref<rt::GameObject> RifleButton;
    rt::Ref<rt::GameObject> RifleText;
    rt::Ref<rt::GameObject> RifleUseButton;
    /// The shotgun's buy button, in-use marker and use button.
    rt::Ref<rt::GameObject> ShotGunBuy;
    rt::Ref<rt::GameObject> ShotGunText;
    rt::Ref<rt::GameObject> ShotGunUseButton;
    /// The knife's buy button, in-use marker and use button.
    rt::Ref<rt::GameObject> KnifeBuy;
    rt::Ref<rt::GameObject> KnifeText;
    rt::Ref<rt::GameObject> KnifeUse;
    /// The shop's working balance, in coins: read from the coin label before the first frame, lowered by purchases.
    int32_t coinI = 0;

    /// Buys the knife (an owned knife is not charged again).
    void BuyKnife();
    /// Buys the rifle (an owned rifle is not charged again).
    void RifleButtonUse();
    /// Buys the shotgun (an owned shotgun is not charged again).
    void ShotGunButtonBuy();
    /// Puts the pistol in use ("c1" = 1, "weapon" = 1).
    void PistolButtonUse();
    /// Puts the rifle in use ("weapon" = 2).
    void ButonUseForRifleNotPurchase();
    /// Puts the shotgun in use ("weapon" = 3).
    void ShotGunUse();
    /// Puts the knife in use ("weapon" = 4).
    void KnifeUseButton();
    /// Refreshes the buttons and markers from the ownership marks and "weapon"; writes nothing.
    void Checker();

    /// Takes the working balance from the coin label, then refreshes.
    void OnStart() override;
    /// Shows the stored balance "coin" on the coin label when it is not negative.
    void OnFrame() override;

private:
    /// What distinguishes one gun's purchase from another's.
    struct Offer {
        int32_t price;           ///< coins
        catalogue::IntPref key;  ///< ownership mark
        int32_t ownedValue;      ///< the mark's value once owned
        bool logsRefusal;        ///< a refused purchase logs the balance
    };

    /// One bought gun's card: its ownership mark and code, and its three wired objects.
    struct Card {
        catalogue::IntPref key;
        int32_t code;
        const rt::Ref<rt::GameObject>& buy;
        const rt::Ref<rt::GameObject>& marker;
        const rt::Ref<rt::GameObject>& use;
    };

    /// The one purchase routine the three buy buttons share.
    void Buy(const Offer& offer);
    /// Stores the equipped gun and refreshes.
    void Equip(int32_t weapon);
    /// An owned gun's card: the marker when it is in use, else the use button; a gun not owned is left alone.
    void ShowCard(const Card& card, int32_t weapon);
    /// The coin label's number; 0 (with an error line) when there is no label or it holds no whole number.
    [[nodiscard]] int32_t ReadCoinLabel() const;
    /// Writes a number into the coin label.
    void WriteCoinLabel(int32_t coins) const;
    /// A stored integer preference, with its default.
    [[nodiscard]] int32_t Stored(catalogue::IntPref pref) const;
    /// Switches a wired object on or off; a missing one throws.
    static void Show(const rt::Ref<rt::GameObject>& object, bool on);
};
