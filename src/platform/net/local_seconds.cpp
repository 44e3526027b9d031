/*
 * Reads a monotonic clock in seconds, so only differences between readings matter.
 */
#include "platform/net/client_transport.h"

#include <chrono>

namespace rt::net {

double LocalSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace rt::net
