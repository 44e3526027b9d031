// Virtual axes ("Horizontal"): named values from −1 to 1 fed by several sources at once (on-screen arrow controls,
// input scripts). An axis reads the sum of its sources, clamped, so left and right held together read 0.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace rt {

class VirtualAxes {
public:
    /// Identifies one source of an axis value (an arrow control passes its own address).
    using Source = const void*;

    /// The axis's value from −1 to 1; 0 for an axis nobody feeds.
    [[nodiscard]] float Get(std::string_view axis) const;
    /// Sets what one source contributes to an axis (clamped to −1..1); 0 removes the source.
    void Set(std::string_view axis, Source source, float value);
    /// Removes a source from every axis (a control that is switched off).
    void Remove(Source source);

private:
    std::map<std::string, std::map<Source, float>, std::less<>> axes;
};

}  // namespace rt
