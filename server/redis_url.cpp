#include "server/redis_url.h"

#include <charconv>
#include <stdexcept>

namespace rooms {

namespace {

constexpr std::string_view kScheme = "redis://";
constexpr std::string_view kUnixScheme = "unix://";
constexpr int kMaxDatabase = 15;

/// The number `digits` holds when it is all decimal digits within [low, high].
bool ParseBounded(std::string_view digits, int low, int high, int& value) {
    if (digits.empty() || digits.size() > 5) return false;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() && value >= low && value <= high;
}

bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

/// `%XX` decoded; false for a bad escape or a control character.
bool PercentDecoded(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            int value = 0;
            if (i + 2 >= text.size()) return false;
            const auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
            if (error != std::errc() || end != text.data() + i + 3) return false;
            c = static_cast<char>(value);
            i += 2;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
        out.push_back(c);
    }
    return true;
}

/// Takes `USER[:PASSWORD]@` off the front of `rest` into `parsed`; throws naming the bad part (never the password).
void TakeCredentials(std::string_view& rest, RedisUrl& parsed, const std::string& shownUrl) {
    const size_t at = rest.rfind('@');
    if (at == std::string_view::npos) return;
    const std::string_view credentials = rest.substr(0, at);
    rest = rest.substr(at + 1);
    const size_t colon = credentials.find(':');
    const std::string_view user = credentials.substr(0, colon);
    const std::string_view password =
        colon == std::string_view::npos ? std::string_view() : credentials.substr(colon + 1);
    if (!PercentDecoded(user, parsed.user) || parsed.user.size() > 128)
        throw std::invalid_argument("directory URL \"" + shownUrl + "\": the user is not a valid name");
    if (!PercentDecoded(password, parsed.password) || parsed.password.size() > 512)
        throw std::invalid_argument("directory URL \"" + shownUrl +
                                    "\": the password is not valid (percent-encode it)");
    if (colon != std::string_view::npos && parsed.password.empty())
        throw std::invalid_argument("directory URL \"" + shownUrl + "\": the password after \":\" is empty");
}

/// The URL with its password hidden, cut to a line's length.
std::string Hidden(std::string_view url) {
    const size_t schemeEnd = url.find("://");
    const size_t at = url.rfind('@');
    if (schemeEnd == std::string_view::npos || at == std::string_view::npos || at < schemeEnd) {
        return std::string(url.substr(0, 120));
    }
    const std::string_view credentials = url.substr(schemeEnd + 3, at - schemeEnd - 3);
    const size_t colon = credentials.find(':');
    const std::string user(credentials.substr(0, colon));
    return (std::string(url.substr(0, schemeEnd + 3)) + user + (colon == std::string_view::npos ? "" : ":***") +
            std::string(url.substr(at)))
        .substr(0, 160);
}

RedisUrl ParseUnixUrl(std::string_view url, const std::string& shown) {
    std::string_view rest = url.substr(kUnixScheme.size());
    RedisUrl parsed;
    TakeCredentials(rest, parsed, shown);
    std::string_view query;
    if (const size_t mark = rest.find('?'); mark != std::string_view::npos) {
        query = rest.substr(mark + 1);
        rest = rest.substr(0, mark);
    }
    if (!rest.starts_with('/') || rest.size() > 107)
        throw std::invalid_argument("directory URL \"" + shown + "\": expected unix://[USER[:PASSWORD]@]/PATH[?db=DB]");
    for (const char c : rest)
        if (static_cast<unsigned char>(c) < 0x20)
            throw std::invalid_argument("directory URL \"" + shown + "\": the socket path holds a control character");
    if (!query.empty() &&
        (!query.starts_with("db=") || !ParseBounded(query.substr(3), 0, kMaxDatabase, parsed.database)))
        throw std::invalid_argument("directory URL \"" + shown + "\": expected ?db=0 to ?db=15 after the path");
    parsed.socketPath = std::string(rest);
    parsed.text = shown;
    return parsed;
}

}  // namespace

RedisUrl ParseRedisUrl(std::string_view url) {
    const std::string shown = Hidden(url);
    if (url.starts_with(kUnixScheme)) return ParseUnixUrl(url, shown);
    if (!url.starts_with(kScheme))
        throw std::invalid_argument(
            "directory URL \"" + shown +
            "\": expected redis://[USER[:PASSWORD]@]HOST:PORT[/DB] or unix://[USER[:PASSWORD]@]/PATH");
    std::string_view rest = url.substr(kScheme.size());
    RedisUrl parsed;
    TakeCredentials(rest, parsed, shown);
    std::string_view databasePart;
    bool hasDatabase = false;
    if (const size_t slash = rest.find('/'); slash != std::string_view::npos) {
        hasDatabase = true;
        databasePart = rest.substr(slash + 1);
        rest = rest.substr(0, slash);
    }
    const size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos)
        throw std::invalid_argument("directory URL \"" + shown + "\": the port is missing (redis://HOST:PORT)");
    const std::string_view host = rest.substr(0, colon);
    const std::string_view portPart = rest.substr(colon + 1);
    if (host.empty() || host.size() > 253)
        throw std::invalid_argument("directory URL \"" + shown + "\": the host is missing or too long");
    for (const char c : host)
        if (!IsHostChar(c))
            throw std::invalid_argument("directory URL \"" + shown + "\": the host \"" + std::string(host) +
                                        "\" is not a host name or IPv4 address");
    int port = 0;
    if (!ParseBounded(portPart, 1, 65535, port))
        throw std::invalid_argument("directory URL \"" + shown + "\": the port \"" + std::string(portPart) +
                                    "\" is not a number from 1 to 65535");
    if (hasDatabase && !ParseBounded(databasePart, 0, kMaxDatabase, parsed.database))
        throw std::invalid_argument("directory URL \"" + shown + "\": the database \"" + std::string(databasePart) +
                                    "\" is not a number from 0 to 15");
    parsed.host = std::string(host);
    parsed.port = static_cast<uint16_t>(port);
    parsed.text = shown;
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
    if (!IsServerId(id))
        throw std::invalid_argument("server id \"" + std::string(id.substr(0, 80)) +
                                    "\": expected 1 to 64 characters of A-Z a-z 0-9 . _ : -");
}

}  // namespace rooms
