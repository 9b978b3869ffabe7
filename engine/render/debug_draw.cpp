/*
 * Breaks boxes, spheres and axes into single line segments, all added through line() to one list
 * that grows until clear() is called.
 */
#include "engine/render/debug_draw.h"

#include <cmath>

#include "engine/core/scene_object.h"

namespace engine {

void DebugDraw::box(const Vec3& center, const Vec3& size, const Color& color) {
    box(glm::scale(glm::translate(glm::mat4(1), center), size), color);
}

void DebugDraw::box(const glm::mat4& m, const Color& color) {
    // Bits 0, 1 and 2 of the index pick the sign of x, y and z: corner 5 is (+, -, +).
    Vec3 c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = Vec3(m * Vec4((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f, 1));
    // Corners differing in one bit share an edge.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) line(c[i], c[i | bit], color);
}

void DebugDraw::sphere(const Vec3& center, float radius, const Color& color) {
    // Segments per circle; three circles make 72 lines per sphere.
    const int steps = 24;
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < steps; ++i) {
            auto point = [&](int k) {
                const float a = 6.2831853f * static_cast<float>(k) / steps;
                Vec3 p{0, 0, 0};
                // Each circle lies in the plane across its axis: axis 0 fills y and z and leaves x
                // at 0.
                p[(axis + 1) % 3] = std::cos(a) * radius;
                p[(axis + 2) % 3] = std::sin(a) * radius;
                return center + p;
            };
            line(point(i), point(i + 1), color);
        }
}

void DebugDraw::axes(const Transform& t, float length) {
    const Vec3 p = t.position();
    line(p, p + t.right() * length, Color::red());
    line(p, p + t.up() * length, Color::green());
    line(p, p + t.forward() * length, Color::blue());
}

}  // namespace engine
