// net_bench: the room service's latency and bandwidth on loopback, against the built runfire-rooms process.
//
//   net_bench rtt   round trip of a remote call A → server → B → server → A and of an echo call A → server → A,
//                   against a bare ENet host in the same run: a ping (A → host → A) and a relay
//                   (A → host → B → host → A), interleaved sample by sample
//                   (--websocket: also the call and the echo between two room clients over WebSocket; with
//                   --websocket-cert and --websocket-key over wss://)
//   net_bench duel  bytes on the wire per client in a two-member room: one synchronised object each at the
//                   NetworkTransform send rate plus a few remote calls a second, counted by a UDP proxy per client
#include "platform/net/network_transform.h"
#include "platform/net/protocol/protocol.h"
#include "platform/net/room_client.h"
#include "support/launch/launch.h"

#include "websocket_transport.h"
#include <CLI/CLI.hpp>
#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

namespace launch = rooms::launch;
using launch::PumpUntil;
using std::chrono::microseconds;
using SteadyClock = std::chrono::steady_clock;

constexpr microseconds kSetUpPause{200};  // between polls while connecting and joining

// The steady clock's zero point is arbitrary, so only differences between two readings mean
// anything.
double Seconds() {
    return std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
}

// ---- the bare ENet host ----

/// In a forked child: an ENet host that echoes every packet to its sender (`echo`) or hands it to every other
/// peer, until SIGTERM or `lifetime` seconds. It serves like a lightly loaded room server: it sleeps until a datagram
/// arrives (waking at least every 10 ms), handles what arrived and flushes at once.
int ServeBareHost(uint16_t port, bool echo, double lifetime) {
    // Both signals are blocked so that they stay pending for sigtimedwait below. Unblocked, their
    // default action would end the process in the middle of a round, before the host is destroyed.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    enet_initialize();
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    // Room for 8 peers with 2 channels each; the zeros leave the bandwidth unlimited in both
    // directions. A null host means that it could not be set up, for example because the port is
    // taken.
    ENetHost* host = enet_host_create(&address, 8, 2, 0, 0);
    if (!host) return 3;
    std::vector<ENetPeer*> peers;
    const timespec noWait{0, 0};
    const double end = Seconds() + lifetime;
    // sigtimedwait with a zero timeout returns at once: a signal number when one is pending, -1
    // when none is. A negative result therefore means carry on.
    while (sigtimedwait(&stop, nullptr, &noWait) < 0 && Seconds() < end) {
        ENetEvent event;
        // This is the only wait in the loop, at most 10 ms, and it also bounds how late a stop
        // signal is noticed. The inner loop then drains the events already queued with
        // enet_host_check_events, which does no further network work.
        int got = enet_host_service(host, &event, 10);
        while (got > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) peers.push_back(event.peer);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) std::erase(peers, event.peer);
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                for (ENetPeer* peer : peers) {
                    // One test serves both modes. With peers A and B and a packet from A, echo
                    // mode skips B and sends to A; relay mode skips A and sends to B.
                    if ((peer == event.peer) != echo) continue;
                    // Each receiver gets a packet of its own with a copy of the data, since ENet
                    // takes over a packet once it is queued for sending.
                    enet_peer_send(
                        peer, event.channelID,
                        enet_packet_create(event.packet->data, event.packet->dataLength, ENET_PACKET_FLAG_RELIABLE));
                }
                // A received packet belongs to the receiver of the event. The copies made above do
                // not refer to it, so it can go now.
                enet_packet_destroy(event.packet);
            }
            got = enet_host_check_events(host, &event);
        }
        // Sends the answers queued in this round now instead of leaving them to the next service
        // call, so the host adds as little as possible to the measured trip.
        enet_host_flush(host);
    }
    enet_host_destroy(host);
    return 0;
}

/// A client of the bare host.
class BareClient {
public:
    // enet_host_connect only starts the handshake. The client is usable once a later Poll has seen
    // the connect event and set `connected`.
    explicit BareClient(uint16_t port) {
        enet_initialize();
        host = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        if (!host || !(peer = enet_host_connect(host, &address, 2, 0))) throw std::runtime_error("ENet client");
    }
    ~BareClient() {
        // The peer lives inside the host's memory, so the notice to the other side has to go out
        // before the host is destroyed. It is sent once, without waiting for an acknowledgement.
        if (peer) enet_peer_disconnect_now(peer, 0);
        if (host) enet_host_destroy(host);
    }
    BareClient(const BareClient&) = delete;
    BareClient& operator=(const BareClient&) = delete;

