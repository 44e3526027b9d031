// room_load: a load generator for runfire-rooms on loopback.
//
// Starts one built server with its default limits (or `--servers N`, each on a core of its own with --server-cores,
// with --directory sharing a redis-server started for the run), fills each with two-member rooms of RoomClients
// spread over the loopback addresses 127.0.0.2, 127.0.0.3, … (as players behind different addresses; both members
// of a room on the same server) and has every client send synchronisation states and remote calls for a while:
// either a fixed mix (states and calls at set rates) or the duel's (per 60 Hz frame: the match timer's call; states
// at NetworkTransform's send rate; buffered shots at a weapon's rate). Meanwhile a few pairs per server make, fill
// and leave listed rooms, and a few lobby-only clients count the room lists they get. Reports, per server and in
// total, the server process's CPU share of one core (from /proc/<pid>/stat), the relay latency of synchronisation
// states (the sender's steady clock travels in the state's time field; sender and receiver live in this process),
// what went missing, and the lobby's traffic. With --websocket the room clients speak WebSocket to each server's
// WebSocket port (the lobby's clients stay on ENet), to compare the server's cost per transport.
//
// The clients are spread over worker threads; each RoomClient is only ever touched by one thread at a time (set-up
// runs on the main thread before the workers start, results are read after they end; the lobby's clients stay on
// the main thread).
#include "platform/core/runtime.h"
#include "platform/net/network_transform.h"
#include "platform/net/network_view.h"
#include "platform/net/room_client.h"
#include "support/launch/launch.h"

#include "load_fleet.h"
#include "lobby_load.h"
#include "proc_stats.h"
#include "websocket_transport.h"
#include <CLI/CLI.hpp>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

double Seconds() {
    return std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
}

// The duel's own rates: a frame loop at 60 Hz whose match timer sends its call in every frame, and the pistol, which
// shoots in the frame after its one-second wait has run down (so every 61st frame while the fire button is held).
// The rifle shoots in every frame the button is held: `--shot-rate 60`.
constexpr double kDuelFrameRate = 60.0;
constexpr double kPistolShotsPerSecond = kDuelFrameRate / 61.0;
constexpr int kShotKeepSeconds = 3;  // as the game's gun sends its shots (SingleShotGun::kShotKeepSeconds)
constexpr int kTimerSceneView = 2;   // the match timer's scene view
constexpr int kAddressesFrom = 2;    // clients use 127.0.0.2 onwards

enum class Mix { Fixed, Duel };

struct Settings {
    int clients = 1000;
    double seconds = 30.0;
    int threads = 8;
    Mix mix = Mix::Fixed;
    double syncRate = 20.0;  // fixed mix; the duel's is NetworkTransform's send rate
    double rpcRate = 2.0;    // fixed mix
    double shotRate = kPistolShotsPerSecond;
    int perAddress = 32;     // clients per loopback address: the server's default limit per address
    bool websocket = false;  // the room clients speak WebSocket to the servers' WebSocket ports
    bench::FleetSettings fleet;
    std::vector<int> clientCores;  // the load generator's threads; empty: unpinned
    bench::LobbySettings lobby;
};

/// The loopback address client `index` of `clients` sends from: the clients are dealt out over as few addresses
/// as hold them at `perAddress` each, in turn, so that the clients connecting together come from different ones.
std::string ClientAddress(int index, int clients, int perAddress) {
    const int addresses = (clients + perAddress - 1) / perAddress;
    return "127.0.0." + std::to_string(kAddressesFrom + index % addresses);
}

/// Per worker thread: the latency samples of states its clients received, by server.
struct ThreadStats {
    std::vector<std::vector<float>> syncLatencyMs;
    double longestPassMs = 0.0;
    long passes = 0;
};

struct Member {
    std::unique_ptr<rt::RoomClient> client;
    int ownView = 0;
    double nextFrame = 0.0;  // duel mix: this client's next frame
    double nextSync = 0.0;
    double nextRpc = 0.0;  // the fixed mix's call, the duel's shot
    long syncSent = 0;
    std::array<double, 100> syncSentAt{};  // when the states numbered n % 100 left (their x is n % 100 tenths)
    long syncReceived = 0;
    long rpcSent = 0;  // the fixed mix's calls or the duel's shots, sent to the other member
    long rpcReceived = 0;
    long rpcOutOfOrder = 0;
    long timerSent = 0;
    long timerReceived = 0;
    long refusals = 0;                       // errors from the server (a full buffer of the room's calls)
    std::string dropped;                     // why the connection ended, empty while up
    rt::RoomClient::Traffic trafficAtStart;  // when sending began
    rt::RoomClient::Traffic trafficAtEnd;    // and when it ended
};

