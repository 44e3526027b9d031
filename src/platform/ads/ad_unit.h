// The state behind one ad handle, shared by the handle's copies and the provider (internal to the ad service).
#pragma once

#include "platform/ads/reward.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class AdProvider;

/// The two kinds of ad unit.
enum class AdKind { Interstitial, Rewarded };

struct AdUnit {
    /// Where the ad stands: nothing to show, a load under way, ready to show, or ended for good.
    enum class Phase { Idle, Loading, Loaded, Destroyed };

    AdKind kind = AdKind::Interstitial;  ///< interstitial or rewarded
    std::string unitId;                  ///< the ad unit identifier given at creation
    Phase phase = Phase::Idle;           ///< see Phase
    double fillLeft = 0.0;               ///< real seconds until a load fills
    std::weak_ptr<AdProvider> provider;  ///< the provider that made it; gone once the service has ended

    /// The rewarded ad's handlers, run in the frame loop's callbacks phase.
    std::vector<std::function<void(const std::string&)>> failedToLoad;
    std::vector<std::function<void(const std::string&)>> failedToShow;  ///< with the error text
    std::vector<std::function<void(const Reward&)>> earnedReward;       ///< once the countdown has run out
    std::vector<std::function<void()>> closed;                          ///< after the overlay was closed
};

}  // namespace rt
