/*
 * Runs the interstitial and rewarded advertisements and pays out what a rewarded one earns.
 * Start-up creates and loads both; without an ad service adsOn stays false and the rewarded path
 * does nothing. A rewarded request only sets showerInt, which OnFrame polls until the ad has
 * loaded and can be shown. The ad's events come back through guarded handlers, which load the next
 * ad, start a delayed retry, or grant coins or a revival depending on the active scene.
 */
#include "ads/ads_manager.h"

#include "catalogue/prefs.h"
#include "catalogue/scenes.h"
#include "hero/player_health_behaviour.h"
#include "platform/ads/ad_service.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/storage/preferences.h"

#include <algorithm>
#include <limits>

#ifndef RUNFIRE_AD_UNIT_INTERSTITIAL
// Used only when the build has not defined the macro itself.
#define RUNFIRE_AD_UNIT_INTERSTITIAL "runfire-test-interstitial"
#endif
#ifndef RUNFIRE_AD_UNIT_REWARDED
#define RUNFIRE_AD_UNIT_REWARDED "runfire-test-rewarded"
#endif

namespace {

constexpr const char* kInterstitialUnit = RUNFIRE_AD_UNIT_INTERSTITIAL;
constexpr const char* kRewardedUnit = RUNFIRE_AD_UNIT_REWARDED;
constexpr int32_t kCoinReward = 5;
constexpr int32_t kRevivedHealth = 40;

}  // namespace

void AdsManager::OnCreate() {
    adsManager = this;
}

void AdsManager::OnStart() {
    rt::AdService* service = GetRuntime().GetSystem<rt::AdService>();
    if (!service) {
        Logger().Error(GetObject().Path() + ": AdsManager: this runtime has no ad service; advertisements are off");
        return;
    }
    // Must be set before the requests below, because RequestRewardedAd does nothing while it is
    // false.
    adsOn = true;
    service->Initialize();  // its completion report is not needed
    rewardedAd = service->CreateRewardedAd(kRewardedUnit);
    RequestInterstitialAd();
    RequestRewardedAd();
}

void AdsManager::OnDestroy() {
    // The static instance outlives the scene: its ads must not call back into a manager that has ended.
    if (interstitial) interstitial->Destroy();
    rewardedAd.Destroy();
    adsOn = false;
}

void AdsManager::RequestInterstitialAd() {
    if (interstitial) {
        interstitial->Destroy();  // and no new one: this manager shows at most one interstitial
        return;
    }
    // The service pointer needs no test: OnStart has already found it, and a call from
    // ShowInterstitialAd has an interstitial and returns above.
    interstitial = GetRuntime().GetSystem<rt::AdService>()->CreateInterstitialAd(kInterstitialUnit);
    interstitial->Load(rt::AdRequest{});
}

void AdsManager::ShowInterstitialAd() {
    if (!interstitial || !interstitial->IsLoaded()) {
        Logger().Info("Interstiatial is not ready!");
        return;
    }
    interstitial->Show();
    RequestInterstitialAd();
}

void AdsManager::RequestRewardedAd() {
    if (adsOn) rewardedAd.Load(rt::AdRequest{});
}

void AdsManager::CreateAndLoadRewardedAd() {
    // Only marks the request; OnFrame acts on it. Setting 1 again after 2 or 99 starts a new
    // request.
    showerInt = 1;
}

void AdsManager::canceller() {
    if (loader) loader->SetActive(false);
    // Any value but 1 stops OnFrame from showing the ad. The load itself goes on, so a later
    // request may find the ad ready.
    showerInt = 99;
}

void AdsManager::OnFrame() {
    if (!adsOn) return;
    if (rewardedAd.IsLoaded()) retryDelay = kFirstRetryDelay;  // a load went through: failures start over
    if (showerInt != 1) return;
    if (rewardedAd.IsLoaded()) {
        // Leaving 1 before Show makes this request show one ad, not one per frame.
        showerInt = 2;
        if (loader) loader->SetActive(false);
        rewardedAd.Show();
    } else {
        if (loader) loader->SetActive(true);
        Logger().Info("Reward not loadeed yet!");
    }
    if (!handlersAttached) AttachRewardedHandlers();
}

