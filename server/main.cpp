// runfire-rooms: the room service's server. Serves until SIGINT or SIGTERM, then says goodbye to every peer and
// exits 0. With --directory it is one server of a fleet sharing a Redis room directory; SIGUSR1 (or --drain-after)
// drains it: it takes no new rooms and exits 0 once its last room has ended. SIGHUP changes nothing and says so.
// Logs to standard error, in the journal's format when run as a systemd service, and tells systemd when it is
// ready (a Type=notify service) and that its loop is alive (the watchdog). --metrics serves its figures over HTTP;
// --probe checks another server instead of serving.
#include "server/bind_address.h"
#include "server/metrics_endpoint.h"
#include "server/metrics_text.h"
#include "server/probe.h"
#include "server/redis_directory.h"
#include "server/redis_url.h"
#include "server/room_server.h"
#include "server/server_key_file.h"
#include "server/service_manager.h"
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
    std::string keyFile = RUNFIRE_ROOMS_KEY_FILE;
    std::string passwordFile;
    std::string advertise;
    std::string serverId;
    double ttlSeconds = 3.0;
    std::optional<double> drainAfterSeconds;
};

std::unique_ptr<rooms::Directory> MakeDirectory(const FleetOptions& fleet, rooms::LogSink log) {
    if (fleet.url.empty()) return nullptr;
    rooms::RedisDirectoryOptions options;
    options.url = fleet.url;
    options.keyFile = fleet.keyFile;
    options.passwordFile = fleet.passwordFile;
    options.advertise = fleet.advertise;
    options.serverId = fleet.serverId.empty() ? fleet.advertise : fleet.serverId;
    options.ttlSeconds = fleet.ttlSeconds;
    if (!rooms::ParseRedisUrl(fleet.url).password.empty())
        log(rooms::LogPriority::Warning,
            "the directory URL carries a password, which ps shows to every user: put it in a file named by "
            "--directory-password-file instead");
    options.log = std::move(log);
    return std::make_unique<rooms::RedisDirectory>(std::move(options));
}

