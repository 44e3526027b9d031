// The ad service: interstitial and rewarded ad units, loaded with a request, shown full-screen, with the rewarded
// ad's events delivered in the frame loop's callbacks phase.
//
//     auto& ads = *runtime.GetSystem<rt::AdService>();
//     rt::RewardedAd ad = ads.CreateRewardedAd("unit-id");
//     ad.AddUserEarnedRewardHandler([](const rt::Reward&) { ... });
//     ad.Load();
//     ...  // later, in a frame where ad.IsLoaded(): ad.Show();
//
// The one back end is a local provider (no network): a load fills after AdServiceOptions::fillSeconds of real time,
// or fails when told to; a shown ad is the overlay described in ad_overlay.h, which earns its reward once its
// countdown (real seconds) has run out and ends when its close control is used. Game time stands still while an
// ad is on screen, whatever the time scale is set to.
#pragma once

#include "platform/ads/ad_service_options.h"
#include "platform/ads/interstitial_ad.h"
#include "platform/ads/rewarded_ad.h"
#include "platform/core/system.h"

#include <functional>
#include <memory>
#include <string>

namespace rt {

class AdProvider;
class Runtime;

class AdService : public System {
public:
    /// Throws std::invalid_argument for options CheckAdServiceOptions refuses.
    explicit AdService(Runtime& runtime, const AdServiceOptions& options = {});
    ~AdService() override;

    /// Initialises the service; `onDone` runs in the next callbacks phase.
    void Initialize(std::function<void()> onDone = {});
    /// A new interstitial ad of a unit, not loaded.
    [[nodiscard]] InterstitialAd CreateInterstitialAd(std::string unitId);
    /// A new rewarded ad of a unit, not loaded.
    [[nodiscard]] RewardedAd CreateRewardedAd(std::string unitId);

    /// True while an ad is on screen (or goes up in this frame's callbacks phase); game time is held meanwhile.
    [[nodiscard]] bool IsShowing() const;
    /// The provider's settings.
    [[nodiscard]] const AdServiceOptions& Options() const;
    /// Changes the settings for loads and shows from now on; throws std::invalid_argument for bad ones.
    void SetOptions(const AdServiceOptions& options);

    /// Loads fill, the overlay's countdown runs, closes take effect and the rewarded ads' events run.
    void Callbacks(Runtime& runtime) override;

private:
    std::shared_ptr<AdProvider> provider;
};

}  // namespace rt
