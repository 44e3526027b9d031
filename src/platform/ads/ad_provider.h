// The local ad provider, the ad service's one back end: fills loads after a delay, fails them or their shows when
// told to, and shows an ad as a full-screen overlay with a countdown (internal to the ad service).
//
// Time is real frame time (the clock's unscaled frame duration), so a paused game (time scale 0) still counts the
// countdown down. Loads, the countdown, closes and events all advance in the frame loop's callbacks phase. While an
// overlay is up the game's time stands still through a hold of its own (TimeHold), from the frame after it goes up
// until it closes: the player cannot lose anything under it, and no time-scale write can start the game beneath.
#pragma once

#include "platform/ads/ad_service_options.h"
#include "platform/ads/ad_unit.h"
#include "platform/core/time_hold.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {

class AdOverlay;
class GameObject;
class Runtime;

class AdProvider : public std::enable_shared_from_this<AdProvider> {
public:
    /// Throws std::invalid_argument for options CheckAdServiceOptions refuses.
    AdProvider(Runtime& runtime, const AdServiceOptions& options);

    /// A new ad of a unit, not loaded.
    [[nodiscard]] std::shared_ptr<AdUnit> Create(AdKind kind, std::string unitId);
    /// Logs the provider's settings; `done` runs in the next callbacks phase.
    void Initialize(std::function<void()> done);
    /// Starts a load unless the ad is loading, loaded or destroyed.
    void Load(const std::shared_ptr<AdUnit>& unit);
    /// Takes a loaded ad to the screen, or reports why it cannot.
    void Show(const std::shared_ptr<AdUnit>& unit);
    /// Ends an ad: no more loads or events; an overlay already up stays until closed.
    void Destroy(AdUnit& unit);
    /// The overlay's close control was used.
    void RequestClose(const AdOverlay& overlay);
    /// True while an ad is on screen or about to be.
    [[nodiscard]] bool IsShowing() const { return screen.has_value() || pendingShow != nullptr; }

    [[nodiscard]] const AdServiceOptions& Options() const { return options; }
    /// Throws std::invalid_argument for options CheckAdServiceOptions refuses.
    void SetOptions(const AdServiceOptions& newOptions);

    /// The callbacks phase: loads fill, the countdown runs, a close or a new show takes effect, events run.
    void Step(double realSeconds);

private:
    enum class EventKind { FailedToLoad, FailedToShow, EarnedReward, Closed };
    struct Event {
        std::weak_ptr<AdUnit> unit;
        EventKind kind;
        std::string error;
    };
    struct Screen {
        std::shared_ptr<AdUnit> unit;
        double left = 0.0;  // real seconds of countdown left
        bool ended = false;
        bool closeRequested = false;
        std::weak_ptr<GameObject> root{};
        TimeHold hold{};  // game time stands still while the overlay is up
    };

    void FillLoads(double realSeconds);
    void RunCountdown(double realSeconds);
    void CloseScreen();
    void OpenScreen();
    void EndCountdown();
    void BuildOverlay();
    void UpdateLabels();
    void RefuseShow(const std::shared_ptr<AdUnit>& unit, const std::string& reason);
    void DeliverEvents();
    void Deliver(const Event& event);
    [[nodiscard]] static std::string Describe(const AdUnit& unit);

    Runtime& runtime;
    AdServiceOptions options;
    std::vector<std::weak_ptr<AdUnit>> loading;
    std::shared_ptr<AdUnit> pendingShow;
    std::optional<Screen> screen;
    std::vector<Event> events;
    std::vector<std::function<void()>> initialised;
};

}  // namespace rt
