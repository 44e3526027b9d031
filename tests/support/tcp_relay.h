// A TCP relay on loopback between clients and a server: a sniffer's view of every byte that passes, and a cut of the
// connections passing (as a lost link: no closing handshake, both ends just see the connection end). It runs on a
// thread of its own, which ends with the relay.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rt::testing {

class TcpRelay {
public:
    /// Listens on a free 127.0.0.1 port and forwards each connection to 127.0.0.1:`serverPort`; throws when it
    /// cannot listen.
    explicit TcpRelay(uint16_t serverPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    /// The relay's port on 127.0.0.1: where a client connects instead of the server.
    [[nodiscard]] uint16_t Port() const { return port; }
    /// What passed so far: for each connection, the bytes towards the server, then those towards the client.
    [[nodiscard]] std::vector<std::string> Seen() const;
    /// Closes every connection passing now, on both sides; later ones pass again.
    void Cut() { cutWanted = true; }

private:
    struct Pair {
        int client = -1;
        int server = -1;
        size_t seen = 0;  // index of its bytes towards the server in `seen`; the next one holds the other way
    };

    void Run(const std::stop_token& stop);
    void Accept();
    /// Moves what `from` has to `to`; false once either side is done.
    bool Pass(int from, int to, size_t seenIndex);

    int listener = -1;
    uint16_t serverPort = 0;
    uint16_t port = 0;
    std::vector<Pair> pairs;  // used by the relay's thread only
    std::atomic<bool> cutWanted{false};
    mutable std::mutex lock;  // guards seen
    std::vector<std::string> seen;
    std::jthread worker;
};

/// True when one of `streams` (a sniffer's view, as Seen gives it) holds `text` in the clear.
inline bool Contains(const std::vector<std::string>& streams, const std::string& text) {
    return std::any_of(streams.begin(), streams.end(),
                       [&](const std::string& bytes) { return bytes.find(text) != std::string::npos; });
}

}  // namespace rt::testing