    void Send(const std::vector<uint8_t>& bytes) {
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        // The flush puts the packet on the wire within the call. Otherwise a timed round trip
        // would also include the wait for the next Poll.
        enet_host_flush(host);
    }
    /// Services once without waiting; the packets received are handed to `onPacket`.
    void Poll(const std::function<void(const std::vector<uint8_t>&)>& onPacket) {
        ENetEvent event;
        // The budget of 1000 events lets the caller regain control even when packets arrive as
        // fast as they are handled.
        for (int budget = 0; budget < 1000 && enet_host_service(host, &event, 0) > 0; ++budget) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                // Copied out first, so that the ENet packet is already released when the callback
                // runs. The callback may call Send on this same client, as the relay's B side
                // does.
                std::vector<uint8_t> bytes(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
                if (onPacket) onPacket(bytes);
            }
        }
        enet_host_flush(host);
    }
    bool connected = false;

private:
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
};

// ---- shared helpers ----

struct Settings {
    int samples = 2000;
    double sampleGapMs = 10.0;  // the server allows a client 120 messages a second: stay well below
    int pollSleepUs = 0;        // between polls while waiting for an answer; 0 only yields the processor
    double duelSeconds = 10.0;
    double frameRate = 60.0;  // the duel's client frame loop: one Poll per frame, as the game does
    double rpcRate = 2.0;
    int leaves = 50;
    std::string server = launch::BuiltServerBinary();
    bool websocket = false;  // rtt: also two room clients over the server's WebSocket port
    std::string websocketCert;  // with its key: that port speaks wss://, and the clients trust this certificate
    std::string websocketKey;
};

rt::RoomClientOptions ClientOptions() {
    rt::RoomClientOptions options;
    options.hostWhenNobodyAnswers = false;
    return options;
}

struct Percentiles {
    double median = 0.0;
    double p99 = 0.0;
    double max = 0.0;
};

// Takes its samples by value because it sorts them. An empty set gives zeros, which the ratios
// printed later test for before dividing.
Percentiles Summarise(std::vector<double> samples) {
    if (samples.empty()) return {};
    std::sort(samples.begin(), samples.end());
    // The index is q times the count, rounded down and held to the last sample. For 2000 samples
    // the median is index 1000 and p99 index 1980; for 10 samples p99 is index 9, the same as the
    // maximum.
    const auto at = [&](double q) {
        return samples[std::min(samples.size() - 1, static_cast<size_t>(q * static_cast<double>(samples.size())))];
    };
    return {at(0.5), at(0.99), samples.back()};
}

/// Two room clients in one room "name", the first one its master; throws when that fails.
void PairUp(rt::RoomClient& a, rt::RoomClient& b, const std::string& addressA, const std::string& addressB,
            const std::string& name) {
    // Both clients are polled in every wait, whichever of them it is for, so that neither
    // connection goes unserviced while the other is setting up.
    const auto both = [&] {
        a.Poll();
        b.Poll();
    };
    a.Connect(addressA, "bench");
    b.Connect(addressB, "bench");
    if (!PumpUntil(
            both, [&] { return a.IsConnected() && b.IsConnected(); }, 5.0, kSetUpPause))
        throw std::runtime_error("room clients did not connect");
    a.CreateRoom(name, rt::RoomOptions{false, true, 2});
    if (!PumpUntil(
            both, [&] { return a.InRoom(); }, 5.0, kSetUpPause))
        throw std::runtime_error("room not created");
    // Asked for only after A is in the room, so the room is there to be joined.
    b.JoinRoom(name);
    // Waits for both views of the member list, as each client learns of the other from its own
    // messages. Calls sent after this find both sides ready.
    if (!PumpUntil(
            both, [&] { return a.Members().size() == 2 && b.Members().size() == 2; }, 5.0, kSetUpPause))
        throw std::runtime_error("room not filled");
}

// ---- rtt ----

/// Two room clients in one room: A calls "Ping" and B answers "Pong"; A's "Echo" comes back to A.
struct CallPair {
    // The listeners capture `this`, so a pair has to stay at the address where it was built. For
    // the optional WebSocket pair this is why emplace constructs it in place.
    explicit CallPair(const rt::RoomClientOptions& options) : a(nullptr, options), b(nullptr, options) {
        rt::RoomListener onA;
        onA.rpc = [this](const rt::RpcCall& call) {
            // The sender test tells the two paths apart: a Pong counts only when it comes from the
            // other member, an Echo only when A's own call has come back to it.
            if (call.name == "Pong" && call.sender != a.LocalActor()) answered = rt::net::AsInt(call.args.at(0));
            if (call.name == "Echo" && call.sender == a.LocalActor()) echoed = rt::net::AsInt(call.args.at(0));
        };
        a.AddListener(onA);
        rt::RoomListener onB;
        onB.rpc = [this](const rt::RpcCall& call) {
            // B returns the arguments unchanged, so the sequence number in them tells A which of
            // its calls is being answered. Nothing happens until B is polled, so B's polling is
            // part of the measured trip.
            if (call.name == "Ping" && call.sender != b.LocalActor()) b.Rpc(call.view, "Pong", call.args, false);
        };
        b.AddListener(onB);
    }
    void Meet(const std::string& address, const std::string& room) { PairUp(a, b, address, address, room); }
    void Poll() {
        a.Poll();
        b.Poll();
    }
    [[nodiscard]] bool InRoom() const { return a.InRoom() && b.InRoom(); }
    void Disconnect() {
        a.Disconnect();
        b.Disconnect();
    }

