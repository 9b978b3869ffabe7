#pragma once
// Motion of the models' parts: spinning wheels and rotors, walking legs, hovering and leaning, glowing
// lights and the flash of a form coming out. They move only mesh objects inside a model and read the
// bodies they follow, so play is the same with or without them. A part without a `body` follows the
// object it hangs from.
#include <vector>
#include "engine/anim/animator.h"

#include "engine/engine.h"

// Turns its object about a local axis: steadily (rotors, a spinning kit) and by how far `body` moved
// along its facing (wheels).
class Spinner : public engine::Behaviour {
  public:
    engine::Vec3 axis{0, 1, 0};
    float degrees_per_second = 0;
    float degrees_per_unit = 0;  // a wheel of radius r: 360 / (2 pi r)
    engine::Ref<engine::Transform> body;

    void start() override;
    void update() override;

  private:
    engine::Quat rest_{1, 0, 0, 0};
    float angle_ = 0;
    engine::Vec3 last_{0, 0, 0};
    bool has_last_ = false;
};

// Swings legs and arms (pivots at hips and shoulders, about their X axis) and bobs its own object, in
// step with how fast `body` walks.
class WalkCycle : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> body;
    engine::Ref<engine::Transform> left_leg, right_leg, left_arm, right_arm;
    float stride = 1.6f;      // units walked per full cycle
    float swing = 30;         // degrees at full speed
    float bob = 0.06f;        // lift of the body at each step
    float full_speed = 3;     // units per second at which the swing is full
    float breathing = 0.02f;  // idle rise and fall

    void start() override;
    void update() override;

  private:
    engine::Vec3 rest_position_{0, 0, 0};
    engine::Quat rest_[4];
    engine::Vec3 last_{0, 0, 0};
    bool has_last_ = false;
    float phase_ = 0;
    float amount_ = 0;  // 0 standing to 1 at full speed, eased
    float clock_ = 0;
};

// Bobs its object up and down and leans it into the motion of `body` (the flyers).
class Hover : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> body;
    float height = 0.12f;  // of the bob
    float period = 2.0f;   // seconds
    float lean = 2.5f;     // degrees per unit per second of motion
    float max_lean = 18;

    void start() override;
    void update() override;

  private:
    engine::Vec3 rest_position_{0, 0, 0};
    engine::Quat rest_rotation_{1, 0, 0, 0};
    engine::Vec3 last_{0, 0, 0};
    bool has_last_ = false;
    engine::Vec2 tilt_{0, 0};
    float clock_ = 0;
};

// Pulses the emission of the mesh on its object between `low` and full `color`.
class GlowPulse : public engine::Behaviour {
  public:
    engine::Color color{1, 1, 1, 1};
    float low = 0.35f;
    float period = 1.2f;

    void start() override;
    void update() override;

  private:
    float clock_ = 0;
};

// The transformation's look. On a form's model: each time the model comes into view (its object
// activated, or its form grown back from zero scale) it pops up from small and a light shell bursts
// around it. With an `animator` it follows that animation instead: the transformation model spins and
// swells while the switch plays.
class FormFlash : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> shell;  // a sphere that grows and fades; optional
    engine::Ref<engine::Animator> animator;
    float duration = 0.45f;

    void awake() override;
    void on_enable() override;
    void update() override;

  private:
    void show(float t);
    engine::Vec3 rest_scale_{1, 1, 1};
    bool rested_ = false;
    float age_ = -1;  // seconds into the flash; negative when none plays
    bool was_visible_ = false;
};

// Lights the meshes under its object in the colour `source`'s mesh is drawn in (a gate's frame
// follows the pane the track colours).
class NeonFollow : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> source;

    void late_update() override;
};

// A camera that jumps to one of the marked spots (position and rotation); the review scenes call
// show(n) from a script for close-ups of each model.
class ShowcaseCamera : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::Transform>> spots;

    void start() override { show(0); }
    void show(int n);
};

// A small health bar over an enemy: it faces the camera and its `fill` shrinks toward the left with the
// unit's `Health` (the AI_Contoller above it) against the most it has had.
class UnitHealthBar : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> fill;
    float width = 1.2f;

    void late_update() override;

  private:
    float most_ = 0;
};
