#pragma once
// Lines for the debug view (F3): anything can add markers through Renderer::debug_drawers.
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Transform;

struct DebugLine {
    Vec3 a, b;
    Color color;
};

class DebugDraw {
  public:
    void line(const Vec3& a, const Vec3& b, const Color& color = Color::white()) {
        lines_.push_back({a, b, color});
    }
    void ray(const Vec3& from, const Vec3& direction, const Color& color = Color::white()) {
        line(from, from + direction, color);
    }
    // An axis-aligned box.
    void box(const Vec3& center, const Vec3& size, const Color& color = Color::white());
    // A box turned and placed by `m` (unit cube corners at +-0.5).
    void box(const glm::mat4& m, const Color& color = Color::white());
    void sphere(const Vec3& center, float radius, const Color& color = Color::white());
    // Red, green and blue lines along the transform's right, up and forward axes.
    void axes(const Transform& t, float length = 0.5f);

    const std::vector<DebugLine>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

  private:
    std::vector<DebugLine> lines_;
};

}  // namespace engine
