// What the kernel counted on a TCP socket: payload bytes (TLS and WebSocket framing included, IP and TCP headers not)
// and segments (acknowledgements included), each of which carries an IP and a TCP header.
#pragma once

#include <cstdint>

namespace rt::net {

struct TcpBytes {
    uint64_t sent = 0;  ///< acknowledged by the peer
    uint64_t received = 0;
    uint64_t segmentsSent = 0;
    uint64_t segmentsReceived = 0;
};

/// The counts of the connected TCP socket `fd`; zero when it has none.
[[nodiscard]] TcpBytes TcpBytesOf(int fd);

}  // namespace rt::net
