// Room servers of one fleet inside the test process, each serving on its own thread, sharing a directory in memory.
#pragma once

#include "server/room_server.h"
#include "server/websocket_host.h"
#include "support/launch/launch.h"

#include "memory_directory.h"
#include "test_certificate.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace rooms::testing {

class FleetServers {
public:
    /// Starts `count` servers named "s0", "s1" … on free loopback ports, with `options` (port and bind replaced);
    /// the first `webSockets` of them also serve WebSocket on a free TCP port: ws://, or wss:// with `wss`.
    explicit FleetServers(int count, ServerOptions options = {}, int webSockets = 0,
                          const rt::testing::TestCertificate* wss = nullptr) {
        for (int i = 0; i < count; ++i) {
            auto member = std::make_unique<Member>();
            options.bindAddress = "127.0.0.1";
            options.port = launch::FreeUdpPort();
            member->address = launch::LoopbackAddress(options.port);
            member->port = options.port;
            std::unique_ptr<StreamHost> streams;
            options.advertiseWebSocket.clear();
            if (i < webSockets) {
                WebSocketOptions ws;
                ws.bindAddress = "127.0.0.1";
                if (wss) {
                    ws.certificateFile = wss->Certificate().string();
                    ws.keyFile = wss->Key().string();
                }
                streams = MakeWebSocketHost(std::move(ws));
                member->webSocketPort = streams->Port();
                options.advertiseWebSocket =
                    (wss ? "wss://127.0.0.1:" : "ws://127.0.0.1:") + std::to_string(member->webSocketPort) + "/";
            }
            member->server = std::make_unique<RoomServer>(
                options, std::make_unique<MemoryDirectory>(board, "s" + std::to_string(i), member->address),
                std::move(streams));
            Member* running = member.get();
            member->thread = std::thread([running] {
                while (!running->stop.load()) {
                    if (running->drain.exchange(false)) running->server->Drain();
                    (void)running->server->Serve(kIdleWaitSeconds);
                    running->drained = running->server->Drained();
                }
                running->server->Shutdown();
            });
            members.push_back(std::move(member));
        }
    }
    ~FleetServers() {
        for (auto& member : members)
            Stop(*member);
    }
    FleetServers(const FleetServers&) = delete;
    FleetServers& operator=(const FleetServers&) = delete;

    [[nodiscard]] const std::string& Address(int i) const { return members.at(i)->address; }
    [[nodiscard]] uint16_t Port(int i) const { return members.at(i)->port; }
    /// The TCP port of server `i`'s WebSocket (0: it serves none).
    [[nodiscard]] uint16_t WebSocketPort(int i) const { return members.at(i)->webSocketPort; }
    /// Stops server `i` at once, without a goodbye to the directory (its entries stay until Vanish).
    void Kill(int i) { Stop(*members.at(i)); }
    /// Asks server `i` to drain (it does so on its own thread).
    void Drain(int i) { members.at(i)->drain = true; }
    /// True once server `i` drained and holds no room.
    [[nodiscard]] bool Drained(int i) const { return members.at(i)->drained.load(); }

    std::shared_ptr<MemoryBoard> board = std::make_shared<MemoryBoard>();

private:
    struct Member {
        std::unique_ptr<RoomServer> server;
        std::string address;
        uint16_t port = 0;
        uint16_t webSocketPort = 0;
        std::atomic<bool> stop{false};
        std::atomic<bool> drain{false};
        std::atomic<bool> drained{false};
        std::thread thread;
    };
    static void Stop(Member& member) {
        member.stop = true;
        if (member.thread.joinable()) member.thread.join();
    }
    std::vector<std::unique_ptr<Member>> members;
};

}  // namespace rooms::testing
