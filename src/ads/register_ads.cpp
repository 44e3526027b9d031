/*
 * Lists for the registry the two fields, three operations and one static instance that AdsManager
 * exposes.
 */
#include "ads/register_ads.h"

#include "ads/ads_manager.h"
#include "platform/core/registry.h"

void RegisterAds(rt::Registry& registry) {
    RT_COMPONENT(AdsManager, RT_FIELD(loader), RT_FIELD(showerInt), RT_OPERATION(CreateAndLoadRewardedAd),
                 RT_OPERATION(canceller), RT_OPERATION(ShowInterstitialAd), RT_STATIC(adsManager));
}
