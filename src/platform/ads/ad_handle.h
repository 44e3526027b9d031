// The operations both kinds of ad handle share: load, loaded test, show, destroy.
//
// A handle is a shared handle: copies name the same ad, and the ad lives while a copy does. An empty handle (made
// by default) and a destroyed one report not loaded and show nothing.
#pragma once

#include "platform/ads/ad_unit.h"

#include <memory>
#include <string>

namespace rt {

/// A load request: the default request, with no targeting and no extra parameters.
struct AdRequest {};

class AdHandle {
public:
    /// Starts loading the ad; it fills after the provider's delay. Does nothing while it loads or is loaded.
    void Load(const AdRequest& request = {});
    /// True once a load has filled and the ad has not been shown or destroyed since.
    [[nodiscard]] bool IsLoaded() const;
    /// Puts the loaded ad on screen (in this frame's callbacks phase); afterwards it is no longer loaded.
    void Show();
    /// Ends the ad: it no longer loads, reports loaded or delivers events. An ad already on screen stays there
    /// until it is closed.
    void Destroy();

    /// True when the handle names an ad.
    [[nodiscard]] bool IsSet() const { return unit != nullptr; }
    /// True once Destroy was called.
    [[nodiscard]] bool IsDestroyed() const;
    /// The ad unit identifier it was created for; empty for an empty handle.
    [[nodiscard]] const std::string& UnitId() const;

protected:
    AdHandle() = default;
    explicit AdHandle(std::shared_ptr<AdUnit> unit) : unit(std::move(unit)) {}

    std::shared_ptr<AdUnit> unit;
};

}  // namespace rt
