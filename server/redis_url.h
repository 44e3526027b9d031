// Where the fleet's directory lives: a Redis URL `redis://[USER[:PASSWORD]@]HOST:PORT[/DB]` or
// `unix://[USER[:PASSWORD]@]/PATH[?db=DB]`, and the server id a fleet knows a server by, both checked before anything
// connects. A password never appears in log lines: `text` shows it as "***".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rooms {

/// A parsed directory URL.
struct RedisUrl {
    std::string host;  ///< empty for a Unix socket
    uint16_t port = 6379;
    std::string socketPath;  ///< the Unix socket's path (absolute), or empty for TCP
    int database = 0;        ///< 0..15
    std::string user;        ///< the ACL user to AUTH as (empty: the default user)
    std::string password;    ///< empty: no AUTH
    std::string text;        ///< the URL for log lines, its password shown as "***"
};

/// Parses and checks `url` (port 1..65535, database 0..15, user and password percent-decoded); throws
/// std::invalid_argument with a one-line message naming the bad part (never the password).
[[nodiscard]] RedisUrl ParseRedisUrl(std::string_view url);

/// Longest server id, in bytes.
inline constexpr size_t kMaxServerIdBytes = 64;
/// True for a server id: 1..kMaxServerIdBytes bytes of [A-Za-z0-9._:-].
[[nodiscard]] bool IsServerId(std::string_view id);
/// Throws std::invalid_argument naming the id when it is not one.
void CheckServerId(std::string_view id);

}  // namespace rooms
