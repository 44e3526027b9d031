// The figures of one room server in the Prometheus text format (version 0.0.4), for its /metrics endpoint.
#pragma once

#include "server/directory.h"
#include "server/server_figures.h"

#include <optional>
#include <string>
#include <vector>

namespace rooms {

/// How the server's loop has been passing: every pass since the start, and the longest since the last scrape.
struct LoopFigures {
    double secondsTotal = 0.0;
    uint64_t passes = 0;
    double longestSeconds = 0.0;
    /// Counts one pass of `seconds`.
    void Add(double seconds) {
        secondsTotal += seconds;
        ++passes;
        if (seconds > longestSeconds) longestSeconds = seconds;
    }
};

/// The fleet's directory as this server sees it.
struct DirectoryFigures {
    bool available = false;
    double latencySeconds = 0.0;     ///< the last heartbeat's round trip
    std::vector<FleetServer> fleet;  ///< the other servers it knows, with their load
};

/// One scrape's worth of the server.
struct MetricsSnapshot {
    size_t peers = 0;
    size_t lobbyPeers = 0;
    size_t rooms = 0;
    size_t maxPeers = 0;
    bool draining = false;
    ServerFigures figures;
    LoopFigures loop;
    std::optional<DirectoryFigures> directory;  ///< absent when the server serves alone
};

[[nodiscard]] std::string MetricsText(const MetricsSnapshot& snapshot);

}  // namespace rooms
