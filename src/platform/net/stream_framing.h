// What the room protocol adds to a stream transport (a WebSocket): the subprotocol that names the protocol version,
// where ENet carries it in the connect data, and the close codes that carry what ENet's disconnect data does. Each
// binary WebSocket message holds one protocol message, encoded as over ENet.
#pragma once

#include "platform/net/protocol/limits.h"
#include "platform/net/protocol/protocol.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::net {

/// The subprotocol names are this followed by the protocol version.
inline constexpr std::string_view kSubprotocolPrefix = "runfire.";

/// The subprotocol a client offers and the server selects for protocol `version`: "runfire.N".
[[nodiscard]] inline std::string Subprotocol(uint32_t version = kProtocolVersion) {
    return std::string(kSubprotocolPrefix) + std::to_string(version);
}

/// True when a Sec-WebSocket-Protocol value (names separated by commas) offers Subprotocol(version).
[[nodiscard]] inline bool OffersSubprotocol(std::string_view offered, uint32_t version = kProtocolVersion) {
    const std::string wanted = Subprotocol(version);
    while (!offered.empty()) {
        const size_t comma = offered.find(',');
        std::string_view name = offered.substr(0, comma);
        offered = comma == std::string_view::npos ? std::string_view{} : offered.substr(comma + 1);
        const size_t first = name.find_first_not_of(" \t");
        if (first == std::string_view::npos) continue;
        name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
        if (name == wanted) return true;
    }
    return false;
}

/// The close code of a client that leaves on purpose (what ENet's kGoodbye says).
inline constexpr uint16_t kCloseGoodbye = 1000;
/// A server closes a connection with this plus its DisconnectReason.
inline constexpr uint16_t kCloseReasonBase = 4000;

/// The close code a server sends for `reason`.
[[nodiscard]] constexpr uint16_t CloseCodeOf(DisconnectReason reason) {
    return static_cast<uint16_t>(kCloseReasonBase + static_cast<uint32_t>(reason));
}

/// The ENet disconnect data a received close code stands for: kGoodbye for kCloseGoodbye, the reason of a server's
/// kCloseReasonBase + reason, and 0 (the link dropped) for anything else, a connection without a close frame included.
[[nodiscard]] constexpr uint32_t DisconnectDataOf(uint16_t closeCode) {
    if (closeCode == kCloseGoodbye) return kGoodbye;
    if (closeCode > kCloseReasonBase && closeCode < kCloseReasonBase + 1000) return closeCode - kCloseReasonBase;
    return 0;
}

}  // namespace rt::net
