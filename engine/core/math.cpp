/*
 * Converts between degrees and quaternions, and steps or blends positions and rotations. euler and
 * euler_angles share one axis order, so a change to either must be matched in the other.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float wrap360(float deg) {
    // fmod keeps the sign: -30 stays -30 and becomes 330 below.
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative angle plus 360 rounds to exactly 360, which must become 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

Quat euler(const Vec3& d) {
    const Quat qx = glm::angleAxis(glm::radians(d.x), Vec3{1, 0, 0});
    const Quat qy = glm::angleAxis(glm::radians(d.y), Vec3{0, 1, 0});
    const Quat qz = glm::angleAxis(glm::radians(d.z), Vec3{0, 0, 1});
    // The rightmost factor acts first: z, then x, then y.
    return qy * qx * qz;
}

Vec3 euler_angles(const Quat& q) {
    // R = Ry * Rx * Rz: m[1][2] = -sin x, m[0][2] = sin y cos x, m[2][2] = cos y cos x,
    // m[1][0] = cos x sin z, m[1][1] = cos x cos z (row, column).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm indexes by column first.
    auto at = [&](int row, int col) { return m[col][row]; };
    // Rounding can push the sine just past 1, where asin gives NaN.
    const float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // The limit is reached at about 89.7 degrees of pitch; beyond it cos x is too small to
    // separate y from z.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: fold the roll into the yaw.
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

Quat angle_axis(float degrees, const Vec3& axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat look_rotation(const Vec3& forward, const Vec3& up) {
    if (glm::length(forward) < 1e-6f) return kIdentity;
    const Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    // With up parallel to forward the cross product vanishes, so the x axis replaces up.
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3{1, 0, 0}, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    // The columns are the rotated x, y and z axes, so +z is forward.
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

float distance(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}

Vec3 move_towards(const Vec3& current, const Vec3& target, float max_step) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    // Prevents overshoot; the zero test also avoids dividing by zero when max_step is negative.
    if (len <= max_step || len == 0.0f) return target;
    return current + d / len * max_step;
}

float angle_between(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

Quat rotate_towards(const Quat& from, const Quat& to, float max_degrees) {
    const float angle = angle_between(from, to);
    if (angle == 0.0f) return to;
    // For 90 degrees apart and a step of 30, t is 1/3.
    return glm::slerp(from, to, std::min(1.0f, max_degrees / angle));
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float lerp(float a, float b, float t) {
    // Never extrapolates: from 2 to 6, t = 1.5 gives 6.
    return a + (b - a) * clamp01(t);
}
Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * clamp01(t);
}
Quat slerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, clamp01(t));
}

}  // namespace engine
