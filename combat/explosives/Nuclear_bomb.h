#pragma once
// The nuclear blast: a growing shock-wave sphere and a blast light that follow their curves; the blast
// clears itself away half-way through the curves.
#include "engine/engine.h"
#include "engine/render/animation_curve.h"
#include "engine/render/light.h"

class Nuclear_bomb : public engine::Behaviour {
  public:
    float NukeDuration = 40;
    float LightRadius = 2048;
    engine::AnimationCurve LightRadius_curve;
    float LightPower = 64;
    engine::AnimationCurve LightPower_curve;
    float sizeSpeed = 1;
    engine::Ref<engine::Transform> ShockWaveTransform;
    engine::Ref<engine::Light> BlastLight;

    void start() override;
    void update() override;

  private:
    float CurrentDuration = 0;
    float FinalCurveVaue = 0;
    engine::Vec3 finalShockWaveSize{0, 0, 0};
    float finalShockSizeF = 0;
};
