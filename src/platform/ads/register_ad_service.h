// The ad service's part of the runtime set-up: its component and its frame-loop system.
#pragma once

#include "platform/ads/ad_service_options.h"

namespace rt {

class Registry;
class Runtime;

/// Registers AdOverlay (the overlay's close operation, `Advertisement:AdOverlay.Close`).
void RegisterAdService(Registry& registry);
/// Adds the ad service (rt::AdService), which advances in the frame loop's callbacks phase.
void AddAdService(Runtime& runtime, const AdServiceOptions& options);

}  // namespace rt
