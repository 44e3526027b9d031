/*
 * Keeps the quality table in static storage, so the returned span stays valid for the whole
 * program.
 */
#include "platform/render/quality.h"

#include <array>

namespace rt {

std::span<const QualitySettings> QualityLevels() {
    static constexpr std::array<QualitySettings, 3> kLevels{{
        {"Low", 12, false, false, false, false},
        {"Medium", 32, true, true, false, false},
        {"High", 64, true, true, true, true},
    }};
    return kLevels;
}

}  // namespace rt
