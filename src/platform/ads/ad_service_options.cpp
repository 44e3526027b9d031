/*
 * Converts the failure setting to and from its text and rejects delays outside the accepted range.
 */
#include "platform/ads/ad_service_options.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace rt {

std::optional<AdFailure> ParseAdFailure(std::string_view text) {
    if (text == "none") return AdFailure::None;
    if (text == "load") return AdFailure::Load;
    if (text == "show") return AdFailure::Show;
    return std::nullopt;
}

const char* AdFailureName(AdFailure failure) {
    switch (failure) {
        case AdFailure::Load:
            return "load";
        case AdFailure::Show:
            return "show";
        // None leaves the switch for the final return, which also gives "none" for a value outside
        // the enum.
        case AdFailure::None:
            break;
    }
    return "none";
}

void CheckAdServiceOptions(const AdServiceOptions& options) {
    const auto check = [](double seconds, const char* what) {
        // The finite test catches NaN, which compares false with both bounds and would otherwise
        // pass. The bounds themselves are accepted: 0 and 3600 pass, -0.5 and 3600.5 throw.
        if (!std::isfinite(seconds) || seconds < 0.0 || seconds > kMaxAdSeconds)
            throw std::invalid_argument(std::string("ad service: ") + what + " must be 0 to 3600 seconds, not " +
                                        std::to_string(seconds));
    };
    check(options.fillSeconds, "the fill delay");
    check(options.countdownSeconds, "the countdown");
}

}  // namespace rt
