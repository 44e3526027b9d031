// runfire-rooms: the room service's server. Serves until SIGINT or SIGTERM, then says goodbye to every peer and
// exits 0. With --directory it is one server of a fleet sharing a Redis room directory; SIGUSR1 (or --drain-after)
// drains it: it takes no new rooms and exits 0 once its last room has ended. Logs to standard error, in the
// journal's format when run as a systemd service.
#include "server/redis_directory.h"
#include "server/room_server.h"
#include "server/stderr_log.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

/// Exit status of a command line that cannot be used.
constexpr int kUsageExit = 2;

/// Where the server meets its fleet; `url` empty when it serves alone.
struct FleetOptions {
    std::string url;
    std::string advertise;
    std::string serverId;
    double ttlSeconds = 3.0;
    std::string keyFile;
    std::string passwordFile;
    std::optional<double> drainAfterSeconds;
};

std::unique_ptr<rooms::Directory> MakeDirectory(const FleetOptions& fleet, std::function<void(std::string_view)> log) {
    if (fleet.url.empty()) return nullptr;
    rooms::RedisDirectoryOptions options;
    options.url = fleet.url;
    options.advertise = fleet.advertise;
    options.serverId = fleet.serverId.empty() ? fleet.advertise : fleet.serverId;
    options.ttlSeconds = fleet.ttlSeconds;
    options.keyFile = fleet.keyFile;
    options.passwordFile = fleet.passwordFile;
    options.log = std::move(log);
    return std::make_unique<rooms::RedisDirectory>(std::move(options));
}

}  // namespace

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
    FleetOptions fleet;
    CLI::Option* directory = app.add_option("--directory", fleet.url,
                                            "redis://[USER[:PASSWORD]@]HOST:PORT[/DB] or unix://[USER@]/PATH[?db=DB] "
                                            "of the room directory this server shares with its fleet (default: serve "
                                            "alone)");
    CLI::Option* advertise =
        app.add_option("--advertise", fleet.advertise, "HOST:PORT where players reach this server (with --directory)");
    directory->needs(advertise);
    advertise->needs(directory);
    app.add_option("--server-id", fleet.serverId, "this server's id in the fleet (default: the advertised address)")
        ->needs(directory);
    app.add_option("--directory-ttl", fleet.ttlSeconds,
                   "seconds after which the fleet forgets a server that stopped renewing its entry")
        ->check(CLI::Range(0.3, 600.0))
        ->needs(directory);
    app.add_option("--directory-key-file", fleet.keyFile,
                   "file holding the fleet's shared key (32 bytes or more, not readable by others): entries are "
                   "signed with it and unsigned ones ignored")
        ->needs(directory);
    app.add_option("--directory-password-file", fleet.passwordFile,
                   "file holding the directory user's password (instead of one in the URL, which others may read in "
                   "the process list)")
        ->needs(directory);
    app.add_option("--redirect-load", options.redirectLoad,
                   "share of --max-peers above which new rooms go to the least loaded server of the fleet")
        ->check(CLI::Range(0.0, 1.0))
        ->needs(directory);
    app.add_option("--drain-after", fleet.drainAfterSeconds, "drain this many seconds after starting (as SIGUSR1)")
        ->check(CLI::Range(0.0, 1.0e6));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : kUsageExit;
    }
    const rooms::StderrLog log = rooms::StderrLog::ForThisProcess();
    using Priority = rooms::StderrLog::Priority;
    options.log = [&log](std::string_view line) { log.Write(Priority::Info, line); };

    // The signals are taken synchronously between services, so no handler and no shared flag are needed.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before the directory's thread starts, which inherits it

    std::unique_ptr<rooms::Directory> fleetDirectory;
    try {
        fleetDirectory = MakeDirectory(fleet, options.log);
    } catch (const std::invalid_argument& e) {
        log.Write(Priority::Error, e.what());
        return kUsageExit;
    }

    try {
        rooms::RoomServer server(options, std::move(fleetDirectory));
        log.Write(Priority::Info, "listening on UDP port " + std::to_string(server.Port()));
        const timespec noWait{0, 0};
        bool draining = false;
        while (true) {
            const int signal = sigtimedwait(&signals, nullptr, &noWait);
            if (signal == SIGINT || signal == SIGTERM) break;
            const bool drainDue = fleet.drainAfterSeconds && server.Now() >= *fleet.drainAfterSeconds;
            if (!draining && (signal == SIGUSR1 || drainDue)) {
                log.Write(Priority::Info, "draining: no new rooms; stopping once the last room has ended");
                server.Drain();
                draining = true;
            }
            if (draining && server.Drained()) {
                log.Write(Priority::Info, "drained");
                break;
            }
            (void)server.Serve(rooms::kIdleWaitSeconds);
        }
        log.Write(Priority::Info, "shutting down");
        server.Shutdown();
    } catch (const std::exception& e) {
        log.Write(Priority::Error, e.what());
        return 1;
    }
    return 0;
}
