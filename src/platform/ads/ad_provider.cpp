/*
 * Simulates an ad service inside the game. Load, Show and RequestClose only record what is wanted;
 * Step, run once per frame, does the work in a fixed order: fill loads, run the countdown, close,
 * open, call initialisation handlers, deliver events. A unit goes from Idle through Loading to
 * Loaded, and back to Idle once shown or failed. Events are queued for rewarded ads alone;
 * interstitials just leave log lines. One screen at most is open, and it owns its unit until
 * closed.
 */
#include "platform/ads/ad_provider.h"

#include "platform/ads/ad_overlay.h"
#include "platform/core/operation.h"
#include "platform/core/runtime.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <sstream>

namespace rt {

namespace {

// Below this many seconds a delay counts as run out (frame durations add up with rounding errors).
constexpr double kAdTimeEpsilon = 1e-6;

constexpr const char* kLoadFailureText = "no fill: the local ad provider is set to fail loads";
constexpr const char* kShowFailureText = "the local ad provider is set to fail shows";

// The close control's binding target; the overlay's own operation, so the click works whatever is registered.
const OperationInfo& CloseOperation() {
    // Static, because the close button's binding keeps a pointer to it.
    static const OperationInfo operation{"Close", ArgKind::None,
                                         [](Component& c, const OpArg&) { static_cast<AdOverlay&>(c).Close(); }};
    return operation;
}

// A label (and, for the close control, a button under it) placed on the overlay.
Text& AddLabel(Runtime& runtime, GameObject& parent, std::string_view name, Vec2 anchor, Vec2 position, Vec2 size,
               float fontSize, Button** button = nullptr) {
    GameObject& object = runtime.CreateObject(std::string(name), &parent);
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = anchor;
    rect.anchorMax = anchor;
    rect.position = position;
    rect.size = size;
    if (button) *button = &object.AddComponent<Button>();  // before the Text, which is drawn over its face
    auto& text = object.AddComponent<Text>();
    text.fontSize = fontSize;
    return text;
}

void SetLabel(GameObject* root, std::string_view child, const std::string& value) {
    // A missing root, child or Text is skipped, so labels can be updated even after the overlay
    // has been taken down.
    GameObject* object = root ? root->FindChild(child) : nullptr;
    if (Text* text = object ? object->GetComponent<Text>() : nullptr) text->text = value;
}

std::string WholeSeconds(double seconds) {
    // Rounds up, so 4.2 shows 5 and the label does not read 0 while time remains. The epsilon
    // keeps 3.0000005 at 3 instead of 4.
    return std::to_string(static_cast<long long>(std::ceil(std::max(0.0, seconds) - kAdTimeEpsilon)));
}

}  // namespace

AdProvider::AdProvider(Runtime& runtime, const AdServiceOptions& options) : runtime(runtime), options(options) {
    CheckAdServiceOptions(options);
}

void AdProvider::SetOptions(const AdServiceOptions& newOptions) {
    // Checked before the assignment, so a check that throws leaves the old options in force. A
    // load already under way keeps its fill time, but the failure mode is read when it fills.
    CheckAdServiceOptions(newOptions);
    options = newOptions;
}

std::shared_ptr<AdUnit> AdProvider::Create(AdKind kind, std::string unitId) {
    auto unit = std::make_shared<AdUnit>();
    unit->kind = kind;
    unit->unitId = std::move(unitId);
    // Needs the provider to be owned by a shared_ptr; otherwise this pointer is empty and the
    // handle's calls reach nobody.
    unit->provider = weak_from_this();
    return unit;
}

void AdProvider::Initialize(std::function<void()> done) {
    std::ostringstream line;
    line << "ads: local provider ready (fill " << options.fillSeconds << " s, fail " << AdFailureName(options.fail)
         << ", countdown " << options.countdownSeconds << " s)";
    runtime.GetLog().Info(line.str());
    // Not called here: the handler waits for the next Step, so it does not run inside the caller.
    if (done) initialised.push_back(std::move(done));
}

std::string AdProvider::Describe(const AdUnit& unit) {
    return std::string(unit.kind == AdKind::Rewarded ? "rewarded ad \"" : "interstitial ad \"") + unit.unitId + "\"";
}

void AdProvider::Load(const std::shared_ptr<AdUnit>& unit) {
    if (unit->phase != AdUnit::Phase::Idle) return;  // loading, loaded or destroyed: nothing to start
    unit->phase = AdUnit::Phase::Loading;
    unit->fillLeft = options.fillSeconds;
    loading.push_back(unit);
}

void AdProvider::Show(const std::shared_ptr<AdUnit>& unit) {
    if (unit->phase == AdUnit::Phase::Destroyed) {
        runtime.GetLog().Info("ads: " + Describe(*unit) + " was destroyed; nothing shown");
        return;
    }
    if (unit->phase != AdUnit::Phase::Loaded) return RefuseShow(unit, "the ad is not loaded");
    // Refused before the phase changes, so this ad stays loaded and can be shown later.
    if (IsShowing()) return RefuseShow(unit, "another ad is on screen");
    unit->phase = AdUnit::Phase::Idle;  // a shown ad is used up
    // Tested after the reset to Idle, so a forced failure uses the ad up as well and it must be
    // loaded again.
    if (options.fail == AdFailure::Show) return RefuseShow(unit, kShowFailureText);
    runtime.GetLog().Info("ads: showing " + Describe(*unit));
    // The overlay is built in Step, once no other screen is open.
    pendingShow = unit;
}

void AdProvider::RefuseShow(const std::shared_ptr<AdUnit>& unit, const std::string& reason) {
    runtime.GetLog().Info("ads: " + Describe(*unit) + " failed to show: " + reason);
    if (unit->kind == AdKind::Rewarded) events.push_back({unit, EventKind::FailedToShow, reason});
}

void AdProvider::Destroy(AdUnit& unit) {
    unit.phase = AdUnit::Phase::Destroyed;
    // Dropping the handlers also frees what they captured, including handle copies that would keep
    // the unit alive. Deliver walks copies of these lists, so a handler may destroy its own ad.
    unit.failedToLoad.clear();
    unit.failedToShow.clear();
    unit.earnedReward.clear();
    unit.closed.clear();
}

void AdProvider::RequestClose(const AdOverlay& overlay) {
    if (!screen) return;
    const auto root = screen->root.lock();
    // Accepts only the overlay now on screen, so a late click on an earlier ad's overlay cannot
    // close the current one.
    if (root && &overlay.GetObject() == root.get()) screen->closeRequested = true;
}

void AdProvider::Step(double realSeconds) {
    FillLoads(realSeconds);
    if (screen) RunCountdown(realSeconds);
    if (screen && screen->closeRequested) CloseScreen();
    // Opened after the countdown step, so this frame's time is not taken off the new ad.
    if (!screen && pendingShow) OpenScreen();
    // The list is swapped out first, so a handler that calls Initialize again queues for the next
    // Step and does not disturb this loop.
    for (auto& done : std::exchange(initialised, {})) {
        try {
            done();
        } catch (const std::exception& e) {
            runtime.GetLog().Error(std::string("ads: the initialisation handler failed: ") + e.what());
        }
    }
    DeliverEvents();
}

void AdProvider::FillLoads(double realSeconds) {
    std::vector<std::shared_ptr<AdUnit>> filled;
    std::erase_if(loading, [&](const std::weak_ptr<AdUnit>& weak) {
        const auto unit = weak.lock();
        if (!unit || unit->phase != AdUnit::Phase::Loading) return true;  // dropped or destroyed meanwhile
        unit->fillLeft -= realSeconds;
        // The tolerance matters: taking 0.1 from 1.0 ten times leaves about 1e-16, which counts as
        // filled.
        if (unit->fillLeft > kAdTimeEpsilon) return false;
        filled.push_back(unit);
        return true;
    });
    for (const auto& unit : filled) {
        if (options.fail == AdFailure::Load) {
            // Back to Idle, so the game may call Load again.
            unit->phase = AdUnit::Phase::Idle;
            runtime.GetLog().Info("ads: " + Describe(*unit) + " failed to load: " + kLoadFailureText);
            if (unit->kind == AdKind::Rewarded) events.push_back({unit, EventKind::FailedToLoad, kLoadFailureText});
        } else {
            unit->phase = AdUnit::Phase::Loaded;
            runtime.GetLog().Info("ads: " + Describe(*unit) + " loaded");
        }
    }
}

void AdProvider::RunCountdown(double realSeconds) {
    const auto root = screen->root.lock();
    if (!root || root->IsDestroying() || root->IsDestroyed()) {
        screen->closeRequested = true;  // taken down by someone else: it counts as closed
        return;
    }
    // After the countdown the screen just waits for a close request.
    if (screen->ended) return;
    screen->left -= realSeconds;
    if (screen->left <= kAdTimeEpsilon) EndCountdown();
    UpdateLabels();
}

void AdProvider::EndCountdown() {
    screen->ended = true;
    screen->left = 0.0;
    // The reward is queued when the countdown ends, not at closing, so it comes before the Closed
    // event. An ad closed early gives Closed alone.
    if (screen->unit->kind == AdKind::Rewarded) events.push_back({screen->unit, EventKind::EarnedReward, {}});
}

void AdProvider::CloseScreen() {
    // Skipped when the overlay is already going or gone, the case RunCountdown turns into a close
    // request.
    if (const auto root = screen->root.lock(); root && !root->IsDestroying() && !root->IsDestroyed()) root->Destroy();
    const AdUnit& unit = *screen->unit;
    if (unit.kind == AdKind::Rewarded) {
        runtime.GetLog().Info("ads: " + Describe(unit) + " closed, " +
                              (screen->ended ? "reward earned" : "before the reward"));
        events.push_back({screen->unit, EventKind::Closed, {}});
    } else {
        runtime.GetLog().Info("ads: " + Describe(unit) + " closed");
    }
    // Comes last, because `unit` refers to the ad this screen owns. If the game has dropped its
    // handles, the ad ends here and the queued Closed event finds nobody.
    screen.reset();
}

void AdProvider::OpenScreen() {
    // The exchange empties pendingShow, so the next Step does not open the same ad again.
    screen = Screen{std::exchange(pendingShow, nullptr), options.countdownSeconds};
    // The hold lives in the screen and lasts until CloseScreen resets it.
    screen->hold = TimeHold(runtime.GetClock());
    BuildOverlay();
    // A countdown of zero ends at once: the reward is queued and the control reads "Close" from
    // the start.
    if (screen->left <= kAdTimeEpsilon) EndCountdown();
    UpdateLabels();
}

void AdProvider::BuildOverlay() {
    const bool rewarded = screen->unit->kind == AdKind::Rewarded;
    GameObject& root = runtime.CreateObject(std::string(kAdOverlayName));
    root.AddComponent<Canvas>().sortingOrder = kAdOverlayOrder;
    auto& backdrop = root.AddComponent<Image>();
    backdrop.color = Color{0.05f, 0.05f, 0.08f, 1.0f};  // opaque: the game is hidden while the ad runs
    root.AddComponent<AdOverlay>().provider = weak_from_this();

    AddLabel(runtime, root, kAdTitleName, {0.5f, 0.5f}, {0.0f, -120.0f}, {900.0f, 80.0f}, 56.0f).text =
        rewarded ? "Rewarded advertisement" : "Advertisement";
    AddLabel(runtime, root, kAdCountdownName, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 60.0f}, 36.0f);
    Button* button = nullptr;
    AddLabel(runtime, root, kAdCloseName, {1.0f, 0.0f}, {-110.0f, 60.0f}, {180.0f, 70.0f}, 30.0f, &button);
    // Two matching entries: this one describes the target by name, the next binds this overlay and
    // its operation directly.
    button->onClick.targets.push_back({std::string(kAdOverlayName), "AdOverlay", "Close", std::nullopt});
    button->onClick.resolved.push_back({Ref<Component>(root.GetComponent<AdOverlay>()), &CloseOperation(), {}});
    // A scene change during the ad must not remove the overlay, since RunCountdown would treat
    // that as a close.
    runtime.Scenes().KeepAcrossLoads(root);
    // Held weakly, so the provider can notice when something else has destroyed the overlay.
    screen->root = root.weak_from_this();
}

