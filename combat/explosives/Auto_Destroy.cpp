/*
 * Gives a shot two ways to end: the timer set in start, or its first collision. The collision
 * leaves a spark turned to the surface, hands the shot back to the pool and then takes Demag from
 * the struck object if it has the right tag and a GunFire. struck_ blocks further hits until rearm
 * clears it for a reused copy.
 */
#include "combat/explosives/Auto_Destroy.h"

#include <cmath>

#include "combat/weapon/GunFire.h"
#include "engine/core/object_pool.h"
#include "engine/physics/physics.h"
#include "gameplay/GameSounds.h"

namespace {

// The rotation that turns the world up axis onto `normal`.
engine::Quat up_onto(engine::Vec3 normal) {
    const float len = glm::length(normal);
    if (!(len > 1e-6f)) return engine::kIdentity;
    normal /= len;
    const engine::Vec3 up{0, 1, 0};
    const float cos_angle = glm::dot(up, normal);
    // For opposite directions the cross product below vanishes and gives no axis, so a half turn
    // about X is used.
    if (cos_angle < -0.999999f) return engine::angle_axis(180.0f, {1, 0, 0});
    // Normalizing 1 + cos with the cross product yields the half-angle quaternion without
    // trigonometry: a normal along +X gives a quarter turn about -Z.
    return glm::normalize(engine::Quat(1.0f + cos_angle, glm::cross(up, normal)));
}

}  // namespace

void Auto_Destroy::start() {
    engine::ObjectPool::of(engine()).destroy(object(), Distroy_Time);
}

void Auto_Destroy::on_collision_enter(const engine::Collision& collision) {
    if (struck_) return;
    struck_ = true;

    if (spark && !collision.contacts.empty()) {
        const engine::ContactPoint& contact = collision.contacts.front();
        engine::ObjectPool::of(engine()).instantiate(*spark, contact.point, up_onto(contact.normal));
    }
    engine::ObjectPool::of(engine()).destroy(object());

    engine::SceneObject* struck = collision.object();
    if (!struck || !struck->compare_tag(PlayerTag)) return;
    if (auto* weapon = struck->get_component<GunFire>()) {
        weapon->take_hit(Demag);
        GameSounds::play_at(GameSounds::Cue::hit_player, struck->transform().position());
    }
}

ENGINE_COMPONENT(Auto_Destroy, "Auto_Destroy") {
    t.field("spark", &Auto_Destroy::spark).doc("template of the spark made where it strikes");
    t.field("PlayerTag", &Auto_Destroy::PlayerTag).doc("tag of the player's form it hurts");
    t.field("Distroy_Time", &Auto_Destroy::Distroy_Time).doc("seconds it lives");
    t.field("Demag", &Auto_Destroy::Demag).doc("health it takes from the form it strikes");
}
