#pragma once
// What the HUD tells the player at a glance besides the numbers: the health bars' colour (blue when
// healthy, orange, then red), a red flash at the screen's edges when the robot is hit, a marker at
// the centre when one of its shots lands, and the missile buttons filling up during their cool-down.
#include <vector>

#include "combat/weapon/GunFire.h"
#include "engine/engine.h"
#include "engine/ui/ui.h"

class HudFeedback : public engine::Behaviour {
  public:
    std::vector<engine::Ref<GunFire>> weapons;  // the three forms' weapons
    engine::Ref<engine::Image> damage_flash;
    engine::Ref<engine::Image> hit_marker;
    float flash_seconds = 0.6f;
    float marker_seconds = 0.25f;
    float missile_cooldown = 5;  // seconds, as the weapon waits

    void start() override;
    void update() override;

    // Health bar colour for a fill of 0..1.
    static engine::Color health_color(float fill);
    float flash_level() const { return flash_; }
    float marker_level() const { return marker_; }

  private:
    std::vector<float> last_health_;
    std::vector<float> cooldown_started_;  // unscaled time, or a negative value when ready
    long last_hits_ = 0;
    float flash_ = 0, marker_ = 0;
};
