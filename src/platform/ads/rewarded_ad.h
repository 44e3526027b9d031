// A full-screen ad that pays a reward once it has run its countdown, with events for the game.
//
// Events run in the frame loop's callbacks phase, never from inside a call; each handler added runs once per event.
#pragma once

#include "platform/ads/ad_handle.h"
#include "platform/ads/reward.h"

#include <functional>
#include <string>

namespace rt {

class RewardedAd : public AdHandle {
public:
    /// An empty handle.
    RewardedAd() = default;

    /// Runs on a failed load, with the provider's error text.
    void AddFailedToLoadHandler(std::function<void(const std::string& error)> handler);
    /// Runs on a failed show, with the provider's error text.
    void AddFailedToShowHandler(std::function<void(const std::string& error)> handler);
    /// Runs when the ad on screen has run its countdown: the reward is earned.
    void AddUserEarnedRewardHandler(std::function<void(const Reward& reward)> handler);
    /// Runs when the ad on screen has been closed, after the reward if it was earned.
    void AddClosedHandler(std::function<void()> handler);

private:
    friend class AdService;
    explicit RewardedAd(std::shared_ptr<AdUnit> unit) : AdHandle(std::move(unit)) {}
};

}  // namespace rt
