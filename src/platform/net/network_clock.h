// Estimates the server's clock from ping round trips: the sample with the shortest round trip of the recent
// ones gives the offset, since its one-way delays are the most alike.
#pragma once

#include <array>
#include <cstddef>

namespace rt::net {

class NetworkClock {
public:
    /// Adds a round trip: the local send and receive times and the server's time in its answer (seconds).
    void AddSample(double localSent, double localReceived, double serverTime);
    /// Forgets every sample (a new connection).
    void Reset();
    /// The server clock at local time `localNow`, in seconds; `localNow` itself before any sample.
    [[nodiscard]] double ServerTime(double localNow) const { return localNow + offset; }
    /// The smoothed round-trip time in seconds (0 before any sample).
    [[nodiscard]] double RoundTrip() const { return smoothedRoundTrip; }

private:
    struct Sample {
        double roundTrip = 0.0;
        double offset = 0.0;
    };
    std::array<Sample, 16> samples{};
    size_t count = 0;
    size_t next = 0;
    double offset = 0.0;
    double smoothedRoundTrip = 0.0;
};

}  // namespace rt::net
