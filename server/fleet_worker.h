// The directory's worker thread: owns the two Redis connections (commands; the fleet channel), carries out the
// server's requests, keeps this server registered with its heartbeat, follows the fleet, and reconnects with
// backoff when Redis is lost. It never touches the room server; everything goes through the mailbox.
#pragma once

#include "server/fleet_json.h"
#include "server/fleet_mailbox.h"
#include "server/fleet_seal.h"
#include "server/redis_link.h"
#include "server/redis_url.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace rooms {

/// Connect and command timeout of the links to Redis, in seconds.
inline constexpr double kLinkTimeoutSeconds = 0.5;

/// The worker's settings.
struct FleetWorkerSettings {
    RedisUrl url;
    FleetSeal seal;  ///< signs what this server writes; what others wrote is taken only with its signature
    std::string serverId;
    std::string advertise;      ///< "host:port" where players reach this server
    double ttlSeconds = 3.0;    ///< life of the server entry and of own claims; heartbeat every third of it
    double seatSeconds = 10.0;  ///< life of a seat and of a claim made for another server
    double linkTimeoutSeconds = kLinkTimeoutSeconds;  ///< connect and command timeout
};

/// The worker thread's state and body; see the top of this file.
class FleetWorker {
public:
    /// Makes the wake-up descriptor; throws std::runtime_error when it cannot.
    FleetWorker(FleetWorkerSettings settings, FleetMailbox& mailbox);
    ~FleetWorker();
    FleetWorker(const FleetWorker&) = delete;
    FleetWorker& operator=(const FleetWorker&) = delete;

    /// The thread's body: returns once the mailbox says stop (after the goodbye when asked for).
    void Run();
    /// Wakes the thread from its wait (thread-safe): a job arrived or it must stop.
    void Wake() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Known {
        ServerEntry entry;
        Clock::time_point heardAt;
    };

    void Connect();
    /// Throws IdTaken when the entry under this server's id was written by another process that still renews it.
    void CheckIdIsOurs();
    void Serve();
    void LoseLinks(const std::string& reason, bool refused);
    void WaitBackoff(double seconds);
    void Execute(FleetJob& job);
    void Claim(ClaimJob& job);
    void Release(const ReleaseJob& job);
    void HoldSeat(HoldSeatJob& job);
    void TakeSeat(TakeSeatJob& job);
    /// Writes the entry (or renews it when unchanged), renews the claims of the reported rooms and publishes what
    /// changed since the last publication: the whole entry after (re)connecting, else the change or a heartbeat.
    void Announce();
    void ReadFleet();
    void OnChannel(const redisReply* reply);
    /// Takes in a signed record read from the server key of `keyId` (empty: a message of the channel).
    void TakeRecord(std::string_view sealed, std::string_view keyId);
    void TakeEntry(ServerEntry entry);
    /// Reads server `id`'s whole entry: a change or heartbeat did not match what is known of it.
    void FetchEntry(const std::string& id);
    void ExpireFleet();
    void ShareFleet();
    void SayGoodbye();
    /// Claims `room` for `server` for `seconds`, keeping a claim that is already the server's: true when held.
    bool ClaimFor(const std::string& room, const std::string& server, double seconds);
    /// The claim value of `room` for `server`: the server's id, signed for the room.
    [[nodiscard]] std::string ClaimValue(const std::string& room, const std::string& server) const;
    /// The server whose claim of `room` is the value `holder`, or nothing when the fleet's key did not sign it.
    [[nodiscard]] std::optional<std::string> SignedHolder(const std::string& room, std::string_view holder) const;
    /// Puts `value` for `seconds` in the place of the claim `forged` of `room`, which the fleet's key did not sign
    /// (logged once per room): true when it took.
    bool ReplaceForgedClaim(const std::string& room, std::string_view forged, const std::string& value, double seconds);
    /// Runs the jobs that need no Redis and answers the others as unreachable.
    void FailQueued();
    void Finish(std::function<void()> answer);
    void Log(LogPriority priority, std::string line);
    /// Logs a warning about `subject` the first time only (bad entries and lost claims repeat with every read).
    void LogOncePer(const std::string& subject, const std::string& line);
    [[nodiscard]] bool Stopping();
    [[nodiscard]] std::string NewToken();

    FleetWorkerSettings settings;
    FleetMailbox& mailbox;
    int wakeFd = -1;  // an eventfd, closed by the destructor
    std::unique_ptr<RedisLink> commands;
    std::unique_ptr<RedisLink> channel;
    ServerReport report;
    bool reportDirty = true;
    bool announcedDraining = false;
    uint64_t seq = 0;
    std::optional<ServerReport> published;  // what the channel last carried of this server (seq); none after connecting
    Clock::time_point lastAnnounce{};
    std::map<std::string, Known, std::less<>> known;  // the other servers, by id
    bool fleetDirty = false;
    std::set<std::string, std::less<>> loggedSubjects;  // bad entries and lost names already logged once
    bool lostLogged = false;
    bool everRegistered = false;
    // This process among servers given the same id: a random token in its entry.
    std::string instance;
    std::optional<Clock::time_point> idTakenSince;  // since when another process's entry holds this id
    bool idTakenLogged = false;
};

}  // namespace rooms
