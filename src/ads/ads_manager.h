// The game's advertisements: one interstitial per manager, shown from the menu's buttons, and a rewarded
// advertisement that pays 5 coins in the main menu or gives the player another life in a difficulty scene.
#pragma once

#include "platform/ads/interstitial_ad.h"
#include "platform/ads/reward.h"
#include "platform/ads/rewarded_ad.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

#include <cstdint>
#include <optional>
#include <string>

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

    /// After a failed rewarded load or show, the next load waits this long, doubling per failure, in seconds.
    static constexpr float kFirstRetryDelay = 1.0f;
    /// The longest wait before a new load after failures, in seconds.
    static constexpr float kMaxRetryDelay = 60.0f;

    /// Becomes the static instance.
    void OnCreate() override;
    /// Start-up: creates the rewarded ad and requests both ads; without an ad service logs one error and stays off.
    void OnStart() override;
    /// The rewarded-ad request: shows the ad once loaded while `showerInt` is 1, else shows `loader`.
    void OnFrame() override;
    /// Destroys both ads, so that the ended manager hears nothing more from them.
    void OnDestroy() override;

private:
    void RequestInterstitialAd();
    void RequestRewardedAd();
    void AttachRewardedHandlers();
    void RewardedAd_OnAdFailedToLoad(const std::string& error);
    void RewardedAd_OnAdFailedToShow(const std::string& error);
    void RewardedAd_OnUserEarnedReward(const rt::Reward& reward);
    void HandleRewardedAdClosed();
    void RetryRewardedAdLater();
    rt::Routine RequestRewardedAdAfter(float seconds);
    void GiveAnotherLife();

    bool adsOn = false;                              // the runtime has an ad service
    std::optional<rt::InterstitialAd> interstitial;  // none until requested; keeps the destroyed handle
    rt::RewardedAd rewardedAd;
    bool handlersAttached = false;
    float retryDelay = kFirstRetryDelay;  // seconds before the next load after a failure
    rt::RoutineHandle retry;
};
