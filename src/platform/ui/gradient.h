// A colour ramp over 0..1 (a health bar's fill from red to green), usable as a field of any component.
//
// Scene form: {"keys": [{"time": 0, "color": [1, 0, 0]}, {"time": 1, "color": [0, 1, 0]}]}, at most kMaxKeys keys
// with times in 0..1, in any order.
#pragma once

#include "platform/base/math.h"
#include "platform/core/codec.h"

#include <cstddef>
#include <vector>

namespace rt {

struct GradientKey {
    float time = 0.0f;  ///< 0..1
    Color color;
};

class Gradient {
public:
    static constexpr size_t kMaxKeys = 16;

    std::vector<GradientKey> keys;

    /// The colour at t (clamped to 0..1): linear between the keys around it, the nearest key's colour beyond the
    /// first or last key; white when there are no keys.
    [[nodiscard]] Color Evaluate(float t) const;
    [[nodiscard]] bool IsSet() const { return !keys.empty(); }
};

/// Linear blend of two colours, t in 0..1.
[[nodiscard]] Color Lerp(Color a, Color b, float t);

template <>
struct Codec<Gradient> {
    static void Read(const Json& in, Gradient& out, ReadContext& ctx);
    static Json Write(const Gradient& v, const Registry& registry);
};

}  // namespace rt
