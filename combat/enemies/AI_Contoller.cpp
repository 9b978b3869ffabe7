/*
 * Runs an enemy unit from patrol through combat to death. Each frame update measures the distance
 * to Player, which decides between two states: in range, the nav agent stops, the unit turns to
 * its target and the Firing routine shoots volleys; out of range, the routine ends and the agent
 * walks between the children of WayPoints. isPlayerDetect and isFiring carry that state between
 * the methods. Once Health is no longer above 0, die plays the effects, counts the kill and
 * removes the object, with isDiead barring a second pass.
 */
#include "combat/enemies/AI_Contoller.h"

#include "combat/weapon/GunFire.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/animator.h"
#include "engine/core/object_pool.h"
#include "engine/physics/collider.h"
#include "gameplay/GameManager.h"
#include "gameplay/GamePlayManager.h"
#include "platform/shatter/shatter_service.h"

namespace {

// Does nothing when the muzzle is unset or has no child, so callers can pass Pose1 and Pose2
// unchecked.
void set_flash(const engine::Ref<engine::Transform>& muzzle, bool lit) {
    if (!muzzle) return;
    if (engine::Transform* flash = muzzle->child(0)) flash->object().set_active(lit);
}

// Where along `dir` from `from` a ball of `radius` leaves the box of `g` (every shape counts as its box);
// 0 when it never touches it.
float exit_distance(const engine::ColliderGeometry& g, const engine::Vec3& from, const engine::Vec3& dir,
                    float radius) {
    // Works in the box's own frame, where its faces line up with the axes. The change is only a
    // shift and a rotation, so distances along the ray remain world distances.
    const engine::Quat inv = glm::inverse(g.rotation);
    const engine::Vec3 p = inv * (from - g.position);
    const engine::Vec3 d = inv * dir;
    float enter = -std::numeric_limits<float>::infinity(), leave = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        // Growing the box by the radius lets the ball be treated as a point.
        const float h = g.half_extents[i] + radius;
        // A ray parallel to this pair of faces never crosses them: it misses if it starts outside
        // them, and otherwise this axis sets no limit. It also keeps the division below away from
        // zero.
        if (std::abs(d[i]) < 1e-6f) {
            if (std::abs(p[i]) > h) return 0;
            continue;
        }
        float t0 = (-h - p[i]) / d[i], t1 = (h - p[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    // The ray is inside the box only while it is between all three pairs of faces, from the latest
    // entry to the earliest exit. From the centre of a box with half extent 0.5 and a radius of
    // 0.25, straight along an axis, the result is 0.75. A box wholly behind the start has a
    // negative exit and gives 0.
    return enter <= leave && leave > 0 ? leave : 0;
}

// The middle of what a form shows to the world: its collider, else a point a little above its feet.
engine::Vec3 aim_point(engine::SceneObject& target) {
    for (auto* c : target.get_components<engine::Collider>())
        if (c->is_live() && !c->is_trigger) return c->geometry().position;
    return target.transform().position() + engine::Vec3{0, 1, 0};
}

}  // namespace

void AI_Contoller::check_index(engine::SceneObject* obj) {
    GunFire* weapon = obj ? obj->get_component<GunFire>() : nullptr;
    // A null object or one without the weapon leaves the previous target in place.
    if (!weapon) {
        engine::log_warning("AI_Contoller on '" + object().path() +
                            "': check_index needs a form with GunFire");
        return;
    }
    Player = &weapon->object();
}

void AI_Contoller::Check_Player() {
    if (CheckPlayer == PlayerCheck::shooter) return;
    if (GunFire* weapon = engine().find_object_of_type<GunFire>()) Player = &weapon->object();
}

void AI_Contoller::Set_AnimTrigger() {
    walk_animation(1.0f);
}

void AI_Contoller::stop_enemy() {
    stop_Trigger();
}

// Slows the walk cycle to a tenth of its speed. The nav agent and the firing loop are not touched.
void AI_Contoller::stop_Trigger() {
    walk_animation(0.1f);
}

void AI_Contoller::walk_animation(float playback_speed) {
    // Only the walking robots have a walk cycle; the other kinds keep whatever their animator does.
    if (AssignEnemy != AssigningEnemy::normal_rebort && AssignEnemy != AssigningEnemy::boss_rebort) return;
    auto* animator = get_component<engine::Animator>();
    if (!animator) return;
    animator->set_trigger("Walking");
    animator->speed = playback_speed;
}

void AI_Contoller::start() {
    if (!AS) {
        if (engine::SceneObject* source = engine().find("Shoot_Audio_Source"))
            AS = source->get_component<engine::AudioSource>();
    }
    AI = get_component<engine::NavAgent>();
    if (WayPoints) {
        // The first child matches the initial Index of 0, the point whose distance is checked on
        // arrival.
        if (engine::Transform* first = WayPoints->transform().child(0)) send_agent_to(*first);
    }
    Set_AnimTrigger();
}

void AI_Contoller::update() {
    // Without this, another update before the object is gone would run the death again and count
    // the kill twice.
    if (isDiead) return;
    if (Health > 0) {
        // Has to come first, because it refreshes isPlayerDetect, which picks between facing the
        // target and patrolling just below.
        Detect_Player();
        if (isPlayerDetect && Player)
            transform().look_at(Player->transform().position());
        else
            Check_Destination_Reached();
        // The bar is scaled to a health of 100, so 40 left fills it to 0.4.
        if (EnergyBar) EnergyBar->fill_amount = Health / 100;
    } else {
        die();
    }
}

void AI_Contoller::Detect_Player() {
    // A unit that has no form to aim at yet (a group activated after the level began) keeps patrolling.
    if (!Player) {
        // Releases the agent only if the unit was engaged when its target went away, since
        // otherwise it would stay stopped where it stood.
        if (isPlayerDetect) {
            isPlayerDetect = false;
            set_agent_stopped(false);
        }
        stop_firing();
        return;
    }
    const float d = engine::distance(transform().position(), Player->transform().position());
    distance = d;
    if (d < PlayerDetectionTreshold) {
        isPlayerDetect = true;
        set_agent_stopped(true);
        // This branch runs every frame while the target is in range, so the flag keeps it to one
        // firing loop at a time.
        if (!isFiring) {
            isFiring = true;
            firing_ = start_routine(Firing());
        }
    } else if (d > PlayerDetectionTreshold) {
        isPlayerDetect = false;
        set_agent_stopped(false);
        stop_firing();
    }
    // Exactly at the threshold: keep whatever state the unit is in.
}

void AI_Contoller::Check_Destination_Reached() {
    if (!WayPoints) return;
    const engine::Transform& points = WayPoints->transform();
    engine::Transform* target = points.child(static_cast<size_t>(Index));
    if (!target) return;
    if (engine::distance(transform().position(), target->position()) < destinationReachedTreshold) {
        // The upper end is exclusive, so the draw stays within the children. It may pick the point
        // just reached, in which case the unit is still within the threshold and the next check
        // draws again.
        Index = engine::random().range(0, static_cast<int>(points.child_count()));
        if (engine::Transform* next = points.child(static_cast<size_t>(Index))) send_agent_to(*next);
        Set_AnimTrigger();
    }
}

void AI_Contoller::stop_firing() {
    // Called every frame while the target is out of range or absent, so it returns at once when no
    // loop is running.
    if (!isFiring) return;
    isFiring = false;
    stop_routine(firing_);
    // Stopped between a volley and its flash-off, the flashes would stay lit on a patrolling unit.
    set_flash(Pose1, false);
    set_flash(Pose2, false);
}

void AI_Contoller::on_disable() {
    // The engine ends the loop with the object; a unit shown again must be free to start a new one.
    stop_firing();
}

// One pass is a volley, a short wait with the flashes lit and a longer one with them dark. At
// speed 20 that is 0.125 s and 0.5 s, a volley every 0.625 s. speed divides both waits, so it must
// be above 0.
engine::Routine AI_Contoller::Firing() {
    while (isFiring) {
        if (Pose1) {
            shoot_from(*Pose1);
            set_flash(Pose1, true);
            // Tied to the first muzzle, so a volley from two muzzles sounds once.
            if (AS && GunShot_S) AS->play_one_shot_at(GunShot_S, transform().position(), 1.0f);
        }
        if (Pose2) {
            shoot_from(*Pose2);
            set_flash(Pose2, true);
        }
        co_await engine::seconds(10.0f / speed * 0.25f);
        set_flash(Pose1, false);
        set_flash(Pose2, false);
        co_await engine::seconds(10.0f / speed);
    }
}

void AI_Contoller::shoot_from(engine::Transform& muzzle) {
    if (!Projectile) return;
    // From the muzzle straight at the middle of the form: along the unit's own facing the shot would fly
    // parallel to the line between the two feet, as high above it as the muzzle sits, over a low car and
    // past the flying form.
    const engine::Vec3 from = muzzle.position();
    // The unit's facing is the fallback when it has no detected target, or when the muzzle is so
    // close to the aim point that normalizing would divide by almost zero.
    engine::Vec3 dir = transform().forward();
    if (isPlayerDetect && Player) {
        const engine::Vec3 to = aim_point(*Player) - from;
        if (glm::length(to) > 1e-3f) dir = glm::normalize(to);
    }
    // A shot made touching the unit's own body strikes it at once and never leaves: it starts just
    // clear of it.
    float radius = 0.2f;
    // The largest half extent stands for the shot's size whichever way it is turned; 0.2 serves
    // for a template without a collider.
    if (auto* own = Projectile->get_component<engine::Collider>()) {
        const engine::Vec3 h = own->geometry().half_extents;
        radius = std::max({h.x, h.y, h.z});
    }
    // Takes the farthest exit over all the unit's solid colliders, with 0.05 units to spare. If
    // none lies along the path it stays 0 and the shot starts at the muzzle itself.
    float clear = 0;
    for (auto* c : object().get_components_in_children<engine::Collider>())
        if (c->is_live() && !c->is_trigger)
            clear = std::max(clear, exit_distance(c->geometry(), from, dir, radius + 0.05f));
    // Shots come from the pool, to which Auto_Destroy hands them back, so a copy may have flown
    // before; its velocity is set anew below.
    engine::SceneObject* shot = engine::ObjectPool::of(engine()).instantiate(
        Projectile->object(), from + dir * clear, engine::look_rotation(dir));
    if (!shot) return;
    if (auto* body = shot->get_component<engine::Rigidbody>()) body->set_velocity(dir * speed);
}

// The shattering and the effects use the object and its position, so they come before destroy.
void AI_Contoller::die() {
    shatter_object();
    if (Explosion) engine().instantiate(*Explosion, transform().position(), engine::kIdentity);
    if (AS && Explosion_Sound) AS->play_one_shot_at(Explosion_Sound, transform().position(), 1.0f);
    // Set before the weapon and the level are told, so whatever they read from this unit already
    // shows it as dead.
    isDiead = true;
    // A unit that never had a form to aim at has no weapon to tell.
    if (Player) {
        if (auto* weapon = Player->get_component<GunFire>()) weapon->Check_Enemi();
    }
    // The count for this kind must go up before report_death, which has the level check its
    // progress.
    checkEnemyTypeCount();
    engine().destroy(object());
    report_death();
}

void AI_Contoller::checkEnemyTypeCount() {
    switch (AssignEnemy) {
        case AssigningEnemy::machine_rebort:
            ++GameManager::killed_machine_rebort;
            break;
        case AssigningEnemy::normal_rebort:
            ++GameManager::killed_normal_rebort;
            break;
        case AssigningEnemy::boss_rebort:
            ++GameManager::killed_boss_rebort;
            break;
        case AssigningEnemy::zindel:
            ++GameManager::killed_zindel;
            break;
        case AssigningEnemy::heli:
            ++GameManager::killed_heli;
            break;
    }
}

// The total rises even when there is no level manager to notify.
void AI_Contoller::report_death() {
    ++GameManager::EnemyDied;
    if (GamePlayManager* gm = GamePlayManager::GM.get()) {
        gm->Update_EnmyKilledCOunter();
        gm->CheckLevel_Progression();
    }
}

// A unit without a NavAgent simply gets no movement orders; its detection and firing work as
// usual.
void AI_Contoller::send_agent_to(engine::Transform& point) {
    if (AI) AI->set_destination(point.position());
}

void AI_Contoller::set_agent_stopped(bool stopped) {
    if (AI) AI->is_stopped = stopped;
}
void AI_Contoller::shatter_object() {
    engine().module<platform::ShatterService>().shatter(object());
}

ENGINE_ENUM(AI_Contoller::AssigningEnemy, "AssigningEnemy",
            {{"machine_rebort", AI_Contoller::AssigningEnemy::machine_rebort},
             {"normal_rebort", AI_Contoller::AssigningEnemy::normal_rebort},
             {"boss_rebort", AI_Contoller::AssigningEnemy::boss_rebort},
             {"zindel", AI_Contoller::AssigningEnemy::zindel},
             {"heli", AI_Contoller::AssigningEnemy::heli}});
ENGINE_ENUM(AI_Contoller::PlayerCheck, "PlayerCheck",
            {{"Car_Robot", AI_Contoller::PlayerCheck::Car_Robot},
             {"Drone", AI_Contoller::PlayerCheck::Drone},
             {"shooter", AI_Contoller::PlayerCheck::shooter}});

ENGINE_COMPONENT(AI_Contoller, "AI_Contoller") {
    t.field("CheckPlayer", &AI_Contoller::CheckPlayer).doc("which form it aims at before the level tells it");
    t.field("destinationReachedTreshold", &AI_Contoller::destinationReachedTreshold)
        .doc("distance at which a patrol point counts as reached");
    t.field("PlayerDetectionTreshold", &AI_Contoller::PlayerDetectionTreshold)
        .doc("distance to its target at which it stops and fires");
    t.field("WayPoints", &AI_Contoller::WayPoints)
        .doc("an object whose children, in order, are its patrol points");
    t.field("distance", &AI_Contoller::distance).doc("distance to its target, worked out each frame");
    t.field("Pose1", &AI_Contoller::Pose1).doc("first muzzle (may be empty); its first child is the flash");
    t.field("Pose2", &AI_Contoller::Pose2).doc("second muzzle (may be empty)");
    t.field("Projectile", &AI_Contoller::Projectile).doc("template of its shot");
    t.field("GunShot_S", &AI_Contoller::GunShot_S).doc("sound of a shot");
    t.field("Explosion_Sound", &AI_Contoller::Explosion_Sound).doc("sound of its death");
    t.field("Explosion", &AI_Contoller::Explosion).doc("template of its death explosion");
    t.field("EnergyBar", &AI_Contoller::EnergyBar).doc("its health bar (may be empty)");
    t.field("speed", &AI_Contoller::speed)
        .doc("shot speed and fire rate (a volley every 12.5 / speed s); its walking speed is the NavAgent's");
    t.field("Health", &AI_Contoller::Health).doc("health; it dies at 0");
    t.field("AssignEnemy", &AI_Contoller::AssignEnemy).doc("the kind it counts as in the quota when it dies");
    t.method("check_index", &AI_Contoller::check_index);
    t.method("Check_Player", &AI_Contoller::Check_Player);
    t.method("Set_AnimTrigger", &AI_Contoller::Set_AnimTrigger);
    t.method("stop_enemy", &AI_Contoller::stop_enemy);
    t.method("stop_Trigger", &AI_Contoller::stop_Trigger);
}
