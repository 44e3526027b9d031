// The shared random generator: one seeded stream for the whole game, so seeded runs repeat.
#pragma once

#include <cstdint>
#include <random>

namespace rt {

class Random {
public:
    explicit Random(uint64_t seed = 1) : engine(seed) {}

    /// Restarts the stream from a seed.
    void Seed(uint64_t seed) { engine.seed(seed); }
    /// A whole number with lo <= n < hi; lo when the range is empty.
    [[nodiscard]] int Range(int lo, int hi);
    /// A real number with lo <= x < hi; lo when the range is empty.
    [[nodiscard]] float Range(float lo, float hi);

private:
    std::mt19937_64 engine;
};

}  // namespace rt
