/*
 * Runs one nuclear blast from its sound to its own removal. start() plays the sound and zeroes the
 * running totals; update() then adds the frame time to them and writes the results to the linked
 * sphere and light, either of which may be unset.
 */
#include "combat/explosives/Nuclear_bomb.h"

#include <algorithm>

#include "gameplay/GameSounds.h"

namespace {
// The blast is gone well before its 40 s curves end.
constexpr float kLifetime = 20.0f;
}  // namespace

void Nuclear_bomb::start() {
    GameSounds::play_at(GameSounds::Cue::nuke, transform().position());
    finalShockWaveSize = {0, 0, 0};
    finalShockSizeF = 0;
    CurrentDuration = 0;
}

void Nuclear_bomb::update() {
    const float dt = engine::Time::delta();

    // Growth is linear: a sizeSpeed of 1 gives a scale of about 20 when the blast is removed.
    finalShockSizeF += dt * sizeSpeed;
    finalShockWaveSize = {finalShockSizeF, finalShockSizeF, finalShockSizeF};
    if (ShockWaveTransform) ShockWaveTransform->local_scale = finalShockWaveSize;

    CurrentDuration += dt;
    // With the default NukeDuration of 40, t is 0.25 after 10 s. The clamp holds t at 1 when a
    // shorter NukeDuration ends before kLifetime.
    const float t = std::clamp(CurrentDuration / NukeDuration, 0.0f, 1.0f);
    FinalCurveVaue = t;
    if (BlastLight) {
        BlastLight->intensity = LightPower * LightPower_curve.evaluate(t);
        // The curve gives the share of range lost: 0.25 turns 2048 into 1536.
        BlastLight->range = engine::lerp(LightRadius, 0.0f, LightRadius_curve.evaluate(FinalCurveVaue));
    }

    if (CurrentDuration > kLifetime) engine().destroy(object());
}

ENGINE_COMPONENT(Nuclear_bomb, "Nuclear_bomb") {
    t.field("NukeDuration", &Nuclear_bomb::NukeDuration)
        .doc("seconds the blast light takes to die down")
        .min(0)
        .nonzero();
    t.field("LightRadius", &Nuclear_bomb::LightRadius).doc("blast light's range at the start, units");
    t.field("LightRadius_curve", &Nuclear_bomb::LightRadius_curve)
        .doc("how the light's range shrinks over the blast, 0 full to 1 none");
    t.field("LightPower", &Nuclear_bomb::LightPower).doc("blast light's greatest intensity");
    t.field("LightPower_curve", &Nuclear_bomb::LightPower_curve)
        .doc("the light's intensity over the blast, as a fraction of LightPower");
    t.field("sizeSpeed", &Nuclear_bomb::sizeSpeed).doc("growth of the shock wave's scale, per second");
    t.field("ShockWaveTransform", &Nuclear_bomb::ShockWaveTransform).doc("the shock-wave sphere it grows");
    t.field("BlastLight", &Nuclear_bomb::BlastLight).doc("the light it brightens and fades");
}
