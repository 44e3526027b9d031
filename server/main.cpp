// runfire-rooms: the room service's server. Serves until SIGINT or SIGTERM, then says goodbye to every peer and
// exits 0. Logs to standard error, in the journal's format when run as a systemd service.
#include "server/room_server.h"
#include "server/stderr_log.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <ctime>

int main(int argc, char** argv) {
    CLI::App app{"runfire-rooms: lobby and rooms for Runfire's online duel"};
    app.set_version_flag("--version", std::string("runfire-rooms ") + RUNFIRE_VERSION,
                         "Show the name and version and exit");
    rooms::ServerOptions options;
    app.add_option("--port", options.port, "UDP port to listen on")->check(CLI::Range(1, 65535));
    app.add_option("--max-peers", options.maxPeers, "most connections at once")->check(CLI::Range(1, 4095));
    app.add_option("--max-peers-per-address", options.maxPeersPerAddress,
                   "most connections (handshakes included) from one IP address at once")
        ->check(CLI::Range(1, 4095));
    app.add_option("--bind", options.bindAddress, "address to listen on (default: every interface)");
    app.add_option("--peer-timeout-ms", options.peerTimeoutMs, "silence after which a connection counts as dropped")
        ->check(CLI::Range(200, 120000));
    app.add_option("--rejoin-seconds", options.rejoinSeconds, "how long a dropped member may come back")
        ->check(CLI::Range(0.0, 600.0));
    CLI11_PARSE(app, argc, argv);
    const rooms::StderrLog log = rooms::StderrLog::ForThisProcess();
    using Priority = rooms::StderrLog::Priority;
    options.log = [&log](std::string_view line) { log.Write(Priority::Info, line); };

    // The signals are taken synchronously between services, so no handler and no shared flag are needed.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        rooms::RoomServer server(options);
        log.Write(Priority::Info, "listening on UDP port " + std::to_string(server.Port()));
        const timespec noWait{0, 0};
        while (sigtimedwait(&stopSignals, nullptr, &noWait) < 0)
            (void)server.Serve(rooms::kIdleWaitSeconds);
        log.Write(Priority::Info, "shutting down");
        server.Shutdown();
    } catch (const std::exception& e) {
        log.Write(Priority::Error, e.what());
        return 1;
    }
    return 0;
}
