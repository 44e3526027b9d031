// The server's long-term key pair in a file of its own, so a restarted server shows clients the key they pinned.
#pragma once

#include "platform/net/wire/sealed_socket.h"

#include <string>

namespace rooms {

/// The key pair in `path` (the secret key as 64 hex digits); a new one is written there, readable by its owner
/// only, when the file does not exist. Throws std::invalid_argument naming the file (never its content) when it
/// cannot be read, made or parsed.
[[nodiscard]] rt::net::wire::ServerKey LoadOrMakeServerKey(const std::string& path);

}  // namespace rooms
