/*
 * Finds the render settings in force for a scene and registers the fields of RenderSettings and
 * WorldBar by name. The renderer looks the settings up while drawing a scene and hands the pointer
 * to the camera passes, which take null to mean no sky, no fog and one flat ambient colour. A
 * registration ties a field name and a help text to a member pointer.
 */
#include "engine/render/render_settings.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/render/world_bar.h"

namespace engine {

// Takes the first live object in the order the engine returns them, so a second live one is
// ignored. Callers must be ready for null, which comes back when none is live.
RenderSettings* RenderSettings::current(Engine& engine) {
    for (RenderSettings* s : engine.find_objects_of_type<RenderSettings>())
        if (s->is_live()) return s;
    return nullptr;
}

// The string is the name the registry knows a field by and is separate from the C++ member:
// renaming a member changes only the pointer here.
ENGINE_COMPONENT(RenderSettings, "RenderSettings") {
    t.field("sky_zenith", &RenderSettings::sky_zenith).doc("sky colour straight up");
    t.field("sky_horizon", &RenderSettings::sky_horizon).doc("sky colour at the horizon");
    t.field("sky_ground", &RenderSettings::sky_ground).doc("sky colour below the horizon");
    t.field("ambient_sky", &RenderSettings::ambient_sky).doc("ambient light from above");
    t.field("ambient_ground", &RenderSettings::ambient_ground).doc("ambient light bounced from below");
    t.field("fog_color", &RenderSettings::fog_color).doc("colour of the fog");
    t.field("fog_start", &RenderSettings::fog_start).doc("distance from the camera where fog begins, units");
    t.field("fog_end", &RenderSettings::fog_end).doc("distance from the camera where fog is full, units");
    t.field("shadows", &RenderSettings::shadows).doc("the sun casts shadows");
    t.field("shadow_distance", &RenderSettings::shadow_distance)
        .doc("how far around what the main camera sees the sun's shadows reach, units");
    t.field("shadow_strength", &RenderSettings::shadow_strength)
        .doc("darkness of shadows, 0 none to 1 black");
}

ENGINE_COMPONENT(WorldBar, "WorldBar") {
    t.field("fill", &WorldBar::fill).doc("how full the bar is, 0..1");
    t.field("size", &WorldBar::size).doc("width and height of the bar, world units");
    t.field("offset", &WorldBar::offset).doc("where it floats from the object's position, in world axes");
    t.field("min_screen_height", &WorldBar::min_screen_height)
        .doc("least height on screen, as a fraction of the view's height");
    t.field("full", &WorldBar::full).doc("fill colour when full");
    t.field("empty", &WorldBar::empty).doc("fill colour near empty");
    t.field("frame", &WorldBar::frame).doc("colour of the frame behind the fill");
    t.field("hide_when_full", &WorldBar::hide_when_full).doc("hidden while the fill is full");
}

}  // namespace engine
