/*
 * Registers the named fields of RenderSettings and WorldBar with the component registry, and looks
 * up the settings the renderer draws with. The two registrations are independent of each other and
 * of the lookup.
 */
#include "engine/render/render_settings.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/render/world_bar.h"

namespace engine {

RenderSettings* RenderSettings::current(Engine& engine) {
    // Takes the first live one in the engine's order, so further live settings have no effect.
    // Null tells draw_scene() to use the flat ambient and leave out sky, fog and gloss.
    for (RenderSettings* s : engine.find_objects_of_type<RenderSettings>())
        if (s->is_live()) return s;
    return nullptr;
}

ENGINE_COMPONENT(RenderSettings, "RenderSettings") {
    t.field("sky_zenith", &RenderSettings::sky_zenith);
    t.field("sky_horizon", &RenderSettings::sky_horizon);
    t.field("sky_ground", &RenderSettings::sky_ground);
    t.field("ambient_sky", &RenderSettings::ambient_sky);
    t.field("ambient_ground", &RenderSettings::ambient_ground);
    t.field("fog_color", &RenderSettings::fog_color);
    t.field("fog_start", &RenderSettings::fog_start);
    t.field("fog_end", &RenderSettings::fog_end);
    t.field("shadows", &RenderSettings::shadows);
    t.field("shadow_distance", &RenderSettings::shadow_distance);
    t.field("shadow_strength", &RenderSettings::shadow_strength);
}

ENGINE_COMPONENT(WorldBar, "WorldBar") {
    t.field("fill", &WorldBar::fill);
    t.field("size", &WorldBar::size);
    t.field("offset", &WorldBar::offset);
    t.field("min_screen_height", &WorldBar::min_screen_height);
    t.field("full", &WorldBar::full);
    t.field("empty", &WorldBar::empty);
    t.field("frame", &WorldBar::frame);
    t.field("hide_when_full", &WorldBar::hide_when_full);
}

}  // namespace engine