/// The x of the state numbered `n` (n % 100 tenths of a unit) and the number a received x stands for.
float StateX(long n) {
    return static_cast<float>(n % 100) * 0.1f;
}
size_t StateNumber(float x) {
    return static_cast<size_t>(std::lround(static_cast<double>(x) * 10.0)) % 100;
}

/// What an IPv4 and a UDP header add to every datagram, in bytes.
constexpr uint64_t kIpUdpHeaderBytes = 28;
/// What an IPv4 and a TCP header (with its timestamps) add to a segment, in bytes (the WebSocket transport counts TCP
/// segments as its datagrams).
constexpr uint64_t kIpTcpHeaderBytes = 52;

struct Room {
    int server = 0;  // both members are on the same server
    std::string name;
    Member members[2];
};

/// A room client for `member` sending from `bindAddress`, with the transports `transport` makes (empty: ENet).
std::unique_ptr<rt::RoomClient> NewClient(Member& member, const std::string& bindAddress,
                                          const rt::net::TransportFactory& transport) {
    rt::RoomClientOptions options;
    options.hostWhenNobodyAnswers = false;  // only the server under test
    options.bindAddress = bindAddress;
    options.transport = transport;
    auto client = std::make_unique<rt::RoomClient>(nullptr, options);
    rt::RoomListener listener;
    listener.disconnected = [&member](const std::string& why) { member.dropped = why.empty() ? "?" : why; };
    listener.error = [&member](int, const std::string&) { ++member.refusals; };
    listener.rpc = [&member](const rt::RpcCall& call) {
        if (call.sender == member.client->LocalActor() || call.name != "Hit") return;
        const int seq = call.args.empty() ? -1 : rt::net::AsInt(call.args[0], -1);
        if (seq != member.rpcReceived) ++member.rpcOutOfOrder;
        ++member.rpcReceived;
    };
    client->AddListener(listener);
    return client;
}

/// Polls `clients` until `done` holds or `seconds` pass; false on timeout.
bool PollUntil(const std::vector<Member*>& clients, const std::function<bool()>& done, double seconds) {
    const auto pollAll = [&] {
        for (Member* m : clients)
            m->client->Poll();
    };
    return rooms::launch::PumpUntil(pollAll, done, seconds, std::chrono::microseconds(200));
}

/// Connects, pairs and equips every client; throws when the servers do not keep up. `rooms` take turns between
/// the servers, so that each batch of connections is spread over them.
void SetUp(std::vector<Room>& rooms, const bench::LoadFleet& fleet, bool websocket) {
    std::vector<Member*> all;
    std::vector<std::string> serverOf;
    for (auto& room : rooms) {
        for (auto& m : room.members) {
            all.push_back(&m);
            serverOf.push_back(websocket ? fleet.WebSocketAddress(room.server) : fleet.Address(room.server));
        }
    }
    // A server admits a bounded number of connections in the handshake at once: connect in batches.
    const size_t batch = 32 * static_cast<size_t>(fleet.Count());
    for (size_t start = 0; start < all.size(); start += batch) {
        const size_t end = std::min(all.size(), start + batch);
        for (size_t i = start; i < end; ++i) {
            all[i]->client->SetNickname("load" + std::to_string(i));
            all[i]->client->Connect(serverOf[i], "bench");
        }
        std::vector<Member*> sofar(all.begin(), all.begin() + static_cast<long>(end));
        const bool ok = PollUntil(
            sofar,
            [&] {
                return std::all_of(all.begin() + static_cast<long>(start), all.begin() + static_cast<long>(end),
                                   [](Member* m) { return m->client->IsConnected(); });
            },
            10.0);
        if (!ok) throw std::runtime_error("clients " + std::to_string(start) + ".. did not connect");
    }
    for (auto& room : rooms)
        room.members[0].client->CreateRoom(room.name, rt::RoomOptions{false, true, 2});
    if (!PollUntil(
            all,
            [&] {
                return std::all_of(rooms.begin(), rooms.end(), [](Room& r) { return r.members[0].client->InRoom(); });
            },
            20.0))
        throw std::runtime_error("rooms were not created in time");
    for (auto& room : rooms)
        room.members[1].client->JoinRoom(room.name);
    if (!PollUntil(
            all,
            [&] {
                return std::all_of(all.begin(), all.end(), [](Member* m) { return m->client->Members().size() == 2; });
            },
            20.0))
        throw std::runtime_error("rooms were not filled in time");
    for (Member* m : all)
        m->ownView = m->client->Instantiate("NetworkTemplates/Body", {0, 0, 0}, 0.0f);
    if (!PollUntil(
            all,
            [&] {
                return std::all_of(all.begin(), all.end(), [](Member* m) { return m->client->Objects().size() == 2; });
            },
            20.0))
        throw std::runtime_error("objects were not created in time");
}

