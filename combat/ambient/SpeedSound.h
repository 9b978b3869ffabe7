#pragma once
// A looping engine or rotor sound whose pitch and loudness follow how fast its object moves: the
// Zindle's hum, a helicopter's rotor. Sits beside the AudioSource it drives.
#include "engine/core/math.h"
#include "engine/core/scene_object.h"

class SpeedSound : public engine::Behaviour {
  public:
    float top_speed = 8.0f;  // units per second at which pitch and volume are highest
    float min_pitch = 0.85f;
    float max_pitch = 1.5f;
    float idle_volume = 0.45f;
    float max_volume = 0.8f;

    void on_enable() override;
    void update() override;

  private:
    engine::Vec3 last_{0, 0, 0};
    float speed_ = 0;  // smoothed, units per second
};
