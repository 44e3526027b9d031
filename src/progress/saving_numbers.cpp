#include "progress/saving_numbers.h"

#include "catalogue/prefs.h"
#include "catalogue/scenes.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/storage/preferences.h"
#include "progress/saving_system.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

namespace {

[[nodiscard]] bool IsCoinBankingScene(std::string_view scene) {
    return scene == catalogue::kMainGameName || scene == catalogue::kMainGameMediumName ||
           scene == catalogue::kMainGameHardName;
}

[[nodiscard]] bool IsTutorialCounterScene(std::string_view scene) {
    return scene == catalogue::kTutorial1Name || scene == catalogue::kTutorial2Name;
}

// The run's coins plus the balance before it, kept inside the 32-bit range.
[[nodiscard]] int32_t BankedRunCoins(int32_t earned, int32_t before) {
    const int64_t total = static_cast<int64_t>(earned) + before;
    return static_cast<int32_t>(
        std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

void SavingNumbers::SavePlayer() {
    SavingSystem::SavePlayer(*this);
}
void SavingNumbers::SaveP() {
    SavingSystem::SavePlayer(*this);
}
void SavingNumbers::SaveP1() {
    SavingSystem::SavePlayer(*this);
}
void SavingNumbers::SaveP2() {
    NumSavingSystem::NumSaving(*this);
}
void SavingNumbers::SaveP3() {
    SavingSystem::SavePlayer(*this);
}
void SavingNumbers::SaveP4() {
    SavingSystem::SavePlayer(*this);
}
void SavingNumbers::SavePP() {
    SavingSystem::SavePlayer(*this);
}
void SavingNumbers::SavePWeapon() {
    SavingSystem::SavePlayer(*this);
}

void SavingNumbers::OnCreate() {
    savingNumbers = this;
}

void SavingNumbers::OnStart() {
    // The balance before the run is the stored one as the run begins: a restart from the game-over panel then
    // banks onto what the previous run stored, not onto a menu label shown before it.
    if (IsCoinBankingScene(Scenes().Active().Name()))
        coinsL = Prefs().GetInt(catalogue::kCoin.key, catalogue::kCoin.fallback);
}

void SavingNumbers::OnFrame() {
    const std::string& scene = Scenes().Active().Name();

    if (IsTutorialCounterScene(scene)) {
        Logger().Info(std::to_string(currentlevelT));
        if (currentlevelT >= 2) SavingSystem::SavePlayer(*this);
    }

    if (scene == catalogue::kMainMenusName) {
        // Each test that holds writes its file at once; the files service skips rewrites of unchanged bytes.
        if (length > 0 && width > 0) SavingSystem::SavePlayer(*this);
        if (currentWeaponOccupied > 0) SavingSystem::SavePlayer(*this);
        if (currentWeaponOccupied2 > 0) NumSavingSystem::NumSaving(*this);
        if (currentWeaponOccupied3 > 2) SavingSystem::SavePlayer(*this);
        if (currentWeaponOccupied4 > 3) SavingSystem::SavePlayer(*this);
        if (coinsSumShopMenu > 0) SavingSystem::SavePlayer(*this);
        if (weaponRiflePurchased > 0) SavingSystem::SavePlayer(*this);
        if (weaponUsingIt > 0) SavingSystem::SavePlayer(*this);
        if (activatorDataInt >= 20) NumSavingSystem::NumSaving(*this);
    }

    if (IsCoinBankingScene(scene)) {
        if (!death->ActiveInHierarchy()) return;
        sum = BankedRunCoins(moneyCoin, coinsL);
        Prefs().SetInt(catalogue::kCoin.key, sum);
        Logger().Info(std::to_string(sum));
        if (money > 0 && sum > coinsL) SavingSystem::SavePlayer(*this);
    }
}
