/*
 * Converts between the typed network values and JSON, and reads single values with a default. The
 * list and map forms of ToJson build on the single-value one, and the reverse functions go through
 * ValueFromJson and leave out entries for which it gives nothing. The As functions test the held
 * type first, so a mismatch gives the fallback.
 */
#include "platform/net/protocol/net_value.h"

namespace rt::net {

nlohmann::json ToJson(const NetValue& value) {
    return std::visit([](const auto& v) { return nlohmann::json(v); }, value);
}

nlohmann::json ToJson(const NetValues& values) {
    // Starting as an array makes an empty list come out as [] and not as null.
    nlohmann::json out = nlohmann::json::array();
    for (const auto& v : values)
        out.push_back(ToJson(v));
    return out;
}

nlohmann::json ToJson(const Properties& properties) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, value] : properties)
        out[key] = ToJson(value);
    return out;
}

std::optional<NetValue> ValueFromJson(const nlohmann::json& json) {
    if (json.is_boolean()) return json.get<bool>();
    if (json.is_number_integer()) {
        const auto n = json.get<int64_t>();
        // Checked before the cast below, so 2147483648 gives nothing and does not wrap to a
        // negative int.
        if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
        return static_cast<int>(n);
    }
    if (json.is_number_float()) return json.get<double>();
    if (json.is_string()) return json.get<std::string>();
    return std::nullopt;
}

NetValues ValuesFromJson(const nlohmann::json& json) {
    NetValues out;
    if (!json.is_array()) return out;
    for (const auto& item : json) {
        // An item that is no value is left out, so the items after it move up one index.
        if (auto v = ValueFromJson(item)) out.push_back(std::move(*v));
    }
    return out;
}

Properties PropertiesFromJson(const nlohmann::json& json) {
    Properties out;
    if (!json.is_object()) return out;
    for (const auto& [key, item] : json.items()) {
        if (auto v = ValueFromJson(item)) out[key] = std::move(*v);
    }
    return out;
}

int AsInt(const NetValue& value, int fallback) {
    if (const int* i = std::get_if<int>(&value)) return *i;
    return fallback;
}

double AsDouble(const NetValue& value, double fallback) {
    // A whole number may be held as an int, so 3 reads as 3.0; AsInt does not convert the other
    // way.
    if (const int* i = std::get_if<int>(&value)) return *i;
    if (const double* d = std::get_if<double>(&value)) return *d;
    return fallback;
}

std::string AsString(const NetValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    return {};
}

bool AsBool(const NetValue& value, bool fallback) {
    if (const bool* b = std::get_if<bool>(&value)) return *b;
    return fallback;
}

}  // namespace rt::net
