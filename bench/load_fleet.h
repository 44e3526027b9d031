// The servers a load run measures: N runfire-rooms processes on free loopback ports, each pinned to a core of its
// own, and with `directory` a redis-server on a free TCP port that they share as their room directory.
#pragma once

#include "support/launch/launch.h"

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace bench {

/// Processor numbers parsed from "8,9,12-14"; throws std::invalid_argument on anything else.
[[nodiscard]] std::vector<int> ParseCores(const std::string& text);
/// Pins the calling thread (and the threads and processes it makes later) to `cores`; throws when refused.
void PinThisThread(const std::vector<int>& cores);

struct FleetSettings {
    int servers = 1;
    std::vector<int> serverCores;  ///< server i runs on serverCores[i]; empty: wherever the scheduler puts it
    bool directory = false;        ///< share a redis-server started for the run
    size_t maxPeers = 0;           ///< --max-peers of each server; 0: the server's default
    bool websocket = false;        ///< each server also serves a WebSocket port (--websocket)
    std::string binary = rooms::launch::BuiltServerBinary();
};

class LoadFleet {
public:
    /// Starts the redis-server (when asked for) and the servers; throws std::runtime_error when one does not start.
    explicit LoadFleet(const FleetSettings& settings);
    ~LoadFleet();
    LoadFleet(const LoadFleet&) = delete;
    LoadFleet& operator=(const LoadFleet&) = delete;

    /// How many servers run.
    [[nodiscard]] int Count() const { return static_cast<int>(servers.size()); }
    /// "127.0.0.1:<port>" of server `index`.
    [[nodiscard]] std::string Address(int index) const { return servers[static_cast<size_t>(index)]->Address(); }
    /// "127.0.0.1:<port>" of server `index`'s WebSocket port (with FleetSettings::websocket).
    [[nodiscard]] std::string WebSocketAddress(int index) const {
        return rooms::launch::LoopbackAddress(webSocketPorts.at(static_cast<size_t>(index)));
    }
    /// The process id of server `index`.
    [[nodiscard]] pid_t Pid(int index) const { return servers[static_cast<size_t>(index)]->Pid(); }
    /// The directory's URL ("redis://127.0.0.1:<port>/0"), empty without one.
    [[nodiscard]] const std::string& DirectoryUrl() const { return directoryUrl; }
    /// The redis-server's process id, -1 without one.
    [[nodiscard]] pid_t DirectoryPid() const { return redis ? redis->Pid() : -1; }
    /// Stops the servers (SIGTERM, SIGKILL after 3 s), then the redis-server.
    void Stop();

private:
    std::unique_ptr<rooms::launch::RedisProcess> redis;
    std::string directoryUrl;
    std::vector<std::unique_ptr<rooms::launch::ServerProcess>> servers;
    std::vector<uint16_t> webSocketPorts;
};

}  // namespace bench