/// Gives each client the views the game's scene would have: a bare view (bound by hand, no runtime system) for each
/// member's body, whose handlers record the relay latency of the other's states and count the other's shots, and
/// the match timer's scene view. The local copy of a call runs at once on the sender's own view, as in the game;
/// only the other member's calls are counted.
void AttachViews(rt::Runtime& runtime, std::vector<Room>& rooms, std::vector<ThreadStats>& stats) {
    for (size_t r = 0; r < rooms.size(); ++r) {
        ThreadStats& thread = stats[r % stats.size()];
        for (int side = 0; side < 2; ++side) {
            Member& me = rooms[r].members[side];
            const auto fromOther = [&me](const rt::RpcCall& call) { return call.sender != me.client->LocalActor(); };
            for (const Member* owner : {&rooms[r].members[1 - side], &me}) {
                auto& body = runtime.CreateObject("body").AddComponent<rt::NetworkView>();
                body.Bind(owner->ownView, owner->client->LocalActor(), {});
                auto& samples = thread.syncLatencyMs[static_cast<size_t>(rooms[r].server)];
                // A state's time travels in milliseconds of the network clock: the latency is measured from when
                // its sender (on this thread too) sent the state of that number.
                body.OnSync([&me, &samples, owner](const rt::SyncState& state) {
                    const double sentAt = owner->syncSentAt[StateNumber(state.position.x)];
                    samples.push_back(static_cast<float>((Seconds() - sentAt) * 1000.0));
                    ++me.syncReceived;
                });
                body.OnRpc("Instantiation", [&me, fromOther](const rt::RpcCall& call) {
                    if (fromOther(call)) ++me.rpcReceived;
                });
                me.client->RegisterView(body);
            }
            auto& timer = runtime.CreateObject("timer").AddComponent<rt::NetworkView>();
            timer.Bind(kTimerSceneView, 0, {});
            timer.OnRpc("TimerRPC", [&me, fromOther](const rt::RpcCall& call) {
                if (fromOther(call)) ++me.timerReceived;
            });
            me.client->RegisterView(timer);
        }
    }
}

/// The fixed mix: states and calls on their own schedules, at the set rates.
void SendFixed(Member& m, double now, double syncPeriod, double rpcPeriod) {
    if (now >= m.nextSync) {
        rt::SyncState state;
        state.position = {StateX(m.syncSent), 1.0f};
        state.velocity = {1.0f, 0.0f};
        state.time = m.client->Time();
        m.syncSentAt[StateNumber(state.position.x)] = Seconds();
        m.client->SendSync(m.ownView, state);
        ++m.syncSent;
        m.nextSync = std::max(m.nextSync + syncPeriod, now - syncPeriod);  // no bursts after a stall
    }
    if (now >= m.nextRpc) {
        m.client->Rpc(5, "Hit", {static_cast<int>(m.rpcSent), 10}, false);
        ++m.rpcSent;
        m.nextRpc += rpcPeriod;
    }
}

/// One frame of a duel client, in the game's order: the body's state when its period has passed (at most one a
/// frame), a shot when the weapon is ready, the match timer's call with the whole seconds played.
void SendDuelFrame(Member& m, double now, double start, double syncPeriod, double shotPeriod) {
    if (now < m.nextFrame) return;
    m.nextFrame = std::max(m.nextFrame + 1.0 / kDuelFrameRate, now);  // a late frame is one frame, not a burst
    if (now >= m.nextSync) {
        rt::SyncState state;
        state.position = {StateX(m.syncSent), 1.25f};
        state.velocity = {3.0f, 0.0f};
        state.facing = 1;
        state.time = m.client->Time();
        m.syncSentAt[StateNumber(state.position.x)] = Seconds();
        m.client->SendSync(m.ownView, state);
        ++m.syncSent;
        m.nextSync = std::max(m.nextSync + syncPeriod, now);
    }
    if (now >= m.nextRpc) {
        m.client->Rpc(m.ownView, "Instantiation", {}, true, false, 0, kShotKeepSeconds);
        ++m.rpcSent;
        m.nextRpc = std::max(m.nextRpc + shotPeriod, now);
    }
    // Made every frame; the others get the latest a few times a second, with the state or by itself, unreliably.
    m.client->FrameCall(kTimerSceneView, "TimerRPC", {static_cast<int>(now - start)});
    ++m.timerSent;
}

