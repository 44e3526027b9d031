#include "tcp_traffic.h"

// Linux's own tcp_info has the byte counts; glibc's does not. Kept apart from anything that includes <netinet/tcp.h>.
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace rt::net {

TcpBytes TcpBytesOf(int fd) {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (fd < 0 || getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return {};
    return {info.tcpi_bytes_acked, info.tcpi_bytes_received, info.tcpi_segs_out, info.tcpi_segs_in};
}

}  // namespace rt::net
