// A full-screen ad shown between screens; it has no events.
#pragma once

#include "platform/ads/ad_handle.h"

namespace rt {

class InterstitialAd : public AdHandle {
public:
    /// An empty handle.
    InterstitialAd() = default;

private:
    friend class AdService;
    explicit InterstitialAd(std::shared_ptr<AdUnit> unit) : AdHandle(std::move(unit)) {}
};

}  // namespace rt
