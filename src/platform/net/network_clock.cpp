/*
 * Keeps the last 16 ping samples in a ring, so an old best sample drops out in time and the offset
 * can follow a drifting clock.
 */
#include "platform/net/network_clock.h"

#include <algorithm>

namespace rt::net {

void NetworkClock::AddSample(double localSent, double localReceived, double serverTime) {
    const double roundTrip = std::max(0.0, localReceived - localSent);
    // Sent at 10.0, answered at 10.2 with server time 50.0: offset 50.0 + 0.1 - 10.2 = 39.9.
    samples[next] = {roundTrip, serverTime + roundTrip / 2.0 - localReceived};
    next = (next + 1) % samples.size();
    count = std::min(count + 1, samples.size());
    const Sample* best = &samples[0];
    for (size_t i = 1; i < count; ++i) {
        if (samples[i].roundTrip < best->roundTrip) best = &samples[i];
    }
    offset = best->offset;
    smoothedRoundTrip = count == 1 ? roundTrip : smoothedRoundTrip * 0.875 + roundTrip * 0.125;
}

void NetworkClock::Reset() {
    *this = NetworkClock{};
}

}  // namespace rt::net
