// Values that travel through the room service: property values, remote-call arguments, instantiation data.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rt::net {

/// One typed value: a flag, a 32-bit int, a double or a UTF-8 text.
using NetValue = std::variant<bool, int, double, std::string>;
/// A list of values (call arguments, instantiation data).
using NetValues = std::vector<NetValue>;
/// Key-value entries of a player or a room.
using Properties = std::map<std::string, NetValue, std::less<>>;

/// The MessagePack form of a value, list or property map.
[[nodiscard]] nlohmann::json ToJson(const NetValue& value);
[[nodiscard]] nlohmann::json ToJson(const NetValues& values);
[[nodiscard]] nlohmann::json ToJson(const Properties& properties);

/// Reads a value that the decoder has already checked; nothing when the JSON is not one.
[[nodiscard]] std::optional<NetValue> ValueFromJson(const nlohmann::json& json);
[[nodiscard]] NetValues ValuesFromJson(const nlohmann::json& json);
[[nodiscard]] Properties PropertiesFromJson(const nlohmann::json& json);

/// The int in a value, or `fallback` when it holds something else.
[[nodiscard]] int AsInt(const NetValue& value, int fallback = 0);
/// The number in a value (int or double), or `fallback`.
[[nodiscard]] double AsDouble(const NetValue& value, double fallback = 0.0);
/// The text in a value, or empty.
[[nodiscard]] std::string AsString(const NetValue& value);
/// The flag in a value, or `fallback`.
[[nodiscard]] bool AsBool(const NetValue& value, bool fallback = false);

}  // namespace rt::net
