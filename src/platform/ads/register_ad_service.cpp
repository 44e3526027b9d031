/*
 * Plugs the ad overlay component and the ad service into a runtime.
 */
#include "platform/ads/register_ad_service.h"

#include "platform/ads/ad_overlay.h"
#include "platform/ads/ad_service.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"

namespace rt {

void RegisterAdService(Registry& registry) {
    RT_COMPONENT(AdOverlay, RT_OPERATION(Close));
}

void AddAdService(Runtime& runtime, const AdServiceOptions& options) {
    // Refused options throw from the AdService constructor, before AddSystem is called.
    runtime.AddSystem(std::make_unique<AdService>(runtime, options));
}

}  // namespace rt
