#include "engine/core/random.h"

#include <algorithm>
#include <limits>

namespace engine {

// The mappings are our own rather than std::uniform_*_distribution, whose output differs between standard
// libraries: a seed must replay the same run on every build.

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Computed in 64 bits: hi - lo overflows int for wide ranges.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - static_cast<int64_t>(lo));
    // Rejecting the lowest (2^64 mod span) draws leaves a whole number of copies of [0, span): no bias.
    const uint64_t threshold = (0 - span) % span;
    uint64_t r = gen_();
    while (r < threshold) r = gen_();
    return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(r % span));
}

float Random::range(float lo, float hi) {
    if (!(hi > lo)) return lo;
    // 53 random bits over (2^53 - 1) give a fraction that reaches both 0 and 1, so hi itself can come up.
    constexpr double steps = static_cast<double>((uint64_t{1} << 53) - 1);
    const double t = static_cast<double>(gen_() >> 11) / steps;
    // Double arithmetic so hi - lo cannot overflow for the widest float ranges; the clamp absorbs rounding.
    const double v = static_cast<double>(lo) + (static_cast<double>(hi) - static_cast<double>(lo)) * t;
    return std::clamp(static_cast<float>(v), lo, hi);
}

}  // namespace engine
