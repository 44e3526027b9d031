// Room service addresses: "host:port" text and the loopback test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt::net {

struct HostPort {
    std::string host;
    uint16_t port = 0;
};

/// Reads "host:port" (port 1..65535); nothing when malformed.
[[nodiscard]] std::optional<HostPort> ParseHostPort(std::string_view text);
/// A room server's address as a player or operator gives it.
struct RoomAddress {
    std::string address;  ///< "host:port"
    std::string key;      ///< the server's public key to pin (64 hex digits); empty: trusted on first use
};
/// True for a server's public key as text: 64 hex digits.
[[nodiscard]] bool IsServerKeyText(std::string_view text);
/// Reads "host:port" or "host:port#KEY", KEY the server's public key as 64 hex digits; nothing when malformed.
[[nodiscard]] std::optional<RoomAddress> ParseRoomAddress(std::string_view text);

/// True for "localhost" and 127.0.0.0/8 addresses.
[[nodiscard]] bool IsLoopback(std::string_view host);
/// The room service address of the settings: `configured` (the game's ROOMS environment variable) when it is a
/// valid room address (ParseRoomAddress), else 127.0.0.1:7777.
[[nodiscard]] std::string DefaultRoomAddress(const std::optional<std::string>& configured);

}  // namespace rt::net
