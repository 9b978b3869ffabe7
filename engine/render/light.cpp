/*
 * Gives the light types their text names and registers each Light field under its own name in the
 * engine's registry. A new LightType value needs an entry in this table before it has a name.
 */
#include "engine/render/light.h"

#include "engine/core/registry.h"

namespace engine {

ENGINE_ENUM(LightType, "LightType",
            {{"directional", LightType::directional},
             {"point", LightType::point},
             {"spot", LightType::spot}});

ENGINE_COMPONENT(Light, "Light") {
    t.field("type", &Light::type).doc("directional (the sun, along the object's forward), point or spot");
    t.field("color", &Light::color).doc("colour of the light");
    t.field("intensity", &Light::intensity).doc("brightness multiplier");
    t.field("range", &Light::range).doc("reach of a point or spot light, units");
    t.field("spot_angle", &Light::spot_angle).doc("full cone angle of a spot light, degrees");
}

}  // namespace engine
