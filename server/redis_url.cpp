/*
 * Reads a directory URL from left to right into a RedisUrl and checks server ids. ParseRedisUrl
 * masks the URL first, so that there is a text fit for errors, then cuts off the scheme, the user
 * part and finally the place, which is a host and port or a socket path. The readers for these
 * parts return a reason instead of throwing, and ParseRedisUrl puts the masked URL in front of it
 * and throws. UserinfoEnd decides where the user part ends for parsing and masking alike, so the
 * two agree on what the password is.
 */
#include "server/redis_url.h"

#include <charconv>
#include <optional>
#include <stdexcept>

namespace rooms {

namespace {

constexpr std::string_view kTcpScheme = "redis://";
constexpr std::string_view kUnixScheme = "unix://";
constexpr std::string_view kDatabaseQuery = "db=";
// The error texts below spell this limit out as 15, so they must change with it.
constexpr int kMaxDatabase = 15;
constexpr size_t kMaxUserBytes = 128;
constexpr size_t kMaxPasswordBytes = 512;
constexpr size_t kMaxSocketPathBytes = 107;  // sun_path holds 108 bytes with the terminating zero
constexpr size_t kMaxShownBytes = 160;

/// The number `digits` holds when it is all decimal digits within [low, high].
bool ParseBounded(std::string_view digits, int low, int high, int& value) {
    // Five characters are enough for 65535 and keep the number far from overflowing an int. The
    // end pointer must reach the last character, so "12x" is refused. `value` may already be
    // written when the range check fails, so callers must drop it on false.
    if (digits.empty() || digits.size() > 5) return false;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() && value >= low && value <= high;
}

bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

bool IsVisibleAscii(char c) {
    return c > ' ' && c <= '~';
}

/// Where the user part of what follows the scheme ends (at its '@'), or npos when there is none. A TCP URL's host,
/// port and database hold no '@', so its last one ends the user part; a socket path starts with '/'.
size_t UserinfoEnd(std::string_view afterScheme, bool unixSocket) {
    // The last '@' is taken because a password may hold one unescaped: in "ann:p@ss@host:6379" the
    // user part ends at index 8, not 5.
    if (!unixSocket) return afterScheme.rfind('@');
    // A path straight after the scheme means no user part, even when the path itself holds an '@'.
    if (afterScheme.starts_with('/')) return std::string_view::npos;
    const size_t end = afterScheme.find("@/");
    return end != std::string_view::npos ? end : afterScheme.rfind('@');  // the latter fails as no path, masked
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// `text` with its %HH escapes decoded; nothing when a '%' is not followed by two hex digits.
std::optional<std::string> PercentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded.push_back(text[i]);
            continue;
        }
        // A '%' too near the end gives -1 here and is refused, never read past the end. "p%40ss"
        // takes 4 and 0, makes 4 * 16 + 0 = 64, which is '@', and skips both digits.
        const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return decoded;
}

/// Takes the user and password of `userinfo` (USER, USER:PASSWORD or :PASSWORD) into `parsed`; the reason when
/// they cannot be used, which never repeats the password.
std::optional<std::string> ReadUserinfo(std::string_view userinfo, RedisUrl& parsed) {
    // Split at the first ':' before decoding, so a password may hold more colons, while a colon in
    // the user name must be written %3A. Limits and characters are checked on the decoded text,
    // since an escape can bring in a byte that the URL does not show.
    const size_t colon = userinfo.find(':');
    const auto user = PercentDecoded(userinfo.substr(0, colon));
    if (!user) return "the user has a % that is not followed by two hex digits";
    if (user->size() > kMaxUserBytes) return "the user is longer than " + std::to_string(kMaxUserBytes) + " bytes";
    for (const char c : *user)
        if (!IsVisibleAscii(c)) return "the user holds a space or a character that is not printable ASCII";
    // An empty user is fine in ":PASSWORD", where the login names no user, but a bare '@' says
    // nothing and is refused.
    if (user->empty() && colon == std::string_view::npos) return "the user before '@' is empty";
    parsed.user = *user;
    if (colon == std::string_view::npos) return std::nullopt;
    const auto password = PercentDecoded(userinfo.substr(colon + 1));
    if (!password) return "the password has a % that is not followed by two hex digits";
    if (password->empty()) return "the password after ':' is empty";
    if (password->size() > kMaxPasswordBytes)
        return "the password is longer than " + std::to_string(kMaxPasswordBytes) + " bytes";
    // The length 3 is given because the set starts with a zero byte, at which a plain literal
    // would end.
    if (password->find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos)
        return "the password holds a line break or a zero byte";
    parsed.password = *password;
    return std::nullopt;
}

/// Reads HOST:PORT[/DB] into `parsed`; the reason when it cannot be used.
std::optional<std::string> ReadTcpPlace(std::string_view rest, RedisUrl& parsed) {
    std::optional<std::string_view> databasePart;
    // "cache:6379/2" gives database "2" and leaves "cache:6379". With no slash the database keeps
    // its default 0; a slash with nothing after it is an empty number and is refused.
    if (const size_t slash = rest.find('/'); slash != std::string_view::npos) {
        databasePart = rest.substr(slash + 1);
        rest = rest.substr(0, slash);
    }
    const size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) return "the port is missing (redis://HOST:PORT)";
    const std::string_view host = rest.substr(0, colon);
    const std::string_view portPart = rest.substr(colon + 1);
    if (host.empty() || host.size() > 253) return "the host is missing or too long";
    // No ':' is allowed here, so an IPv6 address ends up refused with this message.
    for (const char c : host)
        if (!IsHostChar(c)) return "the host \"" + std::string(host) + "\" is not a host name or IPv4 address";
    int port = 0;
    if (!ParseBounded(portPart, 1, 65535, port))
        return "the port \"" + std::string(portPart) + "\" is not a number from 1 to 65535";
    if (databasePart && !ParseBounded(*databasePart, 0, kMaxDatabase, parsed.database))
        return "the database \"" + std::string(*databasePart) + "\" is not a number from 0 to 15";
    parsed.host = std::string(host);
    parsed.port = static_cast<uint16_t>(port);
    return std::nullopt;
}