/// The period between states: the duel's is NetworkTransform's.
double SyncPeriod(const Settings& settings) {
    return settings.mix == Mix::Duel ? 1.0 / rt::NetworkTransform{}.sendRate : 1.0 / settings.syncRate;
}

/// One worker: sends on schedule and polls its rooms until `sendUntil`, then only polls until `drainUntil`. Every
/// client is polled in every pass, so what arrives is read at once (the latency is the server's, not a frame's).
void Work(std::vector<Room*> rooms, ThreadStats& stats, const Settings& settings, double start, double sendUntil,
          double drainUntil) {
    const double syncPeriod = SyncPeriod(settings);
    const double rpcPeriod = 1.0 / (settings.mix == Mix::Duel ? settings.shotRate : settings.rpcRate);
    bool startCounted = false;
    bool endCounted = false;
    for (long pass = 0; pass < 100'000'000; ++pass) {
        const double now = Seconds();
        if (now >= drainUntil) break;
        const bool sending = now < sendUntil;
        const bool countStart = !startCounted && now >= start;
        const bool countEnd = !endCounted && !sending;
        startCounted = startCounted || countStart;
        endCounted = endCounted || countEnd;
        for (Room* room : rooms) {
            for (Member& m : room->members) {
                if (countStart) m.trafficAtStart = m.client->TrafficSoFar();
                if (countEnd) m.trafficAtEnd = m.client->TrafficSoFar();
                if (!m.dropped.empty()) continue;
                if (sending && settings.mix == Mix::Duel) SendDuelFrame(m, now, start, syncPeriod, rpcPeriod);
                if (sending && settings.mix == Mix::Fixed) SendFixed(m, now, syncPeriod, rpcPeriod);
                m.client->Poll();
            }
        }
        const double spent = Seconds() - now;
        stats.longestPassMs = std::max(stats.longestPassMs, spent * 1000.0);
        ++stats.passes;
        if (spent < 0.0001) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

double Percentile(std::vector<float>& samples, double q) {
    if (samples.empty()) return 0.0;
    const size_t k = std::min(samples.size() - 1, static_cast<size_t>(q * static_cast<double>(samples.size())));
    std::nth_element(samples.begin(), samples.begin() + static_cast<long>(k), samples.end());
    return samples[k];
}

void RaiseFileLimit(int needed) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur >= static_cast<rlim_t>(needed)) return;
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(needed));
    setrlimit(RLIMIT_NOFILE, &limit);
}

/// What one server's rooms sent and received, and what the server cost.
struct ServerTally {
    int clients = 0;
    long syncSent = 0, syncReceived = 0, rpcSent = 0, rpcReceived = 0, outOfOrder = 0;
    long timerSent = 0, timerReceived = 0, refusals = 0;
    int directions = 0, directionsShort = 0, dropped = 0;
    std::vector<float> latencies;
    double cpuSeconds = 0.0;
    long idleKiB = 0;    // resident before any client came
    long filledKiB = 0;  // resident with every room filled
    long endKiB = 0;     // resident at the end of the load
    long peakKiB = 0;
    uint64_t bytes = 0;      // the clients' UDP payload sent + received while sending
    uint64_t datagrams = 0;  // and their datagrams

    void Add(const ServerTally& other) {
        clients += other.clients;
        syncSent += other.syncSent;
        syncReceived += other.syncReceived;
        rpcSent += other.rpcSent;
        rpcReceived += other.rpcReceived;
        outOfOrder += other.outOfOrder;
        timerSent += other.timerSent;
        timerReceived += other.timerReceived;
        refusals += other.refusals;
        directions += other.directions;
        directionsShort += other.directionsShort;
        dropped += other.dropped;
        cpuSeconds += other.cpuSeconds;
        idleKiB += other.idleKiB;
        filledKiB += other.filledKiB;
        endKiB += other.endKiB;
        peakKiB += other.peakKiB;
        bytes += other.bytes;
        datagrams += other.datagrams;
        latencies.insert(latencies.end(), other.latencies.begin(), other.latencies.end());
    }
};

