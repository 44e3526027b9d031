// What the sealed layer reads of a plain ENet datagram (a host without checksums): its header and whether it carries
// nothing but acknowledgements, so that those can wait for the peer's next datagram and travel inside it.
#pragma once

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>

namespace rt::net::wire {

struct EnetDatagram {
    size_t headerBytes = 0;  // the peer field, and the sent time when flagged
    uint16_t peer = 0;       // the peer field without its flags: peer id and session
    bool compressed = false;
    bool acknowledgementsOnly = false;  // one or more acknowledge commands and nothing else
    bool valid = false;                 // long enough for its header
};

[[nodiscard]] inline EnetDatagram ReadEnetDatagram(const uint8_t* data, size_t length) {
    EnetDatagram d;
    if (length < 2) return d;
    const auto field = static_cast<uint16_t>((data[0] << 8) | data[1]);
    d.headerBytes = (field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    if (length < d.headerBytes) return d;
    d.valid = true;
    d.peer = static_cast<uint16_t>(field & ~ENET_PROTOCOL_HEADER_FLAG_MASK);
    d.compressed = (field & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0;
    const size_t commands = length - d.headerBytes;
    constexpr size_t kAck = sizeof(ENetProtocolAcknowledge);
    if (d.compressed || commands == 0 || commands % kAck != 0) return d;
    for (size_t at = d.headerBytes; at < length; at += kAck) {
        if (data[at] != ENET_PROTOCOL_COMMAND_ACKNOWLEDGE) return d;  // flags or another command
    }
    d.acknowledgementsOnly = true;
    return d;
}

}  // namespace rt::net::wire
