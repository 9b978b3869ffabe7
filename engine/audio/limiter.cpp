#include "engine/audio/limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

Limiter::Limiter(int sample_rate, float ceiling, float makeup, int lookahead_frames, float release_seconds)
    : ceiling_(std::clamp(ceiling, 0.01f, 1.0f)),
      makeup_(std::max(makeup, 0.0f)),
      release_(1.0f - std::exp(-1.0f / (std::max(release_seconds, 0.001f) *
                                        static_cast<float>(std::max(sample_rate, 1))))),
      window_(static_cast<size_t>(std::max(lookahead_frames, 1)) + 1),
      delay_(2 * (window_ - 1), 0.0f),
      required_(window_, 1.0f),
      minimum_(window_, 1.0f),
      minimum_sum_(static_cast<double>(window_)) {}

void Limiter::process(int16_t* frames, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const float l = frames[2 * i] / 32768.0f * makeup_;
        const float r = frames[2 * i + 1] / 32768.0f * makeup_;
        const float peak = std::max(std::abs(l), std::abs(r));
        // The frame that came in a look-ahead ago leaves now; the new one takes its place.
        const float out_l = delay_[2 * delay_at_], out_r = delay_[2 * delay_at_ + 1];
        delay_[2 * delay_at_] = l;
        delay_[2 * delay_at_ + 1] = r;
        delay_at_ = (delay_at_ + 1) % (window_ - 1);
        required_[at_] = peak > ceiling_ ? ceiling_ / peak : 1.0f;
        // The least gain any frame of the window needs, averaged over the window: at the frame that
        // leaves, every term of that average is at most what that frame needs, so it never passes the
        // ceiling, and the gain falls as a ramp, not a step.
        const float least = *std::min_element(required_.begin(), required_.end());
        minimum_sum_ += least - minimum_[at_];
        minimum_[at_] = least;
        const float target = static_cast<float>(minimum_sum_ / static_cast<double>(window_));
        gain_ = target < gain_ ? target : gain_ + (target - gain_) * release_;
        at_ = (at_ + 1) % window_;
        const auto sample = [this](float v) {
            const float limited = std::clamp(v * gain_, -ceiling_, ceiling_);
            return static_cast<int16_t>(std::lround(limited * 32767.0f));
        };
        frames[2 * i] = sample(out_l);
        frames[2 * i + 1] = sample(out_r);
    }
}

}  // namespace engine
