// The sentence a refused request's Error or JoinFailed message carries by default.
#pragma once

#include "platform/net/protocol/protocol.h"

namespace rooms {

/// A short English sentence for `code`.
[[nodiscard]] const char* ErrorText(rt::net::ErrorCode code);

}  // namespace rooms
