// Room service addresses: "host:port" or a WebSocket URL, and the loopback test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt::net {

/// How an address reaches its room server: a bare "host:port" (ENet on the desktop; in the browser a WebSocket,
/// secure when the page is), "ws://host:port/" (a WebSocket) or "wss://host:port/" (a WebSocket over TLS).
enum class AddressScheme { Bare, Ws, Wss };

struct HostPort {
    std::string host;
    uint16_t port = 0;
    AddressScheme scheme = AddressScheme::Bare;
};

/// Reads "host:port", "ws://host:port" or "wss://host:port", a URL with "/" as its only path (port 1..65535);
/// nothing when malformed.
[[nodiscard]] std::optional<HostPort> ParseHostPort(std::string_view text);
/// A room server's address as a player or operator gives it.
struct RoomAddress {
    std::string address;  ///< "host:port", or a WebSocket URL as ParseHostPort reads it
    std::string key;      ///< the server's public key to pin (64 hex digits); empty: trusted on first use
};
/// True for a server's public key as text: 64 hex digits.
[[nodiscard]] bool IsServerKeyText(std::string_view text);
/// Reads an address ParseHostPort reads, or "host:port#KEY", KEY the server's public key as 64 hex digits (only with
/// a bare host:port: over a WebSocket, TLS checks the server); nothing when malformed.
[[nodiscard]] std::optional<RoomAddress> ParseRoomAddress(std::string_view text);

/// True for "localhost" and 127.0.0.0/8 addresses.
[[nodiscard]] bool IsLoopback(std::string_view host);
/// The room service address of the settings: `configured` (the game's ROOMS environment variable) when it is a
/// valid room address (ParseRoomAddress), else 127.0.0.1:7777.
[[nodiscard]] std::string DefaultRoomAddress(const std::optional<std::string>& configured);

}  // namespace rt::net
