/*
 * Flies an effect at its target one physics step at a time and tells listeners how the flight
 * ended. on_enable resets the state that fixed_update works from; fixed_update moves the object,
 * casts the ray and passes a hit or an arrival to end_flight, which raises the event and then
 * calls retire. A target lost in flight goes straight to retire. Once struck_ is set, further
 * steps do nothing until on_enable clears it.
 */
#include "platform/projectile/projectile_effect.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object_pool.h"
#include "engine/core/registry.h"
#include "engine/physics/physics_world.h"

namespace platform {

using namespace engine;

// An empty listener still uses up an id but is not stored, so removing that id later returns
// false.
ProjectileCollisionEvent::Id ProjectileCollisionEvent::add(ProjectileListener fn) {
    const Id id = next_++;
    if (fn) listeners_.push_back({id, std::move(fn)});
    return id;
}

bool ProjectileCollisionEvent::remove(Id id) {
    return std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; }) > 0;
}

void ProjectileCollisionEvent::raise(ProjectileEffect& sender, const std::optional<RaycastHit>& hit) {
    // The loop runs over a copy, because a listener may add or remove entries and so shift the
    // vector under it.
    const std::vector<Entry> listeners = listeners_;
    Ref<ProjectileEffect> alive(sender);
    for (const Entry& e : listeners) {
        // A listener may have destroyed the sender; the remaining ones are then not called, as
        // they would get a dead reference.
        if (!alive) return;
        try {
            e.fn(sender, hit);
        } catch (const std::exception& ex) {
            log_exception("projectile collision listener of '" + sender.object().path() +
                          "' failed: " + ex.what());
        }
    }
}

void ProjectileEffect::on_enable() {
    armed_ = false;
    struck_ = false;
    flown_steps_ = 0;
}

void ProjectileEffect::fixed_update() {
    if (!armed_) {
        armed_ = true;
        return;
    }
    SceneObject* aim_at = target.get();
    if (struck_) return;
    if (!aim_at) {
        // Its target was destroyed in flight: it is spent like a strike, with nothing struck to tell.
        if (flown_steps_ > 0) retire();
        return;
    }

    Transform& t = transform();
    const Vec3 from = t.position();
    const Vec3 aim = aim_at->transform().position();
    const float dist = distance(from, aim);
    // Arrival is tested before the move; with a radius of 0 or more this also keeps the division
    // by dist below away from zero.
    if (dist <= collider_radius) {
        end_flight(std::nullopt);
        return;
    }
    ++flown_steps_;
    const Vec3 dir = (aim - from) / dist;
    // At 20 units a second and a physics step of 0.02 seconds this is 0.4, so the ray reaches 0.8
    // unless the target point is nearer. A negative speed counts as 0.
    const float step = std::max(0.0f, move_speed) * Time::fixed_delta();
    const float move = std::min(step, dist);
    // The ray covers this step's move and the coming one, never past the target point.
    const float reach = std::min(2 * step, dist);
    std::optional<RaycastHit> hit;
    if (reach > 0)
        hit = engine().module<PhysicsWorld>().raycast(from, dir, reach, static_cast<uint32_t>(layer_mask),
                                                      false, &object());
    // With a move of 0.4, a hit at 0.3 puts the object on the hit point; a hit at 0.6 lets it move
    // its full 0.4, and the flight still ends now with that hit.
    t.set_position(hit && hit->distance < move ? hit->point : from + dir * move);
    t.set_rotation(look_rotation(dir));
    if (hit) {
        end_flight(hit);
    } else if (distance(t.position(), aim) <= collider_radius) {
        end_flight(std::nullopt);
    }
}

void ProjectileEffect::end_flight(const std::optional<RaycastHit>& hit) {
    // Set before the event, so listeners already read struck() as true.
    struck_ = true;
    Ref<ProjectileEffect> self(this);
    on_collision.raise(*this, hit);
    // A listener may have switched it off or destroyed it already.
    if (!self || !is_live()) return;
    retire();
}

void ProjectileEffect::retire() {
    // Repeated here for the lost target, which does not pass through end_flight.
    struck_ = true;
    if (destroy_on_strike)
        ObjectPool::of(engine()).destroy(object());
    else if (deactivate_on_strike)
        object().set_active(false);
}

}  // namespace platform

// Described outside the namespace: a describe block specialises an engine template.
using namespace platform;

ENGINE_COMPONENT(platform::ProjectileEffect, "ProjectileEffect") {
    t.field("target", &ProjectileEffect::target)
        .doc("object it flies toward, following its current position");
    t.field("move_speed", &ProjectileEffect::move_speed).doc("flying speed, units a second");
    t.field("collider_radius", &ProjectileEffect::collider_radius)
        .doc("how near the target point counts as arrived, units");
    t.field("layer_mask", &ProjectileEffect::layer_mask).doc("bit mask of the collider layers it can strike");
    t.field("deactivate_on_strike", &ProjectileEffect::deactivate_on_strike)
        .doc("turns itself off when it strikes");
    t.field("destroy_on_strike", &ProjectileEffect::destroy_on_strike)
        .doc("removes itself when it strikes; wins over deactivate_on_strike");
    t.field("damage", &ProjectileEffect::damage).doc("what one strike is worth to the game's hit handler");
}
