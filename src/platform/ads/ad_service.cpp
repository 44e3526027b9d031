/*
 * Gives the game its ad handles and passes each call on to one shared provider, which holds the
 * settings and the state. Requests made through the service or a handle only move forward when the
 * frame loop calls Callbacks, which steps the provider.
 */
#include "platform/ads/ad_service.h"

#include "platform/ads/ad_provider.h"
#include "platform/core/runtime.h"

namespace rt {

// The provider has to live in a shared_ptr: it derives from enable_shared_from_this, and ad units
// refer back to it through a weak_ptr.
AdService::AdService(Runtime& runtime, const AdServiceOptions& options)
    : provider(std::make_shared<AdProvider>(runtime, options)) {}

AdService::~AdService() = default;

void AdService::Initialize(std::function<void()> onDone) {
    provider->Initialize(std::move(onDone));
}

InterstitialAd AdService::CreateInterstitialAd(std::string unitId) {
    return InterstitialAd(provider->Create(AdKind::Interstitial, std::move(unitId)));
}

RewardedAd AdService::CreateRewardedAd(std::string unitId) {
    return RewardedAd(provider->Create(AdKind::Rewarded, std::move(unitId)));
}

bool AdService::IsShowing() const {
    return provider->IsShowing();
}

const AdServiceOptions& AdService::Options() const {
    return provider->Options();
}

void AdService::SetOptions(const AdServiceOptions& options) {
    provider->SetOptions(options);
}

void AdService::Callbacks(Runtime& runtime) {
    provider->Step(runtime.GetClock().UnscaledDeltaTime());
}

}  // namespace rt
