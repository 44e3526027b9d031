// A UDP relay on loopback between clients and a server, for tests of a link that goes quiet: datagrams pass both
// ways until the test cuts the link, and are dropped while it is cut. Each client address (a client that connects
// again comes from a new port) gets a socket of its own towards the server, as it would without the relay. It runs
// on a thread of its own, which ends with the relay.
#pragma once

#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rt::testing {

class UdpRelay {
public:
    /// Listens on a free 127.0.0.1 port and forwards to 127.0.0.1:`serverPort`; throws when it cannot.
    explicit UdpRelay(uint16_t serverPort);
    ~UdpRelay();
    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

    /// "127.0.0.1:<port>": where a client connects instead of the server.
    [[nodiscard]] std::string Address() const;
    /// Drops every datagram, both ways, from now on.
    void Cut() { cut = true; }
    /// Lets datagrams pass again.
    void Restore() { cut = false; }
    /// Datagrams dropped while cut.
    [[nodiscard]] uint64_t Dropped() const { return dropped; }
    /// The relay's port on 127.0.0.1.
    [[nodiscard]] uint16_t Port() const { return port; }

    /// A sniffer's view: every datagram the relay passed, both ways, in order.
    [[nodiscard]] std::vector<std::vector<uint8_t>> Seen() const;
    /// Sends `datagram` to the server from the address and port of the relay's `client`-th client (0: the first
    /// that sent anything), as an attacker who forges that client's address would.
    void SendAsClient(size_t client, std::vector<uint8_t> datagram);

private:
    struct Route {
        sockaddr_in client{};
        int upstream = -1;  // connected to the server: its answers to this client arrive here
    };

    void Run(const std::stop_token& stop);
    void Keep(const char* data, size_t length);
    /// The route of a client address, made on its first datagram; nullptr when the relay has too many.
    const Route* RouteOf(const sockaddr_in& client);

    int clientSide = -1;  // bound to the relay's port: the clients' datagrams arrive here
    uint16_t serverPort = 0;
    uint16_t port = 0;
    std::vector<Route> routes;  // used by the relay's thread only
    std::atomic<bool> cut{false};
    std::atomic<uint64_t> dropped{0};
    mutable std::mutex lock;  // guards seen and forged
    std::vector<std::vector<uint8_t>> seen;
    std::vector<std::pair<size_t, std::vector<uint8_t>>> forged;
    std::jthread worker;
};

/// True when one of `datagrams` (a sniffer's view, as Seen gives it) holds `text` in the clear.
inline bool Contains(const std::vector<std::vector<uint8_t>>& datagrams, const std::string& text) {
    return std::any_of(datagrams.begin(), datagrams.end(), [&](const std::vector<uint8_t>& d) {
        return std::search(d.begin(), d.end(), text.begin(), text.end()) != d.end();
    });
}

}  // namespace rt::testing
