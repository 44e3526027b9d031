#include "server/fleet_json.h"

#include "platform/net/protocol/limits.h"
#include "platform/net/protocol/protocol.h"
#include "server/redis_url.h"

#include <nlohmann/json.hpp>

namespace rooms {

namespace {

using Json = nlohmann::json;

/// Most connections a server may say it has or takes (far above what one ENet host holds).
constexpr uint64_t kMaxReportedPeers = 1'000'000;

/// A field of an object, or nullptr when absent.
const Json* Field(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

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
    room.count = static_cast<int>(count);
    room.maxMembers = static_cast<int>(max);
    return room;
}

FleetRecord ReadServer(const Json& record, std::string id) {
    FleetServer server;
    server.id = std::move(id);
    uint64_t load = 0;
    uint64_t capacity = 0;
    uint64_t seq = 0;
    if (!ReadText(record, "address", server.address) || !IsServerAddress(server.address))
        return BadRecord{"no address of the form host:port", server.id};
    if (!ReadCount(record, "load", kMaxReportedPeers, load) ||
        !ReadCount(record, "capacity", kMaxReportedPeers, capacity))
        return BadRecord{"load and capacity must be counts", server.id};
    if (!ReadFlag(record, "draining", server.draining)) return BadRecord{"draining must be true or false", server.id};
    if (!ReadCount(record, "seq", UINT64_MAX, seq)) return BadRecord{"seq must be a count", server.id};
    const Json* rooms = Field(record, "rooms");
    if (rooms == nullptr || !rooms->is_array()) return BadRecord{"rooms must be a list", server.id};
    if (rooms->size() > rt::net::kMaxRooms)
        return BadRecord{"more than " + std::to_string(rt::net::kMaxRooms) + " rooms", server.id};
    server.rooms.reserve(rooms->size());
    for (const Json& entry : *rooms) {
        std::optional<RoomListing> room = ReadRoom(entry);
        if (!room) return BadRecord{"a room that is not {room, count, max, open, listed}", server.id};
        server.rooms.push_back(std::move(*room));
    }
    server.load = static_cast<size_t>(load);
    server.capacity = static_cast<size_t>(capacity);
    return server;
}

}  // namespace

bool IsServerAddress(std::string_view address) {
    if (address.empty() || address.size() > rt::net::kMaxServerAddressBytes) return false;
    for (const char c : address)
        if (c <= ' ' || c > '~') return false;
    const size_t colon = address.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view port = address.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    int value = 0;
    for (const char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

bool IsFleetRoomName(std::string_view name) {
    return !name.empty() && name.size() <= rt::net::kMaxRoomNameBytes && rt::net::IsCleanUtf8(name);
}

std::string EncodeServer(const std::string& id, const std::string& address, const ServerReport& report, uint64_t seq) {
    Json rooms = Json::array();
    for (const RoomListing& room : report.rooms)
        rooms.push_back({{"room", room.name},
                         {"count", room.count},
                         {"max", room.maxMembers},
                         {"open", room.open},
                         {"listed", room.listed}});
    const Json record{{"id", id},
                      {"address", address},
                      {"load", report.load},
                      {"capacity", report.capacity},
                      {"draining", report.draining},
                      {"rooms", std::move(rooms)},
                      {"seq", seq}};
    return record.dump(-1, ' ', false, Json::error_handler_t::replace);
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
    if (Field(record, "gone") != nullptr) {
        bool gone = false;
        if (!ReadFlag(record, "gone", gone) || !gone) return BadRecord{"gone must be true", id};
        return GoneServer{std::move(id)};
    }
    return ReadServer(record, std::move(id));
}

std::string EncodeSeat(const Seat& seat) {
    const Json record{{"kind", seat.kind == Seat::Kind::Create ? "create" : "join"},
                      {"room", seat.room},
                      {"nick", seat.nickname},
                      {"server", seat.server}};
    return record.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Seat> DecodeSeat(std::string_view text) {
    if (text.size() > kMaxFleetRecordBytes) return std::nullopt;
    const Json record = Json::parse(text, nullptr, false);
    if (record.is_discarded() || !record.is_object()) return std::nullopt;
    Seat seat;
    std::string kind;
    if (!ReadText(record, "kind", kind) || (kind != "join" && kind != "create")) return std::nullopt;
    seat.kind = kind == "create" ? Seat::Kind::Create : Seat::Kind::Join;
    if (!ReadText(record, "room", seat.room) || !IsFleetRoomName(seat.room)) return std::nullopt;
    if (!ReadText(record, "nick", seat.nickname) || seat.nickname.size() > rt::net::kMaxNicknameBytes ||
        !rt::net::IsCleanUtf8(seat.nickname))
        return std::nullopt;
    if (!ReadText(record, "server", seat.server) || !IsServerId(seat.server)) return std::nullopt;
    return seat;
}

}  // namespace rooms
