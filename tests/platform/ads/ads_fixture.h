// An empty scene with the runtime's ad service set to given options, and the events of one rewarded ad counted.
#pragma once

#include "platform/ads/ad_overlay.h"
#include "platform/ads/ad_service.h"
#include "platform/core/registry.h"
#include "platform/ui/text.h"

#include "harness.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rt::testing {

/// What a rewarded ad's handlers heard, in order: "load: error", "show: error", "earned", "closed".
struct HeardEvents {
    std::vector<std::string> lines;

    void Listen(RewardedAd& ad) {
        ad.AddFailedToLoadHandler([this](const std::string& error) { lines.push_back("load: " + error); });
        ad.AddFailedToShowHandler([this](const std::string& error) { lines.push_back("show: " + error); });
        ad.AddUserEarnedRewardHandler([this](const Reward&) { lines.push_back("earned"); });
        ad.AddClosedHandler([this] { lines.push_back("closed"); });
    }
};

/// Counts clicks of a game button beneath the overlay.
class ClickCounter : public Component {
public:
    int clicks = 0;
    void Count() { ++clicks; }
};

inline void RegisterClickCounter(Registry& registry) {
    RT_COMPONENT(ClickCounter, RT_OPERATION(Count));
}

class AdsFixture : public ::testing::Test {
protected:
    static constexpr double kDt = 0.1;  // real seconds per frame

    void SetUp() override { h.Open(R"({"name": "S", "objects": []})"); }

    AdService& Ads() { return *h.Rt().GetSystem<AdService>(); }
    void Configure(double fillSeconds, AdFailure fail, double countdownSeconds) {
        Ads().SetOptions(AdServiceOptions{fillSeconds, fail, countdownSeconds});
    }
    void Step(int frames = 1) { h.Step(frames, kDt); }
    /// A rewarded ad that has loaded, its events heard.
    RewardedAd LoadedRewarded() {
        RewardedAd ad = Ads().CreateRewardedAd("unit-r");
        heard.Listen(ad);
        ad.Load();
        while (!ad.IsLoaded() && h.Rt().GetClock().FrameCount() < 1000)
            Step();
        return ad;
    }
    GameObject* Overlay() { return h.Rt().FindPath(kAdOverlayName); }
    std::string Label(const char* child) {
        GameObject* object = h.Rt().FindPath(std::string(kAdOverlayName) + "/" + child);
        const Text* text = object ? object->GetComponent<Text>() : nullptr;
        return text ? text->text : "(none)";
    }

    Harness h{RegisterClickCounter};
    HeardEvents heard;
};

}  // namespace rt::testing
