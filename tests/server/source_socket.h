// Sockets of the tests that stand for many clients: bound to one of the loopback addresses (127.0.0.x), so that
// the server sees distinct source addresses.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <string>

namespace rooms::testing {

/// A non-blocking socket of `type` (SOCK_DGRAM, SOCK_STREAM) bound to the local address `from`.
inline int SocketFrom(int type, const std::string& from) {
    const int fd = socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    (void)bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    return fd;
}

/// 127.0.0.1:`port`.
inline sockaddr_in LoopbackPort(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace rooms::testing
