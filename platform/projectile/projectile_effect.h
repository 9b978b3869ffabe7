#pragma once
// A homing projectile effect: an object that flies at a target object and raises its collision event
// when it strikes something on the way or reaches the target point.
//
// While it has a target and has not struck, every physics step (except its first after activation)
// it moves toward the target's current position and casts a ray, through colliders on `layer_mask`,
// over that move and the coming step. A hit raises the event with the hit and ends the flight; coming
// within `collider_radius` of the target point without a hit raises it with an empty hit and ends the
// flight too. After the event the effect destroys itself (`destroy_on_strike`) or deactivates itself
// (`deactivate_on_strike`), or else stays where it ended. Activating it again lets it fly again. One
// whose target is destroyed in flight ends the same way, without the event; one that never had a
// target waits where it is.
//
// Copies take the template's fields as they are, the current target included; listeners stay with the
// object they were added to.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"

namespace platform {

class ProjectileEffect;

using ProjectileListener = std::function<void(ProjectileEffect&, const std::optional<engine::RaycastHit>&)>;

// The collision event: listeners run in the order they were added; one added or removed while the
// event runs takes effect from the next time.
class ProjectileCollisionEvent {
  public:
    using Id = uint64_t;
    Id add(ProjectileListener fn);
    bool remove(Id id);
    size_t size() const { return listeners_.size(); }
    void raise(ProjectileEffect& sender, const std::optional<engine::RaycastHit>& hit);

  private:
    struct Entry {
        Id id;
        ProjectileListener fn;
    };
    std::vector<Entry> listeners_;
    Id next_ = 1;
};

class ProjectileEffect : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> target;
    float move_speed = 20.0f;      // units per second
    float collider_radius = 0.5f;  // how near the target point counts as arrived
    int layer_mask = engine::all_layers;
    bool deactivate_on_strike = false;
    bool destroy_on_strike = true;  // wins over deactivation when both are set
    // What one strike of this effect is worth to the game's hit handler; set per template.
    float damage = 18.0f;

    ProjectileCollisionEvent on_collision;
    ProjectileCollisionEvent::Id add_collision_listener(ProjectileListener fn) {
        return on_collision.add(std::move(fn));
    }
    bool remove_collision_listener(ProjectileCollisionEvent::Id id) { return on_collision.remove(id); }

    bool struck() const { return struck_; }
    // Physics steps it has flown since it was activated.
    int flown_steps() const { return flown_steps_; }

    void on_enable() override;
    void fixed_update() override;

  private:
    void end_flight(const std::optional<engine::RaycastHit>& hit);
    void retire();        // spent: destroyed or switched off as the settings say
    bool armed_ = false;  // the first physics step after activation has passed
    bool struck_ = false;
    int flown_steps_ = 0;
};

}  // namespace platform
