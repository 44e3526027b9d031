/*
 * Keeps the caller's side of the fleet directory, while a FleetWorker does its work on a thread of
 * its own. The two meet in `mailbox`, under its mutex: Send queues jobs, and Poll collects
 * answers, log lines and the fleet's state. Callbacks passed to Claim, HoldSeat and TakeSeat
 * therefore run inside Poll, on the thread that calls it. Options are checked before the worker
 * exists, so a bad one throws from the constructor with no thread started.
 */
#include "server/redis_directory.h"

#include "server/fleet_json.h"
#include "server/fleet_worker.h"
#include "server/redis_url.h"
#include "server/secret_file.h"

#include <stdexcept>

namespace rooms {

namespace {

RedisUrl CheckedUrl(const RedisDirectoryOptions& options) {
    RedisUrl url = ParseRedisUrl(options.url);
    if (!options.passwordFile.empty()) {
        if (!url.password.empty())
            throw std::invalid_argument("directory URL \"" + url.text +
                                        "\": it carries a password and --directory-password-file names another; "
                                        "give one of them");
        url.password = ReadSecretFile(options.passwordFile, "the directory password");
        // The explicit length 3 matters: without it the view would end at the leading NUL and the
        // search would match nothing.
        if (url.password.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos)
            throw std::invalid_argument("the directory password " + options.passwordFile.substr(0, 200) +
                                        ": more than one line");
    }
    // Tested after the file has been read, so a user in the URL with the password in the file
    // passes.
    if (!url.user.empty() && url.password.empty())
        throw std::invalid_argument("directory URL \"" + url.text + "\": it names the user \"" + url.user +
                                    "\" but no password; give it with --directory-password-file");
    return url;
}

FleetSeal CheckedSeal(const RedisDirectoryOptions& options) {
    if (options.keyFile.empty())
        throw std::invalid_argument(
            "the fleet key: no file named; every server of the fleet reads the same key "
            "(--directory-key-file)");
    return FleetSeal::FromFile(options.keyFile);
}

FleetWorkerSettings CheckedSettings(const RedisDirectoryOptions& options) {
    CheckServerId(options.serverId);
    if (!IsServerAddress(options.advertise))
        throw std::invalid_argument("advertised address \"" + options.advertise.substr(0, 120) +
                                    "\": expected HOST:PORT");
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well;
    // the seat time below is tested the same way.
    if (!(options.ttlSeconds >= 0.3 && options.ttlSeconds <= 600.0))
        throw std::invalid_argument("directory ttl " + std::to_string(options.ttlSeconds) +
                                    " s: expected 0.3 to 600 seconds");
    if (!(options.seatSeconds >= 0.1 && options.seatSeconds <= 600.0))
        throw std::invalid_argument("seat time " + std::to_string(options.seatSeconds) +
                                    " s: expected 0.1 to 600 seconds");
    return FleetWorkerSettings{.url = CheckedUrl(options),
                               .seal = CheckedSeal(options),
                               .serverId = options.serverId,
                               .advertise = options.advertise,
                               .ttlSeconds = options.ttlSeconds,
                               .seatSeconds = options.seatSeconds,
                               .linkTimeoutSeconds = kLinkTimeoutSeconds};
}

}  // namespace

RedisDirectory::RedisDirectory(RedisDirectoryOptions options) : options(std::move(options)) {
    // `this->options` is needed because the plain name means the parameter, which has already been
    // moved from. The worker is built before the thread that calls its Run.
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
    // A second stop does nothing. After Abandon the destructor returns here, so no goodbye is
    // asked for later.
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
    // Unlike in Poll, `log` runs here with the mailbox locked, so it must not call Send or Poll,
    // which lock it too.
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
        // Swapping empties the mailbox under the lock and leaves the callbacks to run after it is
        // released. An answer may then call Claim or another sender without locking twice; what
        // that puts in the mailbox waits for a later Poll.
        answers.swap(mailbox.finished);
        lines.swap(mailbox.logLines);
        available = mailbox.available;
        latencySeconds = mailbox.latencySeconds;
        // The worker's revision saves comparing the lists on each pass. `revision` moves only if
        // the contents differ, so an update that brings the same fleet leaves it alone.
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
        // Reports and releases carry no callback and are queued even while the directory is
        // unavailable. The other jobs are answered at once in that case, but through `finished`,
        // so that a caller's callback never runs inside its own call.
        const bool needsRedis = !std::holds_alternative<ReportJob>(job) && !std::holds_alternative<ReleaseJob>(job);
        if (needsRedis && (!mailbox.available || !thread.joinable())) {
            if (auto answer = AnswerUnreachable(job)) mailbox.finished.push_back(std::move(answer));
            return;
        }
        // Reached without a thread only by a report or release sent after Stop, which is dropped.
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

void RedisDirectory::TakeSeat(const std::string& token, const Seat& expected,
                              std::function<void(std::optional<Seat>)> done) {
    Send(TakeSeatJob{token, expected, std::move(done)});
}

}  // namespace rooms
