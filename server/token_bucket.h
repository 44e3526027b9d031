// A token bucket: bounds the rate of messages a peer may send, allowing short bursts.
#pragma once

#include <algorithm>

namespace rooms {

class TokenBucket {
public:
    /// `ratePerSecond` tokens are added each second, up to `capacity`; the bucket starts full.
    TokenBucket(double ratePerSecond, double capacity) : rate(ratePerSecond), capacity(capacity), tokens(capacity) {}

    /// Takes one token at time `now` (seconds); false when none is left.
    bool Take(double now) {
        if (last >= 0.0) tokens = std::min(capacity, tokens + (now - last) * rate);
        last = now;
        if (tokens < 1.0) return false;
        tokens -= 1.0;
        return true;
    }

private:
    double rate;
    double capacity;
    double tokens;
    double last = -1.0;
};

}  // namespace rooms
