// What the menu buttons do besides their own effect: the click sound and an interstitial advertisement.
#pragma once

#include "ads/ads_manager.h"
#include "platform/core/runtime.h"
#include "sound/sound_managers.h"
#include "sound/sound_names.h"

#include <string>

namespace menu_feedback {

/// Plays the button click through the main menu's sound manager; nothing when the scene has none.
inline void PlayButtonClick(rt::Runtime& runtime) {
    if (auto* audio = runtime.FindFirstActive<AudioManagerMain>()) audio->Play(std::string(sounds::kButtonCicck));
}

/// Asks the ad manager to show its interstitial; nothing when no manager lives.
inline void ShowInterstitial() {
    if (AdsManager::adsManager.Alive()) AdsManager::adsManager.Live().ShowInterstitialAd();
}

}  // namespace menu_feedback
