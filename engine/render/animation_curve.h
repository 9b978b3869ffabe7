#pragma once
// Keyframed curves, usually over 0..1: Hermite between keys, held flat before the first key and
// after the last.
#include <vector>

#include "engine/core/registry.h"

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float in_tangent = 0;   // slope arriving at the key
    float out_tangent = 0;  // slope leaving it
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    // Keys are kept sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line between two keys.
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    // Flat at both ends, smooth in between.
    static AnimationCurve ease_in_out(float t0, float v0, float t1, float v1);

    // 0 for a curve without keys.
    float evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    size_t length() const { return keys_.size(); }
    void add_key(const Keyframe& k);
    void add_key(float time, float value) { add_key(Keyframe{time, value, 0, 0}); }

  private:
    std::vector<Keyframe> keys_;
};

// In data: a list of keys, each [time, value], [time, value, in, out] or
// {"time": t, "value": v, "in": slope, "out": slope}; tangents left out are 0.
template <>
struct FieldCodec<AnimationCurve> {
    static const char* kind() { return "curve"; }
    static void read(const json& v, AnimationCurve& out, ReadContext& ctx);
    static json write(const AnimationCurve& c);
    static void copy(AnimationCurve& d, const AnimationCurve& s, CopyContext&) { d = s; }
};

}  // namespace engine
