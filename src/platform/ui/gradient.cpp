/*
 * Evaluates a colour ramp and converts it to and from JSON. Keys stay in the order they were
 * given, and Evaluate scans them all for the two around t, so nothing has to sort them. Reading is
 * strict: unknown names, a missing time or too many keys raise a FieldError, and errors inside a
 * key carry its index.
 */
#include "platform/ui/gradient.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace rt {

Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Gradient::Evaluate(float t) const {
    if (keys.empty()) return Color{};
    // NaN is caught first because clamp would let it through, and it would then fail every
    // comparison below.
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    // Keys may come in any order: find the nearest key at or before t and at or after t.
    const GradientKey* before = nullptr;
    const GradientKey* after = nullptr;
    for (const auto& key : keys) {
        // Among keys with equal times the last listed wins here and the first listed wins below,
        // which makes a hard step. With red then blue at 0.5, colours below 0.5 blend towards red
        // and those above start from blue.
        if (key.time <= t && (!before || key.time >= before->time)) before = &key;
        if (key.time >= t && (!after || key.time < after->time)) after = &key;
    }
    if (!before) return after->color;
    if (!after) return before->color;
    const float span = after->time - before->time;
    // A key exactly at t gives a zero span; returning here avoids dividing by it.
    if (span <= 0.0f) return before->color;
    // For keys at 0.2 and 0.6, t = 0.3 gives 0.1 / 0.4, a quarter of the way to the later colour.
    return Lerp(before->color, after->color, (t - before->time) / span);
}

void Codec<Gradient>::Read(const Json& in, Gradient& out, ReadContext& ctx) {
    if (!in.is_object()) FailType("{\"keys\": [...]}", in);
    for (const auto& [name, value] : in.items()) {
        if (name != "keys") throw FieldError("unknown field Gradient." + name);
    }
    const auto keys = in.find("keys");
    if (keys == in.end()) throw FieldError("a gradient needs \"keys\"");
    if (!keys->is_array()) FailType("a list of keys", *keys);
    if (keys->size() > Gradient::kMaxKeys)
        throw FieldError("a gradient has at most " + std::to_string(Gradient::kMaxKeys) + " keys");
    // Filled apart from out, so a bad key leaves the caller's gradient as it was.
    Gradient parsed;
    for (size_t i = 0; i < keys->size(); ++i) {
        const Json& k = (*keys)[i];
        const std::string where = "key " + std::to_string(i) + ": ";
        if (!k.is_object()) throw FieldError(where + "expected {\"time\": t, \"color\": [r, g, b, a]}");
        GradientKey key;
        for (const auto& [name, value] : k.items()) {
            try {
                if (name == "time") {
                    Codec<float>::Read(value, key.time, ctx);
                    if (key.time < 0.0f || key.time > 1.0f)
                        throw FieldError("time " + value.dump() + " is not in 0..1");
                } else if (name == "color") {
                    Codec<Color>::Read(value, key.color, ctx);
                } else {
                    throw FieldError("unknown field GradientKey." + name);
                }
            } catch (const FieldError& e) {
                // Rethrown with the position in front, so a fault in the third key reads "key 2:
                // ...".
                throw FieldError(where + e.what());
            }
        }
        // Only the time is required; a key without a color keeps the default Color.
        if (!k.contains("time")) throw FieldError(where + "needs \"time\"");
        parsed.keys.push_back(key);
    }
    out = std::move(parsed);
}

Json Codec<Gradient>::Write(const Gradient& v, const Registry& registry) {
    Json keys = Json::array();
    for (const auto& key : v.keys)
        keys.push_back({{"time", FloatJson(key.time)}, {"color", Codec<Color>::Write(key.color, registry)}});
    return {{"keys", keys}};
}

}  // namespace rt
