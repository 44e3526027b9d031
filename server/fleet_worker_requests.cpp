// The server's requests as the worker carries them out: claims, their release and seats.
#include "platform/net/protocol/limits.h"
#include "platform/net/protocol/protocol.h"
#include "server/fleet_json.h"
#include "server/fleet_keys.h"
#include "server/fleet_scripts.h"
#include "server/fleet_worker.h"
#include "server/room_server.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <random>

namespace rooms {

namespace {

constexpr const char* kTakenText = "Another server of the fleet holds a room of that name";
constexpr const char* kBadClaimText = "That room name or server cannot be claimed";
constexpr const char* kBadSeatText = "That seat cannot be held";

// Accepts just the form NewToken makes: the exact length, lower-case hex digits, so "AB" in upper
// case fails. TakeSeat checks this before the token becomes part of a Redis key.
bool IsSeatToken(std::string_view token) {
    return token.size() == rt::net::kSeatTokenBytes && std::all_of(token.begin(), token.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

// Moves the callback out of the job into the returned function, so the job cannot be answered a
// second time. A seat to hold gets an empty token and a seat to take gets no seat. Other jobs,
// such as a release, have nobody waiting: the function returned for them is empty and must be
// tested before it is called.
std::function<void()> AnswerUnreachable(FleetJob& job) {
    const DirectoryResult down{kDirectoryDownText, true};
    if (auto* claim = std::get_if<ClaimJob>(&job)) return [done = std::move(claim->done), down] { done(down); };
    if (auto* hold = std::get_if<HoldSeatJob>(&job))
        return [done = std::move(hold->done), down] { done(down, std::string()); };
    if (auto* take = std::get_if<TakeSeatJob>(&job)) return [done = std::move(take->done)] { done(std::nullopt); };
    return {};
}

// The script answers with an integer, where 1 means the claim is held, or with the text of the
// claim in the way. That text decides the rest: one signed for this room stands and the answer is
// false, while an unsigned one is replaced. Throws on an error reply or one that is neither form.
bool FleetWorker::ClaimFor(const std::string& room, const std::string& server, double seconds) {
    const std::string value = ClaimValue(room, server);
    const RedisReply claimed = commands->Command(
        {"EVAL", std::string(kClaimScript), "1", KeyOf(kRoomKeyPrefix, room), value, MillisecondsArg(seconds)});
    ThrowIfError(claimed.get(), "the claim script");
    if (claimed->type == REDIS_REPLY_INTEGER) return claimed->integer == 1;
    const auto holder = ReplyText(claimed.get());
    if (!holder) throw RedisLinkError("the claim script gave neither 1 nor a holder");
    if (SignedHolder(room, *holder)) return false;
    return ReplaceForgedClaim(room, *holder, value, seconds);
}

std::string FleetWorker::ClaimValue(const std::string& room, const std::string& server) const {
    return settings.seal.Seal(SealPurpose::Claim, room, server);
}

// A value whose signature holds but whose content is not a server id also gives nothing, so
// ClaimFor treats it like a forged one.
std::optional<std::string> FleetWorker::SignedHolder(const std::string& room, std::string_view holder) const {
    const auto server = settings.seal.Open(SealPurpose::Claim, room, holder);
    if (!server || !IsServerId(*server)) return std::nullopt;
    return std::string(*server);
}

bool FleetWorker::ReplaceForgedClaim(const std::string& room, std::string_view forged, const std::string& value,
                                     double seconds) {
    // The forged value is sent along with the new one because the key may have changed since
    // ClaimFor read it. Any reply other than the integer 1 counts as not held.
    const RedisReply replaced =
        commands->Command({"EVAL", std::string(kReplaceClaimScript), "1", KeyOf(kRoomKeyPrefix, room),
                           std::string(forged), value, MillisecondsArg(seconds)});
    ThrowIfError(replaced.get(), "the claim script");
    LogOncePer("forged claim " + room,
               "room directory: replaced a claim of the room \"" + room + "\" that is not signed with the fleet's key");
    return replaced->type == REDIS_REPLY_INTEGER && replaced->integer == 1;
}

// ClaimFor may throw when Redis fails. The callback is moved out only at the end, so until then
// the job can still be answered another way.
void FleetWorker::Claim(ClaimJob& job) {
    DirectoryResult result;
    if (!IsFleetRoomName(job.room) || !IsServerId(job.server)) {
        result.error = kBadClaimText;
    } else {
        // A claim for this server lives on through its reports; one for another server until it admits the seat.
        const bool here = job.server == settings.serverId;
        // With the default settings a claim for this server lasts 3 seconds and one for another
        // server 10.
        if (!ClaimFor(job.room, job.server, here ? settings.ttlSeconds : settings.seatSeconds))
            result.error = kTakenText;
    }
    Finish([done = std::move(job.done), result] { done(result); });
}

void FleetWorker::Release(const ReleaseJob& job) {
    // Comes first, and even for a name that is not a fleet room's: a room left in the report would
    // have its claim renewed by the next announcement.
    std::erase_if(report.rooms, [&](const RoomListing& room) { return room.name == job.room; });
    if (!IsFleetRoomName(job.room)) return;
    (void)commands->Command({"EVAL", std::string(kReleaseClaimScript), "1", KeyOf(kRoomKeyPrefix, job.room),
                             ClaimValue(job.room, settings.serverId)});
}

void FleetWorker::HoldSeat(HoldSeatJob& job) {
    const Seat& seat = job.seat;
    // Checked before anything is written, so a malformed seat never reaches Redis; a nickname of
    // exactly the maximum length passes.
    const bool wellFormed = IsFleetRoomName(seat.room) && seat.nickname.size() <= rt::net::kMaxNicknameBytes &&
                            rt::net::IsShownName(seat.nickname) && IsServerId(seat.server);
    DirectoryResult result;
    std::string token;
    if (!wellFormed) {
        result.error = kBadSeatText;
    } else {
        token = NewToken();
        // The seat is sealed for its token, so TakeSeat must open it with the same one. PX lets an
        // unused seat expire by itself, and NX keeps an existing seat from being overwritten, in
        // which case the reply is nil instead of a status.
        const RedisReply held = commands->Command({"SET", KeyOf(kSeatKeyPrefix, token),
                                                   settings.seal.Seal(SealPurpose::Seat, token, EncodeSeat(seat)), "PX",
                                                   MillisecondsArg(settings.seatSeconds), "NX"});
        ThrowIfError(held.get(), "SET of a seat");
        if (held->type != REDIS_REPLY_STATUS) {  // a token already in use: as good as never
            result.error = kBadSeatText;
            token.clear();
        }
    }
    Finish([done = std::move(job.done), result, token] { done(result, token); });
}

// Answers with the seat or with nothing; the caller is not told whether the token was malformed,
// unknown, expired or held for someone else.
void FleetWorker::TakeSeat(TakeSeatJob& job) {
    std::optional<Seat> seat;
    if (IsSeatToken(job.token)) {
        // The seat held for the expected player, as the fleet's key sealed it, is taken; anything else stays.
        const std::string expected = settings.seal.Seal(SealPurpose::Seat, job.token, EncodeSeat(job.expected));
        // The match is on the whole sealed text, so sealing and encoding equal seats must always
        // give equal bytes; otherwise no seat could be taken.
        const RedisReply taken =
            commands->Command({"EVAL", std::string(kTakeSeatScript), "1", KeyOf(kSeatKeyPrefix, job.token), expected});
        ThrowIfError(taken.get(), "taking a seat");
        // No text at all means there is no seat under the token, and the answer stays empty.
        if (const auto sealed = ReplyText(taken.get()); sealed && *sealed == expected) {
            seat = job.expected;
        } else if (sealed) {
            // A seat the fleet's key did not sign, or not well formed, is nobody's: gone at once. A good one held
            // for someone else stays for its player.
            const auto text = settings.seal.Open(SealPurpose::Seat, job.token, *sealed);
            if (!text || !DecodeSeat(*text)) {
                (void)commands->Command({"DEL", KeyOf(kSeatKeyPrefix, job.token)});
                // The subject names the kind of fault and not the token, so each kind is logged
                // once and the set of logged subjects does not grow with every bad seat.
                LogOncePer(text ? "seat" : "unsigned seat",
                           text ? "room directory: ignored a seat that is not well formed"
                                : "room directory: ignored a seat that is not signed with the fleet's key");
            }
        }
        // A room made here through its seat is this server's from now on, renewed by its reports.
        if (seat && seat->kind == Seat::Kind::Create && seat->server == settings.serverId &&
            !ClaimFor(seat->room, settings.serverId, settings.ttlSeconds)) {
            LogOncePer("claim " + seat->room,
                       "room directory: the seat for room \"" + seat->room + "\" came after another server took it");
            // Without the claim the room belongs to another server, so the player is not admitted
            // here even though the seat matched.
            seat.reset();
        }
    }
    Finish([done = std::move(job.done), seat] { done(seat); });
}

std::string FleetWorker::NewToken() {
    std::random_device entropy;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    token.reserve(rt::net::kSeatTokenBytes);
    while (token.size() < rt::net::kSeatTokenBytes) {
        // Each draw of 32 bits gives up to eight digits, lowest four bits first: 0x1A2B becomes
        // "b2a10000". The inner length check cuts the last draw short when the token length is not
        // a multiple of eight.
        uint32_t bits = entropy();
        for (int i = 0; i < 8 && token.size() < rt::net::kSeatTokenBytes; ++i, bits >>= 4)
            token.push_back(kHex[bits & 0xF]);
    }
    return token;
}

}  // namespace rooms
