/*
 * Forwards bytes between local clients and a server port on the loopback address, keeping a copy
 * of each direction for tests to read. One worker thread does all the forwarding: it polls the
 * listener and both ends of every connection, passes on what arrived and accepts newcomers. The
 * connection list belongs to that thread until it is joined, so it has no lock, while the recorded
 * bytes are shared with callers and are guarded by one.
 */
#include "tcp_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace rt::testing {

namespace {

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns writing to a closed
// peer into a plain failure instead of a SIGPIPE that would end the process.
bool WriteAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = send(fd, data, length, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

TcpRelay::TcpRelay(uint16_t serverPort) : serverPort(serverPort) {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 64) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // The destructor does not run when a constructor throws, so the socket is closed here.
        if (listener >= 0) close(listener);
        throw std::runtime_error("the TCP relay cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    // Started last, since the worker uses the listener straight away.
    worker = std::jthread([this](const std::stop_token& stop) { Run(stop); });
}

TcpRelay::~TcpRelay() {
    worker.request_stop();
    // The worker must be finished before the sockets close, as it may still be polling them. Its
    // 10 ms poll timeout keeps an idle wait short.
    worker.join();
    for (const Pair& p : pairs) {
        close(p.client);
        close(p.server);
    }
    close(listener);
}

std::vector<std::string> TcpRelay::Seen() const {
    std::lock_guard guard(lock);
    return seen;
}

void TcpRelay::Accept() {
    const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in target = Loopback(serverPort);
    if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        close(client);
        if (server >= 0) close(server);
        return;
    }
    std::lock_guard guard(lock);
    // The index names the client's record, and the server's follows it: the third connection gets
    // 4 and 5. Records are never removed, so indices outlive their connections.
    pairs.push_back({client, server, seen.size()});
    seen.resize(seen.size() + 2);
}

bool TcpRelay::Pass(int from, int to, size_t seenIndex) {
    char buffer[65536];
    const ssize_t n = recv(from, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return false;
    // Having nothing to read just now is no reason to drop the connection; other errors are.
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    {
        std::lock_guard guard(lock);
        // Recorded before forwarding, so whatever the receiver has got is already in Seen().
        seen[seenIndex].append(buffer, static_cast<size_t>(n));
    }
    return WriteAll(to, buffer, static_cast<size_t>(n));
}

void TcpRelay::Run(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        // Reading and clearing in one step makes each request cut once. It happens before the poll
        // list is built, so closed sockets are not polled.
        if (cutWanted.exchange(false)) {
            for (const Pair& p : pairs) {
                close(p.client);
                close(p.server);
            }
            pairs.clear();
        }
        // The listener is entry 0 and pair i takes entries 1 + 2i and 2 + 2i, so pair 1 is at 3
        // and 4.
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        for (const Pair& p : pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        // A timeout or an interrupted poll goes back to the top, where stop and cut requests are
        // noticed.
        if (poll(fds.data(), fds.size(), 10) <= 0) continue;
        std::vector<Pair> open;
        for (size_t i = 0; i < pairs.size(); ++i) {
            const Pair& p = pairs[i];
            // Any event counts, not just POLLIN, so hang-ups and errors reach Pass, where recv
            // reports them.
            bool alive = !fds[1 + 2 * i].revents || Pass(p.client, p.server, p.seen);
            alive = alive && (!fds[2 + 2 * i].revents || Pass(p.server, p.client, p.seen + 1));
            if (alive) {
                open.push_back(p);
            } else {
                close(p.client);
                close(p.server);
            }
        }
        pairs = std::move(open);
        // Accepting waits until `pairs` has been replaced; a pair added earlier would be lost in
        // that assignment and has no entry in `fds`.
        if (fds[0].revents & POLLIN) Accept();
    }
}

}  // namespace rt::testing
