// The mix's limiter: quiet passages pass at their level, peaks leave below the ceiling as a smooth
// gain, and the gain recovers once the peak has passed.
#include "engine/audio/limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

constexpr int kRate = 44100;
constexpr int kLookahead = 64;

// A stereo sine at `amplitude` (of full scale, before the limiter's makeup) for `frames` frames.
std::vector<int16_t> sine(float amplitude, size_t frames, float hz = 440) {
    std::vector<int16_t> out(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate);
        out[2 * i] = out[2 * i + 1] = static_cast<int16_t>(std::lround(v * 32767));
    }
    return out;
}

TEST(Limiter, QuietPassagesLeaveAtTheirLevelAfterTheLookAhead) {
    Limiter limiter(kRate, 0.891f, 4.0f, kLookahead);
    std::vector<int16_t> in = sine(0.05f, 4096);  // 0.2 of full scale once made up
    std::vector<int16_t> out = in;
    limiter.process(out.data(), out.size() / 2);
    for (size_t i = kLookahead; i < 4096; i += 97)
        EXPECT_NEAR(out[2 * i], 4 * in[2 * (i - kLookahead)], 4) << i;
    EXPECT_FLOAT_EQ(limiter.gain(), 1.0f);
}

TEST(Limiter, PeaksStayUnderTheCeilingAndTheGainRecovers) {
    Limiter limiter(kRate, 0.891f, 4.0f, kLookahead);
    // A quiet tone, a burst at three times full scale once made up, then the quiet tone again.
    std::vector<int16_t> signal = sine(0.05f, 2000);
    const std::vector<int16_t> burst = sine(0.75f, 3000, 97);
    signal.insert(signal.end(), burst.begin(), burst.end());
    const std::vector<int16_t> after = sine(0.05f, kRate);
    signal.insert(signal.end(), after.begin(), after.end());
    // In blocks of a device's size, so that the state carries over from block to block.
    for (size_t at = 0; at < signal.size() / 2; at += 1024)
        limiter.process(signal.data() + 2 * at, std::min<size_t>(1024, signal.size() / 2 - at));
    const int ceiling = static_cast<int>(0.891f * 32767) + 1;
    int peak = 0;
    for (int16_t s : signal) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LE(peak, ceiling);
    EXPECT_GT(peak, ceiling - 200) << "the burst is held at the ceiling, not far below it";
    // The gain falls as a ramp: no two neighbouring frames of the burst's start jump by much.
    int worst_step = 0;
    for (size_t i = 2000; i < 2000 + kLookahead + 200; ++i)
        worst_step = std::max(worst_step, std::abs(signal[2 * (i + 1)] - signal[2 * i]));
    EXPECT_LT(worst_step, 3000);
    EXPECT_GT(limiter.gain(), 0.99f) << "a second after the burst the level is back";
}

}  // namespace
}  // namespace engine
