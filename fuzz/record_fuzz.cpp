// Fuzzes the record decoder: it must never crash, and whatever it accepts must re-encode to the same bytes.
// Each input is tried twice: as given, and with its checksum trailer recomputed, so that mutations reach the
// structural checks behind the checksum.
#include "platform/storage/crc32.h"
#include "platform/storage/record.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void CheckRoundTrip(std::string_view bytes) {
    const std::optional<rt::Record> record = rt::DecodeRecord(bytes);
    if (!record) return;
    const std::optional<std::string> encoded = rt::EncodeRecord(*record);
    if (!encoded || *encoded != bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckRoundTrip(input);
    if (size >= 4) {
        std::string resealed(input.substr(0, size - 4));
        const uint32_t crc = rt::Crc32(resealed);
        for (int i = 0; i < 4; ++i)
            resealed.push_back(static_cast<char>((crc >> (8 * i)) & 0xFFU));
        CheckRoundTrip(resealed);
    }
    return 0;
}