    rt::RoomClient a;
    rt::RoomClient b;
    // The last sequence number seen on each path, not a flag. An answer that arrives after its
    // trip timed out carries an old number and cannot complete a later trip.
    std::optional<int> answered;
    std::optional<int> echoed;
};

// Times each path in microseconds and prints the figures side by side. Returns 0 when every trip
// was completed and 2 when samples are missing; failures during the set-up are thrown.
int RunRoundTrips(const Settings& settings) {
    // The bare hosts are forked before any thread of this process exists.
    const uint16_t echoPort = launch::FreeUdpPort();
    // The 600 s lifetime ends the host even if nobody stops it, so a run has to fit inside it. The
    // default run pauses for about 2000 samples x 4 paths x 12.5 ms = 100 s, or 150 s with the two
    // WebSocket paths.
    launch::ChildProcess echoHost = launch::ChildProcess::Fork([=] { return ServeBareHost(echoPort, true, 600.0); });
    const uint16_t relayPort = launch::FreeUdpPort();
    launch::ChildProcess relayHost = launch::ChildProcess::Fork([=] { return ServeBareHost(relayPort, false, 600.0); });
    const uint16_t webSocketPort = settings.websocket ? launch::FreeTcpPort() : 0;
    std::vector<std::string> args;
    rt::net::WebSocketOptions webSocketOptions;
    if (settings.websocket) args = {"--websocket", launch::LoopbackAddress(webSocketPort)};
    // main accepts the certificate and the key only together, so testing one of them is enough.
    // The same certificate is served by the server and trusted by the clients.
    if (settings.websocket && !settings.websocketCert.empty()) {
        args.insert(args.end(), {"--websocket-cert", settings.websocketCert, "--websocket-key", settings.websocketKey});
        webSocketOptions.secure = true;
        webSocketOptions.trustedCertificate = settings.websocketCert;
    }
    launch::ServerProcess server(args, settings.server);
    const std::string address = server.Address();

    CallPair enet(ClientOptions());
    enet.Meet(address, "rtt");
    rt::RoomClientOptions overWebSocket = ClientOptions();
    overWebSocket.transport = rt::net::WebSocketTransports(webSocketOptions);
    std::optional<CallPair> webSocket;
    // The WebSocket pair meets in a room of its own on the same server process, so both transports
    // are measured against one server.
    if (settings.websocket) webSocket.emplace(overWebSocket).Meet(launch::LoopbackAddress(webSocketPort), "rtt-ws");

    BareClient pinger(echoPort);
    BareClient relayA(relayPort);
    // The relay host passes a packet to every peer except its sender. With just these two
    // connected, A's packet reaches B alone and B's answer reaches A alone.
    BareClient relayB(relayPort);
    std::optional<int> echoed;
    // Byte 0 holds the kind and the next four the sequence number. memcpy copes with the unaligned
    // position, and native byte order is enough because both ends are this program. A packet that
    // is too short reads as 0.
    const auto readSeq = [](const std::vector<uint8_t>& bytes) {
        int seq = 0;
        if (bytes.size() >= 1 + sizeof seq) std::memcpy(&seq, bytes.data() + 1, sizeof seq);
        return seq;
    };
    const auto onEcho = [&](const std::vector<uint8_t>& bytes) { echoed = readSeq(bytes); };
    // B sends back what it got, unchanged, which makes the second half of A -> host -> B -> host
    // -> A.
    const auto onRelayB = [&](const std::vector<uint8_t>& bytes) { relayB.Send(bytes); };
    // Leaves the pinger out, so that a timed relay trip does not pay for servicing a client it
    // does not use. Set-up and pauses use the wider version below.
    const auto pollBare = [&] {
        relayA.Poll(onEcho);
        relayB.Poll(onRelayB);
    };
    const auto pollAllBare = [&] {
        pinger.Poll(onEcho);
        pollBare();
    };
    if (!PumpUntil(
            pollAllBare, [&] { return pinger.connected && relayA.connected && relayB.connected; }, 5.0, kSetUpPause))
        throw std::runtime_error("bare ENet clients did not connect");
    // Same size as the remote call on the wire, so that both paths carry the same payload.
    const size_t rpcBytes =
        rt::net::Encode(
            {rt::net::MsgType::Rpc,
             {{"view", 5}, {"name", "Ping"}, {"args", rt::net::ToJson(rt::net::NetValues{1})}, {"buffered", false}}})
            .size();
    // Padded with zeros to the size of the encoded call, and never shorter than the 5 bytes that
    // the kind and the sequence number need.
    const auto barePacket = [&](char kind, int seq) {
        std::vector<uint8_t> bytes(std::max<size_t>(rpcBytes, 1 + sizeof seq), 0);
        bytes[0] = static_cast<uint8_t>(kind);
        std::memcpy(bytes.data() + 1, &seq, sizeof seq);
        return bytes;
    };

    std::vector<double> room, echoCall, ping, relay, wsRoom, wsEcho;
    int timeouts = 0;
    // Services both room pairs, also while only one of them is being timed, so the idle pair's
    // connection is kept going between its turns.
    const auto both = [&] {
        enet.Poll();
        if (webSocket) webSocket->Poll();
    };
    // A pause before each round trip keeps A within the server's call budget, and every path starts after the same
    // idle: the receiving processes asleep, this one just woken from its pause. Its length varies (1 to 1.5 gaps), so
    // that a call does not arrive in step with a host's own wake-ups (the server's idle wait, the bare hosts' 10 ms),
    // which would find it awake: a game's calls come at any moment of the server's wait.
    std::mt19937 random(11);
    // At the default 10 ms the pauses last 10 to 15 ms. One turn of the four paths then takes at
    // least 40 ms and holds two calls from the same client, so at most 50 a second against the 120
    // allowed.
    std::uniform_real_distribution<double> gap(settings.sampleGapMs / 1000.0, 1.5 * settings.sampleGapMs / 1000.0);
    const auto pause = [&] {
        // The condition is never true, so this runs for the whole gap. Polling goes on meanwhile,
        // which takes in answers that come after their trip was given up.
        PumpUntil(
            [&] {
                both();
                pollAllBare();
            },
            [] { return false; }, gap(random), microseconds(100));
    };
    // One round trip: `send` starts it, `poll` services the clients it involves until `arrived`.
    const auto time = [&](std::vector<double>& samples, const std::function<void()>& send,
                          const std::function<void()>& poll, const std::function<bool()>& arrived) {
        // Read before sending, so the cost of building and sending the message is part of the
        // sample.
        const double t0 = Seconds();
        send();
        // A trip without an answer after 1 s adds to `timeouts` and leaves no sample, so the
        // percentiles describe completed trips only.
        if (PumpUntil(poll, arrived, 1.0, microseconds(settings.pollSleepUs))) {
            samples.push_back((Seconds() - t0) * 1e6);
        } else {
            ++timeouts;
        }
    };
    const auto call = [&](CallPair& pair, std::vector<double>& samples, int i) {
        // The view number 5 and the name match the message encoded above to size the bare packets,
        // so a change to this call has to be made there as well.
        time(
            samples, [&] { pair.a.Rpc(5, "Ping", {i}, false); }, both, [&] { return pair.answered == i; });
    };
    // The call through the server back to its caller: like for like with the bare ping.
    const auto echo = [&](CallPair& pair, std::vector<double>& samples, int i) {
        time(
            samples, [&] { pair.a.Rpc(5, "Echo", {i}, false, true); }, both, [&] { return pair.echoed == i; });
    };
    std::vector<std::function<void(int)>> paths = {
        [&](int i) { call(enet, room, i); },
        [&](int i) { echo(enet, echoCall, i); },
        [&](int i) {
            // The ping and the relay share `echoed` and use the same `i` in one turn. Without the
            // reset, the relay of turn 3 would find the 3 left by the ping and finish at once. It
            // comes after the pause, which also polls these clients.
            echoed.reset();
            time(
                ping, [&] { pinger.Send(barePacket('E', i)); }, [&] { pinger.Poll(onEcho); },
                [&] { return echoed == i; });
        },
        [&](int i) {
            echoed.reset();
            time(
                relay, [&] { relayA.Send(barePacket('R', i)); }, pollBare, [&] { return echoed == i; });
        },
    };
    if (webSocket) {
        paths.push_back([&](int i) { call(*webSocket, wsRoom, i); });
        paths.push_back([&](int i) { echo(*webSocket, wsEcho, i); });
    }
    const auto inRooms = [&] { return enet.InRoom() && (!webSocket || webSocket->InRoom()); };
    // Ends early when a pair has lost its room, as each further call would only run into its 1 s
    // timeout. The missing samples then show in the result.
    for (int i = 0; i < settings.samples && inRooms(); ++i) {
        // Interleaved, so that the machine's changing load falls on every path alike, each path in each place of
        // the order in turn.
        for (size_t k = 0; k < paths.size(); ++k) {
            pause();
            // Rotates the order by one place each turn. With four paths, turn 0 runs 0, 1, 2, 3
            // and turn 1 runs 1, 2, 3, 0.
            paths[(static_cast<size_t>(i) + k) % paths.size()](i);
        }
    }
    // The clients leave while their server is still running, and only then are the processes
    // stopped.
    enet.Disconnect();
    if (webSocket) webSocket->Disconnect();
    server.Stop();
    echoHost.Stop();
    relayHost.Stop();

    const Percentiles r = Summarise(room), e = Summarise(echoCall), p = Summarise(ping), l = Summarise(relay);
    std::printf("round trips on loopback, %d samples each, poll sleep %d us, %d timeouts\n", settings.samples,
                settings.pollSleepUs, timeouts);
    std::printf("  %-44s median %8.1f us  p99 %8.1f us  max %8.1f us\n", "remote call A->server->B->server->A",
                r.median, r.p99, r.max);
    std::printf("  %-44s median %8.1f us  p99 %8.1f us  max %8.1f us\n", "echo call A->server->A", e.median, e.p99,
                e.max);
    std::printf("  %-44s median %8.1f us  p99 %8.1f us  max %8.1f us\n", "bare ENet ping A->host->A", p.median, p.p99,
                p.max);
    std::printf("  %-44s median %8.1f us  p99 %8.1f us  max %8.1f us\n", "bare ENet relay A->host->B->host->A",
                l.median, l.p99, l.max);
    std::printf("  ratio of medians: remote call / bare ping %.2f, remote call / bare relay %.2f\n",
                p.median > 0 ? r.median / p.median : 0.0, l.median > 0 ? r.median / l.median : 0.0);
    std::printf("  ratio of medians: echo call / bare ping %.2f\n", p.median > 0 ? e.median / p.median : 0.0);
    // A path falls short of the requested count after a timeout as well as after an early end of
    // the loop.
    const auto complete = [&](const std::vector<double>& samples) {
        return samples.size() == static_cast<size_t>(settings.samples);
    };
    bool allThere = complete(room) && complete(echoCall);
    if (webSocket) {
        const Percentiles wr = Summarise(wsRoom), we = Summarise(wsEcho);
        std::printf("  %-44s median %8.1f us  p99 %8.1f us  max %8.1f us\n", "WebSocket call A->server->B->server->A",
                    wr.median, wr.p99, wr.max);
        std::printf("  %-44s median %8.1f us  p99 %8.1f us  max %8.1f us\n", "WebSocket echo call A->server->A",
                    we.median, we.p99, we.max);
        std::printf("  ratio of medians: WebSocket call / remote call %.2f, WebSocket echo / echo call %.2f\n",
                    r.median > 0 ? wr.median / r.median : 0.0, e.median > 0 ? we.median / e.median : 0.0);
        allThere = allThere && complete(wsRoom) && complete(wsEcho);
    }
    if (!allThere) std::printf("  the room clients lost their room\n");
    // 2 marks a run that finished with gaps in its samples, as distinct from the 1 that main
    // returns for an exception.
    return timeouts == 0 && allThere ? 0 : 2;
}

