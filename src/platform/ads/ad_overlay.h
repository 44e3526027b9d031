// The full-screen advertisement the local provider puts up: a canvas above everything that swallows every pointer
// to the game beneath, with a countdown label and a close control.
//
// Its objects have fixed names, so that input scripts can reach them:
//   "Advertisement"            the root: Canvas, a full-screen Image and this component
//   "Advertisement/Title"      Text: "Advertisement" or "Rewarded advertisement"
//   "Advertisement/Countdown"  Text: "Reward in N s" / "Ad ends in N s", then "Reward earned" / "Ad finished"
//   "Advertisement/Close"      Button and Text: the whole seconds left, then "Close"; a click closes the ad
#pragma once

#include "platform/core/component.h"
#include "platform/ui/pointer_listener.h"

#include <memory>
#include <string_view>

namespace rt {

class AdProvider;

/// The overlay's object names.
inline constexpr std::string_view kAdOverlayName = "Advertisement";
inline constexpr std::string_view kAdTitleName = "Title";
inline constexpr std::string_view kAdCountdownName = "Countdown";
inline constexpr std::string_view kAdCloseName = "Close";
/// The overlay canvas's sorting order: above any canvas a scene holds.
inline constexpr int kAdOverlayOrder = 1000000;

class AdOverlay : public Component, public PointerListener {
public:
    /// Operation for the close control: closes the advertisement in this frame's callbacks phase.
    void Close();

private:
    friend class AdProvider;
    std::weak_ptr<AdProvider> provider;
};

}  // namespace rt
