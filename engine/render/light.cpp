/*
 * Registers the three light kinds and the fields of Light with the engine's registry under text
 * names, so both can be addressed by name.
 */
#include "engine/render/light.h"

#include "engine/core/registry.h"

namespace engine {

ENGINE_ENUM(LightType, "LightType",
            {{"directional", LightType::directional},
             {"point", LightType::point},
             {"spot", LightType::spot}});

ENGINE_COMPONENT(Light, "Light") {
    t.field("type", &Light::type);
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity);
    t.field("range", &Light::range);
    t.field("spot_angle", &Light::spot_angle);
}

}  // namespace engine