void AdProvider::UpdateLabels() {
    const auto root = screen->root.lock();
    const bool rewarded = screen->unit->kind == AdKind::Rewarded;
    if (screen->ended) {
        SetLabel(root.get(), kAdCountdownName, rewarded ? "Reward earned" : "Ad finished");
        SetLabel(root.get(), kAdCloseName, "Close");
        // Once it reads "Close", Escape closes the ad too.
        GameObject* close = root ? root->FindChild(kAdCloseName) : nullptr;
        if (Button* button = close ? close->GetComponent<Button>() : nullptr) button->cancel = true;
    } else {
        // Both labels use the same rounded number and so agree.
        const std::string seconds = WholeSeconds(screen->left);
        SetLabel(root.get(), kAdCountdownName, (rewarded ? "Reward in " : "Ad ends in ") + seconds + " s");
        SetLabel(root.get(), kAdCloseName, seconds);
    }
}

void AdProvider::DeliverEvents() {
    // Handlers may load, show or destroy, which queues events for the next frame's phase.
    for (const Event& event : std::exchange(events, {})) {
        try {
            // An exception skips the remaining handlers of this event, but later events are still
            // delivered.
            Deliver(event);
        } catch (const std::exception& e) {
            runtime.GetLog().Error(std::string("ads: a rewarded-ad handler failed: ") + e.what());
        }
    }
}

void AdProvider::Deliver(const Event& event) {
    // The lock keeps the unit alive while handlers run, even if one drops the last handle. Events
    // queued before the ad was destroyed are discarded.
    const auto unit = event.unit.lock();
    if (!unit || unit->phase == AdUnit::Phase::Destroyed) return;
    // Copies: a handler may add handlers; one that destroys the ad stops the rest.
    switch (event.kind) {
        case EventKind::FailedToLoad:
            for (const auto& handler : std::vector(unit->failedToLoad))
                if (unit->phase != AdUnit::Phase::Destroyed) handler(event.error);
            break;
        case EventKind::FailedToShow:
            for (const auto& handler : std::vector(unit->failedToShow))
                if (unit->phase != AdUnit::Phase::Destroyed) handler(event.error);
            break;
        case EventKind::EarnedReward:
            for (const auto& handler : std::vector(unit->earnedReward))
                if (unit->phase != AdUnit::Phase::Destroyed) handler(Reward{});
            break;
        case EventKind::Closed:
            for (const auto& handler : std::vector(unit->closed))
                if (unit->phase != AdUnit::Phase::Destroyed) handler();
            break;
    }
}

}  // namespace rt