/// The figures of `server` for a scrape; `directory` (not owned) is the server's fleet directory, or nullptr.
rooms::MetricsSnapshot Snapshot(const rooms::RoomServer& server, const rooms::ServerOptions& options, bool draining,
                                const rooms::Directory* directory, rooms::LoopFigures& loop) {
    rooms::MetricsSnapshot snapshot;
    snapshot.peers = server.PeerCount();
    snapshot.lobbyPeers = server.LobbyCount();
    snapshot.rooms = server.RoomCount();
    snapshot.maxPeers = options.maxPeers;
    snapshot.draining = draining;
    snapshot.figures = server.Figures();
    snapshot.loop = loop;
    loop.longestSeconds = 0.0;  // the longest pass since the last scrape
    if (directory)
        snapshot.directory =
            rooms::DirectoryFigures{directory->Available(), directory->LatencySeconds(), directory->Fleet()};
    return snapshot;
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
    CLI::Option* directory =
        app.add_option("--directory", fleet.url,
                       "redis://[USER@]HOST:PORT[/DB] or unix://[USER@]/PATH[?db=DB] of the room directory this "
                       "server shares with its fleet (default: serve alone)");
    app.add_option("--directory-key-file", fleet.keyFile,
                   "file of the fleet's shared key (64 hex digits), the same on every server of the fleet")
        ->capture_default_str()
        ->needs(directory);
    std::string keyFile;
    app.add_option("--key-file", keyFile,
                   "the server's key pair, which clients may pin (made when missing; default: a new key each run)");
    app.add_option("--directory-password-file", fleet.passwordFile,
                   "file of the password for Redis (kept off the command line, where ps shows it)")
        ->needs(directory);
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
    app.add_option("--redirect-load", options.redirectLoad,
                   "share of --max-peers above which new rooms go to the least loaded server of the fleet")
        ->check(CLI::Range(0.0, 1.0))
        ->needs(directory);
    app.add_option("--drain-after", fleet.drainAfterSeconds, "drain this many seconds after starting (as SIGUSR1)")
        ->check(CLI::Range(0.0, 1.0e6));
    std::string metricsAddress;
    app.add_option("--metrics", metricsAddress,
                   "ADDRESS:PORT (TCP) where GET /metrics serves this server's figures (default: off)");
    std::string probeAddress;
    double probeSeconds = 2.0;
    app.add_option("--probe", probeAddress,
                   "check the server at HOST:PORT instead of serving: exit 0 when it answers a ping in time");
    app.add_option("--probe-timeout", probeSeconds, "seconds the probe waits for an answer")
        ->check(CLI::Range(0.1, 60.0));
    const rooms::StderrLog log = rooms::StderrLog::ForThisProcess();
    using Priority = rooms::LogPriority;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        log.Write(Priority::Error, std::string(e.what()) + " (see runfire-rooms --help)");
        return kUsageExit;
    }
    if (!probeAddress.empty()) return rooms::Probe(probeAddress, probeSeconds, RUNFIRE_VERSION);
    try {
        options.bindAddress = rooms::ResolveBindAddress(options.bindAddress);
    } catch (const std::invalid_argument& e) {
        log.Write(Priority::Error, e.what());
        return kUsageExit;
    }
    options.log = [&log](Priority priority, std::string_view line) { log.Write(priority, line); };

    // The signals are taken synchronously between services, so no handler and no shared flag are needed.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before the directory's thread starts, which inherits it

    std::unique_ptr<rooms::Directory> fleetDirectory;
    std::unique_ptr<rooms::MetricsEndpoint> metrics;
    try {
        if (!keyFile.empty()) options.key = rooms::LoadOrMakeServerKey(keyFile);
        fleetDirectory = MakeDirectory(fleet, options.log);
        if (!metricsAddress.empty()) metrics = std::make_unique<rooms::MetricsEndpoint>(metricsAddress);
    } catch (const std::invalid_argument& e) {
        log.Write(Priority::Error, e.what());
        return kUsageExit;
    } catch (const std::runtime_error& e) {
        log.Write(Priority::Error, e.what());
        return 1;
    }
    const rooms::Directory* fleetView = fleetDirectory.get();  // the server owns it; read for readiness and figures

    rooms::ServiceManager service;
    try {
        rooms::RoomServer server(options, std::move(fleetDirectory));
        const std::string listening = "listening on UDP port " + std::to_string(server.Port());
        // The public half only: what players give with the address (HOST:PORT#KEY) to pin this server.
        log.Write(Priority::Info, "public key " + rt::net::wire::KeyText(server.PublicKey()));
        log.Write(Priority::Info, listening);
        if (metrics) log.Write(Priority::Info, "figures on http://" + metricsAddress + "/metrics");
        const timespec noWait{0, 0};
        bool draining = false;
        rooms::LoopFigures loop;
        while (true) {
            const int signal = sigtimedwait(&signals, nullptr, &noWait);
            if (signal == SIGINT || signal == SIGTERM) break;
            if (signal == SIGHUP)
                log.Write(Priority::Notice,
                          "SIGHUP: nothing to reload; settings change with a restart (a drain "
                          "first keeps the matches)");
            const bool drainDue = fleet.drainAfterSeconds && server.Now() >= *fleet.drainAfterSeconds;
            if (!draining && (signal == SIGUSR1 || drainDue)) {
                log.Write(Priority::Notice, "draining: no new rooms; stopping once the last room has ended");
                service.Status("draining");
                server.Drain();
                draining = true;
            }
            if (draining && server.Drained()) {
                log.Write(Priority::Notice, "drained");
                break;
            }
            // Ready for systemd once it serves: alone at once, in a fleet once it has registered.
            if (!fleetView || fleetView->Available()) service.Ready(listening);
            service.Alive(server.Now());
            const double passStart = server.Now();
            (void)server.Serve(rooms::kIdleWaitSeconds);
            loop.Add(server.Now() - passStart);
            if (metrics)
                metrics->Serve(
                    [&] { return rooms::MetricsText(Snapshot(server, options, draining, fleetView, loop)); });
        }
        service.Stopping();
        log.Write(Priority::Info, "shutting down");
        server.Shutdown();
    } catch (const std::exception& e) {
        log.Write(Priority::Error, e.what());
        return 1;
    }
    return 0;
}
