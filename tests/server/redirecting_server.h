// A scripted server of a fleet for tests of the client's side of a redirect: an ENet host on 127.0.0.1 that
// welcomes a client, puts it in a lobby listing one room of its own, answers pings from a clock far from any other
// server's, and answers every room request with a Redirect to the address the test sets.
#pragma once

#include "platform/net/protocol/protocol.h"

#include <cstdint>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace rooms::testing {

class RedirectingServer {
public:
    /// Listens on a free 127.0.0.1 port; throws std::runtime_error when it cannot.
    RedirectingServer();
    ~RedirectingServer();
    RedirectingServer(const RedirectingServer&) = delete;
    RedirectingServer& operator=(const RedirectingServer&) = delete;

    /// "127.0.0.1:<port>".
    [[nodiscard]] std::string Address() const;
    /// Serves once without waiting.
    void Poll();
    /// This server's clock, in seconds: far from that of any server started by the test.
    [[nodiscard]] double Now() const;

    /// Where room requests are redirected; empty: they are left unanswered.
    std::string redirectTo;
    /// The seat every Redirect carries.
    std::string seat = "0123456789abcdef0123456789abcdef";
    /// The target's key every Redirect carries; empty: none.
    std::string key;
    /// The protocol version taken at the connect; any other is refused as a real server refuses it.
    uint32_t acceptedVersion = rt::net::kProtocolVersion;
    /// The room its lobby lists.
    static constexpr const char* kListedRoom = "listed-elsewhere";
    /// How far this server's clock is ahead of the local one, in seconds.
    static constexpr double kClockLead = 5000.0;

    /// The room requests received, as sent.
    std::vector<rt::net::Message> requests;
    int connections = 0;  ///< connections taken (refused ones not counted)
    int goodbyes = 0;     ///< connections that ended with the client's goodbye

private:
    void Answer(_ENetPeer* peer, const rt::net::Message& message);

    _ENetHost* host = nullptr;
    uint16_t port = 0;
};

}  // namespace rooms::testing
