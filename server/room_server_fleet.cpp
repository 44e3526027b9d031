// The room server as one of a fleet: room requests routed through the shared directory, seats of redirected
// players, the fleet's rooms in this server's lobby, and what this server tells the fleet about itself.
#include "server/error_text.h"
#include "server/room_server.h"

namespace rooms {
namespace field = rt::net::field;

using rt::net::ErrorCode;
using rt::net::Message;
using rt::net::MsgType;

namespace {

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

}  // namespace

// Draining is one way here: nothing in this code clears the flag, and a second call returns before
// it marks rooms or reports again. Running rooms are left alone.
void RoomServer::Drain() {
    if (draining) return;
    draining = true;
    Say("draining: no new rooms or members; running matches go on", LogPriority::Notice);
    // This server's rooms take no one now: they leave every lobby.
    for (const auto& [name, room] : rooms)
        dirtyRooms.insert(name);
    // Passing true skips both the pacing and the unchanged check in ReportToFleet, so the fleet
    // hears of the drain at once. A server running alone has no directory to tell.
    if (directory) ReportToFleet(true);
}

// Counts only peers marked ready, so connections still at the door add nothing to the load that
// OverLoad compares and the fleet is told.
size_t RoomServer::Load() const {
    size_t load = 0;
    for (const auto& [link, peer] : peers)
        load += peer.ready ? 1 : 0;
    return load;
}

// The comparison is strict: with redirectLoad 0.5 and maxPeers 100, 50 ready peers are not over
// the load and 51 are.
bool RoomServer::OverLoad() const {
    return static_cast<double>(Load()) > options.redirectLoad * static_cast<double>(options.maxPeers);
}

// Picks by share of capacity, not by head count: 30 of 100 (0.3) beats 20 of 50 (0.4). On a tie
// the earlier entry stays. Returns null when no server qualifies. The pointer refers to an entry
// of the directory's list, so copy what you need before waiting on an answer.
const FleetServer* RoomServer::LeastLoadedElsewhere(const Peer& peer) const {
    const FleetServer* best = nullptr;
    // Above any share that can reach the comparison, since load below capacity keeps it under 1;
    // the first server that qualifies is therefore taken.
    double bestShare = 2.0;
    for (const FleetServer& server : directory->Fleet()) {
        if (server.draining || server.capacity == 0 || server.load >= server.capacity) continue;
        if (peer.stream && server.websocket.empty()) continue;  // a browser cannot reach it
        if (server.rooms.size() >= rt::net::kMaxRooms) continue;
        const double share = static_cast<double>(server.load) / static_cast<double>(server.capacity);
        if (share < bestShare) {
            bestShare = share;
            best = &server;
        }
    }
    return best;
}

// Settles a create request in one of three ways: a message carrying a seat goes to AdmitSeat,
// otherwise the room is made here or its creator is redirected. Both of the latter claim the name
// in the directory first and finish in callbacks.
void RoomServer::FleetCreate(Peer& peer, const Message& message) {
    const auto name = message.body[field::room.key].get<std::string>();
    if (message.body.contains(field::seat.key)) return AdmitSeat(peer, message);
    // An early refusal from the view TakeInFleet last built. It may lag behind the fleet, so the
    // claim below still has to settle the name.
    if (fleetRooms.contains(name))
        return SendJoinFailed(peer, ErrorCode::RoomExists, "a room named " + Quoted(name) + " exists");
    if (!directory->Available()) return SendJoinFailed(peer, ErrorCode::DirectoryDown, kDirectoryDownText);
    // A busy or full server hands new rooms to the least loaded other one.
    const bool full = rooms.size() >= options.maxRooms;
    // With no other server to take the room, only draining refuses. A full or overloaded server
    // goes on to claim the name for itself and leaves the outcome to CreateHere.
    const FleetServer* elsewhere = draining || full || OverLoad() ? LeastLoadedElsewhere(peer) : nullptr;
    if (draining && !elsewhere) return SendJoinFailed(peer, ErrorCode::Draining, ErrorText(ErrorCode::Draining));
    // The callbacks carry the link and ticket instead of the peer, which may be gone when the
    // directory answers; Answered looks it up again.
    const uint64_t link = peer.link;
    const uint64_t ticket = Wait(peer, MsgType::CreateRoom);
    if (!elsewhere) {
        // Made here once the name is this server's across the fleet.
        directory->Claim(name, directory->ServerId(), [this, link, ticket, message, name](DirectoryResult claimed) {
            // Called before the result is examined, so the wait ends whether the claim succeeded
            // or failed.
            Peer* asker = Answered(link, ticket);
            if (!claimed.Ok()) {
                if (asker) RefuseClaim(*asker, name, claimed);
                return;
            }
            // Time has passed since the request was checked: the peer may have left or entered a
            // room, or a room of this name may have opened here.
            if (!asker || !asker->room.empty() || FindRoom(name)) {
                directory->Release(name);  // nobody to make it for
                if (asker) SendJoinFailed(*asker, ErrorCode::RoomExists, "a room named " + Quoted(name) + " exists");
                return;
            }
            CreateHere(*asker, message);
            // Looking the room up is how a failed CreateHere is noticed. Without the release the
            // name would stay claimed for a room that does not exist.
            if (!FindRoom(name)) directory->Release(name);
        });
        return;
    }
    // Made on the least loaded server: the name is claimed for it and a seat held there for the creator.
    const std::string server = elsewhere->id;
    // Copied along with the server id because the callback outlives both the peer reference and
    // the directory entry.
    const std::string nickname = peer.nickname;
    directory->Claim(name, server, [this, link, ticket, name, server, nickname](DirectoryResult claimed) {
        if (!claimed.Ok()) {
            if (Peer* asker = Answered(link, ticket)) RefuseClaim(*asker, name, claimed);
            return;
        }
        // The seat is asked for only once the name is won. The ticket is not used up in between,
        // so the single deadline set by Wait covers both directory calls.
        directory->HoldSeat(Seat{Seat::Kind::Create, name, nickname, server},
                            [this, link, ticket, name, server](DirectoryResult held, std::string token) {
                                Peer* asker = Answered(link, ticket);
                                if (!asker) return;
                                if (!held.Ok()) return SendJoinFailed(*asker, ErrorCode::DirectoryDown, held.error);
                                Redirect(*asker, name, server, token);
                            });
    });
}

// Sends a player to the server that holds the room. The name must be in fleetRooms, or at()
// throws. The checks run from cheap local ones to the directory call, and no wait is registered
// until all have passed.
void RoomServer::FleetJoin(Peer& peer, const Message& message, const std::string& server) {
    const auto name = message.body[field::room.key].get<std::string>();
    const FleetRoom& held = fleetRooms.at(name);
    // Refused here when the listing already says so: no trip to another server for nothing.
    if (!held.listing.open) return SendJoinFailed(peer, ErrorCode::RoomClosed, ErrorText(ErrorCode::RoomClosed));
    if (held.listing.count >= held.listing.maxMembers)
        return SendJoinFailed(peer, ErrorCode::RoomFull, ErrorText(ErrorCode::RoomFull));
    if (peer.stream && !ServesWebSocket(server))
        return SendJoinFailed(peer, ErrorCode::NoSuchRoom, "the server of " + Quoted(name) + " takes no browsers");
    if (!directory->Available()) return SendJoinFailed(peer, ErrorCode::DirectoryDown, kDirectoryDownText);
    const uint64_t link = peer.link;
    const uint64_t ticket = Wait(peer, MsgType::JoinRoom);
    directory->HoldSeat(Seat{Seat::Kind::Join, name, peer.nickname, server},
                        [this, link, ticket, name, server](DirectoryResult result, std::string token) {
                            Peer* asker = Answered(link, ticket);
                            if (!asker) return;
                            if (!result.Ok()) return SendJoinFailed(*asker, ErrorCode::DirectoryDown, result.error);
                            Redirect(*asker, name, server, token);
                        });
}

// The receiving end of a redirect, for creates and joins alike: the player arrives with the token
// that Redirect sent, and the directory exchanges it for the seat.
void RoomServer::AdmitSeat(Peer& peer, const Message& message) {
    const auto name = message.body[field::room.key].get<std::string>();
    const bool create = message.type == MsgType::CreateRoom;
    if (draining) return SendJoinFailed(peer, ErrorCode::Draining, ErrorText(ErrorCode::Draining));
    const uint64_t link = peer.link;
    const uint64_t ticket = Wait(peer, message.type);
    // Only the seat held for this nickname and room is taken: a token tried with anything else is refused and the
    // seat stays for its player.
    const Seat expected{create ? Seat::Kind::Create : Seat::Kind::Join, name, peer.nickname, directory->ServerId()};
    directory->TakeSeat(message.body[field::seat.key].get<std::string>(), expected,
                        [this, link, ticket, name, create, message](std::optional<Seat> seat) {
                            Peer* asker = Answered(link, ticket);
                            if (!asker)
                                return;  // a seat taken and not used: the player went; nothing is held for it any more
                            if (!seat)
                                return SendJoinFailed(
                                    *asker, ErrorCode::BadSeat,
                                    "no seat is held for you in " + Quoted(name) + ": try again from the lobby");
                            if (!asker->room.empty())
                                return SendJoinFailed(*asker, ErrorCode::AlreadyInRoom, "already in a room");
                            // Checked again because a drain may have begun while the directory was
                            // being asked.
                            if (draining)
                                return SendJoinFailed(*asker, ErrorCode::Draining, ErrorText(ErrorCode::Draining));
                            if (create) {
                                CreateHere(*asker, message);
                                // The redirecting server claimed the name on this server's behalf,
                                // so it falls to this one to give it back when no room came of it.
                                if (!FindRoom(name)) directory->Release(name);
                                return;
                            }
                            // Looked up only now, since the room may have closed between the
                            // redirect and this answer.
                            Room* room = FindRoom(name);
                            if (!room)
                                return SendJoinFailed(*asker, ErrorCode::NoSuchRoom, "no room named " + Quoted(name));
                            JoinHere(*asker, *room);
                        });
}

// Any failure other than an unreachable directory is told to the player as a name already taken.
void RoomServer::RefuseClaim(Peer& peer, const std::string& name, const DirectoryResult& result) {
    if (result.unreachable) return SendJoinFailed(peer, ErrorCode::DirectoryDown, kDirectoryDownText);
    SendJoinFailed(peer, ErrorCode::RoomExists, "a room named " + Quoted(name) + " exists");
}

// A link has one wait at a time. A newer request overwrites the older: if ticket 8 replaces 7, the
// answer carrying 7 no longer matches and Answered gives null.
uint64_t RoomServer::Wait(Peer& peer, MsgType about) {
    const uint64_t ticket = nextTicket++;
    waiting[peer.link] = Waiting{ticket, Now() + kDirectoryAnswerSeconds, about};
    return ticket;
}

// Ends the wait and finds its peer, so it succeeds once per ticket. Null means the wait expired or
// was replaced, or the peer has gone or is closing; the caller must then send nothing, but still
// undo what it did in the directory.
RoomServer::Peer* RoomServer::Answered(uint64_t link, uint64_t ticket) {
    const auto wait = waiting.find(link);
    if (wait == waiting.end() || wait->second.ticket != ticket) return nullptr;
    waiting.erase(wait);
    const auto it = peers.find(link);
    return it == peers.end() || it->second.closing ? nullptr : &it->second;
}

void RoomServer::ExpireWaits(double now) {
    for (auto it = waiting.begin(); it != waiting.end();) {
        if (it->second.deadline > now) {
            ++it;
            continue;
        }
        const uint64_t link = it->first;
        // Erased before the refusal goes out, so a late answer finds no wait and the player is not
        // answered twice.
        it = waiting.erase(it);
        if (const auto peer = peers.find(link); peer != peers.end() && !peer->second.closing)
            SendJoinFailed(peer->second, ErrorCode::DirectoryDown, kDirectoryDownText);
    }
}

// Looks the server up afresh, as the fleet may have changed while the seat was being arranged. A
// server no longer listed, or without an address for this peer's transport, ends in the refusal at
// the bottom.
void RoomServer::Redirect(Peer& peer, const std::string& room, const std::string& server, const std::string& seat) {
    for (const FleetServer& entry : directory->Fleet()) {
        if (entry.id != server) continue;
        // A peer is sent to the target's address on its own transport: a browser to its WebSocket.
        const std::string& address = peer.stream ? entry.websocket : entry.address;
        if (address.empty()) break;
        nlohmann::json redirect{{field::room.key, room}, {field::address.key, address}, {field::seat.key, seat}};
        // The key the fleet's signed entry gives: the client pins it for the target, so an impostor at that address
        // is refused rather than trusted on first use.
        if (!entry.key.empty()) redirect[field::key.key] = entry.key;
        SendTo(peer, MsgType::Redirect, std::move(redirect));
        ++figures.redirects;
        Say("peer " + std::to_string(peer.link) + " redirected to " + address + " for room " + Quoted(room));
        return;
    }
    SendJoinFailed(peer, ErrorCode::NoSuchRoom, "the server of " + Quoted(room) + " has gone");
}

// Rebuilds the map of rooms held elsewhere and compares it with the old one; an unchanged revision
// makes the call nearly free.
void RoomServer::TakeInFleet() {
    if (directory->FleetRevision() == fleetRevision) return;
    fleetRevision = directory->FleetRevision();
    std::map<std::string, FleetRoom, std::less<>> now;
    for (const FleetServer& server : directory->Fleet()) {
        if (server.draining || server.id == directory->ServerId()) continue;  // routes nothing
        for (const RoomListing& listing : server.rooms)
            now.emplace(listing.name, FleetRoom{listing, server.id});
    }
    // Every listing that appeared, changed or went reaches the lobby with the next coalesced update.
    for (const auto& [name, held] : now) {
        const auto before = fleetRooms.find(name);
        // Only the listing is compared. A room that reappears unchanged on another server is not
        // marked, yet its new server id takes effect with the swap below.
        if (before == fleetRooms.end() || !(before->second.listing == held.listing)) dirtyRooms.insert(name);
    }
    for (const auto& [name, held] : fleetRooms) {
        if (!now.contains(name)) dirtyRooms.insert(name);
    }
    // Replaced last, because both loops above need the old map.
    fleetRooms = std::move(now);
}

// Uses the directory unchecked, so the caller makes sure there is one, as Drain does. Unless
// forced, it sends only when a report is due, the interval has passed and something differs from
// the last report.
void RoomServer::ReportToFleet(bool now) {
    if (!now && (!reportDue || Now() - lastReport < rt::net::kLobbyUpdateSeconds)) return;
    ServerReport report;
    report.load = Load();
    report.capacity = options.maxPeers;
    report.draining = draining;
    report.key = rt::net::wire::KeyText(PublicKey());
    report.websocket = options.advertiseWebSocket;
    report.rooms.reserve(rooms.size());
    for (const auto& [name, room] : rooms)
        report.rooms.push_back(room->Listing());
    // Cleared even when the report turns out unchanged, so the rooms are not gathered again until
    // something sets it anew.
    reportDue = false;
    lastReport = Now();
    if (report == lastReported && !now) return;
    // Copied before the move below empties the report.
    lastReported = report;
    directory->Report(std::move(report));
}

// An unknown server also gives false, so FleetJoin refuses a browser when the room's server has
// left the list.
bool RoomServer::ServesWebSocket(const std::string& server) const {
    for (const FleetServer& entry : directory->Fleet()) {
        if (entry.id == server) return !entry.websocket.empty();
    }
    return false;
}

// A local room decides alone: if it is unlisted or this server drains, the answer is nothing,
// without a look at the fleet's rooms.
std::optional<RoomListing> RoomServer::ListingOf(const std::string& name) const {
    if (const auto local = rooms.find(name); local != rooms.end()) {
        RoomListing listing = local->second->Listing();
        if (!listing.listed || draining) return std::nullopt;
        return listing;
    }
    if (const auto held = fleetRooms.find(name); held != fleetRooms.end() && held->second.listing.listed)
        return held->second.listing;
    return std::nullopt;
}

}  // namespace rooms
