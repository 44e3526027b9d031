// Fuzzes the readers of what the fleet's servers leave in Redis: a server entry or channel message, a seat and the
// directory URL. None may crash or throw anything but the URL's std::invalid_argument; whatever the record readers
// accept must write out again and read back the same.
#include "server/fleet_json.h"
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
    if (const auto* server = std::get_if<rooms::FleetServer>(&record)) {
        rooms::ServerReport report{server->load, server->capacity, server->draining, server->rooms};
        const rooms::FleetRecord again =
            rooms::DecodeFleetRecord(rooms::EncodeServer(server->id, server->address, report, 1));
        const auto* same = std::get_if<rooms::FleetServer>(&again);
        if (same == nullptr || !(*same == *server)) std::abort();
    } else if (const auto* bad = std::get_if<rooms::BadRecord>(&record)) {
        if (bad->reason.empty()) std::abort();
    }
    if (const auto seat = rooms::DecodeSeat(input)) {
        const auto again = rooms::DecodeSeat(rooms::EncodeSeat(*seat));
        if (!again || !(*again == *seat)) std::abort();
    }
    try {
        const rooms::RedisUrl url = rooms::ParseRedisUrl(input);
        if (url.host.empty() || url.port == 0 || url.database < 0 || url.database > 15) std::abort();
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
