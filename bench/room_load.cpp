// room_load: a load generator for runfire-rooms on loopback.
//
// Starts the built server with its default limits, fills it with two-member rooms of RoomClients spread over the
// loopback addresses 127.0.0.2, 127.0.0.3, … (as players behind different addresses) and has every client send
// synchronisation states and remote calls for a while: either a fixed mix (states and calls at set rates) or the
// duel's (per 60 Hz frame: the match timer's call; states at NetworkTransform's send rate; buffered shots at a
// weapon's rate). Reports the server process's CPU share of one core (from /proc/<pid>/stat), the relay latency of
// synchronisation states (the sender's steady clock travels in the state's time field; sender and receiver live in
// this process) and what went missing.
//
// The clients are spread over worker threads; each RoomClient is only ever touched by one thread at a time (set-up
// runs on the main thread before the workers start, results are read after they end).
#include "platform/core/runtime.h"
#include "platform/net/network_transform.h"
#include "platform/net/network_view.h"
#include "platform/net/room_client.h"
#include "support/launch/launch.h"

#include <CLI/CLI.hpp>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

/// utime + stime of a process, in seconds.
double CpuSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) return 0.0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/// The peak resident size of a process, in KiB (VmHWM).
long PeakResidentKiB(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

// The duel's own rates: a frame loop at 60 Hz whose match timer sends its call in every frame, and the pistol, which
// shoots in the frame after its one-second wait has run down (so every 61st frame while the fire button is held).
// The rifle shoots in every frame the button is held: `--shot-rate 60`.
constexpr double kDuelFrameRate = 60.0;
constexpr double kPistolShotsPerSecond = kDuelFrameRate / 61.0;
constexpr int kTimerSceneView = 2;  // the match timer's scene view
constexpr int kAddressesFrom = 2;   // clients use 127.0.0.2 onwards

enum class Mix { Fixed, Duel };

struct Settings {
    int clients = 1000;
    double seconds = 30.0;
    int threads = 8;
    Mix mix = Mix::Fixed;
    double syncRate = 20.0;  // fixed mix; the duel's is NetworkTransform's send rate
    double rpcRate = 2.0;    // fixed mix
    double shotRate = kPistolShotsPerSecond;
    int perAddress = 32;  // clients per loopback address: the server's default limit per address
    std::string server = rooms::launch::BuiltServerBinary();
};

/// The loopback address client `index` of `clients` sends from: the clients are dealt out over as few addresses
/// as hold them at `perAddress` each, in turn, so that the clients connecting together come from different ones.
std::string ClientAddress(int index, int clients, int perAddress) {
    const int addresses = (clients + perAddress - 1) / perAddress;
    return "127.0.0." + std::to_string(kAddressesFrom + index % addresses);
}

/// Per worker thread: the latency samples of states its clients received.
struct ThreadStats {
    std::vector<float> syncLatencyMs;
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
    long syncReceived = 0;
    long rpcSent = 0;  // the fixed mix's calls or the duel's shots, sent to the other member
    long rpcReceived = 0;
    long rpcOutOfOrder = 0;
    long timerSent = 0;
    long timerReceived = 0;
    long refusals = 0;    // errors from the server (a full buffer of the room's calls)
    std::string dropped;  // why the connection ended, empty while up
};

struct Room {
    Member members[2];
};

std::unique_ptr<rt::RoomClient> NewClient(Member& member, const std::string& bindAddress) {
    rt::RoomClientOptions options;
    options.hostWhenNobodyAnswers = false;  // only the server under test
    options.bindAddress = bindAddress;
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

/// Connects, pairs and equips every client; throws when the server does not keep up.
void SetUp(std::vector<Room>& rooms, const std::string& address) {
    std::vector<Member*> all;
    for (auto& room : rooms) {
        for (auto& m : room.members)
            all.push_back(&m);
    }
    // The server admits a bounded number of connections in the handshake at once: connect in batches.
    constexpr size_t kBatch = 32;
    for (size_t start = 0; start < all.size(); start += kBatch) {
        const size_t end = std::min(all.size(), start + kBatch);
        for (size_t i = start; i < end; ++i) {
            all[i]->client->SetNickname("load" + std::to_string(i));
            all[i]->client->Connect(address, "bench");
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
    for (size_t r = 0; r < rooms.size(); ++r)
        rooms[r].members[0].client->CreateRoom("load" + std::to_string(r), rt::RoomOptions{false, true, 2});
    if (!PollUntil(
            all,
            [&] {
                return std::all_of(rooms.begin(), rooms.end(), [](Room& r) { return r.members[0].client->InRoom(); });
            },
            20.0))
        throw std::runtime_error("rooms were not created in time");
    for (size_t r = 0; r < rooms.size(); ++r)
        rooms[r].members[1].client->JoinRoom("load" + std::to_string(r));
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
                body.OnSync([&me, &thread](const rt::SyncState& state) {
                    thread.syncLatencyMs.push_back(static_cast<float>((Seconds() - state.time) * 1000.0));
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
        state.position = {static_cast<float>(m.syncSent % 100), 1.0f};
        state.velocity = {1.0f, 0.0f};
        state.time = Seconds();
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
        state.position = {static_cast<float>(m.syncSent % 100) * 0.1f, 1.25f};
        state.velocity = {3.0f, 0.0f};
        state.facing = 1;
        state.time = Seconds();
        m.client->SendSync(m.ownView, state);
        ++m.syncSent;
        m.nextSync = std::max(m.nextSync + syncPeriod, now);
    }
    if (now >= m.nextRpc) {
        m.client->Rpc(m.ownView, "Instantiation", {}, true);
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
    for (long pass = 0; pass < 100'000'000; ++pass) {
        const double now = Seconds();
        if (now >= drainUntil) break;
        const bool sending = now < sendUntil;
        for (Room* room : rooms) {
            for (Member& m : room->members) {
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

int Run(const Settings& settings) {
    constexpr int kLastAddress = 254;  // 127.0.0.254
    if (kAddressesFrom + (settings.clients + settings.perAddress - 1) / settings.perAddress - 1 > kLastAddress)
        throw std::runtime_error("more clients than 127.0.0.2-127.0.0.254 hold at --per-address " +
                                 std::to_string(settings.perAddress));
    RaiseFileLimit(settings.clients + 256);
    rooms::launch::ServerProcess server({}, settings.server);  // the limits a server started as documented has
    const std::string address = server.Address();

    const auto folder = std::filesystem::temp_directory_path() / ("room_load_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "content");
    rt::RuntimeOptions runtimeOptions;
    runtimeOptions.contentDir = folder / "content";
    runtimeOptions.dataDir = folder / "data";
    std::vector<Room> rooms(static_cast<size_t>(settings.clients / 2));
    std::vector<ThreadStats> stats(static_cast<size_t>(std::max(1, settings.threads)));
    int exitCode = 0;
    {
        rt::Runtime runtime(runtimeOptions);  // holds the bare network views; never runs a frame
        int index = 0;
        for (auto& room : rooms) {
            for (auto& m : room.members)
                m.client = NewClient(m, ClientAddress(index++, settings.clients, settings.perAddress));
        }
        const double setUpStart = Seconds();
        SetUp(rooms, address);
        AttachViews(runtime, rooms, stats);
        const int addresses = (settings.clients + settings.perAddress - 1) / settings.perAddress;
        std::printf("set-up: %zu rooms, %zu clients from %d loopback addresses in %.1f s\n", rooms.size(),
                    rooms.size() * 2, addresses, Seconds() - setUpStart);
        const bool duel = settings.mix == Mix::Duel;
        if (duel) {
            std::printf(
                "duel mix per client: a timer call every frame at %.0f Hz, %.0f states/s, %.2f buffered shots/s\n",
                kDuelFrameRate, 1.0 / SyncPeriod(settings), settings.shotRate);
        } else {
            std::printf("fixed mix per client: %.0f states/s, %.1f calls/s\n", settings.syncRate, settings.rpcRate);
        }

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
        const double cpuBefore = CpuSeconds(server.Pid());
        const double wallBefore = Seconds();
        {
            std::vector<std::jthread> workers;
            for (size_t t = 0; t < stats.size(); ++t) {
                std::vector<Room*> mine;
                for (size_t r = t; r < rooms.size(); r += stats.size())
                    mine.push_back(&rooms[r]);
                workers.emplace_back(Work, std::move(mine), std::ref(stats[t]), std::cref(settings), start, sendUntil,
                                     sendUntil + 1.0);
            }
            std::this_thread::sleep_until(SteadyClock::time_point(
                std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(sendUntil))));
            const double cpuAfter = CpuSeconds(server.Pid());
            const double wall = Seconds() - wallBefore;
            std::printf("server CPU: %.1f%% of one core (%.2f s CPU over %.1f s), peak RSS %ld KiB\n",
                        100.0 * (cpuAfter - cpuBefore) / wall, cpuAfter - cpuBefore, wall,
                        PeakResidentKiB(server.Pid()));
        }  // the workers drain for a second and end

        std::vector<float> latencies;
        double longestPass = 0.0;
        long passes = 0;
        for (auto& s : stats) {
            latencies.insert(latencies.end(), s.syncLatencyMs.begin(), s.syncLatencyMs.end());
            longestPass = std::max(longestPass, s.longestPassMs);
            passes += s.passes;
        }
        long syncSent = 0, syncReceived = 0, rpcSent = 0, rpcReceived = 0, outOfOrder = 0;
        long timerSent = 0, timerReceived = 0, refusals = 0;
        int roomsLosingRpcs = 0, droppedClients = 0;
        for (auto& room : rooms) {
            for (int side = 0; side < 2; ++side) {
                const Member& from = room.members[side];
                const Member& to = room.members[1 - side];
                syncSent += from.syncSent;
                syncReceived += to.syncReceived;
                rpcSent += from.rpcSent;
                rpcReceived += to.rpcReceived;
                outOfOrder += to.rpcOutOfOrder;
                timerSent += from.timerSent;
                timerReceived += to.timerReceived;
                refusals += from.refusals;
                if (to.rpcReceived != from.rpcSent) ++roomsLosingRpcs;
                if (!from.dropped.empty()) {
                    if (droppedClients++ < 3) std::printf("dropped: %s\n", from.dropped.c_str());
                }
            }
        }
        std::printf("sync relay latency: median %.2f ms, p99 %.2f ms, p99.9 %.2f ms, max %.2f ms (%zu samples)\n",
                    Percentile(latencies, 0.5), Percentile(latencies, 0.99), Percentile(latencies, 0.999),
                    latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()), latencies.size());
        std::printf(
            "sync states: %ld sent, %ld received (%.3f%% lost, unreliable channel)\n", syncSent, syncReceived,
            syncSent ? 100.0 * static_cast<double>(syncSent - syncReceived) / static_cast<double>(syncSent) : 0.0);
        std::printf("%s: %ld sent, %ld received, %ld out of order, %d directions short, %d clients dropped\n",
                    duel ? "shots (buffered calls)" : "remote calls", rpcSent, rpcReceived, duel ? 0L : outOfOrder,
                    roomsLosingRpcs, droppedClients);
        if (duel) {
            // Only the latest timer call goes out, a few times a second: what arrives is counted, not what is lost.
            const double clientSeconds = static_cast<double>(settings.clients) * settings.seconds;
            std::printf(
                "timer calls: %ld made (%.1f a client a second), %ld received (%.1f a client a second); %ld "
                "refusals from the server\n",
                timerSent, static_cast<double>(timerSent) / clientSeconds, timerReceived,
                static_cast<double>(timerReceived) / clientSeconds, refusals);
        }
        std::printf("load generator: longest pass over a thread's clients %.2f ms, %.0f passes/s per thread\n",
                    longestPass,
                    static_cast<double>(passes) / (settings.seconds + 1.0) / static_cast<double>(stats.size()));
        if (roomsLosingRpcs > 0 || droppedClients > 0) exitCode = 2;
        for (auto& room : rooms) {
            for (auto& m : room.members)
                m.client.reset();  // goodbyes go out before the views and the runtime end
        }
    }
    server.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"room_load: many two-member rooms against one runfire-rooms process on loopback"};
    Settings settings;
    app.add_option("--clients", settings.clients, "clients, two per room")->check(CLI::Range(2, 2000));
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
    app.add_option("--server", settings.server, "the runfire-rooms executable")->check(CLI::ExistingFile);
    CLI11_PARSE(app, argc, argv);
    settings.clients -= settings.clients % 2;
    try {
        return Run(settings);
    } catch (const std::exception& e) {
        std::cerr << "room_load: " << e.what() << '\n';
        return 1;
    }
}
