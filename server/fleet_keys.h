// Where the fleet keeps its state in Redis (one fleet per database) and the channel its servers speak on.
#pragma once

#include <string>
#include <string_view>

namespace rooms {

/// `runfire:server:<id>`: a server's entry, with a time to live its heartbeat renews.
inline constexpr std::string_view kServerKeyPrefix = "runfire:server:";
/// `runfire:room:<name>`: the id of the server that holds the name.
inline constexpr std::string_view kRoomKeyPrefix = "runfire:room:";
/// `runfire:seat:<token>`: a seat held for a redirected player.
inline constexpr std::string_view kSeatKeyPrefix = "runfire:seat:";
/// Every server publishes its entry here once, then what changed and heartbeats, and says when it is gone.
inline constexpr std::string_view kFleetChannel = "runfire:fleet";

/// The key of `name` under `prefix` (e.g. KeyOf(kRoomKeyPrefix, "duel") is "runfire:room:duel").
[[nodiscard]] inline std::string KeyOf(std::string_view prefix, std::string_view name) {
    return std::string(prefix) + std::string(name);
}

}  // namespace rooms
