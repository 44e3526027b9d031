#include "server/embedded_server.h"

#include "server/room_server.h"

namespace rooms {

EmbeddedServer::EmbeddedServer(uint16_t port) : port(port) {
    ServerOptions options;
    options.bindAddress = "127.0.0.1";
    options.port = port;
    options.maxPeers = 32;
    // Built on this thread so that a bind failure reaches the caller; served on its own thread from then on.
    auto server = std::make_shared<RoomServer>(options);
    thread = std::thread([this, server] { server->Run(stop); });
}

EmbeddedServer::~EmbeddedServer() {
    stop = true;
    if (thread.joinable()) thread.join();
}

rt::net::HostServerFactory EmbeddedServerFactory() {
    return HostEmbeddedServer;
}

std::unique_ptr<rt::net::HostedServer> HostEmbeddedServer(uint16_t port) {
    return std::make_unique<EmbeddedServer>(port);
}

}  // namespace rooms
