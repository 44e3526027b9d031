/*
 * Keeps this server's entry and room claims alive in Redis, carries out the jobs of the mailbox
 * and tracks the other servers. Run connects and stays in Serve until a stop or a RedisLinkError,
 * which drops both links and leads to a new connection after a wait. One link carries commands,
 * the other the subscription. Stored entries and channel messages both pass through TakeRecord
 * into the known servers, which ShareFleet copies to the mailbox. What the server's thread sees
 * goes through the mailbox under its mutex.
 */
#include "server/fleet_worker.h"

#include "server/fleet_json.h"
#include "server/fleet_keys.h"
#include "server/fleet_scripts.h"

#include <hiredis/hiredis.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace rooms {

namespace {

/// Reports published at most this often, in seconds (a draining report goes at once).
constexpr double kPublishSeconds = 0.25;
/// Reconnection backoff, in seconds: the first wait, doubled up to the last.
constexpr double kFirstBackoffSeconds = 0.25;
constexpr double kLastBackoffSeconds = 2.0;
/// Longest wait for the channel before the timers run again, in milliseconds.
constexpr int kLongestWaitMs = 100;
/// Most SCAN rounds when the fleet is read (each asks for 256 keys).
constexpr int kMaxScanRounds = 4096;
/// Most subjects remembered as logged, so that a flood of bad entries cannot grow memory without bound.
constexpr size_t kMaxLoggedSubjects = 4096;

double SecondsSince(std::chrono::steady_clock::time_point then) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - then).count();
}

