// The fleet's records in Redis as JSON: a server's entry (its key and its messages on the fleet channel) and a
// seat. Reading checks every field as network input and never throws.
#pragma once

#include "server/directory.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rooms {

/// Largest server entry or seat accepted from Redis, in bytes (a full room list fits easily).
inline constexpr size_t kMaxFleetRecordBytes = 256 * 1024;

/// A server's entry: `{"id","address","load","capacity","draining","rooms":[...],"seq"}`, "key" (its public key, 64
/// hex digits) and "websocket" (where browsers reach it) when the report has them, and "instance" when given: what
/// tells this server's process from another that was given the same id.
[[nodiscard]] std::string EncodeServer(const std::string& id, const std::string& address, const ServerReport& report,
                                       uint64_t seq, std::string_view instance = {});
/// The "instance" of a server entry as stored; empty when it has none or is not an entry.
[[nodiscard]] std::string InstanceOfEntry(std::string_view text);
/// The message that says what changed in a server's entry since its publication `base`: the entry's fields, only
/// the rooms that were added or changed, and the names of those that ended under "removed". Receivers that hold
/// publication `base` apply it; the others read the whole entry.
[[nodiscard]] std::string EncodeChange(const std::string& id, const std::string& address, const ServerReport& before,
                                       const ServerReport& now, uint64_t base, uint64_t seq);
/// The heartbeat of an unchanged entry: `{"id":..,"beat":seq}`.
[[nodiscard]] std::string EncodeBeat(const std::string& id, uint64_t seq);
/// The message that says a server has left the fleet: `{"id":..,"gone":true}`.
[[nodiscard]] std::string EncodeGone(const std::string& id);

/// A server's whole entry and the number of its publication.
struct ServerEntry {
    FleetServer server;
    uint64_t seq = 0;
};
/// What changed in a server's entry from publication `base` to `seq` (see EncodeChange).
struct ServerChange {
    FleetServer server;  ///< its fields as they are now; `rooms` only those added or changed
    std::vector<std::string> removed;
    uint64_t base = 0;
    uint64_t seq = 0;
};
/// A heartbeat: the server's entry is still publication `seq`.
struct ServerBeat {
    std::string id;
    uint64_t seq = 0;
};
/// A server that said it is gone.
struct GoneServer {
    std::string id;
};
/// A fleet record that could not be read: why, and the id it named when it named a readable one.
struct BadRecord {
    std::string reason;
    std::string id;
};
/// What a server entry or fleet message says.
using FleetRecord = std::variant<ServerEntry, ServerChange, ServerBeat, GoneServer, BadRecord>;
/// Reads a server entry or a fleet channel message.
[[nodiscard]] FleetRecord DecodeFleetRecord(std::string_view text);
/// Brings `entry` to the change's publication; false (and `entry` untouched) when it is not at the change's base or
/// the result would hold more rooms than a server may.
[[nodiscard]] bool ApplyChange(ServerEntry& entry, const ServerChange& change);

/// A seat as stored under its token: `{"kind":"join"|"create","room","nick","server"}`.
[[nodiscard]] std::string EncodeSeat(const Seat& seat);
/// The seat `text` holds, or nothing when it is not a well-formed one.
[[nodiscard]] std::optional<Seat> DecodeSeat(std::string_view text);

/// True for "host:port" of printable ASCII with a port 1..65535, at most kMaxServerAddressBytes.
[[nodiscard]] bool IsServerAddress(std::string_view address);
/// True for "ws://host:port/" or "wss://host:port/" (the slash may be left out) of such an address, at most
/// kMaxServerAddressBytes in all.
[[nodiscard]] bool IsWebSocketUrl(std::string_view url);
/// True for a room name the fleet may hold: 1..kMaxRoomNameBytes bytes of clean UTF-8.
[[nodiscard]] bool IsFleetRoomName(std::string_view name);

}  // namespace rooms
