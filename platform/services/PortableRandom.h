// Uniform integers from a Mersenne twister with the same mapping to [low, high) on every standard
// library (no std::uniform_int_distribution), so a seed gives the same game everywhere.
#pragma once
#include <cstdint>
#include <random>

#include "platform/services/Services.h"

namespace svc {

class PortableRandom : public Random {
  public:
    explicit PortableRandom(uint32_t seed) : gen_(seed) {}
    int range(int low, int high) override {
        if (high <= low) return low;
        uint64_t span = uint64_t(int64_t(high) - low);
        return int(low + int64_t((uint64_t(gen_()) * span) >> 32));
    }
    // A seed from the system's entropy source (crypto.getRandomValues on the web) and the clock.
    static uint32_t systemSeed();

  private:
    std::mt19937 gen_;
};

} // namespace svc