// ---- duel ----

/// A UDP forwarder between one client and the server that counts what passes (UDP payload bytes, datagrams).
class CountingProxy {
public:
    explicit CountingProxy(uint16_t serverPort) {
        // The client talks to `front`, while `back` stands in for the client towards the server.
        // Both are bound to port 0, so the system picks free ports.
        front = Socket(0);
        back = Socket(0);
        sockaddr_in server = Loopback(serverPort);
        // Connecting a UDP socket sends nothing. It fixes the destination, so that Pump can use
        // plain send and recv, and drops datagrams from other addresses.
        if (connect(back, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0)
            throw std::runtime_error("proxy connect");
        sockaddr_in bound{};
        socklen_t len = sizeof bound;
        // Reads back the port the system chose, which is the one the client has to be given as its
        // server address.
        getsockname(front, reinterpret_cast<sockaddr*>(&bound), &len);
        port = ntohs(bound.sin_port);
    }
    ~CountingProxy() {
        close(front);
        close(back);
    }
    CountingProxy(const CountingProxy&) = delete;
    CountingProxy& operator=(const CountingProxy&) = delete;

    [[nodiscard]] uint16_t Port() const { return port; }

    /// Forwards whatever is waiting, both ways.
    void Pump() {
        // Larger than the 4096 bytes ENet allows for one datagram, so its datagrams are not cut
        // off here.
        std::array<uint8_t, 8192> buffer{};
        // At most 256 datagrams each way per call, so that a steady stream in one direction cannot
        // keep the other waiting for good.
        for (int i = 0; i < 256; ++i) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n =
                recvfrom(front, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
            // The sockets do not block, so a negative result usually just means that nothing is
            // waiting.
            if (n < 0) break;
            // The client's port is not known in advance but learned from its datagrams. Until the
            // first one arrives there is nowhere to send answers, which is why the second loop
            // depends on `hasClient`.
            client = from;
            hasClient = true;
            send(back, buffer.data(), static_cast<size_t>(n), 0);
            sentBytes += n;
            ++sentDatagrams;
        }
        for (int i = 0; i < 256 && hasClient; ++i) {
            const ssize_t n = recv(back, buffer.data(), buffer.size(), 0);
            if (n < 0) break;
            sendto(front, buffer.data(), static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&client),
                   sizeof client);
            receivedBytes += n;
            ++receivedDatagrams;
        }
    }
    // Clears the counts only. The learned client address stays, so forwarding goes on across the
    // reset.
    void ResetCounters() { sentBytes = receivedBytes = sentDatagrams = receivedDatagrams = 0; }

