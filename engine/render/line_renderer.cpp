/*
 * Gives a line's points in world space and registers the component's fields under their text
 * names.
 */
#include "engine/render/line_renderer.h"

#include "engine/core/registry.h"

namespace engine {

std::vector<Vec3> LineRenderer::world_positions() const {
    // Both branches return a separate vector, so a caller may change the result without touching
    // the component.
    if (use_world_space) return positions;
    std::vector<Vec3> out;
    out.reserve(positions.size());
    for (const Vec3& p : positions) out.push_back(transform().transform_point(p));
    return out;
}

ENGINE_COMPONENT(LineRenderer, "LineRenderer") {
    t.field("positions", &LineRenderer::positions);
    t.field("width", &LineRenderer::width);
    t.field("color", &LineRenderer::color);
    t.field("use_world_space", &LineRenderer::use_world_space);
    t.field("loop", &LineRenderer::loop);
    t.field("material", &LineRenderer::material);
}

}  // namespace engine
