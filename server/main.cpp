// runfire-rooms: the room service's server. Serves until SIGINT or SIGTERM, then says goodbye to every peer and
// exits 0. With --directory it is one server of a fleet sharing a Redis room directory; SIGUSR1 (or --drain-after)
// drains it: it takes no new rooms and exits 0 once its last room has ended. SIGHUP changes nothing and says so.
// With --websocket it also serves the rooms over WebSocket (wss:// with --websocket-cert and --websocket-key) for
// browsers, on the same thread. Logs to standard error, in the journal's format when run as a systemd service, and
// tells systemd when it is ready (a Type=notify service) and that its loop is alive (the watchdog). --metrics
// serves its figures over HTTP; --probe checks another server instead of serving.
#include "server/bind_address.h"
#include "server/fleet_json.h"
#include "server/metrics_endpoint.h"
#include "server/metrics_text.h"
#include "server/probe.h"
#include "server/redis_directory.h"
#include "server/redis_url.h"
#include "server/room_server.h"
#include "server/server_key_file.h"
#include "server/service_manager.h"
#include "server/stderr_log.h"
#include "server/websocket_host.h"

#include <CLI/CLI.hpp>
#include <sys/resource.h>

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
    std::string advertiseWebSocket;
    std::string serverId;
    double ttlSeconds = 3.0;
    std::optional<double> drainAfterSeconds;
};

/// The WebSocket side; `address` empty when it is off.
struct WebSocketSettings {
    std::string address;
    std::string certificateFile;
    std::string keyFile;
    std::vector<std::string> origins;
};

/// What the operator's tools use, and the server's own key.
struct OperatorOptions {
    std::string keyFile;
    std::string metricsAddress;
    std::string probeAddress;
    double probeSeconds = 2.0;
};

void AddServerOptions(CLI::App& app, rooms::ServerOptions& options) {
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
}

void AddFleetOptions(CLI::App& app, FleetOptions& fleet, rooms::ServerOptions& options) {
    CLI::Option* directory =
        app.add_option("--directory", fleet.url,
                       "redis://[USER@]HOST:PORT[/DB] or unix://[USER@]/PATH[?db=DB] of the room directory this "
                       "server shares with its fleet (default: serve alone)");
    app.add_option("--directory-key-file", fleet.keyFile,
                   "file of the fleet's shared key (64 hex digits), the same on every server of the fleet")
        ->capture_default_str()
        ->needs(directory);
    app.add_option("--directory-password-file", fleet.passwordFile,
                   "file of the password for Redis (kept off the command line, where ps shows it)")
        ->needs(directory);
    CLI::Option* advertise =
        app.add_option("--advertise", fleet.advertise, "HOST:PORT where players reach this server (with --directory)");
    directory->needs(advertise);
    advertise->needs(directory);
    app.add_option("--advertise-websocket", fleet.advertiseWebSocket,
                   "ws://HOST:PORT/ or wss://HOST:PORT/ where browsers reach this server (with --directory and "
                   "--websocket; default: the --advertise host at the --websocket port)")
        ->needs(directory);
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
}

void AddWebSocketOptions(CLI::App& app, WebSocketSettings& websocket) {
    CLI::Option* on = app.add_option("--websocket", websocket.address,
                                     "ADDRESS:PORT (TCP, IPv4) where the rooms are also served over WebSocket, for "
                                     "browsers (default: off)");
    CLI::Option* cert = app.add_option("--websocket-cert", websocket.certificateFile,
                                       "PEM file of the certificate (chain) for wss:// (default: plain ws://)")
                            ->needs(on);
    CLI::Option* key =
        app.add_option("--websocket-key", websocket.keyFile, "PEM file of the certificate's private key")->needs(on);
    cert->needs(key);
    key->needs(cert);
    app.add_option("--websocket-origin", websocket.origins,
                   "an Origin (scheme://host[:port]) whose pages may connect, repeatable; * for any (default: pages "
                   "of the host the socket is reached at)")
        ->needs(on);
}

