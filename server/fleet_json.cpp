/*
 * Writes fleet records and seats as JSON text and reads them back, checking each field before it
 * is used. A server is sent whole by EncodeServer or as the difference between two reports by
 * EncodeChange; DecodeFleetRecord tells the kinds apart by which fields are present, and
 * ApplyChange merges a decoded change into the entry it builds on. Sequence numbers tie these
 * together: a change fits only the entry whose seq equals its base. Malformed input comes back as
 * a BadRecord with a reason, or as an empty result, and the functions keep no state between calls.
 */
#include "server/fleet_json.h"

#include "platform/net/protocol/limits.h"
#include "platform/net/protocol/protocol.h"
#include "platform/net/wire/sealed_socket.h"
#include "server/redis_url.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace rooms {

namespace {

using Json = nlohmann::json;

/// Most connections a server may say it has or takes (far above what one ENet host holds).
constexpr uint64_t kMaxReportedPeers = 1'000'000;

/// A field of an object, or nullptr when absent.
const Json* Field(const Json& object, const char* name) {
    // The pointer leads into `object` and lasts only as long as it does. A field set to null
    // counts as present, so an optional field written as null is refused by its type check.
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// Accepts only what the parser stored as an unsigned integer: 3 passes, while -3, 3.0 and "3"
// fail. `value` is already overwritten when the range check fails, so callers must not use it
// after false.
bool ReadCount(const Json& object, const char* name, uint64_t high, uint64_t& value) {
    const Json* field = Field(object, name);
    if (field == nullptr || !field->is_number_unsigned()) return false;
    value = field->get<uint64_t>();
    return value <= high;
}

bool ReadFlag(const Json& object, const char* name, bool& value) {
    const Json* field = Field(object, name);
    if (field == nullptr || !field->is_boolean()) return false;
    value = field->get<bool>();
    return true;
}

// The type is checked first because get would throw on a mismatch. An empty string passes; callers
// that need more check the content themselves.
bool ReadText(const Json& object, const char* name, std::string& value) {
    const Json* field = Field(object, name);
    if (field == nullptr || !field->is_string()) return false;
    value = field->get<std::string>();
    return true;
}

std::optional<RoomListing> ReadRoom(const Json& entry) {
    if (!entry.is_object()) return std::nullopt;
    RoomListing room;
    uint64_t count = 0;
    uint64_t max = 0;
    const auto limit = static_cast<uint64_t>(rt::net::kMaxRoomMembersSetting);
    if (!ReadText(entry, "room", room.name) || !IsFleetRoomName(room.name) ||
        !ReadCount(entry, "count", limit, count) || !ReadCount(entry, "max", limit, max) ||
        !ReadFlag(entry, "open", room.open) || !ReadFlag(entry, "listed", room.listed))
        return std::nullopt;
    // Both counts were held to `limit` as 64-bit values first, so an oversized number is refused
    // instead of being cut down to an int.
    room.count = static_cast<int>(count);
    room.maxMembers = static_cast<int>(max);
    return room;
}

/// Reads the fields every entry and change carry into `server`; the reason when one is malformed.
std::optional<std::string> ReadServerFields(const Json& record, FleetServer& server, uint64_t& seq) {
    uint64_t load = 0;
    uint64_t capacity = 0;
    // Checks run in order and the first failure gives the reason. `server` may be partly filled by
    // then, so both callers drop it and return a BadRecord.
    if (!ReadText(record, "address", server.address) || !IsServerAddress(server.address))
        return "no address of the form host:port";
    if (!ReadCount(record, "load", kMaxReportedPeers, load) ||
        !ReadCount(record, "capacity", kMaxReportedPeers, capacity))
        return "load and capacity must be counts";
    if (!ReadFlag(record, "draining", server.draining)) return "draining must be true or false";
    // Absent in the entries of servers older than the key: a redirect there trusts the key it is first shown.
    if (Field(record, "key") != nullptr &&
        (!ReadText(record, "key", server.key) || !rt::net::wire::KeyFromText(server.key)))
        return "key must be 64 hex digits";
    // Absent for a server that serves no WebSocket (and in the records of servers older than it).
    if (Field(record, "websocket") != nullptr &&
        (!ReadText(record, "websocket", server.websocket) || !IsWebSocketUrl(server.websocket)))
        return "websocket must be ws://host:port/ or wss://host:port/";
    if (!ReadCount(record, "seq", UINT64_MAX, seq)) return "seq must be a count";
    server.load = static_cast<size_t>(load);
    server.capacity = static_cast<size_t>(capacity);
    const Json* rooms = Field(record, "rooms");
    if (rooms == nullptr || !rooms->is_array()) return "rooms must be a list";
    // Checked before the reserve below, so the length of a received list cannot drive a larger
    // allocation.
    if (rooms->size() > rt::net::kMaxRooms) return "more than " + std::to_string(rt::net::kMaxRooms) + " rooms";
    server.rooms.reserve(rooms->size());
    for (const Json& entry : *rooms) {
        std::optional<RoomListing> room = ReadRoom(entry);
        // One malformed room refuses the whole record, so a server is never taken in with part of
        // its list.
        if (!room) return "a room that is not {room, count, max, open, listed}";
        server.rooms.push_back(std::move(*room));
    }
    return std::nullopt;
}

FleetRecord ReadServer(const Json& record, std::string id) {
    ServerEntry entry;
    entry.server.id = std::move(id);
    // The id was moved into the entry above, so the BadRecord has to take it from there.
    if (auto bad = ReadServerFields(record, entry.server, entry.seq))
        return BadRecord{std::move(*bad), entry.server.id};
    return entry;
}

FleetRecord ReadChange(const Json& record, std::string id) {
    ServerChange change;
    change.server.id = std::move(id);
    if (auto bad = ReadServerFields(record, change.server, change.seq))
        return BadRecord{std::move(*bad), change.server.id};
    // Relies on seq having been read just above. Base 4 with seq 5 passes and base 5 with seq 5
    // does not, so applying a change always moves an entry forward.
    if (!ReadCount(record, "base", UINT64_MAX, change.base) || change.base >= change.seq)
        return BadRecord{"base must be a count below seq", change.server.id};
    // Required even when nothing was removed, in which case it is an empty list.
    const Json* removed = Field(record, "removed");
    if (removed == nullptr || !removed->is_array() || removed->size() > rt::net::kMaxRooms)
        return BadRecord{"removed must be a list of room names", change.server.id};
    for (const Json& name : *removed) {
        // The type test must come first, since get_ref throws on a value that is not a string.
        if (!name.is_string() || !IsFleetRoomName(name.get_ref<const std::string&>()))
            return BadRecord{"removed must be a list of room names", change.server.id};
        change.removed.push_back(name.get<std::string>());
    }
    return change;
}

Json RoomsJson(const std::vector<RoomListing>& listings) {
    // Starts as an explicit array so that no rooms become [] and not null, which ReadServerFields
    // would refuse. The keys below must match those in ReadRoom.
    Json rooms = Json::array();
    for (const RoomListing& room : listings)
        rooms.push_back({{"room", room.name},
                         {"count", room.count},
                         {"max", room.maxMembers},
                         {"open", room.open},
                         {"listed", room.listed}});
    return rooms;
}

std::string Dumped(const Json& record) {
    // Writes compact text and replaces invalid UTF-8 with the replacement character; the default
    // handler would throw on it.
    return record.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

bool IsServerAddress(std::string_view address) {
    if (address.empty() || address.size() > rt::net::kMaxServerAddressBytes) return false;
    // Lets through only '!' to '~', which shuts out spaces, control characters and bytes outside
    // ASCII.
    for (const char c : address)
        if (c <= ' ' || c > '~') return false;
    const size_t colon = address.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view port = address.substr(colon + 1);
    // Five digits at most keep the sum below at 99999 or less, so it cannot overflow before the
    // range check.
    if (port.empty() || port.size() > 5) return false;
    int value = 0;
    for (const char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    // Port 0 is refused here, unlike in SplitListenAddress, because this address is one that
    // others connect to.
    return value >= 1 && value <= 65535;
}

bool IsWebSocketUrl(std::string_view url) {
    if (url.size() > rt::net::kMaxServerAddressBytes) return false;
    for (const std::string_view scheme : {"ws://", "wss://"}) {
        if (!url.starts_with(scheme)) continue;
        std::string_view rest = url.substr(scheme.size());
        if (rest.ends_with('/')) rest.remove_suffix(1);
        return IsServerAddress(rest);
    }
    return false;
}

bool IsFleetRoomName(std::string_view name) {
    return !name.empty() && name.size() <= rt::net::kMaxRoomNameBytes && rt::net::IsShownName(name);
}

std::string EncodeServer(const std::string& id, const std::string& address, const ServerReport& report, uint64_t seq,
                         std::string_view instance) {
    Json entry{{"id", id},
               {"address", address},
               {"load", report.load},
               {"capacity", report.capacity},
               {"draining", report.draining},
               {"rooms", RoomsJson(report.rooms)},
               {"seq", seq}};
    // Optional fields are left out when empty, since the reader checks their form whenever they
    // are present. The instance is read back only by InstanceOfEntry; DecodeFleetRecord ignores
    // it.
    if (!report.key.empty()) entry["key"] = report.key;
    if (!report.websocket.empty()) entry["websocket"] = report.websocket;
    if (!instance.empty()) entry["instance"] = instance;
    return Dumped(entry);
}

std::string InstanceOfEntry(std::string_view text) {
    if (text.size() > kMaxFleetRecordBytes) return {};
    // With exceptions turned off, bad text yields a discarded value. Oversized, malformed and
    // instance-less entries all give the same empty string.
    const Json record = Json::parse(text, nullptr, false);
    std::string instance;
    if (record.is_discarded() || !record.is_object() || !ReadText(record, "instance", instance)) return {};
    return instance;
}

std::string EncodeChange(const std::string& id, const std::string& address, const ServerReport& before,
                         const ServerReport& now, uint64_t base, uint64_t seq) {
    // Keys and pointers refer into `before`, so no room is copied for the comparison.
    std::map<std::string_view, const RoomListing*> earlier;
    for (const RoomListing& room : before.rooms)
        earlier.emplace(room.name, &room);
    std::vector<RoomListing> changed;
    for (const RoomListing& room : now.rooms) {
        const auto it = earlier.find(room.name);
        if (it == earlier.end() || !(*it->second == room)) changed.push_back(room);
        // Rooms still present are struck off, so what remains after the loop has ended. From {A,
        // B} to {A with a new count, C}, the change lists A and C as rooms and B as removed.
        if (it != earlier.end()) earlier.erase(it);
    }
    Json removed = Json::array();
    for (const auto& [name, room] : earlier)
        removed.push_back(name);
    Json change{{"id", id},
                {"address", address},
                {"load", now.load},
                {"capacity", now.capacity},
                {"draining", now.draining},
                {"rooms", RoomsJson(changed)},
                {"removed", std::move(removed)},
                {"base", base},
                {"seq", seq}};
    // Repeated in each change although it may not have altered: ApplyChange takes everything but
    // the rooms from the change, so leaving it out would clear it.
    if (!now.key.empty()) change["key"] = now.key;
    if (!now.websocket.empty()) change["websocket"] = now.websocket;
    return Dumped(change);
}

std::string EncodeBeat(const std::string& id, uint64_t seq) {
    return Dumped({{"id", id}, {"beat", seq}});
}

bool ApplyChange(ServerEntry& entry, const ServerChange& change) {
    // An entry at seq 4 takes a change with base 4 and seq 6 and moves to 6. The same change
    // arriving again finds 6 instead of 4 and is refused, as is one whose predecessor was missed.
    if (entry.seq != change.base || entry.server.id != change.server.id) return false;
    std::map<std::string, RoomListing> rooms;
    for (const RoomListing& room : entry.server.rooms)
        rooms.emplace(room.name, room);
    // Removals go first, so a name that is both removed and listed stays, with its new listing.
    for (const std::string& name : change.removed)
        rooms.erase(name);
    for (const RoomListing& room : change.server.rooms)
        rooms.insert_or_assign(room.name, room);
    // Entry and change can each be within the limit while their union exceeds it. Nothing has been
    // written to `entry` yet, so a false result leaves it as it was.
    if (rooms.size() > rt::net::kMaxRooms) return false;
    FleetServer next = change.server;
    next.rooms.clear();
    // The map hands the rooms back in name order, whatever order they arrived in.
    for (auto& [name, room] : rooms)
        next.rooms.push_back(std::move(room));
    entry.server = std::move(next);
    entry.seq = change.seq;
    return true;
}

std::string EncodeGone(const std::string& id) {
    return Json{{"id", id}, {"gone", true}}.dump();
}

FleetRecord DecodeFleetRecord(std::string_view text) {
    if (text.size() > kMaxFleetRecordBytes)
        return BadRecord{"longer than " + std::to_string(kMaxFleetRecordBytes) + " bytes", ""};
    const Json record = Json::parse(text, nullptr, false);
    if (record.is_discarded() || !record.is_object()) return BadRecord{"not a JSON object", ""};
    std::string id;
    if (!ReadText(record, "id", id) || !IsServerId(id)) return BadRecord{"no well-formed id", ""};
    // The first marker found decides the kind: gone, then beat, then base. A record with none of
    // them is read as a full entry.
    if (Field(record, "gone") != nullptr) {
        bool gone = false;
        if (!ReadFlag(record, "gone", gone) || !gone) return BadRecord{"gone must be true", id};
        return GoneServer{std::move(id)};
    }
    if (Field(record, "beat") != nullptr) {
        // Takes over the id, which is why the error below reads it from `beat`.
        ServerBeat beat{std::move(id), 0};
        if (!ReadCount(record, "beat", UINT64_MAX, beat.seq)) return BadRecord{"beat must be a count", beat.id};
        return beat;
    }
    if (Field(record, "base") != nullptr) return ReadChange(record, std::move(id));
    return ReadServer(record, std::move(id));
}

std::string EncodeSeat(const Seat& seat) {
    return Dumped({{"kind", seat.kind == Seat::Kind::Create ? "create" : "join"},
                   {"room", seat.room},
                   {"nick", seat.nickname},
                   {"server", seat.server}});
}

std::optional<Seat> DecodeSeat(std::string_view text) {
    if (text.size() > kMaxFleetRecordBytes) return std::nullopt;
    const Json record = Json::parse(text, nullptr, false);
    if (record.is_discarded() || !record.is_object()) return std::nullopt;
    Seat seat;
    std::string kind;
    // An unknown kind is refused here, so the choice below can treat anything but "create" as a
    // join.
    if (!ReadText(record, "kind", kind) || (kind != "join" && kind != "create")) return std::nullopt;
    seat.kind = kind == "create" ? Seat::Kind::Create : Seat::Kind::Join;
    if (!ReadText(record, "room", seat.room) || !IsFleetRoomName(seat.room)) return std::nullopt;
    if (!ReadText(record, "nick", seat.nickname) || seat.nickname.size() > rt::net::kMaxNicknameBytes ||
        !rt::net::IsShownName(seat.nickname))
        return std::nullopt;
    if (!ReadText(record, "server", seat.server) || !IsServerId(seat.server)) return std::nullopt;
    return seat;
}

}  // namespace rooms