void AdsManager::AttachRewardedHandlers() {
    handlersAttached = true;
    // Each handler runs as a hook of this component: what it throws is logged with the object, and a manager that
    // has ended hears nothing.
    const auto call = [weak = weak_from_this()](const char* hook, auto&& body) {
        // The locked pointer keeps the component alive while the body runs, which is what lets the
        // handlers below use their raw this.
        const auto self = weak.lock();
        if (!self || self->IsDestroyed()) return;
        self->GetRuntime().Guard(*self, hook, body);
    };
    rewardedAd.AddFailedToLoadHandler([this, call](const std::string& error) {
        call("RewardedAd_OnAdFailedToLoad", [&] { RewardedAd_OnAdFailedToLoad(error); });
    });
    rewardedAd.AddFailedToShowHandler([this, call](const std::string& error) {
        call("RewardedAd_OnAdFailedToShow", [&] { RewardedAd_OnAdFailedToShow(error); });
    });
    rewardedAd.AddUserEarnedRewardHandler([this, call](const rt::Reward& reward) {
        call("RewardedAd_OnUserEarnedReward", [&] { RewardedAd_OnUserEarnedReward(reward); });
    });
    rewardedAd.AddClosedHandler([this, call] { call("HandleRewardedAdClosed", [&] { HandleRewardedAdClosed(); }); });
}

void AdsManager::RewardedAd_OnAdFailedToLoad(const std::string& error) {
    Logger().Info("rwarded ads failed to load + " + error);
    RetryRewardedAdLater();
}

void AdsManager::RewardedAd_OnAdFailedToShow(const std::string& error) {
    Logger().Info("rwarded ads failed to show + " + error);
    RetryRewardedAdLater();
}

void AdsManager::HandleRewardedAdClosed() {
    RequestRewardedAd();
}

// Failures that arrive while a retry is waiting neither start a second one nor lengthen the delay.
void AdsManager::RetryRewardedAdLater() {
    if (retry.IsRunning()) return;  // one new load is already on its way
    const float wait = retryDelay;
    // Successive waits are 1, 2, 4, 8, 16 and 32 seconds, then 60, since 64 is capped. OnFrame
    // resets the delay once an ad is loaded.
    retryDelay = std::min(retryDelay * 2.0f, kMaxRetryDelay);
    retry = StartRoutine(RequestRewardedAdAfter(wait));
}

rt::Routine AdsManager::RequestRewardedAdAfter(float seconds) {
    co_await rt::Seconds(seconds);
    // Goes through the adsOn test, so a wait that outlasts OnDestroy loads nothing.
    RequestRewardedAd();
}

// The reward's own contents are ignored; the scene active at this moment decides, and a scene
// matching neither branch grants nothing.
void AdsManager::RewardedAd_OnUserEarnedReward(const rt::Reward&) {
    const std::string& scene = Scenes().Active().Name();
    if (scene == catalogue::kMainMenusName) {
        // Summed in 64 bits so the cap below works: 2147483645 + 5 would overflow 32 bits, but is
        // stored as 2147483647.
        const int64_t coins = int64_t{Prefs().GetInt(catalogue::kCoin.key, catalogue::kCoin.fallback)} + kCoinReward;
        Prefs().SetInt(catalogue::kCoin.key,
                       static_cast<int32_t>(std::min<int64_t>(coins, std::numeric_limits<int32_t>::max())));
        RequestRewardedAd();
    } else if (scene == catalogue::kMainGameName || scene == catalogue::kMainGameMediumName ||
               scene == catalogue::kMainGameHardName) {
        GiveAnotherLife();
    }
}

void AdsManager::GiveAnotherLife() {
    if (!PlayerHealthM::playerHealth.Alive()) return;
    PlayerHealthM& health = PlayerHealthM::playerHealth.Live();
    for (const rt::Ref<rt::GameObject>* shown :
         {&health.playerObject, &health.fightingS, &health.joysticks, &health.score}) {
        // Each reference is tested separately, so an unset one does not keep the others from being
        // shown again.
        if (*shown) (*shown)->SetActive(true);
    }
    // Sets health to 40 outright, whatever was left, rather than adding to it.
    health.currentHealth = kRevivedHealth;
    if (health.gameOver) health.gameOver->SetActive(false);
}
