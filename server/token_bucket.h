// A token bucket: bounds the rate of messages a peer may send, allowing short bursts.
#pragma once

#include <algorithm>

namespace rooms {

class TokenBucket {
public:
    /// `ratePerSecond` tokens are added each second, up to `capacity`; the bucket starts full unless told to start
    /// empty.
    TokenBucket(double ratePerSecond, double capacity, bool startFull = true)
        : rate(ratePerSecond), capacity(capacity), tokens(startFull ? capacity : 0.0) {}

    /// Takes one token at time `now` (seconds); false when none is left.
    bool Take(double now) {
        tokens = TokensAt(now);
        last = now;
        if (tokens < 1.0) return false;
        tokens -= 1.0;
        return true;
    }
    /// Takes `amount` tokens at time `now`, going below zero if need be (a cost known only afterwards); false when
    /// none is left then.
    bool Spend(double amount, double now) {
        tokens = TokensAt(now) - amount;
        last = now;
        return tokens > 0.0;
    }
    /// Adds `count` tokens at time `now`, up to the capacity.
    void Give(double count, double now) {
        tokens = std::min(capacity, TokensAt(now) + count);
        last = now;
    }
    /// The tokens there are at time `now` (one can be taken from 1.0 on).
    [[nodiscard]] double TokensAt(double now) const {
        return last >= 0.0 ? std::min(capacity, tokens + (now - last) * rate) : tokens;
    }

private:
    double rate;
    double capacity;
    double tokens;
    double last = -1.0;
};

}  // namespace rooms
