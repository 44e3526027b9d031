// The room client's connection part: the transport to the current server, the room server it may host on a silent
// loopback port, the server's clock with the pings that read it, and how far the current connection has come.
#pragma once

#include "platform/net/client_transport.h"
#include "platform/net/hosted_server.h"
#include "platform/net/network_clock.h"
#include "platform/net/room_types.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace rt::net {

struct RoomConnection {
    /// How far the current connection has come.
    enum class Stage {
        Closed,    ///< never opened
        Opening,   ///< a transport is connecting or connected, the server's welcome has not arrived on it
        Welcomed,  ///< the server's welcome arrived on the current transport
    };

    /// How often a connected client asks the server for the time, in seconds (its answers keep a quiet link heard).
    static constexpr double kPingSeconds = 0.5;

    explicit RoomConnection(TransportFactory factory);

    /// A new transport from the factory (the client's own, or a move's second connection).
    [[nodiscard]] std::unique_ptr<ClientTransport> MakeTransport() const { return factory(); }
    [[nodiscard]] bool Welcomed() const { return stage == Stage::Welcomed; }
    /// The time a ping is to carry when one is due at `now` (a quick first estimate, then a steady watch); it is
    /// counted as in flight.
    [[nodiscard]] std::optional<double> DuePing(double now);
    /// Starts the clock over: the next ping goes at once and the first ten quickly.
    void RestartClock();

    TransportFactory factory;
    std::unique_ptr<HostedServer> hosted;  // before the transport: it outlives the goodbye
    std::unique_ptr<ClientTransport> transport;
    Stage stage = Stage::Closed;
    bool portTaken = false;  // the hosting factory could not serve the port
    std::string address;     // "host:port" of the current server
    std::string appVersion;
    double deadline = 0.0;  // local seconds: the connection attempt fails after it
    int attempt = 0;
    std::optional<RejoinTicket> pendingRejoin;  // the room to take back once welcomed (Rejoin)
    NetworkClock clock;
    double nextPing = 0.0;
    int pingsSent = 0;
    std::set<double> pingsInFlight;  // send times of unanswered pings
};

}  // namespace rt::net
