// UTF-8 validation for text that is stored as SQLite TEXT (preference keys).
#pragma once

#include <string_view>

namespace rt {

/// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or code points above U+10FFFF).
[[nodiscard]] bool IsValidUtf8(std::string_view text);

}  // namespace rt
