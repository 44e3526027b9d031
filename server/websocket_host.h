// The room service over WebSocket (ws:// or, with a certificate, wss://), for browsers: Boost.Beast on the room
// server's thread. A connection goes through TCP, TLS when configured, one HTTP upgrade request (path "/", an
// allowed Origin, the subprotocol naming the protocol version) and then carries one protocol message per binary
// WebSocket message. Connections that have not finished this handshake are bounded in number, per address and in
// time, so a crowd of sockets that never finish keeps nobody out.
#pragma once

#include "server/log_sink.h"
#include "server/stream_host.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rooms {

/// Time from a TCP connection to a finished upgrade (TLS included), in seconds: a phone on a slow link needs a few
/// round trips; a socket that takes longer is closed.
inline constexpr double kStreamHandshakeSeconds = 5.0;
/// Connections in their handshake at once, on the server and from one IPv4 address. When the server's places are
/// taken, a newcomer takes the place of the oldest handshake (which had its time), so a crowd of sockets from many
/// addresses that never finish keeps no one out.
inline constexpr size_t kMaxStreamHandshakes = 256;
inline constexpr size_t kMaxStreamHandshakesPerAddress = 8;
/// The largest upgrade request, its headers, in bytes.
inline constexpr size_t kMaxUpgradeRequestBytes = 8 * 1024;
/// What may wait in a session's send queue, in bytes: a peer that reads less than this behind is dropped (its room
/// keeps its place for the rejoin window), as ENet drops a peer that acknowledges nothing.
inline constexpr size_t kMaxStreamQueuedBytes = 1024 * 1024;
/// How long a closing session may take to finish its closing handshake, in seconds.
inline constexpr double kStreamCloseSeconds = 2.0;

struct WebSocketOptions {
    std::string bindAddress;  ///< dotted IPv4; empty for every interface
    uint16_t port = 0;        ///< 0: one the system chooses
    /// PEM files of the certificate (chain) and its private key: both for wss://, neither for ws://.
    std::string certificateFile;
    std::string keyFile;
    /// Origin header values a browser page may connect from ("https://play.example.org"; "*": any). Empty: a page
    /// of the host the socket was reached at (any port or scheme). A request without Origin (not a browser page) is
    /// always taken.
    std::vector<std::string> origins;
    uint32_t peerTimeoutMs = 10000;  ///< silence after which a session is closed (pinged at half of it)
    LogSink log;
};

/// Listens as the options say; throws std::invalid_argument when the certificate or key cannot be read (or only one
/// is given) and std::runtime_error when it cannot listen.
[[nodiscard]] std::unique_ptr<StreamHost> MakeWebSocketHost(WebSocketOptions options);

/// True when a browser page from `origin` may connect to a server reached as `host` (the Host header) under
/// `allowed` (WebSocketOptions::origins).
[[nodiscard]] bool OriginAllowed(std::string_view origin, std::string_view host,
                                 const std::vector<std::string>& allowed);

}  // namespace rooms
