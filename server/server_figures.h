// What a room server counts for its operator (the /metrics endpoint shows them): traffic since it started and kicks
// by reason. Counted on the server's thread; read there too, into a snapshot.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace rooms {

/// Why the server disconnected a peer, as counted (the protocol's reasons a server gives).
enum class KickReason { Malformed, Flood, HelloTimeout, BadIdentity, Replaced, VersionMismatch, ServerFull, kCount };

/// The label value of a kick reason in the figures.
[[nodiscard]] constexpr std::string_view KickReasonName(KickReason reason) {
    constexpr std::array<std::string_view, static_cast<size_t>(KickReason::kCount)> names{
        "malformed", "flood", "hello_timeout", "bad_identity", "replaced", "version_mismatch", "server_full"};
    return names[static_cast<size_t>(reason)];
}

struct ServerFigures {
    uint64_t messagesIn = 0;   ///< packets received from peers
    uint64_t bytesIn = 0;      ///< their payload bytes
    uint64_t messagesOut = 0;  ///< packets queued to peers (one per receiver)
    uint64_t bytesOut = 0;     ///< their payload bytes
    uint64_t connections = 0;  ///< handshakes accepted (hellos), since the start
    uint64_t roomsOpened = 0;
    uint64_t redirects = 0;
    double waitSeconds = 0.0;  ///< time the loop spent waiting for datagrams (or for its tick) instead of working
    std::array<uint64_t, static_cast<size_t>(KickReason::kCount)> kicks{};
};

}  // namespace rooms
