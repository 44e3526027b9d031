// What the room server's thread and the directory's worker thread hand each other: requests one way; finished
// requests, log lines and the fleet the other way. Every field is guarded by `mutex`.
#pragma once

#include "server/directory.h"
#include "server/log_sink.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rooms {

/// The latest state of this server, to publish.
struct ReportJob {
    ServerReport report;
};
/// Claim a room name for a server.
struct ClaimJob {
    std::string room;
    std::string server;
    std::function<void(DirectoryResult)> done;
};
/// Give up this server's claim of a room.
struct ReleaseJob {
    std::string room;
};
/// Hold a seat under a fresh token.
struct HoldSeatJob {
    Seat seat;
    std::function<void(DirectoryResult, std::string)> done;
};
/// Take the seat of a token.
struct TakeSeatJob {
    std::string token;
    Seat expected;
    std::function<void(std::optional<Seat>)> done;
};
/// A request of the server's thread to the worker.
using FleetJob = std::variant<ReportJob, ClaimJob, ReleaseJob, HoldSeatJob, TakeSeatJob>;

/// The callback that answers `job` as failed because the directory is unreachable (kDirectoryDownText; nothing for
/// a job without an answer).
[[nodiscard]] std::function<void()> AnswerUnreachable(FleetJob& job);

/// The two threads' shared state; see the top of this file.
struct FleetMailbox {
    std::mutex mutex;
    std::condition_variable changed;  ///< a job arrived or the worker is told to stop
    std::deque<FleetJob> jobs;
    std::vector<std::function<void()>> finished;  ///< answers to run on the server's thread
    std::vector<LogLine> logLines;
    std::vector<FleetServer> fleet;  ///< the other servers, by id
    uint64_t fleetRevision = 0;      ///< counts the worker's changes of `fleet`
    bool available = false;
    double latencySeconds = 0.0;  ///< the last heartbeat's round trip to Redis
    bool stop = false;
    bool sayGoodbye = true;  ///< on stopping: tell the fleet and delete this server's entry and claims
};

}  // namespace rooms
