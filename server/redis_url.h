// Where the fleet's directory lives: a Redis URL `redis://HOST:PORT[/DB]` and the server id a fleet knows a server
// by, both checked before anything connects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rooms {

/// A parsed `redis://HOST:PORT[/DB]`.
struct RedisUrl {
    std::string host;
    uint16_t port = 6379;
    int database = 0;  ///< 0..15
    std::string text;  ///< the URL as given, for log lines
};

/// Parses and checks `url` (port 1..65535, database 0..15); throws std::invalid_argument with a one-line message
/// naming the bad part.
[[nodiscard]] RedisUrl ParseRedisUrl(std::string_view url);

/// Longest server id, in bytes.
inline constexpr size_t kMaxServerIdBytes = 64;
/// True for a server id: 1..kMaxServerIdBytes bytes of [A-Za-z0-9._:-].
[[nodiscard]] bool IsServerId(std::string_view id);
/// Throws std::invalid_argument naming the id when it is not one.
void CheckServerId(std::string_view id);

}  // namespace rooms
