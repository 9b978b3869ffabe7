#pragma once
// The look of a scene's world: sky, fog, ambient light and the sun's shadows. A scene without one
// draws as before: each camera's background colour and the renderer's flat ambient.
#include "engine/core/scene_object.h"

namespace engine {

class RenderSettings : public Behaviour {
  public:
    Color sky_zenith{0.173f, 0.243f, 0.451f, 1};   // #2C3E73
    Color sky_horizon{0.949f, 0.698f, 0.478f, 1};  // #F2B27A
    Color sky_ground{0.35f, 0.32f, 0.33f, 1};      // below the horizon
    Color ambient_sky{0.42f, 0.48f, 0.62f, 1};     // light from above
    Color ambient_ground{0.26f, 0.22f, 0.2f, 1};   // light bounced from below
    Color fog_color{0.949f, 0.698f, 0.478f, 1};
    float fog_start = 40;
    float fog_end = 220;
    bool shadows = true;
    float shadow_distance = 70;  // the sun's shadows cover this far around what the main camera sees
    float shadow_strength = 0.7f;

    // The live settings of the running scene, or null.
    static RenderSettings* current(Engine& engine);
};

}  // namespace engine
