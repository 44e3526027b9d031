// runfire-rooms --probe HOST:PORT: the health check an orchestrator runs. It connects as the game's room client
// does (the same handshake, then a ping) and reports whether the server answered in time.
#pragma once

#include <string>

namespace rooms {

/// Exit status of a probe whose server answered; 1 when none did within `timeoutSeconds`, 2 for a bad address.
/// Writes one line saying what happened to standard output (an answer) or standard error.
[[nodiscard]] int Probe(const std::string& address, double timeoutSeconds, const std::string& version);

}  // namespace rooms
