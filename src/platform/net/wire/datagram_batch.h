// A socket's datagrams many to a system call: those sent are gathered and leave together in one sendmmsg, those
// arriving are read up to kReadBatch at a time with recvmmsg and taken one by one.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace rt::net::wire {

class DatagramBatch {
public:
    /// Datagrams gathered at most before they are sent.
    static constexpr size_t kSendBatch = 256;
    /// Datagrams read by one system call at most.
    static constexpr size_t kReadBatch = 32;
    /// Bytes one datagram takes at most, sent or read (a larger one arriving is dropped).
    static constexpr size_t kDatagramBytes = 4160;

    /// A datagram read and not yet taken.
    struct Arrival {
        const uint8_t* data = nullptr;
        size_t length = 0;
        sockaddr_in from{};
        bool truncated = false;  // larger than kDatagramBytes
    };

    DatagramBatch();

    /// Room for the next datagram to send, kDatagramBytes long; sends what is gathered first when it is full.
    [[nodiscard]] uint8_t* Room(int socket);
    /// Gathers the `length` bytes written at Room() for `to`.
    void Gather(size_t length, const sockaddr_in& to);
    /// Sends what was gathered, in order. A datagram the kernel refuses (its buffer full, or an error for that
    /// address) is lost as a refused send would be; the ones after it still go.
    void Send(int socket);
    /// The next datagram that arrived, reading a batch from `socket` when none is left; null when nothing is
    /// waiting, and then `failed` tells a socket error from an empty socket.
    [[nodiscard]] const Arrival* Next(int socket, bool& failed);
    /// True while datagrams read from the socket wait here to be taken: waiting on the socket would not see them.
    [[nodiscard]] bool HoldsArrivals() const { return taken < read; }

private:
    struct Outgoing {
        size_t offset = 0;
        size_t length = 0;
        sockaddr_in to{};
    };
    std::vector<uint8_t> outBytes;  // the gathered datagrams, back to back
    std::vector<Outgoing> out;
    size_t outUsed = 0;
    std::unique_ptr<std::array<uint8_t, kDatagramBytes * kReadBatch>> inBytes;
    std::array<Arrival, kReadBatch> in{};
    size_t read = 0;   // datagrams of the last batch read
    size_t taken = 0;  // of them handed out
};

}  // namespace rt::net::wire
