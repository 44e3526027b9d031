// The game's advertisements: one interstitial per manager, shown from the menu's buttons, and a rewarded
// advertisement that pays 5 coins in the main menu or gives the player another life in a difficulty scene.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <cstdint>

class AdsManager : public rt::Component {
public:
    /// The most recently created instance; the menu buttons reach the manager through it.
    static inline rt::Keep<AdsManager> adsManager;
    /// The waiting indicator shown while a requested rewarded ad has not loaded yet.
    rt::Ref<rt::GameObject> loader;
    /// The rewarded-ad request: 0 none yet, 1 pending (show once loaded), 2 shown, 99 cancelled.
    int32_t showerInt = 0;

    /// Shows the loaded interstitial, or logs "Interstiatial is not ready!".
    void ShowInterstitialAd();
    /// Operation for a control: ask for a rewarded ad (it shows as soon as it has loaded).
    void CreateAndLoadRewardedAd();
    /// Operation for a control: cancel the waiting for a rewarded ad.
    void canceller();

    // The implementation adds its private state and hooks below.
};
