#pragma once
// Finding the fight: a radar of the live enemies, the portal and the health kits around the form that is out
// (those beyond its range sit on its rim, pointing the way), a lock marker over the enemy the weapon aims at,
// and a marker on a ring round the screen's centre toward whoever hit the robot last.
#include <vector>

#include "engine/engine.h"
#include "engine/ui/ui.h"

class HudRadar : public engine::Behaviour {
  public:
    engine::Ref<engine::UIRect> radar;          // the radar's square; blips are placed inside it
    engine::Ref<engine::SceneObject> blip;      // template of one blip, a child of the radar
    engine::Ref<engine::UIRect> lock_marker;    // shown over the weapon's target
    engine::Ref<engine::UIRect> damage_marker;  // shown on the ring toward the last hit
    float range = 60;                           // metres the radar's half-width stands for
    float ring = 230;                           // reference units from the centre to the damage marker
    float damage_seconds = 1.2f;
    engine::Color enemy_color{1.0f, 0.188f, 0.251f, 1};
    engine::Color portal_color{0.36f, 0.95f, 1.0f, 1};
    engine::Color kit_color{0.24f, 0.78f, 0.31f, 1};

    void start() override;
    void update() override;

    // Where a world point shows on a radar of half-width `radius` around `here`, facing `yaw` degrees:
    // ahead is up. Beyond `range` it is held on the rim.
    static engine::Vec2 radar_point(const engine::Vec3& here, float yaw, const engine::Vec3& there,
                                    float range, float radius);
    int blips_shown() const { return shown_; }  // enemies, portal and kits
    bool locked() const { return locked_; }
    float damage_level() const { return damage_; }

  private:
    void show_blip(int i, const engine::Vec2& at, const engine::Color& color);

    std::vector<engine::SceneObject*> blips_;
    int shown_ = 0;
    bool locked_ = false;
    float damage_ = 0;
    float last_health_ = -1;
    const engine::SceneObject* last_body_ = nullptr;
    engine::Vec2 damage_dir_{0, 1};
};
