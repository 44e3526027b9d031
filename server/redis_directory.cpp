#include "server/redis_directory.h"

#include "server/fleet_json.h"
#include "server/fleet_worker.h"
#include "server/redis_url.h"

#include <stdexcept>

namespace rooms {

namespace {

FleetWorkerSettings CheckedSettings(const RedisDirectoryOptions& options) {
    FleetWorkerSettings settings;
    settings.url = ParseRedisUrl(options.url);
    CheckServerId(options.serverId);
    if (!IsServerAddress(options.advertise))
        throw std::invalid_argument("advertised address \"" + options.advertise.substr(0, 120) +
                                    "\": expected HOST:PORT");
    if (!(options.ttlSeconds >= 0.3 && options.ttlSeconds <= 600.0))
        throw std::invalid_argument("directory ttl " + std::to_string(options.ttlSeconds) +
                                    " s: expected 0.3 to 600 seconds");
    if (!(options.seatSeconds >= 0.1 && options.seatSeconds <= 600.0))
        throw std::invalid_argument("seat time " + std::to_string(options.seatSeconds) +
                                    " s: expected 0.1 to 600 seconds");
    settings.serverId = options.serverId;
    settings.advertise = options.advertise;
    settings.ttlSeconds = options.ttlSeconds;
    settings.seatSeconds = options.seatSeconds;
    return settings;
}

}  // namespace

RedisDirectory::RedisDirectory(RedisDirectoryOptions options) : options(std::move(options)) {
    worker = std::make_unique<FleetWorker>(CheckedSettings(this->options), mailbox);
    thread = std::thread([this] { worker->Run(); });
}

RedisDirectory::~RedisDirectory() {
    Stop(true);
}

void RedisDirectory::Abandon() {
    Stop(false);
}

void RedisDirectory::Stop(bool goodbye) {
    if (!thread.joinable()) return;
    {
        const std::lock_guard lock(mailbox.mutex);
        mailbox.stop = true;
        mailbox.sayGoodbye = goodbye;
    }
    mailbox.changed.notify_all();
    worker->Wake();
    thread.join();
    // What the worker said last (its goodbye) is still logged; the answers it left are dropped unrun.
    const std::lock_guard lock(mailbox.mutex);
    if (options.log)
        for (const LogLine& line : mailbox.logLines)
            options.log(line.priority, line.text);
    mailbox.logLines.clear();
    mailbox.finished.clear();
    mailbox.available = false;
    available = false;
}

void RedisDirectory::Poll(double /*now*/) {
    std::vector<std::function<void()>> answers;
    std::vector<LogLine> lines;
    {
        const std::lock_guard lock(mailbox.mutex);
        answers.swap(mailbox.finished);
        lines.swap(mailbox.logLines);
        available = mailbox.available;
        latencySeconds = mailbox.latencySeconds;
        if (mailbox.fleetRevision != seenWorkerRevision) {
            seenWorkerRevision = mailbox.fleetRevision;
            if (fleet != mailbox.fleet) {
                fleet = mailbox.fleet;
                ++revision;
            }
        }
    }
    if (options.log)
        for (const LogLine& line : lines)
            options.log(line.priority, line.text);
    for (const auto& answer : answers)
        answer();
}

void RedisDirectory::Send(FleetJob job) {
    {
        const std::lock_guard lock(mailbox.mutex);
        const bool needsRedis = !std::holds_alternative<ReportJob>(job) && !std::holds_alternative<ReleaseJob>(job);
        if (needsRedis && (!mailbox.available || !thread.joinable())) {
            if (auto answer = AnswerUnreachable(job)) mailbox.finished.push_back(std::move(answer));
            return;
        }
        if (!thread.joinable()) return;
        mailbox.jobs.push_back(std::move(job));
    }
    mailbox.changed.notify_all();
    worker->Wake();
}

void RedisDirectory::Report(ServerReport report) {
    Send(ReportJob{std::move(report)});
}

void RedisDirectory::Claim(const std::string& room, const std::string& serverId,
                           std::function<void(DirectoryResult)> done) {
    Send(ClaimJob{room, serverId, std::move(done)});
}

void RedisDirectory::Release(const std::string& room) {
    Send(ReleaseJob{room});
}

void RedisDirectory::HoldSeat(const Seat& seat, std::function<void(DirectoryResult, std::string token)> done) {
    Send(HoldSeatJob{seat, std::move(done)});
}

void RedisDirectory::TakeSeat(const std::string& token, std::function<void(std::optional<Seat>)> done) {
    Send(TakeSeatJob{token, std::move(done)});
}

}  // namespace rooms
