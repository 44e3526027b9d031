// The progress component: collects the numbers of the menus, the shop, the settings and the game-over panel, writes
// the two save files when the scene's rules say so, and banks a finished run's coins into the stored balance.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <cstdint>

class SavingNumbers : public rt::Component {
public:
    /// The most recently created instance; the menus, the shop, the settings and the game-over panel reach it.
    static inline rt::Keep<SavingNumbers> savingNumbers;

    /// Coins after the run; saved as `coins`.
    int32_t sum = 0;
    /// Tutorial progress counter; saved as `level`.
    int32_t currentlevelT = 0;
    /// Coins earned in the run.
    int32_t moneyCoin = 0;
    /// Coin balance before the run.
    int32_t coinsL = 0;
    /// The game-over panel: while it is shown, the run's coins are banked.
    rt::Ref<rt::GameObject> death;
    /// On-screen control width; saved as `width`.
    int32_t width = 0;
    /// Threshold switch for writing "numbers.data" in the main menu.
    int32_t activatorDataInt = 30;
    /// On-screen control length; saved as `length`.
    int32_t length = 0;
    /// Coins earned in the run (second copy, used as a guard).
    int32_t money = 0;
    /// Save trigger in the main menu (scene data only).
    int32_t weaponRiflePurchased = 0;
    /// Coin balance after the last purchase; saved as `coinsSumShop`.
    int32_t coinsSumShopMenu = 0;
    /// Scene data only; saved under the record's `currentWeaponOccupid*` names.
    int32_t currentWeaponOccupied = 0;
    int32_t currentWeaponOccupied2 = 0;
    int32_t currentWeaponOccupied3 = 0;
    int32_t currentWeaponOccupied4 = 0;
    /// Scene data only; saved as `weaponUsingIt`.
    int32_t weaponUsingIt = 0;

    /// Operations for controls: SaveP2 writes "numbers.data", the others "player.data".
    void SavePlayer();
    void SaveP();
    void SaveP1();
    void SaveP2();
    void SaveP3();
    void SaveP4();
    void SavePP();
    void SavePWeapon();

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
};
