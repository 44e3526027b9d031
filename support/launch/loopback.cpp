#include "support/launch/launch.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace rooms::launch {

namespace {

/// A port the kernel picks for a socket of `type` bound to 127.0.0.1, released at once.
uint16_t FreePort(int type, const char* kind) {
    const int fd = socket(AF_INET, type, 0);
    if (fd < 0) throw std::runtime_error(std::string("no ") + kind + " socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;  // the kernel picks a free one
    socklen_t length = sizeof address;
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(fd);
    if (!ok) throw std::runtime_error(std::string("no free ") + kind + " port on 127.0.0.1");
    return ntohs(address.sin_port);
}

}  // namespace

uint16_t FreeUdpPort() {
    return FreePort(SOCK_DGRAM, "UDP");
}

uint16_t FreeTcpPort() {
    return FreePort(SOCK_STREAM, "TCP");
}

std::string LoopbackAddress(uint16_t port) {
    return "127.0.0.1:" + std::to_string(port);
}

}  // namespace rooms::launch