/// Another process's entry holds this server's id: this server does not register until it has gone.
class IdTaken : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Two 32-bit draws make one 64-bit value, printed at a fixed width of 16 hex digits; with the
// terminating zero that fills the 17 bytes.
std::string RandomToken() {
    std::random_device entropy;
    const uint64_t value = (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

// The eventfd does not block, so neither Wake nor the read in Serve can stall its thread. The
// instance token is drawn once per worker and lets CheckIdIsOurs recognise this process's own
// entry after a reconnection.
FleetWorker::FleetWorker(FleetWorkerSettings settings, FleetMailbox& mailbox)
    : settings(std::move(settings)),
      mailbox(mailbox),
      wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      instance(RandomToken()) {
    if (wakeFd < 0) throw std::runtime_error("room directory: cannot make an eventfd");
}

FleetWorker::~FleetWorker() {
    close(wakeFd);
}

// Ends the poll in Serve. Several wakes add up in the eventfd's counter and are cleared by one
// read, which is enough because the jobs themselves wait in the mailbox. WaitBackoff does not
// watch this descriptor but the mailbox's condition variable.
void FleetWorker::Wake() const {
    const uint64_t one = 1;
    (void)write(wakeFd, &one, sizeof one);
}

bool FleetWorker::Stopping() {
    const std::lock_guard lock(mailbox.mutex);
    return mailbox.stop;
}

void FleetWorker::Run() {
    double backoff = kFirstBackoffSeconds;
    while (!Stopping()) {
        try {
            Connect();
            // Reset as soon as the connection stands, so that a link lost later is tried again
            // after the short first wait.
            backoff = kFirstBackoffSeconds;
            Serve();
        } catch (const RedisLinkError& e) {
            LoseLinks(e.what(), e.Refused());
            if (Stopping()) break;
            WaitBackoff(backoff);
            // The waits run 0.25, 0.5, 1 and 2 seconds and then stay at 2.
            backoff = std::min(kLastBackoffSeconds, backoff * 2.0);
        } catch (const IdTaken& e) {
            // Reachable, but not ours to register under: looked at again until the other entry has gone.
            commands.reset();
            channel.reset();
            // CheckIdIsOurs sets idTakenSince before it throws IdTaken, so there is a time to read
            // here.
            if (!idTakenLogged && SecondsSince(*idTakenSince) > settings.ttlSeconds) {
                // Past one time to live it is not the entry of this server's own process before a restart.
                Log(LogPriority::Error, e.what());
                idTakenLogged = true;
            }
            if (Stopping()) break;
            // This wait does not grow: a time to live of 3 seconds gives 1 second, one of 15 gives
            // the upper limit of 2.
            WaitBackoff(std::min(kLastBackoffSeconds, settings.ttlSeconds / 3.0));
        }
    }
    bool goodbye = false;
    {
        const std::lock_guard lock(mailbox.mutex);
        goodbye = mailbox.sayGoodbye;
    }
    // The command link is still there only when Serve returned because of a stop. After a lost
    // link or a taken id it has been reset, so a server that never got its id does not delete the
    // entry of the one that holds it.
    if (goodbye && commands) {
        try {
            SayGoodbye();
        } catch (const RedisLinkError&) {
            // Its entry and claims expire with their time to live.
        }
    }
    commands.reset();
    channel.reset();
}

// Opens both links and registers this server. A failure at any step throws and leaves it to Run to
// drop the links, so a half-finished connection is not served from.
void FleetWorker::Connect() {
    commands = std::make_unique<RedisLink>(settings.url, settings.linkTimeoutSeconds);
    channel = std::make_unique<RedisLink>(settings.url, settings.linkTimeoutSeconds);
    // Subscribed before the fleet is read, so that no change falls between the two.
    const RedisReply subscribed = channel->Command({"SUBSCRIBE", std::string(kFleetChannel)});
    ThrowIfError(subscribed.get(), "SUBSCRIBE");
    if (subscribed->type != REDIS_REPLY_ARRAY) throw RedisLinkError("SUBSCRIBE refused");
    // Must come before Announce, which would write over the other process's entry. Changes
    // published while the fleet is being read wait on the channel until Serve gets to them.
    CheckIdIsOurs();
    Announce();
    ReadFleet();
    {
        const std::lock_guard lock(mailbox.mutex);
        mailbox.available = true;
    }
    ShareFleet();
    Log(LogPriority::Notice, "room directory " + settings.url.text + ": " +
                                 (everRegistered ? "reachable again; " : "") + "registered as " + settings.serverId);
    everRegistered = true;
    lostLogged = false;
}

// Returns when the id is free: no entry, one that does not open with the fleet's key, one without
// an instance, or this process's own from before a lost link. Otherwise it throws IdTaken.
void FleetWorker::CheckIdIsOurs() {
    const RedisReply stored = commands->Command({"GET", KeyOf(kServerKeyPrefix, settings.serverId)});
    ThrowIfError(stored.get(), "GET of the server entry");
    // An entry the fleet's key did not sign is no server's: this one writes over it.
    const std::optional<std::string_view> sealed = ReplyText(stored.get());
    const std::optional<std::string_view> text =
        sealed ? settings.seal.Open(SealPurpose::Server, {}, *sealed) : std::nullopt;
    const std::string holder = text ? InstanceOfEntry(*text) : std::string();
    if (holder.empty() || holder == instance) {
        idTakenSince.reset();
        return;
    }
    // Set only the first time, so that the span Run measures covers all the retries and not just
    // the last one.
    if (!idTakenSince) idTakenSince = Clock::now();
    throw IdTaken("room directory " + settings.url.text + ": another server is registered as \"" + settings.serverId +
                  "\"; this one does not register while that one runs (give every server its own --advertise, or "
                  "--server-id)");
}

// Puts the worker back to the state before a connection, so that the next Connect registers and
// reads the fleet afresh. The publication number is kept and goes on counting.
void FleetWorker::LoseLinks(const std::string& reason, bool refused) {
    commands.reset();
    channel.reset();
    known.clear();
    // Must be set before ShareFleet below, which does nothing otherwise; the server's thread then
    // gets an empty list in place of servers that can no longer be followed.
    fleetDirty = true;
    reportDirty = true;
    published.reset();  // the first publication on the next link is the whole entry
    announcedDraining = false;
    {
        const std::lock_guard lock(mailbox.mutex);
        mailbox.available = false;
    }
    ShareFleet();
    FailQueued();
    // One line per outage: retries that fail stay silent until Connect succeeds and clears the
    // flag.
    if (!lostLogged)
        Log(refused ? LogPriority::Error : LogPriority::Warning,
            "room directory " + settings.url.text + ": " + (refused ? "refused this server" : "unreachable") + " (" +
                reason + "); serving this server's rooms only, retrying");
    lostLogged = true;
}

// Waits until the time is up or a stop is asked for, and answers jobs that arrive meanwhile at
// once as unreachable, so that their callers do not wait for the backoff to end.
void FleetWorker::WaitBackoff(double seconds) {
    const auto until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (true) {
        {
            // The inner scope gives the mutex back before FailQueued, which locks it again. Jobs
            // found once the time is up stay queued for the next connection.
            std::unique_lock lock(mailbox.mutex);
            mailbox.changed.wait_until(lock, until, [this] { return mailbox.stop || !mailbox.jobs.empty(); });
            if (mailbox.stop || Clock::now() >= until) return;
        }
        FailQueued();
    }
}

// Empties the queue without Redis. The jobs are swapped out under the lock and handled after it,
// since Finish takes the same mutex.
void FleetWorker::FailQueued() {
    std::deque<FleetJob> jobs;
    {
        const std::lock_guard lock(mailbox.mutex);
        jobs.swap(mailbox.jobs);
    }
    for (FleetJob& job : jobs) {
        if (auto* latest = std::get_if<ReportJob>(&job)) {
            report = std::move(latest->report);  // registered with it once Redis is back
        } else if (const auto* release = std::get_if<ReleaseJob>(&job)) {
            // A room missing from the kept report is not renewed by the next Announce, so its
            // claim in Redis runs out by itself.
            std::erase_if(report.rooms, [&](const RoomListing& room) { return room.name == release->room; });
        } else {
            Finish(AnswerUnreachable(job));
        }
    }
}

// Each round carries out the queued jobs, announces when due, drops silent servers, shares the
// fleet and then sleeps in poll. Announcing at a third of the time to live leaves room for a late
// heartbeat: 15 seconds give one about every 5.
void FleetWorker::Serve() {
    const double heartbeat = settings.ttlSeconds / 3.0;
    while (true) {
        std::deque<FleetJob> jobs;
        bool stop = false;
        {
            const std::lock_guard lock(mailbox.mutex);
            // Read under the same lock as the jobs, so that what was queued before the stop is in
            // this batch.
            stop = mailbox.stop;
            jobs.swap(mailbox.jobs);
        }
        while (!jobs.empty()) {
            try {
                Execute(jobs.front());
            } catch (const RedisLinkError&) {
                // The job that met the failure and those after it are answered as unreachable.
                const std::lock_guard lock(mailbox.mutex);
                // The failed job is still at the front because it is popped only after Execute
                // returns. The batch goes before newer arrivals to keep the order: FailQueued
                // keeps the last report it meets, which must be the latest.
                mailbox.jobs.insert(mailbox.jobs.begin(), std::make_move_iterator(jobs.begin()),
                                    std::make_move_iterator(jobs.end()));
                throw;
            }
            jobs.pop_front();
        }
        if (stop) return;  // what was asked before the stop has been carried out
        const double sinceAnnounce = SecondsSince(lastAnnounce);
        const bool drainingNews = report.draining && !announcedDraining;
        // Changes in quick succession are gathered: a report that arrives 0.1 seconds after an
        // announcement waits until 0.25, and only the latest one is then published.
        if (sinceAnnounce >= heartbeat || drainingNews || (reportDirty && sinceAnnounce >= kPublishSeconds)) Announce();
        ExpireFleet();
        ShareFleet();

        const double untilAnnounce = (reportDirty ? kPublishSeconds : heartbeat) - SecondsSince(lastAnnounce);
        // With a changed report 0.1 seconds after the last announcement, 0.15 seconds remain,
        // which gives 151 ms, cut to 100. The added 1 keeps poll from ending just before the timer
        // is due; an overdue timer gives 0.
        const int waitMs = std::clamp(static_cast<int>(untilAnnounce * 1000.0) + 1, 0, kLongestWaitMs);
        pollfd waits[2] = {{channel->Fd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(waits, 2, waitMs) < 0) continue;  // interrupted
        // A wake that came after the jobs were taken is not lost, since the counter stays readable
        // until read here. Clearing it before the next round takes the jobs means a later wake
        // ends the next poll.
        if ((waits[1].revents & POLLIN) != 0) {
            uint64_t count = 0;
            (void)read(wakeFd, &count, sizeof count);
        }
        if ((waits[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            for (const RedisReply& reply : channel->ReadArrived())
                OnChannel(reply.get());
    }
}

void FleetWorker::Execute(FleetJob& job) {
    std::visit(
        [this](auto& request) {
            using Request = std::decay_t<decltype(request)>;
            if constexpr (std::is_same_v<Request, ReportJob>) {
                // A report is only stored here; Serve decides when Announce publishes it. An equal
                // report leaves the flag alone and so costs no publication beyond the heartbeat.
                if (request.report != report) reportDirty = true;
                // Arms the immediate announcement again, for a server that stops draining and
                // later starts once more.
                if (!request.report.draining) announcedDraining = false;
                report = std::move(request.report);
            } else if constexpr (std::is_same_v<Request, ClaimJob>) {
                Claim(request);
            } else if constexpr (std::is_same_v<Request, ReleaseJob>) {
                Release(request);
            } else if constexpr (std::is_same_v<Request, HoldSeatJob>) {
                HoldSeat(request);
            } else {
                TakeSeat(request);
            }
        },
        job);
}

// Writes this server's entry, renews its room claims and then tells the channel. The entry goes
// first, so that a server which missed a publication and reads the key after this message finds
// the new state there.
void FleetWorker::Announce() {
    const std::string serverKey = KeyOf(kServerKeyPrefix, settings.serverId);
    const bool changed = !published || !(*published == report);
    const uint64_t base = seq;
    // The number moves only with the content. At publication 7 a new room gives a change from base
    // 7 to 8; the next quiet heartbeat repeats 8.
    if (changed) ++seq;
    const std::string entry = EncodeServer(settings.serverId, settings.advertise, report, seq, instance);
    // An unchanged entry only has its time to live renewed (unless it went meanwhile), so that a quiet fleet's
    // heartbeats stay small.
    bool renewed = false;
    const auto asked = Clock::now();
    if (!changed) {
        const RedisReply kept = commands->Command({"PEXPIRE", serverKey, MillisecondsArg(settings.ttlSeconds)});
        ThrowIfError(kept.get(), "PEXPIRE of the server entry");
        renewed = kept->type == REDIS_REPLY_INTEGER && kept->integer == 1;
    }
    if (!renewed) {
        const RedisReply written =
            commands->Command({"SET", serverKey, settings.seal.Seal(SealPurpose::Server, {}, entry), "PX",
                               MillisecondsArg(settings.ttlSeconds)});
        ThrowIfError(written.get(), "SET of the server entry");
    }
    {
        const std::lock_guard lock(mailbox.mutex);
        mailbox.latencySeconds = SecondsSince(asked);  // one round trip (two when the renewal found no entry)
    }
    if (!report.rooms.empty()) {
        // EVAL takes the script, the number of keys, the keys and then the arguments. For two
        // rooms that is 2, key 1, key 2, value 1, value 2, milliseconds; the script pairs them by
        // position, so both loops must run over the rooms in the same order.
        std::vector<std::string> args{"EVAL", std::string(kRenewClaimsScript), std::to_string(report.rooms.size())};
        for (const RoomListing& room : report.rooms)
            args.push_back(KeyOf(kRoomKeyPrefix, room.name));
        for (const RoomListing& room : report.rooms)
            args.push_back(ClaimValue(room.name, settings.serverId));
        args.push_back(MillisecondsArg(settings.ttlSeconds));
        const RedisReply renewedClaims = commands->Command(args);
        ThrowIfError(renewedClaims.get(), "the claims' renewal");
        if (renewedClaims->type != REDIS_REPLY_ARRAY) throw RedisLinkError("the claims could not be renewed");
        // Pairs of (1-based index of the room, the server that holds it instead).
        for (size_t i = 0; i + 1 < renewedClaims->elements; i += 2) {
            const redisReply* index = renewedClaims->element[i];
            const auto holder = ReplyText(renewedClaims->element[i + 1]);
            // The index comes from a reply, so it is checked before it is used: 1 stands for the
            // first room, and a pair that does not fit is skipped.
            if (index->type != REDIS_REPLY_INTEGER || index->integer < 1 ||
                static_cast<size_t>(index->integer) > report.rooms.size() || !holder)
                continue;
            const std::string& name = report.rooms[static_cast<size_t>(index->integer - 1)].name;
            const std::optional<std::string> other = SignedHolder(name, *holder);
            // A holder that yields no signed server id does not keep the room from this one. The
            // result is not looked at, because the next announcement asks for the claim again.
            if (!other) {
                (void)ReplaceForgedClaim(name, *holder, ClaimValue(name, settings.serverId), settings.ttlSeconds);
                continue;
            }
            LogOncePer("claim " + name, "room directory: the room \"" + name + "\" is now held by server \"" + *other +
                                            "\"; it stays here but is not routed");
        }
    }
    // The others hold the last publication: they need only what changed since it, or a sign of life.
    std::string message = entry;
    if (published && changed) {
        std::string change = EncodeChange(settings.serverId, settings.advertise, *published, report, base, seq);
        // Many ended rooms can make the list of removed names longer than the entry itself; then
        // the whole entry is sent, which receivers take just as well.
        if (change.size() < entry.size()) message = std::move(change);
    } else if (published) {
        message = EncodeBeat(settings.serverId, seq);
    }
    (void)commands->Command(
        {"PUBLISH", std::string(kFleetChannel), settings.seal.Seal(SealPurpose::Server, {}, message)});
    // Set after the message went out, since this is the state the next change is measured against.
    published = report;
    lastAnnounce = Clock::now();
    reportDirty = false;
    announcedDraining = report.draining;
}

// Builds the known servers anew from the stored entries. SCAN may return a page without keys
// before the end, so only the cursor "0" ends the loop. It may also return a key twice, which
// merely takes the same entry again.
void FleetWorker::ReadFleet() {
    known.clear();
    fleetDirty = true;
    std::string cursor = "0";
    for (int round = 0; round < kMaxScanRounds; ++round) {
        const RedisReply page =
            commands->Command({"SCAN", cursor, "MATCH", KeyOf(kServerKeyPrefix, "*"), "COUNT", "256"});
        ThrowIfError(page.get(), "SCAN");
        if (page->type != REDIS_REPLY_ARRAY || page->elements != 2)
            throw RedisLinkError("SCAN gave no cursor and keys");
        const auto next = ReplyText(page->element[0]);
        const redisReply* keys = page->element[1];
        if (!next || keys->type != REDIS_REPLY_ARRAY) throw RedisLinkError("SCAN gave no cursor and keys");
        for (size_t i = 0; i < keys->elements; ++i) {
            const auto key = ReplyText(keys->element[i]);
            if (!key || !key->starts_with(kServerKeyPrefix)) continue;
            const std::string keyText(*key);
            const std::string_view keyId = std::string_view(keyText).substr(kServerKeyPrefix.size());
            if (keyId == settings.serverId) continue;
            const RedisReply value = commands->Command({"GET", keyText});
            // A key that expired between SCAN and GET has no text and is passed over.
            if (const auto text = ReplyText(value.get())) TakeRecord(*text, keyId);
        }
        cursor = std::string(*next);
        if (cursor == "0") break;
    }
}

// A published message arrives as the three parts "message", channel and payload; other replies are
// dropped. The empty id tells TakeRecord that the record did not come from a key.
void FleetWorker::OnChannel(const redisReply* reply) {
    if (reply->type != REDIS_REPLY_ARRAY || reply->elements != 3) return;
    const auto kind = ReplyText(reply->element[0]);
    const auto payload = ReplyText(reply->element[2]);
    if (!kind || *kind != "message" || !payload) return;
    TakeRecord(*payload, {});
}

// Checks size, signature and form in that order before it acts on a record. keyId is the id in the
// key the text was read from, or empty for a channel message. A key may hold only a whole entry
// naming that same id, while the channel may carry each kind of record.
void FleetWorker::TakeRecord(std::string_view sealed, std::string_view keyId) {
    if (sealed.size() > kMaxFleetRecordBytes + kSealBytes) {  // not worth checking its signature
        const std::string subject(keyId.substr(0, kMaxServerIdBytes));
        LogOncePer("entry " + subject, "room directory: ignored the entry of server \"" + subject + "\": longer than " +
                                           std::to_string(kMaxFleetRecordBytes) + " bytes");
        return;
    }
    const std::optional<std::string_view> text = settings.seal.Open(SealPurpose::Server, {}, sealed);
    if (!text) {
        // Written without the fleet's key: whatever it says (an address, a server that left) is not followed.
        if (keyId.empty())
            LogOncePer("unsigned message",
                       "room directory: ignored a message on the fleet channel that is not "
                       "signed with the fleet's key (and will say so only once)");
        else
            LogOncePer("unsigned " + std::string(keyId), "room directory: ignored the entry of server \"" +
                                                             std::string(keyId) +
                                                             "\": it is not signed with the fleet's key");
        return;
    }
    FleetRecord record = DecodeFleetRecord(*text);
    if (const auto* bad = std::get_if<BadRecord>(&record)) {
        const std::string subject = !bad->id.empty() ? bad->id : std::string(keyId.substr(0, kMaxServerIdBytes));
        LogOncePer("entry " + subject,
                   "room directory: ignored the entry of server \"" + subject + "\": " + bad->reason);
        return;
    }
    if (auto* entry = std::get_if<ServerEntry>(&record)) {
        if (!keyId.empty() && keyId != entry->server.id) {
            LogOncePer("entry " + std::string(keyId), "room directory: ignored the entry of server \"" +
                                                          std::string(keyId) + "\": it names another id");
            return;
        }
        return TakeEntry(std::move(*entry));
    }
    if (!keyId.empty()) {
        // A server's key holds its whole entry; anything else there is not to be followed.
        LogOncePer("entry " + std::string(keyId),
                   "room directory: ignored the entry of server \"" + std::string(keyId) + "\": not a whole entry");
        return;
    }
    if (const auto* gone = std::get_if<GoneServer>(&record)) {
        if (known.erase(gone->id) > 0) fleetDirty = true;
        return;
    }
    if (const auto* beat = std::get_if<ServerBeat>(&record)) {
        if (beat->id == settings.serverId) return;
        const auto it = known.find(beat->id);
        // The same number shows that nothing was missed, so the server only counts as heard from.
        // Another number means a publication passed this server by, and the whole entry is read
        // instead.
        if (it != known.end() && it->second.entry.seq == beat->seq) {
            it->second.heardAt = Clock::now();
            return;
        }
        return FetchEntry(beat->id);
    }
    const auto& change = std::get<ServerChange>(record);
    if (change.server.id == settings.serverId) return;
    const auto it = known.find(change.server.id);
    if (it == known.end()) return FetchEntry(change.server.id);
    // Works on a copy, so the held entry stays as it was until the change has been applied. Held
    // at 7, a change from 8 to 9 does not fit and the entry is fetched.
    ServerEntry updated = it->second.entry;
    if (!ApplyChange(updated, change)) return FetchEntry(change.server.id);
    TakeEntry(std::move(updated));
}

// Stores the entry of another server, whether read whole or brought up to date by a change. This
// server's own is left out, so the known servers are the others only.
void FleetWorker::TakeEntry(ServerEntry entry) {
    if (entry.server.id == settings.serverId) return;
    auto it = known.find(entry.server.id);
    if (it == known.end()) {
        // Copied out first, because the entry is moved away in the same call that needs its id as
        // the key.
        std::string id = entry.server.id;
        known.emplace(std::move(id), Known{std::move(entry), Clock::now()});
        fleetDirty = true;
        return;
    }
    // The latest whole entry wins (a server that started again counts its publications from 1 again).
    it->second.heardAt = Clock::now();
    // Compared before the move below. An entry that differs only in its number is stored but does
    // not make the server's thread take a new list.
    if (!(it->second.entry.server == entry.server)) fleetDirty = true;
    it->second.entry = std::move(entry);
}

// Reads the whole entry when messages alone cannot bring it up to date. Passing the id makes
// TakeRecord refuse all but a whole entry, so this cannot lead to another fetch. When the key is
// gone nothing changes, and a server already known expires unless it is heard from again.
void FleetWorker::FetchEntry(const std::string& id) {
    const RedisReply reply = commands->Command({"GET", KeyOf(kServerKeyPrefix, id)});
    ThrowIfError(reply.get(), "GET of a server entry");
    if (const auto text = ReplyText(reply.get())) TakeRecord(*text, id);
}

// Drops servers that ended without saying so. The time is when this worker last heard from them on
// its own clock, so the clocks of other machines do not matter.
void FleetWorker::ExpireFleet() {
    const size_t before = known.size();
    std::erase_if(known,
                  [this](const auto& entry) { return SecondsSince(entry.second.heardAt) > settings.ttlSeconds; });
    if (known.size() != before) fleetDirty = true;
}

void FleetWorker::ShareFleet() {
    if (!fleetDirty) return;
    std::vector<FleetServer> fleet;
    // The list is built before the lock is taken, so that the server's thread waits only for the
    // move. The revision lets a reader see that the list changed without comparing it.
    fleet.reserve(known.size());
    for (const auto& [id, held] : known)
        fleet.push_back(held.entry.server);
    const std::lock_guard lock(mailbox.mutex);
    mailbox.fleet = std::move(fleet);
    ++mailbox.fleetRevision;
    fleetDirty = false;
}

// Tells the others first, so that they drop this server at once, then deletes its entry and
// claims. The script leaves a claim alone when another server holds it by now. A link error ends
// this midway and is caught in Run.
void FleetWorker::SayGoodbye() {
    (void)commands->Command({"PUBLISH", std::string(kFleetChannel),
                             settings.seal.Seal(SealPurpose::Server, {}, EncodeGone(settings.serverId))});
    (void)commands->Command({"DEL", KeyOf(kServerKeyPrefix, settings.serverId)});
    for (const RoomListing& room : report.rooms)
        (void)commands->Command({"EVAL", std::string(kReleaseClaimScript), "1", KeyOf(kRoomKeyPrefix, room.name),
                                 ClaimValue(room.name, settings.serverId)});
}

// Queues the answer for the server's thread and does not call it here, so callbacks do not run on
// the worker. An empty one comes from a job that has no answer and is dropped.
void FleetWorker::Finish(std::function<void()> answer) {
    if (!answer) return;
    const std::lock_guard lock(mailbox.mutex);
    mailbox.finished.push_back(std::move(answer));
}

void FleetWorker::Log(LogPriority priority, std::string line) {
    const std::lock_guard lock(mailbox.mutex);
    mailbox.logLines.push_back(LogLine{priority, std::move(line)});
}

void FleetWorker::LogOncePer(const std::string& subject, const std::string& line) {
    // Once 4096 subjects are remembered, new ones are no longer logged. The prefixes "entry",
    // "claim" and "unsigned" keep different troubles with the same name apart.
    if (loggedSubjects.contains(subject) || loggedSubjects.size() >= kMaxLoggedSubjects) return;
    loggedSubjects.insert(subject);
    Log(LogPriority::Warning, line);
}

}  // namespace rooms