void AddOperatorOptions(CLI::App& app, OperatorOptions& operation) {
    app.add_option("--key-file", operation.keyFile,
                   "the server's key pair, which clients may pin (made when missing; default: a new key each run)");
    app.add_option("--metrics", operation.metricsAddress,
                   "ADDRESS:PORT (TCP) where GET /metrics serves this server's figures (default: off)");
    app.add_option("--probe", operation.probeAddress,
                   "check the server at HOST:PORT instead of serving: exit 0 when it answers a ping in time");
    app.add_option("--probe-timeout", operation.probeSeconds, "seconds the probe waits for an answer")
        ->check(CLI::Range(0.1, 60.0));
}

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

/// The WebSocket host the settings ask for, or nullptr when it is off; throws std::invalid_argument for a malformed
/// address and std::runtime_error when it cannot listen.
std::unique_ptr<rooms::StreamHost> MakeWebSocketHost(const WebSocketSettings& websocket,
                                                     const rooms::ServerOptions& server) {
    if (websocket.address.empty()) return nullptr;
    const rooms::ListenAddress place = rooms::SplitListenAddress(websocket.address, "--websocket");
    rooms::WebSocketOptions options;
    options.bindAddress = rooms::ResolveBindAddress(place.host, "--websocket");
    options.port = place.port;
    options.certificateFile = websocket.certificateFile;
    options.keyFile = websocket.keyFile;
    options.origins = websocket.origins;
    options.peerTimeoutMs = server.peerTimeoutMs;
    options.log = server.log;
    // Each session is a descriptor: the soft limit's usual 1,024 would refuse players long before --max-peers.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        (void)setrlimit(RLIMIT_NOFILE, &files);
    }
    return rooms::MakeWebSocketHost(std::move(options));
}