/// Adds what the clients of `room` sent and received to its server's tally.
void Count(const Room& room, ServerTally& tally) {
    for (int side = 0; side < 2; ++side) {
        const Member& from = room.members[side];
        const Member& to = room.members[1 - side];
        ++tally.clients;
        tally.syncSent += from.syncSent;
        tally.syncReceived += to.syncReceived;
        tally.rpcSent += from.rpcSent;
        tally.rpcReceived += to.rpcReceived;
        tally.outOfOrder += to.rpcOutOfOrder;
        tally.timerSent += from.timerSent;
        tally.timerReceived += to.timerReceived;
        tally.refusals += from.refusals;
        tally.bytes += from.trafficAtEnd.bytesSent + from.trafficAtEnd.bytesReceived - from.trafficAtStart.bytesSent -
                       from.trafficAtStart.bytesReceived;
        tally.datagrams += from.trafficAtEnd.datagramsSent + from.trafficAtEnd.datagramsReceived -
                           from.trafficAtStart.datagramsSent - from.trafficAtStart.datagramsReceived;
        ++tally.directions;
        if (to.rpcReceived != from.rpcSent) ++tally.directionsShort;
        if (!from.dropped.empty()) {
            if (tally.dropped++ < 3) std::printf("dropped: %s\n", from.dropped.c_str());
        }
    }
}

