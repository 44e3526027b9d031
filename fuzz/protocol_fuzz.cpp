// Fuzzes the room service's message decoder in both directions: it must never crash, and whatever it accepts must
// encode again and decode to the same message.
#include "platform/net/protocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(std::string_view bytes, rt::net::Direction direction) {
    const rt::net::DecodeResult decoded = rt::net::Decode(bytes, direction);
    if (!decoded.message) {
        if (decoded.error.empty()) std::abort();
        return;
    }
    const std::vector<uint8_t> encoded = rt::net::Encode(*decoded.message);
    if (encoded.empty()) std::abort();
    const rt::net::DecodeResult again =
        rt::net::Decode(std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()), direction);
    if (!again.message || again.message->type != decoded.message->type || again.message->body != decoded.message->body)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Check(input, rt::net::Direction::ToServer);
    Check(input, rt::net::Direction::ToClient);
    return 0;
}
