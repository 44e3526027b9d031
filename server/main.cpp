// runfire-rooms: the room service's server. Serves until SIGINT or SIGTERM, then says goodbye to every peer.
#include "server/room_server.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>

int main(int argc, char** argv) {
    CLI::App app{"runfire-rooms: lobby and rooms for Runfire's online duel"};
    rooms::ServerOptions options;
    app.add_option("--port", options.port, "UDP port to listen on")->check(CLI::Range(1, 65535));
    app.add_option("--max-peers", options.maxPeers, "most connections at once")->check(CLI::Range(1, 4095));
    app.add_option("--bind", options.bindAddress, "address to listen on (default: every interface)");
    app.add_option("--peer-timeout-ms", options.peerTimeoutMs, "silence after which a connection counts as dropped")
        ->check(CLI::Range(200, 120000));
    app.add_option("--rejoin-seconds", options.rejoinSeconds, "how long a dropped member may come back")
        ->check(CLI::Range(0.0, 600.0));
    CLI11_PARSE(app, argc, argv);
    options.log = [](std::string_view line) { std::cerr << "runfire-rooms: " << line << '\n'; };

    // The signals are taken synchronously between services, so no handler and no shared flag are needed.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        rooms::RoomServer server(options);
        std::cerr << "runfire-rooms: listening on UDP port " << server.Port() << std::endl;
        const timespec noWait{0, 0};
        while (sigtimedwait(&stopSignals, nullptr, &noWait) < 0)
            (void)server.Serve(rooms::kIdleWaitSeconds);
        std::cerr << "runfire-rooms: shutting down" << std::endl;
        server.Shutdown();
    } catch (const std::exception& e) {
        std::cerr << "runfire-rooms: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
