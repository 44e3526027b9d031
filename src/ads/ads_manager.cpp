#include "ads/ads_manager.h"

#include "platform/base/log.h"
#include "platform/core/game_object.h"

// Placeholder until the ad service is wired: no interstitial is ever ready.
void AdsManager::ShowInterstitialAd() { Logger().Info("Interstiatial is not ready!"); }

void AdsManager::CreateAndLoadRewardedAd() { showerInt = 1; }

void AdsManager::canceller() {
    if (loader) loader->SetActive(false);
    showerInt = 99;
}
