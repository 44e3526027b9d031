// The windowed frame loop: frames of real duration in step with the display, until the window closes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace rt {

class Runtime;

/// The longest frame the game is told about, in seconds; a stall (a dragged window, a breakpoint) counts as this.
inline constexpr double kMaxFrameSeconds = 0.1;

/// Runs frames until the runtime is asked to quit (window closed, Runtime::Quit) or `frameLimit` frames ran.
/// Presenting waits for the display's refresh, which paces the loop; where it cannot, a frame lasts at least one
/// refresh of the display (WindowBackend::ShortestFrameSeconds).
/// `afterFrame`, when given, is called with the count of frames run after each one (the state dumps of a window run).
void RunWindowed(Runtime& runtime, std::optional<int64_t> frameLimit,
                 const std::function<void(int64_t framesRun)>& afterFrame = {});

/// The duration the game sees for a frame that really took `measuredSeconds`.
[[nodiscard]] double FrameSeconds(double measuredSeconds);

}  // namespace rt
