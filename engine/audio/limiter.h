#pragma once
// The mix's peak limiter. The mixer sums its channels with headroom; the limiter restores the level
// and, where the sum would pass the ceiling, lowers the gain smoothly just before the peak (it looks
// a little ahead) and lets it recover over a release time. No sample leaves above the ceiling, and
// passages below it come out as they went in.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Limiter {
  public:
    // `ceiling` is linear (1 = full scale); `makeup` multiplies the input first.
    Limiter(int sample_rate, float ceiling, float makeup, int lookahead_frames = 64,
            float release_seconds = 0.08f);

    // Limits interleaved stereo 16-bit frames in place. The output is delayed by the look-ahead.
    void process(int16_t* frames, size_t count);
    // The gain applied to the last frame (1 while nothing is limited), for tests.
    float gain() const { return gain_; }
    float ceiling() const { return ceiling_; }

  private:
    float ceiling_, makeup_, release_;
    size_t window_;                // look-ahead + 1
    std::vector<float> delay_;     // the look-ahead's stereo frames, waiting to leave
    std::vector<float> required_;  // gain each waiting frame needs
    std::vector<float> minimum_;   // the window's minimum of those, for the last `window_` frames
    size_t at_ = 0, delay_at_ = 0;
    double minimum_sum_;
    float gain_ = 1;
};

}  // namespace engine
