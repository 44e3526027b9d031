// Where the fleet's directory lives and how to log in to it: a Redis URL `redis://[USER[:PASSWORD]@]HOST:PORT[/DB]`
// or `unix://[USER[:PASSWORD]@]/PATH[?db=DB]` for a Unix socket, and the server id a fleet knows a server by, both
// checked before anything connects. The password is never part of a log line or an error message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rooms {

/// A parsed directory URL.
struct RedisUrl {
    std::string host;  ///< empty for a Unix socket
    uint16_t port = 6379;
    std::string socketPath;  ///< the Unix socket's absolute path (unix://), else empty
    int database = 0;        ///< 0..15
    std::string user;        ///< the ACL user to log in as; empty: Redis's default user
    std::string password;    ///< the password to log in with (a secret: never shown); empty: no login
    std::string text;        ///< the URL with its password masked, for log lines
};

/// Parses and checks `url` (port 1..65535, database 0..15; the user and password percent-decoded); throws
/// std::invalid_argument with a one-line message naming the bad part, in which a password is masked.
[[nodiscard]] RedisUrl ParseRedisUrl(std::string_view url);
/// `url` as it may be shown: the password it carries, if any, replaced by "***", at most 160 characters.
[[nodiscard]] std::string MaskedRedisUrl(std::string_view url);

/// Longest server id, in bytes.
inline constexpr size_t kMaxServerIdBytes = 64;
/// True for a server id: 1..kMaxServerIdBytes bytes of [A-Za-z0-9._:-].
[[nodiscard]] bool IsServerId(std::string_view id);
/// Throws std::invalid_argument naming the id when it is not one.
void CheckServerId(std::string_view id);

}  // namespace rooms