/// Reads /PATH[?db=DB] into `parsed`; the reason when it cannot be used.
std::optional<std::string> ReadSocketPlace(std::string_view rest, RedisUrl& parsed) {
    // Kept apart from an empty query: no '?' at all means database 0, while a '?' with nothing
    // behind it is an error.
    std::optional<std::string_view> query;
    if (const size_t mark = rest.find('?'); mark != std::string_view::npos) {
        query = rest.substr(mark + 1);
        rest = rest.substr(0, mark);
    }
    if (!rest.starts_with('/') || rest.size() < 2) return "expected the socket's absolute path (unix:///PATH)";
    if (rest.size() > kMaxSocketPathBytes)
        return "the socket path is longer than " + std::to_string(kMaxSocketPathBytes) + " bytes";
    for (const char c : rest)
        if (!IsVisibleAscii(c)) return "the socket path holds a space or a character that is not printable ASCII";
    if (query) {
        if (!query->starts_with(kDatabaseQuery)) return "expected ?db=DB after the socket path";
        const std::string_view databasePart = query->substr(kDatabaseQuery.size());
        if (!ParseBounded(databasePart, 0, kMaxDatabase, parsed.database))
            return "the database \"" + std::string(databasePart) + "\" is not a number from 0 to 15";
    }
    parsed.socketPath = std::string(rest);
    return std::nullopt;
}

}  // namespace

std::string MaskedRedisUrl(std::string_view url) {
    std::string masked;
    const bool unixSocket = url.starts_with(kUnixScheme);
    if (unixSocket || url.starts_with(kTcpScheme)) {
        const std::string_view scheme = unixSocket ? kUnixScheme : kTcpScheme;
        const std::string_view after = url.substr(scheme.size());
        const size_t end = UserinfoEnd(after, unixSocket);
        const size_t colon = end == std::string_view::npos ? end : after.substr(0, end).find(':');
        masked = colon == std::string_view::npos ? std::string(url)
                                                 : std::string(scheme) + std::string(after.substr(0, colon)) + ":***" +
                                                       std::string(after.substr(end));
    } else {
        // Not a form this reads: anything up to an '@' may be a password.
        const size_t at = url.rfind('@');
        masked = at == std::string_view::npos ? std::string(url) : "***" + std::string(url.substr(at));
    }
    // Cut only after masking: a cut made first could remove the '@' by which the password is
    // found.
    if (masked.size() > kMaxShownBytes) masked.resize(kMaxShownBytes);
    return masked;
}

RedisUrl ParseRedisUrl(std::string_view url) {
    RedisUrl parsed;
    // Set before any check, because each failure below quotes it.
    parsed.text = MaskedRedisUrl(url);
    const auto fail = [&parsed](const std::string& why) {
        return std::invalid_argument("directory URL \"" + parsed.text + "\": " + why);
    };
    const bool unixSocket = url.starts_with(kUnixScheme);
    if (!unixSocket && !url.starts_with(kTcpScheme))
        throw fail("expected redis://[USER[:PASSWORD]@]HOST:PORT[/DB] or unix://[USER[:PASSWORD]@]/PATH[?db=DB]");
    std::string_view rest = url.substr(unixSocket ? kUnixScheme.size() : kTcpScheme.size());
    if (const size_t end = UserinfoEnd(rest, unixSocket); end != std::string_view::npos) {
        // The reason is wrapped and thrown here, and the half-filled `parsed` goes with it.
        if (auto bad = ReadUserinfo(rest.substr(0, end), parsed)) throw fail(*bad);
        rest = rest.substr(end + 1);
    }
    if (auto bad = unixSocket ? ReadSocketPlace(rest, parsed) : ReadTcpPlace(rest, parsed)) throw fail(*bad);
    return parsed;
}

bool IsServerId(std::string_view id) {
    if (id.empty() || id.size() > kMaxServerIdBytes) return false;
    for (const char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == ':' || c == '-';
        if (!ok) return false;
    }
    return true;
}

void CheckServerId(std::string_view id) {
    // Cut at 80 bytes, which is more than the 64 allowed, so an id that is too long still shows as
    // too long without flooding the message.
    if (!IsServerId(id))
        throw std::invalid_argument("server id \"" + std::string(id.substr(0, 80)) +
                                    "\": expected 1 to 64 characters of A-Z a-z 0-9 . _ : -");
}

}  // namespace rooms
