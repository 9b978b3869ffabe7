#pragma once
// The car form: drives and steers from the axes and carries its engine sound under a child named
// "All Audio Sources", which follows the game's sound switch. With a dynamic rigid body it drives by
// the body's velocity, so walls stop it; without one it moves its transform on the ground plane.
#include <functional>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/engine.h"

namespace platform {

class CarController : public engine::Behaviour {
  public:
    float acceleration = 8.0f;   // units per second squared at full throttle
    float max_speed = 20.0f;     // forward, units per second
    float reverse_speed = 6.0f;  // top speed backwards
    float steer_speed = 60.0f;   // degrees per second at full lock once rolling
    float braking = 25.0f;       // deceleration when the throttle opposes the motion
    float coast_drag = 4.0f;     // deceleration with no throttle
    // Looped on the engine source: the scene's source with this clip, or one the car makes when it has
    // no "All Audio Sources". Optional.
    std::shared_ptr<engine::AudioClip> engine_clip;
    float idle_volume = 0.3f;  // engine volume at rest; full volume at top speed

    // The game's sound switch: above 0 the car's audio objects are on. The game points it at its
    // own setting during start-up (at run time, not from a static initialiser, whose order against
    // this one is not fixed); until then, and when it is empty, sound is on.
    static std::function<float()> sound_value;

    // Turns every object named "All Audio Sources" in the car's hierarchy on or off by the switch.
    void sound_on_off();

    void awake() override;
    void on_enable() override;
    void start() override;
    void on_disable() override;
    void fixed_update() override;

    // Units per second along the car's facing (negative in reverse).
    float speed() const { return speed_; }
    engine::AudioSource* engine_source() const { return engine_source_.get(); }

  private:
    void find_or_make_engine_source();
    void start_engine_sound();
    void update_speed(float throttle, float dt);

    float speed_ = 0;
    engine::Ref<engine::AudioSource> engine_source_;
};

}  // namespace platform
