// The fleet's room directory in Redis: this server's entry and its heartbeat, the other servers as they announce
// themselves on the fleet channel, room name claims and seats. A worker thread does all the talking to Redis; the
// room server's thread only queues requests and takes the answers in Poll, so it never waits on Redis.
//
// While Redis cannot be reached the directory says so (Available() false, an empty fleet, requests refused at
// once), logs one line, and retries with backoff; once back it registers again, claims the names of the rooms it
// reports and reads the fleet anew.
#pragma once

#include "platform/net/protocol/limits.h"
#include "server/directory.h"
#include "server/fleet_mailbox.h"
#include "server/log_sink.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace rooms {

class FleetWorker;

/// Where the directory is and who this server is in it.
struct RedisDirectoryOptions {
    std::string url;           ///< redis://[USER[:PASSWORD]@]HOST:PORT[/DB] or unix://[USER[:PASSWORD]@]/PATH[?db=DB]
    std::string keyFile;       ///< the fleet's shared key, the same on every server (see fleet_seal.h); required
    std::string passwordFile;  ///< the password to log in to Redis with, instead of one in the URL; empty: none
    std::string serverId;      ///< this server's id in the fleet: 1..64 characters of [A-Za-z0-9._:-]
    std::string advertise;     ///< "host:port" where players reach this server
    double ttlSeconds = 3;     ///< life of this server's entry and claims without a heartbeat, in seconds
    double seatSeconds = rt::net::kSeatSeconds;  ///< life of a seat, in seconds
    LogSink log;                                 ///< diagnostic lines, on the thread that calls Poll; none when empty
};

/// The Directory of a fleet that shares one Redis database.
class RedisDirectory : public Directory {
public:
    /// Checks the options and reads the key and password files (throws std::invalid_argument naming the bad one,
    /// never a secret) and starts the worker, which connects in the background.
    explicit RedisDirectory(RedisDirectoryOptions options);
    /// Tells the fleet this server is gone and deletes its entry and claims (each step bounded by the command
    /// timeout), then stops the worker.
    ~RedisDirectory() override;
    RedisDirectory(const RedisDirectory&) = delete;
    RedisDirectory& operator=(const RedisDirectory&) = delete;

    [[nodiscard]] const std::string& ServerId() const override { return options.serverId; }
    [[nodiscard]] bool Available() const override { return available; }
    [[nodiscard]] double LatencySeconds() const override { return latencySeconds; }
    void Poll(double now) override;
    [[nodiscard]] const std::vector<FleetServer>& Fleet() const override { return fleet; }
    [[nodiscard]] uint64_t FleetRevision() const override { return revision; }
    void Report(ServerReport report) override;
    void Claim(const std::string& room, const std::string& serverId,
               std::function<void(DirectoryResult)> done) override;
    void Release(const std::string& room) override;
    void HoldSeat(const Seat& seat, std::function<void(DirectoryResult, std::string token)> done) override;
    void TakeSeat(const std::string& token, const Seat& expected,
                  std::function<void(std::optional<Seat>)> done) override;

    /// Stops at once without a word to the fleet, as a server that died would: its entry and claims expire.
    void Abandon();

private:
    /// Queues `job` for the worker, or answers it as unreachable in the next Poll while Redis is out of reach.
    void Send(FleetJob job);
    void Stop(bool goodbye);

    RedisDirectoryOptions options;
    FleetMailbox mailbox;
    std::unique_ptr<FleetWorker> worker;
    std::thread thread;
    bool available = false;
    double latencySeconds = 0.0;
    std::vector<FleetServer> fleet;
    uint64_t revision = 0;
    uint64_t seenWorkerRevision = 0;
};

}  // namespace rooms
