// Uniform integers from a Mersenne twister with the same mapping to [low, high) on every standard
// library (no std::uniform_int_distribution), so a seed gives the same game everywhere.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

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
    // Starts the sequence of `seed` again, as a new generator would.
    void reseed(uint32_t seed) { gen_.seed(seed); }
    // A seed from the system's entropy source (crypto.getRandomValues on the web) and the clock.
    static uint32_t systemSeed();

  private:
    std::mt19937 gen_;
};

// The portable generator; a scripted sequence goes first when given (tests, scripted runs, benchmarks).
class SeededRandom : public PortableRandom {
  public:
    explicit SeededRandom(uint32_t seed) : PortableRandom(seed) {}
    int range(int low, int high) override {
        if (next_ < script_.size()) return script_[next_++];
        return PortableRandom::range(low, high);
    }
    // Values handed out before the generator, in order.
    void script(std::vector<int> values) {
        script_ = std::move(values);
        next_ = 0;
    }

  private:
    std::vector<int> script_;
    size_t next_ = 0;
};

} // namespace svc
