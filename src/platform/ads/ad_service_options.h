// The settings of the local ad provider: how long a load takes, whether loads or shows fail, how long an ad runs.
#pragma once

#include <optional>
#include <string_view>

namespace rt {

/// What the local provider is told to fail.
enum class AdFailure {
    None,  ///< loads fill, shows show
    Load,  ///< every load ends in a failed-to-load report
    Show,  ///< loads fill, every show ends in a failed-to-show report
};

/// The settings of the ad service; the command line's `--ads-fill-seconds`, `--ads-fail` and `--ads-countdown`.
struct AdServiceOptions {
    /// Real seconds from a load request to its fill (or its failure); 0 fills in the frame of the request.
    double fillSeconds = 1.0;
    /// What the provider fails.
    AdFailure fail = AdFailure::None;
    /// Real seconds an ad runs before its reward is earned and its close control reads "Close".
    double countdownSeconds = 5.0;
};

/// The longest fill delay or countdown the options accept, in seconds.
inline constexpr double kMaxAdSeconds = 3600.0;

/// Parses "none", "load" or "show"; nothing for any other text.
[[nodiscard]] std::optional<AdFailure> ParseAdFailure(std::string_view text);
/// The text ParseAdFailure reads for a value.
[[nodiscard]] const char* AdFailureName(AdFailure failure);
/// Throws std::invalid_argument when a delay is negative, not finite or above kMaxAdSeconds.
void CheckAdServiceOptions(const AdServiceOptions& options);

}  // namespace rt