    long sentBytes = 0;  ///< client to server
    long receivedBytes = 0;
    long sentDatagrams = 0;
    long receivedDatagrams = 0;

private:
    static sockaddr_in Loopback(uint16_t p) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(p);
        return addr;
    }
    // Non-blocking, because Pump reads until a socket is empty and would otherwise hang there,
    // together with the frame loop that calls it.
    static int Socket(uint16_t p) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in addr = Loopback(p);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("proxy socket");
        return fd;
    }

    int front = -1;
    int back = -1;
    uint16_t port = 0;
    sockaddr_in client{};
    bool hasClient = false;
};

// Plays a two-member game through one proxy per client, so that each client's traffic is counted
// apart. Connecting, joining and creating the objects come before the counters are reset and stay
// out of the figures.
int RunDuel(const Settings& settings) {
    launch::ServerProcess server({}, settings.server);
    CountingProxy proxyA(server.Port());
    CountingProxy proxyB(server.Port());
    rt::RoomClient a(nullptr, ClientOptions());
    rt::RoomClient b(nullptr, ClientOptions());
    const auto frame = [&] {
        // Pumped first, so that datagrams waiting from the server reach the clients in this
        // frame's Poll.
        proxyA.Pump();
        proxyB.Pump();
        a.Poll();
        b.Poll();
        // Pumped again, so that what the polls have just sent goes out in this frame rather than
        // the next.
        proxyA.Pump();
        proxyB.Pump();
    };
    const auto addressOf = [](const CountingProxy& p) { return "127.0.0.1:" + std::to_string(p.Port()); };
    {
        const auto both = [&] { frame(); };
        a.Connect(addressOf(proxyA), "bench");
        b.Connect(addressOf(proxyB), "bench");
        if (!PumpUntil(
                both, [&] { return a.IsConnected() && b.IsConnected(); }, 5.0, kSetUpPause))
            throw std::runtime_error("duel clients did not connect");
        a.CreateRoom("duel", rt::RoomOptions{false, true, 2});
        if (!PumpUntil(
                both, [&] { return a.InRoom(); }, 5.0, kSetUpPause))
            throw std::runtime_error("duel room");
        b.JoinRoom("duel");
        if (!PumpUntil(
                both, [&] { return a.Members().size() == 2 && b.Members().size() == 2; }, 5.0, kSetUpPause))
            throw std::runtime_error("duel room not filled");
    }
    const int viewA = a.Instantiate("NetworkTemplates/PlayerManager", {0, 0, 0}, 0.0f);
    const int viewB = b.Instantiate("NetworkTemplates/PlayerManager", {5, 0, 0}, 0.0f);
    // Lets both clients learn of both objects first, so that the traffic of creating them falls
    // before the measured span.
    PumpUntil(
        frame, [&] { return a.Objects().size() == 2 && b.Objects().size() == 2; }, 5.0, kSetUpPause);
    PumpUntil(
        frame, [] { return false; }, 1.0, std::chrono::milliseconds(1));  // past the client's quick first pings

    // Taken from a default-constructed component, so the benchmark follows when the game's default
    // send rate changes.
    const double syncRate = rt::NetworkTransform{}.sendRate;
    const double framePeriod = 1.0 / settings.frameRate;
    // The proxies' counts and the clients' own counters start together, with no frame in between.
    // The two sets of figures printed at the end therefore cover the same traffic.
    proxyA.ResetCounters();
    proxyB.ResetCounters();
    const rt::RoomClient::Traffic trafficA = a.TrafficSoFar(), trafficB = b.TrafficSoFar();
    const double start = Seconds();
    const double end = start + settings.duelSeconds;
    // B starts half a period after A, so the two clients' states are spread out instead of always
    // falling in the same frame. The calls are offset as well: at 2 a second, A's are due at 0.1,
    // 0.6, 1.1 s and B's at 0.3, 0.8, 1.3 s.
    double nextSyncA = start, nextSyncB = start + 0.5 / syncRate;
    double nextRpcA = start + 0.1, nextRpcB = start + 0.3;
    long syncs = 0, rpcs = 0;
    float x = 0.0f;
    // The clock ends the loop; the frame limit is only a backstop. The longest duel allowed, 600 s
    // at 60 frames a second, takes 36,000 frames.
    for (long f = 0; f < 10'000'000; ++f) {
        const double now = Seconds();
        if (now >= end) break;
        x += 0.05f;
        // The game's NetworkTransform: at most one state per frame once the period has passed.
        if (now >= nextSyncA) {
            a.SendSync(viewA, {{x, 1.25f}, {3.0f, 0.0f}, 1, a.Time(), 0});
            // Steps from the due time, not from `now`, which keeps the average rate although sends
            // fall on frame boundaries. The calls work alike: one due at 0.6 s but sent at 0.617 s
            // leaves the next due at 1.1 s.
            nextSyncA += 1.0 / syncRate;
            ++syncs;
        }
        if (now >= nextSyncB) {
            b.SendSync(viewB, {{-x, 1.25f}, {-3.0f, 0.0f}, -1, b.Time(), 0});
            nextSyncB += 1.0 / syncRate;
            ++syncs;
        }
        if (now >= nextRpcA) {
            a.Rpc(viewA, "RPC_Shoot", {1, 0.5}, false);
            nextRpcA += 1.0 / settings.rpcRate;
            ++rpcs;
        }
        if (now >= nextRpcB) {
            b.Rpc(viewB, "RPC_Shoot", {1, 0.5}, false);
            nextRpcB += 1.0 / settings.rpcRate;
            ++rpcs;
        }
        frame();
        // Computed from the start and the frame number, so that oversleeping does not add up: at
        // 60 frames a second, frame 59 ends at 1.0 s whatever the earlier ones did. A frame that
        // is already late does not sleep.
        const double next = start + static_cast<double>(f + 1) * framePeriod;
        while (Seconds() < next)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Measured again, because the last frame can run past `end`. The rates below divide by the
    // time that really passed.
    const double elapsed = Seconds() - start;

    // Both counters add up the two clients, hence the division by 2.
    std::printf("duel: %.1f s, %.0f frames/s, %.0f states/s and %.1f calls/s per client\n", elapsed, settings.frameRate,
                static_cast<double>(syncs) / 2 / elapsed, static_cast<double>(rpcs) / 2 / elapsed);
    // 20 bytes of IPv4 header without options and 8 bytes of UDP header, added once per datagram.
    // At 40 datagrams a second that makes 1120 B/s.
    constexpr long kIpUdpHeader = 28;
    for (const auto& [name, p] : {std::pair<const char*, CountingProxy*>{"A", &proxyA}, {"B", &proxyB}}) {
        const double up = static_cast<double>(p->sentBytes) / elapsed;
        const double down = static_cast<double>(p->receivedBytes) / elapsed;
        const double datagrams = static_cast<double>(p->sentDatagrams + p->receivedDatagrams) / elapsed;
        std::printf(
            "  client %s: UDP payload %.0f B/s up + %.0f B/s down = %.0f B/s; with IPv4+UDP headers %.0f B/s "
            "(%.0f datagrams/s)\n",
            name, up, down, up + down, up + down + datagrams * kIpUdpHeader, datagrams);
    }
    // The clients' own ENet counters, as a check on the proxies.
    for (const auto& [name, client, before] :
         {std::tuple<const char*, rt::RoomClient*, rt::RoomClient::Traffic>{"A", &a, trafficA}, {"B", &b, trafficB}}) {
        const rt::RoomClient::Traffic now = client->TrafficSoFar();
        // The clients' counters run from the start of their connection, so the snapshot taken
        // before the duel is subtracted.
        const double bytes =
            static_cast<double>(now.bytesSent - before.bytesSent + now.bytesReceived - before.bytesReceived);
        const double datagrams = static_cast<double>(now.datagramsSent - before.datagramsSent + now.datagramsReceived -
                                                     before.datagramsReceived);
        std::printf("  client %s by its ENet counters: %.0f B/s; with IPv4+UDP headers %.0f B/s\n", name,
                    bytes / elapsed, (bytes + datagrams * kIpUdpHeader) / elapsed);
    }
    const auto size = [](rt::net::MsgType type, nlohmann::json body) {
        return rt::net::Encode({type, std::move(body)}).size();
    };
    // These bodies are written out by hand and not taken from the run. Their sizes are examples,
    // and they have to be adapted here when the fields of a message change.
    std::printf(
        "  message sizes (bytes, before ENet's headers): Sync %zu, SyncEvent %zu, Rpc %zu, RpcEvent %zu, Ping %zu\n",
        size(rt::net::MsgType::Sync, {{"view", 1001},
                                      {"pos", {12288, 10240}},
                                      {"vel", {48, 0}},
                                      {"facing", 1},
                                      {"time", 23456},
                                      {"calls", nlohmann::json::array()}}),
        size(rt::net::MsgType::SyncEvent, {{"view", 1001},
                                           {"pos", {12288, 10240}},
                                           {"vel", {48, 0}},
                                           {"facing", 1},
                                           {"time", 23456},
                                           {"calls", nlohmann::json::array()},
                                           {"sender", 1}}),
        size(rt::net::MsgType::Rpc, {{"view", 1001}, {"name", "RPC_Shoot"}, {"args", {1, 0.5}}, {"buffered", false}}),
        size(rt::net::MsgType::RpcEvent, {{"view", 1001}, {"name", "RPC_Shoot"}, {"args", {1, 0.5}}, {"sender", 1}}),
        size(rt::net::MsgType::Ping, {{"ct", 123.456}}));
    a.Disconnect();
    b.Disconnect();
    // The proxies are the only way to the server, so they keep forwarding for about 20 x 2 ms = 40
    // ms. Without this the clients' goodbyes would stay behind in them.
    for (int i = 0; i < 20; ++i) {
        proxyA.Pump();
        proxyB.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
}

// ---- leave ----

/// How long Disconnect holds up the frame that calls it, and how long until the other member sees the leave.
int RunLeaves(const Settings& settings) {
    launch::ServerProcess server({}, settings.server);
    const std::string address = server.Address();
    std::vector<double> callUs;
    std::vector<double> seenMs;
    for (int i = 0; i < settings.leaves; ++i) {
        rt::RoomClient a(nullptr, ClientOptions());
        rt::RoomClient b(nullptr, ClientOptions());
        // Each round uses new clients and a new room name, such as "leave7", so it does not meet a
        // room the server has yet to clear away.
        PairUp(a, b, address, address, "leave" + std::to_string(i));
        // Both figures start here. `callUs` stops when Disconnect returns, while `seenMs` runs on
        // until B's member list has shrunk to one, and so includes the call itself.
        const auto start = std::chrono::steady_clock::now();
        a.Disconnect();
        const auto called = std::chrono::steady_clock::now();
        const bool seen = PumpUntil(
            [&] {
                a.Poll();
                b.Poll();
            },
            [&] { return b.Members().size() == 1; }, 5.0, std::chrono::microseconds(settings.pollSleepUs));
        // Ends the whole benchmark, since a round without an end time has nothing to add to the
        // samples.
        if (!seen) throw std::runtime_error("the other member did not see the leave");
        callUs.push_back(std::chrono::duration<double, std::micro>(called - start).count());
        seenMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const Percentiles call = Summarise(callUs);
    const Percentiles seen = Summarise(seenMs);
    std::printf("leave: %d disconnects in a room of two\n", settings.leaves);
    std::printf("  Disconnect() call      median %8.1f us  p99 %8.1f us  max %8.1f us\n", call.median, call.p99,
                call.max);
    std::printf("  leave seen by the other median %7.2f ms  p99 %8.2f ms  max %8.2f ms\n", seen.median, seen.p99,
                seen.max);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"net_bench: room service round trips and duel bandwidth on loopback"};
    Settings settings;
    std::string mode = "all";
    app.add_option("mode", mode, "rtt, duel, leave or all")->check(CLI::IsMember({"rtt", "duel", "leave", "all"}));
    app.add_option("--leaves", settings.leaves, "disconnects to time (leave)")->check(CLI::Range(1, 10'000));
    app.add_option("--samples", settings.samples, "round trips per path")->check(CLI::Range(10, 1'000'000));
    app.add_option("--poll-sleep-us", settings.pollSleepUs,
                   "sleep between polls while waiting (0: only yield the processor)")
        ->check(CLI::Range(0, 100));
    app.add_option("--sample-gap-ms", settings.sampleGapMs,
                   "shortest pause before a round trip (each is 1 to 1.5 times this)")
        ->check(CLI::Range(1.0, 1000.0));
    app.add_option("--duel-seconds", settings.duelSeconds, "length of the duel")->check(CLI::Range(1.0, 600.0));
    app.add_option("--server", settings.server, "the runfire-rooms executable")->check(CLI::ExistingFile);
    app.add_flag("--websocket", settings.websocket,
                 "rtt: also time a call and an echo between two room clients over the server's WebSocket port");
    CLI::Option* cert = app.add_option("--websocket-cert", settings.websocketCert,
                                       "rtt --websocket over wss://: the server's certificate (PEM), which the clients "
                                       "trust (for 127.0.0.1)")
                            ->check(CLI::ExistingFile);
    app.add_option("--websocket-key", settings.websocketKey, "its private key (PEM)")
        ->check(CLI::ExistingFile)
        ->needs(cert);
    // The requirement runs both ways, so a certificate without its key is refused too. The key is
    // looked up by name, so this has to follow the line that adds it.
    cert->needs("--websocket-key");
    CLI11_PARSE(app, argc, argv);
    try {
        int result = 0;
        // Under "all" this has to stay first: it forks its bare hosts and needs a process that has
        // not started any threads yet.
        if (mode == "rtt" || mode == "all") result = std::max(result, RunRoundTrips(settings));
        // The worst result wins, so a 2 from the round trips is kept while the later parts still
        // run. An exception, in contrast, skips whatever is left and returns 1.
        if (mode == "duel" || mode == "all") result = std::max(result, RunDuel(settings));
        if (mode == "leave" || mode == "all") result = std::max(result, RunLeaves(settings));
        return result;
    } catch (const std::exception& e) {
        std::cerr << "net_bench: " << e.what() << '\n';
        return 1;
    }
}
