/*
 * Turns address text into host, port and scheme, and reports malformed input as an empty optional
 * instead of throwing. ParseRoomAddress cuts off an optional key at the first '#' and leaves the
 * rest to ParseHostPort; DefaultRoomAddress uses that same parse to decide whether a configured
 * value stands. The functions keep no state between calls.
 */
#include "platform/net/address.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>

namespace rt::net {

std::optional<HostPort> ParseHostPort(std::string_view text) {
    if (text.size() > 255) return std::nullopt;
    AddressScheme scheme = AddressScheme::Bare;
    for (const auto& [prefix, named] : {std::pair{std::string_view("ws://"), AddressScheme::Ws},
                                        std::pair{std::string_view("wss://"), AddressScheme::Wss}}) {
        if (!text.starts_with(prefix)) continue;
        scheme = named;
        text.remove_prefix(prefix.size());
        if (text.ends_with('/')) text.remove_suffix(1);
        break;
    }
    // A URL names nothing but the host and the port: no other path, no user, no query, no IPv6 brackets.
    if (scheme != AddressScheme::Bare && text.find_first_of("/@?#[] ") != std::string_view::npos) return std::nullopt;
    // The last colon splits, so a bare "::1:7777" gives host "::1" and port 7777; URL hosts with a
    // colon are refused below.
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return std::nullopt;
    if (scheme != AddressScheme::Bare && text.substr(0, colon).find(':') != std::string_view::npos) return std::nullopt;
    const std::string_view portText = text.substr(colon + 1);
    unsigned port = 0;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // from_chars stops at the first non-digit, so the end check rejects "7777x"; the range check
    // keeps the cast to uint16_t lossless.
    if (error != std::errc{} || end != portText.data() + portText.size() || port == 0 || port > 65535)
        return std::nullopt;
    return HostPort{std::string(text.substr(0, colon)), static_cast<uint16_t>(port), scheme};
}

bool IsServerKeyText(std::string_view text) {
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    return text.size() == 64 && std::all_of(text.begin(), text.end(), hex);
}

std::optional<RoomAddress> ParseRoomAddress(std::string_view text) {
    const size_t mark = text.find('#');
    // Without a '#', mark is npos and substr yields the whole text.
    const std::string_view address = text.substr(0, mark);
    const std::optional<HostPort> read = ParseHostPort(address);
    if (!read) return std::nullopt;
    if (mark == std::string_view::npos) return RoomAddress{std::string(address), {}};
    if (read->scheme != AddressScheme::Bare) return std::nullopt;
    const std::string_view key = text.substr(mark + 1);
    if (!IsServerKeyText(key)) return std::nullopt;
    return RoomAddress{std::string(address), std::string(key)};
}

bool IsLoopback(std::string_view host) {
    return host == "localhost" || host.starts_with("127.");
}

std::string DefaultRoomAddress(const std::optional<std::string>& configured) {
    // Returned as written, so a "#KEY" suffix survives for a later parse.
    if (configured && ParseRoomAddress(*configured)) return *configured;
    return "127.0.0.1:7777";
}

}  // namespace rt::net
