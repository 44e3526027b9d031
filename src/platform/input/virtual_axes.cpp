/*
 * Keeps what each source contributes to an axis and sums it only on reading, so one source can let
 * go without disturbing the others.
 */
#include "platform/input/virtual_axes.h"

#include <algorithm>
#include <cmath>

namespace rt {

float VirtualAxes::Get(std::string_view axis) const {
    const auto found = axes.find(axis);
    if (found == axes.end()) return 0.0f;
    float sum = 0.0f;
    for (const auto& [source, value] : found->second)
        sum += value;
    return std::clamp(sum, -1.0f, 1.0f);
}

void VirtualAxes::Set(std::string_view axis, Source source, float value) {
    auto found = axes.find(axis);
    // NaN and infinity count as letting go; a stored NaN would make the whole axis read NaN.
    if (value == 0.0f || !std::isfinite(value)) {
        if (found != axes.end()) found->second.erase(source);
        return;
    }
    if (found == axes.end()) found = axes.emplace(std::string(axis), std::map<Source, float>{}).first;
    found->second[source] = std::clamp(value, -1.0f, 1.0f);
}

void VirtualAxes::Remove(Source source) {
    for (auto& [name, sources] : axes)
        sources.erase(source);
}

}  // namespace rt
