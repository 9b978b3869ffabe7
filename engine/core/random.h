#pragma once
// One seedable random source for the whole game, so a seed replays a run.
#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    explicit Random(uint64_t seed = 1) : gen_(seed) {}
    void seed(uint64_t s) { gen_.seed(s); }
    // Integer in [lo, hi); returns lo when hi <= lo.
    int range(int lo, int hi);
    // Float in [lo, hi].
    float range(float lo, float hi);
    float value() { return range(0.0f, 1.0f); }

  private:
    std::mt19937_64 gen_;
};

}  // namespace engine
