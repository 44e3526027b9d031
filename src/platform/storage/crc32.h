// CRC-32 (IEEE 802.3, the zlib polynomial): the checksum that guards record files against bit flips.
#pragma once

#include <cstdint>
#include <string_view>

namespace rt {

/// The CRC-32 of the bytes; Crc32("123456789") == 0xCBF43926.
[[nodiscard]] uint32_t Crc32(std::string_view bytes);

}  // namespace rt
