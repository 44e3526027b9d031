/*
 * Builds the first transport at once and paces the clock pings on a schedule that a restart
 * rewinds.
 */
#include "platform/net/room_connection.h"

namespace rt::net {

RoomConnection::RoomConnection(TransportFactory make)
    : factory(make ? std::move(make) : TransportFactory(MakeBuildTransport)), transport(factory()) {}

std::optional<double> RoomConnection::DuePing(double now) {
    if (now < nextPing) return std::nullopt;
    nextPing = now + (pingsSent++ < 10 ? 0.1 : kPingSeconds);
    // Ordered by send time, so the oldest gives way and at most nine remain.
    if (pingsInFlight.size() > 8) pingsInFlight.erase(pingsInFlight.begin());
    pingsInFlight.insert(now);
    return now;
}

void RoomConnection::RestartClock() {
    clock.Reset();
    nextPing = 0.0;
    pingsSent = 0;
}

}  // namespace rt::net
