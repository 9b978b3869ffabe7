#pragma once
// Lights: directional ones shine along their object's forward axis, point and spot lights from its
// position out to `range`.
#include "engine/core/scene_object.h"

namespace engine {

enum class LightType { directional, point, spot };

class Light : public Behaviour {
  public:
    LightType type = LightType::directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;
    float spot_angle = 30.0f;  // full cone angle, degrees
};

}  // namespace engine
