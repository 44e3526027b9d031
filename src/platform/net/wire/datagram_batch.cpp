/*
 * Moves a socket's datagrams in batches through buffers allocated once. Sending takes Room, a
 * write there and Gather for each datagram, then Send; Room itself sends when another might not
 * fit. Next hands out the last batch read one by one and goes back to the socket only when it is
 * used up.
 */
#include "platform/net/wire/datagram_batch.h"

#include <sys/uio.h>

#include <cerrno>

namespace rt::net::wire {
namespace {

// Gathered bytes at most before they are sent: room for many small datagrams and at least 31 of the largest.
constexpr size_t kGatheredBytes = 128 * 1024;

}  // namespace

DatagramBatch::DatagramBatch()
    : outBytes(kGatheredBytes), inBytes(std::make_unique<std::array<uint8_t, kDatagramBytes * kReadBatch>>()) {
    out.reserve(kSendBatch);
}

uint8_t* DatagramBatch::Room(int socket) {
    // The next length is not known yet, so the largest is assumed: of 131072 bytes, outUsed may
    // reach 126912 before a send comes first.
    if (out.size() >= kSendBatch || outUsed + kDatagramBytes > outBytes.size()) Send(socket);
    return outBytes.data() + outUsed;
}

void DatagramBatch::Gather(size_t length, const sockaddr_in& to) {
    // Nothing is checked here: Room must come before each Gather, as it keeps out within the size
    // of Send's arrays.
    out.push_back({outUsed, length, to});
    outUsed += length;
}

void DatagramBatch::Send(int socket) {
    if (out.empty()) return;
    std::array<mmsghdr, kSendBatch> headers;
    std::array<iovec, kSendBatch> parts;
    size_t next = 0;
    while (next < out.size()) {
        const size_t count = out.size() - next;
        for (size_t i = 0; i < count; ++i) {
            Outgoing& o = out[next + i];
            parts[i] = {outBytes.data() + o.offset, o.length};
            headers[i] = {};
            headers[i].msg_hdr.msg_name = &o.to;
            headers[i].msg_hdr.msg_namelen = sizeof o.to;
            headers[i].msg_hdr.msg_iov = &parts[i];
            headers[i].msg_hdr.msg_iovlen = 1;
        }
        // An error is returned only when the first datagram fails: of 10, a result of 4 moves next
        // to 4, and a -1 there skips the fifth alone.
        const int sent = sendmmsg(socket, headers.data(), static_cast<unsigned>(count), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        // The first datagram not sent was refused: it is lost, and the rest are tried.
        next += sent > 0 ? static_cast<size_t>(sent) : 1;
    }
    out.clear();
    outUsed = 0;
}

const DatagramBatch::Arrival* DatagramBatch::Next(int socket, bool& failed) {
    failed = false;
    if (taken < read) return &in[taken++];
    // Reset before the read, so that HoldsArrivals is false after an empty or failed one.
    taken = read = 0;
    std::array<mmsghdr, kReadBatch> headers;
    std::array<iovec, kReadBatch> parts;
    for (size_t i = 0; i < kReadBatch; ++i) {
        parts[i] = {inBytes->data() + i * kDatagramBytes, kDatagramBytes};
        in[i] = {};
        headers[i] = {};
        headers[i].msg_hdr.msg_name = &in[i].from;
        headers[i].msg_hdr.msg_namelen = sizeof in[i].from;
        headers[i].msg_hdr.msg_iov = &parts[i];
        headers[i].msg_hdr.msg_iovlen = 1;
    }
    int got = -1;
    do {
        got = recvmmsg(socket, headers.data(), kReadBatch, MSG_DONTWAIT, nullptr);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        failed = got < 0 && errno != EWOULDBLOCK && errno != EAGAIN;
        return nullptr;
    }
    read = static_cast<size_t>(got);
    for (size_t i = 0; i < read; ++i) {
        in[i].data = inBytes->data() + i * kDatagramBytes;
        in[i].length = headers[i].msg_len;
        // The length counts only the bytes that fit the slot, so the flag alone shows the cut.
        in[i].truncated = (headers[i].msg_hdr.msg_flags & MSG_TRUNC) != 0;
    }
    taken = 1;
    return &in[0];
}

}  // namespace rt::net::wire
