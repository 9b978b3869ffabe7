#pragma once
// Vectors and rotations. Space is left-handed: +Y up, +Z forward, +X right; angles are degrees.
// Euler angles apply roll (Z), then pitch (X), then yaw (Y); a positive yaw turns +Z toward +X.
#ifndef GLM_FORCE_XYZW_ONLY  // the build defines it too, for the precompiled headers
#define GLM_FORCE_XYZW_ONLY 1
#endif
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
};

inline const Quat kIdentity{1, 0, 0, 0};

// Rotation from Euler angles in degrees (x pitch, y yaw, z roll).
Quat euler(const Vec3& degrees);
inline Quat euler(float x, float y, float z) {
    return euler(Vec3{x, y, z});
}
// Euler angles in degrees, each in [0, 360).
Vec3 euler_angles(const Quat& q);
// Rotation of `degrees` about `axis`.
Quat angle_axis(float degrees, const Vec3& axis);
// Rotation that looks along `forward` with `up` as the upward hint.
Quat look_rotation(const Vec3& forward, const Vec3& up = {0, 1, 0});
float distance(const Vec3& a, const Vec3& b);
Vec3 move_towards(const Vec3& current, const Vec3& target, float max_step);
Quat rotate_towards(const Quat& from, const Quat& to, float max_degrees);
float angle_between(const Quat& a, const Quat& b);  // degrees
float lerp(float a, float b, float t);              // t clamped to 0..1
Vec3 lerp(const Vec3& a, const Vec3& b, float t);   // t clamped to 0..1
Quat slerp(const Quat& a, const Quat& b, float t);  // t clamped to 0..1
float clamp01(float v);

}  // namespace engine
