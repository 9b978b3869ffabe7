#pragma once
// A flat, camera-facing strip through a list of points (paths, aiming lines).
#include <memory>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/render/material.h"

namespace engine {

class LineRenderer : public Behaviour {
  public:
    std::vector<Vec3> positions;
    float width = 0.1f;
    Color color = Color::white();
    bool use_world_space = true;  // else the points are in the object's local space
    bool loop = false;            // joins the last point back to the first
    // Optional shared material whose properties a line shader reads; the strip is drawn in `color`.
    std::shared_ptr<Material> material;

    size_t position_count() const { return positions.size(); }
    // Grows with points at the origin or drops the tail.
    void set_position_count(size_t n) { positions.resize(n, Vec3{0, 0, 0}); }
    void set_position(size_t index, const Vec3& p) {
        if (index < positions.size()) positions[index] = p;
    }
    void set_positions(std::vector<Vec3> points) { positions = std::move(points); }
    // The points in world space.
    std::vector<Vec3> world_positions() const;
};

}  // namespace engine
