// The browser build's embedded server: a page can neither listen nor start a thread, so no room server runs
// inside it. The game hands its room client no factory, and the client reports that no server answers.
#include "server/embedded_server.h"

#include <stdexcept>

namespace rooms {

rt::net::HostServerFactory EmbeddedServerFactory() {
    return {};
}

std::unique_ptr<rt::net::HostedServer> HostEmbeddedServer(uint16_t port) {
    throw std::runtime_error("a page cannot serve rooms on port " + std::to_string(port));
}

}  // namespace rooms
