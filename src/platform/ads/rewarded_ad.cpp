/*
 * Stores the game's event handlers in the ad unit that the handle's copies share, so a handler
 * added through one copy serves them all.
 */
#include "platform/ads/rewarded_ad.h"

namespace rt {

namespace {

// A destroyed or empty ad takes no handlers: it delivers no events any more.
bool TakesHandlers(const std::shared_ptr<AdUnit>& unit) {
    // The null test comes first because an empty handle has no phase to read.
    return unit && unit->phase != AdUnit::Phase::Destroyed;
}

}  // namespace

void RewardedAd::AddFailedToLoadHandler(std::function<void(const std::string& error)> handler) {
    // Handlers are appended without a duplicate check, so one added twice is stored twice.
    if (TakesHandlers(unit)) unit->failedToLoad.push_back(std::move(handler));
}

void RewardedAd::AddFailedToShowHandler(std::function<void(const std::string& error)> handler) {
    if (TakesHandlers(unit)) unit->failedToShow.push_back(std::move(handler));
}

void RewardedAd::AddUserEarnedRewardHandler(std::function<void(const Reward& reward)> handler) {
    if (TakesHandlers(unit)) unit->earnedReward.push_back(std::move(handler));
}

void RewardedAd::AddClosedHandler(std::function<void()> handler) {
    if (TakesHandlers(unit)) unit->closed.push_back(std::move(handler));
}

}  // namespace rt
