/*
 * Evaluates keyframed curves and converts them to and from JSON. Both the constructor and
 * add_key() keep the keys ordered by time, and evaluate() depends on that order for its binary
 * search. Reading collects keys in any order and passes them through the constructor, so data
 * files need not be sorted.
 */
#include "engine/render/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Stable, so keys sharing a time keep their given order, which decides the value on each side
    // of a jump.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    // With both tangents equal to this slope the cubic becomes a straight line: (2, 10) to (4, 20)
    // gives 5. Equal times give 0 instead of a division by zero.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::ease_in_out(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void AnimationCurve::add_key(const Keyframe& k) {
    // Inserts after any keys of the same time, matching the constructor's stable order.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                               [](float t, const Keyframe& e) { return t < e.time; });
    keys_.insert(at, k);
}

float AnimationCurve::evaluate(float time) const {
    if (keys_.empty()) return 0;
    // NaN fails both range checks below, and the search would then have no valid pair of keys.
    if (std::isnan(time)) return keys_.front().value;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The range checks leave time strictly inside the curve, so hi is neither begin() nor end()
    // and both neighbours exist. At the exact time of a duplicated inner key, the last duplicate
    // becomes a.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& e) { return t < e.time; });
    const Keyframe& b = *hi;
    const Keyframe& a = *(hi - 1);
    const float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    // An infinite tangent is a step: hold the earlier value.
    if (!std::isfinite(a.out_tangent) || !std::isfinite(b.in_tangent)) return a.value;
    // Position within the segment, 0 to 1. For ease_in_out(0, 0, 1, 1) at 0.25, h01 is 0.15625,
    // and so is the result.
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time, so dt rescales them to the 0 to 1 segment.
    return h00 * a.value + h10 * dt * a.out_tangent + h01 * b.value + h11 * dt * b.in_tangent;
}

void FieldCodec<AnimationCurve>::read(const json& v, AnimationCurve& out, ReadContext& ctx) {
    if (!v.is_array()) ctx.fail("expected a list of keys, got " + json_type_name(v));
    std::vector<Keyframe> keys;
    for (size_t i = 0; i < v.size(); ++i) {
        // Puts the key's index in the field path while that key is read; popped at the end of the
        // loop.
        ctx.fields.push_back("[" + std::to_string(i) + "]");
        const json& e = v[i];
        Keyframe k;
        if (e.is_array()) {
            // The code below relies on fail() not returning, since f has room for only four
            // numbers.
            if (e.size() != 2 && e.size() != 4) ctx.fail("a key is [time, value] or [time, value, in, out]");
            float f[4] = {0, 0, 0, 0};
            for (size_t j = 0; j < e.size(); ++j) {
                if (!e[j].is_number()) ctx.fail("a key holds numbers, got " + json_type_name(e[j]));
                FieldCodec<float>::read(e[j], f[j], ctx);
            }
            // Follows the member order of Keyframe; a two-number key leaves both tangents at 0.
            k = {f[0], f[1], f[2], f[3]};
        } else if (e.is_object()) {
            for (auto it = e.begin(); it != e.end(); ++it) {
                float* slot = it.key() == "time"    ? &k.time
                              : it.key() == "value" ? &k.value
                              : it.key() == "in"    ? &k.in_tangent
                              : it.key() == "out"   ? &k.out_tangent
                                                    : nullptr;
                if (!slot) ctx.fail("unknown key field '" + it.key() + "' (time, value, in, out)");
                if (!it->is_number()) ctx.fail("'" + it.key() + "' is a number, got " + json_type_name(*it));
                FieldCodec<float>::read(*it, *slot, ctx);
            }
            if (!e.contains("time") || !e.contains("value")) ctx.fail("a key needs \"time\" and \"value\"");
        } else {
            ctx.fail("a key is [time, value] or an object, got " + json_type_name(e));
        }
        keys.push_back(k);
        ctx.fields.pop_back();
    }
    // Assigned only once every key has been read.
    out = AnimationCurve(std::move(keys));
}

json FieldCodec<AnimationCurve>::write(const AnimationCurve& c) {
    json a = json::array();
    for (const Keyframe& k : c.keys())
        a.push_back({{"time", k.time}, {"value", k.value}, {"in", k.in_tangent}, {"out", k.out_tangent}});
    return a;
}

}  // namespace engine