double Share(long part, long whole) {
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

/// One line of the per-server table.
void PrintTally(const std::string& label, ServerTally& t, double seconds, uint64_t headerBytes) {
    const double clientSeconds = std::max(1.0, static_cast<double>(t.clients)) * seconds;
    const double wireBytes = static_cast<double>(t.bytes + headerBytes * t.datagrams);
    std::printf("%-6s %7d %6.1f%% %8.2f %8.2f %8.2f %10.3f%% %6d/%-6d %7d %8.0f %9.0f\n", label.c_str(), t.clients,
                100.0 * t.cpuSeconds / seconds, Percentile(t.latencies, 0.5), Percentile(t.latencies, 0.99),
                Percentile(t.latencies, 0.999), Share(t.syncSent - t.syncReceived, t.syncSent), t.directionsShort,
                t.directions, t.dropped, static_cast<double>(t.bytes) / clientSeconds, wireBytes / clientSeconds);
}

int Run(const Settings& settings) {
    constexpr int kLastAddress = 253;  // 127.0.0.253; the lobby's clients send from 127.0.0.254
    const int perServer = settings.clients;
    const int servers = settings.fleet.servers;
    const int addresses = (perServer + settings.perAddress - 1) / settings.perAddress;
    if (kAddressesFrom + addresses - 1 > kLastAddress)
        throw std::runtime_error("more clients than 127.0.0.2-127.0.0.253 hold at --per-address " +
                                 std::to_string(settings.perAddress));
    if (2 * settings.lobby.churnPairs + (settings.lobby.watchers + servers - 1) / servers > 32)
        throw std::runtime_error("the lobby's clients of one server must fit the 32 one address may hold");
    RaiseFileLimit(perServer * servers + 512);
    // The servers and the redis-server are started from here and so begin on these cores too; each server is then
    // pinned to its own.
    if (!settings.clientCores.empty()) bench::PinThisThread(settings.clientCores);
    bench::FleetSettings fleetSettings = settings.fleet;
    fleetSettings.websocket = settings.websocket;
    const size_t needed = static_cast<size_t>(perServer + 2 * settings.lobby.churnPairs +
                                              (settings.lobby.watchers + servers - 1) / servers + 32);
    constexpr size_t kDefaultPeers = 1024;  // the server's own default: kept while the clients fit
    if (needed > kDefaultPeers) fleetSettings.maxPeers = std::min<size_t>(4095, needed);
    bench::LoadFleet fleet(fleetSettings);
    std::vector<std::string> serverAddresses;
    std::vector<ServerTally> tallies(static_cast<size_t>(servers));
    for (int s = 0; s < servers; ++s) {
        serverAddresses.push_back(fleet.Address(s));
        tallies[static_cast<size_t>(s)].idleKiB = bench::ResidentKiB(fleet.Pid(s));
    }

    const auto folder = std::filesystem::temp_directory_path() / ("room_load_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "content");
    rt::RuntimeOptions runtimeOptions;
    runtimeOptions.contentDir = folder / "content";
    runtimeOptions.dataDir = folder / "data";
    std::vector<Room> rooms(static_cast<size_t>(servers * (perServer / 2)));
    std::vector<ThreadStats> stats(static_cast<size_t>(std::max(1, settings.threads)));
    for (auto& s : stats)
        s.syncLatencyMs.resize(static_cast<size_t>(servers));
    int exitCode = 0;
    {
        rt::Runtime runtime(runtimeOptions);  // holds the bare network views; never runs a frame
        // WebSocket transports share a network context per factory: one factory for each worker thread's rooms.
        std::vector<rt::net::TransportFactory> transports(stats.size());
        if (settings.websocket) {
            for (auto& factory : transports)
                factory = rt::net::WebSocketTransports({});
        }
        for (size_t r = 0; r < rooms.size(); ++r) {
            Room& room = rooms[r];
            room.server = static_cast<int>(r % static_cast<size_t>(servers));
            const int onServer = static_cast<int>(r / static_cast<size_t>(servers));  // the room's number there
            room.name = "load-" + std::to_string(room.server) + "-" + std::to_string(onServer);
            for (int side = 0; side < 2; ++side)
                room.members[side].client =
                    NewClient(room.members[side], ClientAddress(2 * onServer + side, perServer, settings.perAddress),
                              transports[r % transports.size()]);
        }
        bench::LobbyLoad lobby(settings.lobby, serverAddresses);
        const double setUpStart = Seconds();
        SetUp(rooms, fleet, settings.websocket);
        AttachViews(runtime, rooms, stats);
        lobby.Connect(10.0);
        for (int s = 0; s < servers; ++s)
            tallies[static_cast<size_t>(s)].filledKiB = bench::ResidentKiB(fleet.Pid(s));
        std::printf(
            "set-up: %d server%s%s, %zu rooms, %zu clients (%d a server from %d loopback addresses) in %.1f s\n",
            servers, servers == 1 ? "" : "s", fleet.DirectoryUrl().empty() ? "" : " sharing a directory", rooms.size(),
            rooms.size() * 2, perServer, addresses, Seconds() - setUpStart);
        const bool duel = settings.mix == Mix::Duel;
        if (duel) {
            std::printf(
                "duel mix per client: a timer call every frame at %.0f Hz, %.0f states/s, %.2f buffered shots/s\n",
                kDuelFrameRate, 1.0 / SyncPeriod(settings), settings.shotRate);
        } else {
            std::printf("fixed mix per client: %.0f states/s, %.1f calls/s\n", settings.syncRate, settings.rpcRate);
        }
        std::printf("lobby: %d pairs a server make, fill and leave %.1f listed rooms a second; %d lobby-only clients\n",
                    settings.lobby.churnPairs, settings.lobby.churnPerSecond, settings.lobby.watchers);

        std::mt19937 random(7);
        std::uniform_real_distribution<double> phase(0.0, 1.0);
        const double start = Seconds() + 0.2;
        const double rpcPeriod = 1.0 / (duel ? settings.shotRate : settings.rpcRate);
        for (auto& room : rooms) {
            for (auto& m : room.members) {
                m.nextFrame = start + phase(random) / kDuelFrameRate;
                m.nextSync = start + phase(random) * SyncPeriod(settings);
                m.nextRpc = start + phase(random) * rpcPeriod;
            }
        }
        const double sendUntil = start + settings.seconds;
        const double drainUntil = sendUntil + 1.0;
        std::vector<double> cpuBefore;
        for (int s = 0; s < servers; ++s)
            cpuBefore.push_back(bench::CpuSeconds(fleet.Pid(s)));
        const pid_t redisPid = fleet.DirectoryPid();
        const double redisCpuBefore = redisPid > 0 ? bench::CpuSeconds(redisPid) : 0.0;
        double redisCpu = 0.0;
        const double wallBefore = Seconds();
        double wall = 0.0;
        {
            std::vector<std::jthread> workers;
            for (size_t t = 0; t < stats.size(); ++t) {
                std::vector<Room*> mine;
                for (size_t r = t; r < rooms.size(); r += stats.size())
                    mine.push_back(&rooms[r]);
                workers.emplace_back(Work, std::move(mine), std::ref(stats[t]), std::cref(settings), start, sendUntil,
                                     drainUntil);
            }
            // The lobby's clients live on this thread: polled every millisecond until the workers end.
            bool measuring = false;
            bool measured = false;
            for (long pass = 0; pass < 100'000'000; ++pass) {
                const double now = Seconds();
                if (now >= drainUntil) break;
                if (!measuring && !measured && now >= start) {
                    lobby.StartMeasuring(now);
                    measuring = true;
                }
                if (measuring && now >= sendUntil) {
                    wall = now - wallBefore;
                    for (int s = 0; s < servers; ++s) {
                        auto& tally = tallies[static_cast<size_t>(s)];
                        tally.cpuSeconds = bench::CpuSeconds(fleet.Pid(s)) - cpuBefore[static_cast<size_t>(s)];
                        tally.endKiB = bench::ResidentKiB(fleet.Pid(s));
                        tally.peakKiB = bench::PeakResidentKiB(fleet.Pid(s));
                    }
                    if (redisPid > 0) redisCpu = bench::CpuSeconds(redisPid) - redisCpuBefore;
                    lobby.StopMeasuring(now);
                    measuring = false;
                    measured = true;
                }
                lobby.Poll(now);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }  // the workers drain for a second and end

        double longestPass = 0.0;
        long passes = 0;
        for (auto& s : stats) {
            for (int server = 0; server < servers; ++server) {
                auto& from = s.syncLatencyMs[static_cast<size_t>(server)];
                auto& to = tallies[static_cast<size_t>(server)].latencies;
                to.insert(to.end(), from.begin(), from.end());
            }
            longestPass = std::max(longestPass, s.longestPassMs);
            passes += s.passes;
        }
        for (const auto& room : rooms)
            Count(room, tallies[static_cast<size_t>(room.server)]);
        ServerTally total;
        for (auto& tally : tallies)
            total.Add(tally);
        const uint64_t headerBytes = settings.websocket ? kIpTcpHeaderBytes : kIpUdpHeaderBytes;

        std::printf(
            "over %.1f s (server CPU as a share of one core; relay latency of states, ms; %s short: "
            "reliable directions that lost some; B/s: a client's %s sent + received a second, and with "
            "the IP and %s headers):\n",
            wall, duel ? "shots" : "calls", settings.websocket ? "TCP payload" : "UDP payload",
            settings.websocket ? "TCP (per segment)" : "UDP");
        std::printf("%-6s %7s %7s %8s %8s %8s %11s %13s %7s %8s %9s\n", "server", "clients", "CPU", "p50", "p99",
                    "p99.9", "states lost", "short", "dropped", "B/s", "wire B/s");
        for (int s = 0; s < servers; ++s)
            PrintTally(std::to_string(s), tallies[static_cast<size_t>(s)], wall, headerBytes);
        if (servers > 1) PrintTally("all", total, wall, headerBytes);
        if (redisPid > 0) std::printf("redis-server CPU: %.1f%% of one core\n", 100.0 * redisCpu / wall);
        for (int s = 0; s < servers; ++s) {
            const auto& t = tallies[static_cast<size_t>(s)];
            const long filled = static_cast<long>(perServer / 2);
            std::printf(
                "server %d memory: %.1f MiB idle, %.1f MiB with %ld rooms of 2 (%.1f KiB a room), %.1f MiB after "
                "the load (%.1f KiB a room), peak %.1f MiB\n",
                s, static_cast<double>(t.idleKiB) / 1024.0, static_cast<double>(t.filledKiB) / 1024.0, filled,
                filled ? static_cast<double>(t.filledKiB - t.idleKiB) / static_cast<double>(filled) : 0.0,
                static_cast<double>(t.endKiB) / 1024.0,
                filled ? static_cast<double>(t.endKiB - t.idleKiB) / static_cast<double>(filled) : 0.0,
                static_cast<double>(t.peakKiB) / 1024.0);
        }
        std::printf("sync states: %ld sent, %ld received; %s: %ld sent, %ld received, %ld out of order\n",
                    total.syncSent, total.syncReceived, duel ? "shots (buffered calls)" : "remote calls", total.rpcSent,
                    total.rpcReceived, duel ? 0L : total.outOfOrder);
        if (duel) {
            // Only the latest timer call goes out, a few times a second: what arrives is counted, not what is lost.
            const double clientSeconds = static_cast<double>(total.clients) * settings.seconds;
            std::printf(
                "timer calls: %ld made (%.1f a client a second), %ld received (%.1f a client a second); %ld "
                "refusals from the servers\n",
                total.timerSent, static_cast<double>(total.timerSent) / clientSeconds, total.timerReceived,
                static_cast<double>(total.timerReceived) / clientSeconds, total.refusals);
        }
        for (const auto& w : lobby.Watchers())
            std::printf(
                "lobby-only client on server %d: %.2f room lists/s (%.1f listings/s), %.0f B/s received, "
                "%zu rooms on its list at the end\n",
                w.server, w.listsPerSecond, w.listingsPerSecond, w.bytesPerSecond, w.roomsListed);
        std::printf("lobby rooms: %ld made and filled, %ld cycles short or refused\n", lobby.FilledRooms(),
                    lobby.Shortfalls());
        std::printf("load generator: longest pass over a thread's clients %.2f ms, %.0f passes/s per thread\n",
                    longestPass,
                    static_cast<double>(passes) / (settings.seconds + 1.0) / static_cast<double>(stats.size()));
        if (total.directionsShort > 0 || total.dropped > 0) exitCode = 2;
        for (auto& room : rooms) {
            for (auto& m : room.members)
                m.client.reset();  // goodbyes go out before the views and the runtime end
        }
    }
    fleet.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"room_load: many two-member rooms against runfire-rooms processes on loopback"};
    Settings settings;
    app.add_option("--clients", settings.clients, "clients a server, two per room")->check(CLI::Range(2, 4000));
    app.add_option("--seconds", settings.seconds, "length of the measured phase")->check(CLI::Range(1.0, 600.0));
    app.add_option("--threads", settings.threads, "worker threads polling the clients")->check(CLI::Range(1, 64));
    app.add_option("--mix", settings.mix, "fixed: states and calls at the set rates; duel: the duel's traffic")
        ->transform(CLI::CheckedTransformer(std::map<std::string, Mix>{{"fixed", Mix::Fixed}, {"duel", Mix::Duel}}));
    app.add_option("--sync-rate", settings.syncRate, "fixed mix: synchronisation states per client per second")
        ->check(CLI::Range(1.0, 100.0));
    app.add_option("--rpc-rate", settings.rpcRate, "fixed mix: remote calls per client per second")
        ->check(CLI::Range(0.1, 50.0));
    app.add_option("--shot-rate", settings.shotRate,
                   "duel mix: shots per client per second (the pistol's default, 60 the rifle's)")
        ->check(CLI::Range(0.1, 60.0));
    app.add_option("--per-address", settings.perAddress, "clients per loopback address (from 127.0.0.2)")
        ->check(CLI::Range(1, 4095));
    app.add_option("--server", settings.fleet.binary, "the runfire-rooms executable")->check(CLI::ExistingFile);
    app.add_flag("--websocket", settings.websocket,
                 "the room clients speak WebSocket (ws://) to each server's WebSocket port; the lobby's stay on ENet");
    app.add_option("--servers", settings.fleet.servers, "runfire-rooms processes, each with --clients of its own")
        ->check(CLI::Range(1, 16));
    std::string serverCores;
    std::string clientCores;
    app.add_option("--server-cores", serverCores, "processors for the servers, one each in turn (as 8-11)");
    app.add_option("--client-cores", clientCores, "processors the load generator's threads share (as 12-14)");
    app.add_flag("--directory", settings.fleet.directory,
                 "the servers share a room directory in a redis-server started on a free TCP port");
    app.add_option("--lobby-clients", settings.lobby.watchers, "lobby-only clients, dealt out over the servers")
        ->check(CLI::Range(0, 16));
    app.add_option("--churn-pairs", settings.lobby.churnPairs, "pairs a server that make, fill and leave rooms")
        ->check(CLI::Range(0, 12));
    app.add_option("--churn-rate", settings.lobby.churnPerSecond, "listed rooms a server made and left a second")
        ->check(CLI::Range(0.1, 100.0));
    CLI11_PARSE(app, argc, argv);
    settings.clients -= settings.clients % 2;
    try {
        if (!serverCores.empty()) settings.fleet.serverCores = bench::ParseCores(serverCores);
        if (!clientCores.empty()) settings.clientCores = bench::ParseCores(clientCores);
        return Run(settings);
    } catch (const std::exception& e) {
        std::cerr << "room_load: " << e.what() << '\n';
        return 1;
    }
}
