/*
 * Forwards UDP datagrams between clients and one server on loopback, from a single worker thread
 * that polls every socket. A datagram from a client finds or makes its route and leaves through
 * that route's own socket; an answer arriving there goes back to the client through the shared
 * socket. Only the worker touches the routes, so they need no lock, while the recorded and the
 * forged datagrams are shared with the test under one mutex.
 */
#include "udp_relay.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace rt::testing {

namespace {

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int UdpSocket() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string("relay: socket: ") + std::strerror(errno));
    return fd;
}

// A relay serves a test's few connections; past this, new client addresses are not forwarded.
constexpr size_t kMaxRoutes = 64;
// What a sniffer keeps at most (a long test through a relay must not grow without end).
constexpr size_t kMaxSeen = 100000;

}  // namespace

UdpRelay::UdpRelay(uint16_t serverPort) : serverPort(serverPort) {
    clientSide = UdpSocket();
    sockaddr_in any = Loopback(0);
    socklen_t length = sizeof(any);
    // Binding to port 0 lets the system choose a free port; getsockname then reads the choice back
    // into `any`.
    if (bind(clientSide, reinterpret_cast<sockaddr*>(&any), sizeof(any)) != 0 ||
        getsockname(clientSide, reinterpret_cast<sockaddr*>(&any), &length) != 0) {
        // Read before close, which may overwrite errno.
        const std::string why = std::strerror(errno);
        close(clientSide);
        throw std::runtime_error("relay: cannot listen: " + why);
    }
    port = ntohs(any.sin_port);
    // Started last, since Run uses the members set above.
    worker = std::jthread([this](const std::stop_token& stop) { Run(stop); });
}

UdpRelay::~UdpRelay() {
    // The thread must have ended before the sockets it polls are closed.
    worker.request_stop();
    if (worker.joinable()) worker.join();
    for (const Route& route : routes)
        close(route.upstream);
    close(clientSide);
}

std::vector<std::vector<uint8_t>> UdpRelay::Seen() const {
    const std::lock_guard guard(lock);
    return seen;
}

void UdpRelay::SendAsClient(size_t client, std::vector<uint8_t> datagram) {
    const std::lock_guard guard(lock);
    forged.emplace_back(client, std::move(datagram));
}

std::string UdpRelay::Address() const {
    return "127.0.0.1:" + std::to_string(port);
}

const UdpRelay::Route* UdpRelay::RouteOf(const sockaddr_in& client) {
    for (const Route& route : routes) {
        if (route.client.sin_port == client.sin_port && route.client.sin_addr.s_addr == client.sin_addr.s_addr)
            return &route;
    }
    // Applies to new addresses only: clients that already have a route were found above and keep
    // it.
    if (routes.size() >= kMaxRoutes) return nullptr;
    Route route{client, UdpSocket()};
    const sockaddr_in server = Loopback(serverPort);
    if (connect(route.upstream, reinterpret_cast<const sockaddr*>(&server), sizeof(server)) != 0) {
        close(route.upstream);
        // The route is stored even so: -1 marks it as unusable, poll ignores a negative
        // descriptor, and later clients keep their place in the order.
        route.upstream = -1;
    }
    routes.push_back(route);
    return &routes.back();
}

void UdpRelay::Keep(const char* data, size_t length) {
    const std::lock_guard guard(lock);
    if (seen.size() < kMaxSeen) seen.emplace_back(data, data + length);
}

void UdpRelay::Run(const std::stop_token& stop) {
    std::array<char, 65536> buffer{};
    while (!stop.stop_requested()) {
        std::vector<pollfd> fds{pollfd{clientSide, POLLIN, 0}};
        for (const Route& route : routes)
            fds.push_back(pollfd{route.upstream, POLLIN, 0});
        {
            // The queue is emptied once per pass, before the wait. A datagram for a client without
            // a usable route is discarded, and forged ones are sent even while the link is cut.
            const std::lock_guard guard(lock);
            for (const auto& [client, datagram] : forged) {
                if (client < routes.size() && routes[client].upstream >= 0)
                    (void)send(routes[client].upstream, datagram.data(), datagram.size(), 0);
            }
            forged.clear();
        }
        // A short wait, so the thread sees the stop request soon.
        if (poll(fds.data(), fds.size(), 10) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            sockaddr_in from{};
            socklen_t length = sizeof(from);
            const ssize_t n =
                recvfrom(clientSide, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
            // Tested before RouteOf, so a client first heard during a cut gets no route and no
            // index yet.
            if (n >= 0 && cut) {
                ++dropped;
            } else if (const Route* route = n >= 0 ? RouteOf(from) : nullptr; route && route->upstream >= 0) {
                Keep(buffer.data(), static_cast<size_t>(n));
                (void)send(route->upstream, buffer.data(), static_cast<size_t>(n), 0);
            }
        }
        // Entry i belongs to route i - 1, because entry 0 is the shared socket. A route added just
        // above has no entry until the next pass; routes are only appended, so the earlier indices
        // still match.
        for (size_t i = 1; i < fds.size(); ++i) {
            // An error, such as a refused port on the server's side, is read as well: recv clears
            // it, or poll would return at once again and again.
            if (!(fds[i].revents & (POLLIN | POLLERR))) continue;
            const ssize_t n = recv(fds[i].fd, buffer.data(), buffer.size(), 0);
            if (n < 0) continue;
            if (cut) {
                ++dropped;
                continue;
            }
            Keep(buffer.data(), static_cast<size_t>(n));
            const sockaddr_in& client = routes[i - 1].client;
            (void)sendto(clientSide, buffer.data(), static_cast<size_t>(n), 0,
                         reinterpret_cast<const sockaddr*>(&client), sizeof(client));
        }
    }
}

}  // namespace rt::testing
