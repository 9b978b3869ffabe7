/*
 * Registers the line's fields by name and resolves its points into world space.
 */
#include "engine/render/line_renderer.h"

#include "engine/core/registry.h"

namespace engine {

std::vector<Vec3> LineRenderer::world_positions() const {
    // World-space points come back as a plain copy, untouched by the object's transform; local
    // ones are transformed one by one, keeping their count and order. A loop's closing point is
    // not added here.
    if (use_world_space) return positions;
    std::vector<Vec3> out;
    out.reserve(positions.size());
    for (const Vec3& p : positions) out.push_back(transform().transform_point(p));
    return out;
}

ENGINE_COMPONENT(LineRenderer, "LineRenderer") {
    t.field("positions", &LineRenderer::positions).doc("points of the line, in order");
    t.field("width", &LineRenderer::width).doc("width of the strip, units");
    t.field("color", &LineRenderer::color).doc("colour of the strip");
    t.field("use_world_space", &LineRenderer::use_world_space)
        .doc("the points are in world space, else in the object's own space");
    t.field("loop", &LineRenderer::loop).doc("joins the last point back to the first");
    t.field("material", &LineRenderer::material)
        .doc("optional material asset whose properties a line shader reads");
}

}  // namespace engine
