#include "server/redis_url.h"

#include <charconv>
#include <stdexcept>

namespace rooms {

namespace {

constexpr std::string_view kScheme = "redis://";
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

}  // namespace

RedisUrl ParseRedisUrl(std::string_view url) {
    const std::string shown(url.substr(0, 120));
    if (!url.starts_with(kScheme))
        throw std::invalid_argument("directory URL \"" + shown + "\": expected redis://HOST:PORT[/DB]");
    std::string_view rest = url.substr(kScheme.size());
    std::string_view databasePart;
    if (const size_t slash = rest.find('/'); slash != std::string_view::npos) {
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
    RedisUrl parsed;
    int port = 0;
    if (!ParseBounded(portPart, 1, 65535, port))
        throw std::invalid_argument("directory URL \"" + shown + "\": the port \"" + std::string(portPart) +
                                    "\" is not a number from 1 to 65535");
    if (url.find('/', kScheme.size()) != std::string_view::npos &&
        !ParseBounded(databasePart, 0, kMaxDatabase, parsed.database))
        throw std::invalid_argument("directory URL \"" + shown + "\": the database \"" + std::string(databasePart) +
                                    "\" is not a number from 0 to 15");
    parsed.host = std::string(host);
    parsed.port = static_cast<uint16_t>(port);
    parsed.text = std::string(url);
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
