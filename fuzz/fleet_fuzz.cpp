// Fuzzes the readers of what the fleet's servers leave in Redis: a signed record, a server entry or channel message,
// a seat and the directory URL. None may crash or throw anything but the URL's std::invalid_argument; whatever the
// record readers accept must write out again and read back the same; no input opens under a key without its tag,
// and a URL's password never shows in the URL as logged.
#include "platform/net/protocol/limits.h"
#include "server/fleet_json.h"
#include "server/fleet_seal.h"
#include "server/redis_url.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const rooms::FleetRecord record = rooms::DecodeFleetRecord(input);
    if (const auto* entry = std::get_if<rooms::ServerEntry>(&record)) {
        const rooms::FleetServer& server = entry->server;
        rooms::ServerReport report{server.load, server.capacity, server.draining, server.rooms};
        const rooms::FleetRecord again =
            rooms::DecodeFleetRecord(rooms::EncodeServer(server.id, server.address, report, entry->seq));
        const auto* same = std::get_if<rooms::ServerEntry>(&again);
        if (same == nullptr || !(same->server == server) || same->seq != entry->seq) std::abort();
    } else if (const auto* change = std::get_if<rooms::ServerChange>(&record)) {
        // Applied to an entry at its base, a change never leaves more rooms than a server holds.
        rooms::ServerEntry base{rooms::FleetServer{change->server.id, change->server.address}, change->base};
        if (rooms::ApplyChange(base, *change) &&
            (base.seq != change->seq || base.server.rooms.size() > rt::net::kMaxRooms))
            std::abort();
    } else if (const auto* bad = std::get_if<rooms::BadRecord>(&record)) {
        if (bad->reason.empty()) std::abort();
    }
    if (const auto seat = rooms::DecodeSeat(input)) {
        const auto again = rooms::DecodeSeat(rooms::EncodeSeat(*seat));
        if (!again || !(*again == *seat)) std::abort();
    }
    static const rooms::FleetSeal seal(rooms::FleetSeal::Key{42});
    const std::string sealed = seal.Seal(rooms::SealPurpose::Server, {}, input);
    if (seal.Open(rooms::SealPurpose::Server, {}, sealed) != input) std::abort();
    if (seal.Open(rooms::SealPurpose::Seat, {}, sealed) || seal.Open(rooms::SealPurpose::Server, "x", sealed))
        std::abort();
    if (const auto opened = seal.Open(rooms::SealPurpose::Server, {}, input))
        std::abort();  // a tag no one computed with the key
    try {
        const rooms::RedisUrl url = rooms::ParseRedisUrl(input);
        const bool placed = url.socketPath.empty() ? !url.host.empty() && url.port != 0 : url.socketPath[0] == '/';
        if (!placed || url.database < 0 || url.database > 15) std::abort();
        if (!url.password.empty() && url.text.find(":***") == std::string::npos && url.text.size() < 160) std::abort();
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