/// The WebSocket URL the fleet tells browsers: the one given, else the advertised host at the WebSocket's port.
std::string AdvertisedWebSocket(const FleetOptions& fleet, const rooms::StreamHost* websocket) {
    if (!websocket || fleet.url.empty()) return {};
    if (!fleet.advertiseWebSocket.empty()) return fleet.advertiseWebSocket;
    const std::string host = fleet.advertise.substr(0, fleet.advertise.rfind(':'));
    return std::string(websocket->Scheme()) + "://" + host + ":" + std::to_string(websocket->Port()) + "/";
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

/// What the serving loop needs besides the server.
struct Service {
    const rooms::StderrLog& log;
    const rooms::ServerOptions& options;
    const FleetOptions& fleet;
    const rooms::Directory* fleetView;  // the server owns it; read for readiness and figures
    rooms::MetricsEndpoint* metrics;
    std::string metricsAddress;
    sigset_t signals;
};

/// Serves until a signal ends it or a drain finishes.
void ServeUntilStopped(rooms::RoomServer& server, Service& how) {
    using Priority = rooms::LogPriority;
    std::string listening = "listening on UDP port " + std::to_string(server.Port());
    if (server.StreamPort() != 0) listening += " and TCP port " + std::to_string(server.StreamPort()) + " (WebSocket)";
    // The public half only: what players give with the address (HOST:PORT#KEY) to pin this server.
    how.log.Write(Priority::Info, "public key " + rt::net::wire::KeyText(server.PublicKey()));
    how.log.Write(Priority::Info, listening);
    if (how.metrics) how.log.Write(Priority::Info, "figures on http://" + how.metricsAddress + "/metrics");
    rooms::ServiceManager service;
    const timespec noWait{0, 0};
    bool draining = false;
    rooms::LoopFigures loop;
    while (true) {
        const int signal = sigtimedwait(&how.signals, nullptr, &noWait);
        if (signal == SIGINT || signal == SIGTERM) break;
        if (signal == SIGHUP)
            how.log.Write(Priority::Notice,
                          "SIGHUP: nothing to reload; settings change with a restart (a drain "
                          "first keeps the matches)");
        const bool drainDue = how.fleet.drainAfterSeconds && server.Now() >= *how.fleet.drainAfterSeconds;
        if (!draining && (signal == SIGUSR1 || drainDue)) {
            how.log.Write(Priority::Notice, "draining: no new rooms; stopping once the last room has ended");
            service.Status("draining");
            server.Drain();
            draining = true;
        }
        if (draining && server.Drained()) {
            how.log.Write(Priority::Notice, "drained");
            break;
        }
        // Ready for systemd once it serves: alone at once, in a fleet once it has registered.
        if (!how.fleetView || how.fleetView->Available()) service.Ready(listening);
        service.Alive(server.Now());
        const double passStart = server.Now();
        (void)server.Serve(rooms::kIdleWaitSeconds);
        loop.Add(server.Now() - passStart);
        if (how.metrics)
            how.metrics->Serve(
                [&] { return rooms::MetricsText(Snapshot(server, how.options, draining, how.fleetView, loop)); });
    }
    service.Stopping();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"runfire-rooms: lobby and rooms for Runfire's online duel"};
    app.set_version_flag("--version", std::string("runfire-rooms ") + RUNFIRE_VERSION,
                         "Show the name and version and exit");
    rooms::ServerOptions options;
    FleetOptions fleet;
    WebSocketSettings websocket;
    OperatorOptions operation;
    AddServerOptions(app, options);
    AddFleetOptions(app, fleet, options);
    AddWebSocketOptions(app, websocket);
    AddOperatorOptions(app, operation);
    const rooms::StderrLog log = rooms::StderrLog::ForThisProcess();
    using Priority = rooms::LogPriority;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        log.Write(Priority::Error, std::string(e.what()) + " (see runfire-rooms --help)");
        return kUsageExit;
    }
    if (!operation.probeAddress.empty())
        return rooms::Probe(operation.probeAddress, operation.probeSeconds, RUNFIRE_VERSION);
    if (!fleet.advertiseWebSocket.empty() && websocket.address.empty()) {
        log.Write(Priority::Error, "--advertise-websocket needs --websocket (see runfire-rooms --help)");
        return kUsageExit;
    }
    options.log = [&log](Priority priority, std::string_view line) { log.Write(priority, line); };

    // The signals are taken synchronously between services, so no handler and no shared flag are needed.
    Service how{log, options, fleet, nullptr, nullptr, operation.metricsAddress, {}};
    sigemptyset(&how.signals);
    for (const int signal : {SIGINT, SIGTERM, SIGUSR1, SIGHUP})
        sigaddset(&how.signals, signal);
    pthread_sigmask(SIG_BLOCK, &how.signals, nullptr);  // before the directory's thread starts, which inherits it

    std::unique_ptr<rooms::Directory> fleetDirectory;
    std::unique_ptr<rooms::MetricsEndpoint> metrics;
    std::unique_ptr<rooms::StreamHost> streams;
    try {
        options.bindAddress = rooms::ResolveBindAddress(options.bindAddress);
        if (!operation.keyFile.empty()) options.key = rooms::LoadOrMakeServerKey(operation.keyFile);
        streams = MakeWebSocketHost(websocket, options);
        options.advertiseWebSocket = AdvertisedWebSocket(fleet, streams.get());
        if (!options.advertiseWebSocket.empty() && !rooms::IsWebSocketUrl(options.advertiseWebSocket))
            throw std::invalid_argument("--advertise-websocket " + options.advertiseWebSocket +
                                        ": expected ws://HOST:PORT/ or wss://HOST:PORT/");
        fleetDirectory = MakeDirectory(fleet, options.log);
        if (!operation.metricsAddress.empty())
            metrics = std::make_unique<rooms::MetricsEndpoint>(operation.metricsAddress);
    } catch (const std::invalid_argument& e) {
        log.Write(Priority::Error, e.what());
        return kUsageExit;
    } catch (const std::runtime_error& e) {
        log.Write(Priority::Error, e.what());
        return 1;
    }
    how.fleetView = fleetDirectory.get();
    how.metrics = metrics.get();

    try {
        rooms::RoomServer server(options, std::move(fleetDirectory), std::move(streams));
        ServeUntilStopped(server, how);
        log.Write(Priority::Info, "shutting down");
        server.Shutdown();
    } catch (const std::exception& e) {
        log.Write(Priority::Error, e.what());
        return 1;
    }
    return 0;
}
