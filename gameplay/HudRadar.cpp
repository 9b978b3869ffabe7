/*
 * Redraws the radar, the lock marker and the damage marker from the state of the world. update
 * asks GamePlayManager for the body that is out, turns world positions into radar offsets through
 * radar_point and hands them to show_blip, which reuses a growing pool of template copies. One
 * search for the nearest live enemy then serves both markers: the lock needs it within the
 * weapon's range, the hit direction takes it at whatever distance. Health and body are remembered
 * between frames, since a hit is recognised only as a drop in health.
 */
#include "gameplay/HudRadar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/enemies/AI_Contoller.h"
#include "combat/pickups/Dron_Portal.h"
#include "combat/pickups/Item_Pickup.h"
#include "combat/weapon/GunFire.h"
#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"
#include "gameplay/GamePlayManager.h"

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

void show(engine::UIRect* r, bool on) {
    if (r && r->object().active_self() != on) r->object().set_active(on);
}

// A live enemy: tagged, and not in its death sequence.
bool live(const SceneObject& e) {
    // An enemy without this component counts as live, so its tag alone puts it on the radar.
    const auto* ai = e.get_component<AI_Contoller>();
    return !ai || !ai->isDiead;
}

// Right and ahead of a body facing `yaw` degrees, in metres.
Vec2 local(const Vec3& here, float yaw, const Vec3& there) {
    // With yaw 90 the body faces +x: a point 10 m along +x has dx 10 and dz 0 and comes out as (0,
    // 10), straight ahead. Height is ignored.
    const float a = yaw * 3.14159265f / 180.0f;
    const float dx = there.x - here.x, dz = there.z - here.z;
    return {dx * std::cos(a) - dz * std::sin(a), dx * std::sin(a) + dz * std::cos(a)};
}

}  // namespace

Vec2 HudRadar::radar_point(const Vec3& here, float yaw, const Vec3& there, float range, float radius) {
    // With range 60 and radius 100, an enemy 30 m ahead lands at 50 units; one at 120 m gives 200
    // and is cut back to 100, keeping its direction. A range under 1 counts as 1, so the division
    // never meets zero.
    Vec2 v = local(here, yaw, there) * (radius / std::max(range, 1.0f));
    const float len = glm::length(v);
    if (len > radius && len > 0) v *= radius / len;
    return v;
}

void HudRadar::start() {
    if (SceneObject* b = blip.get()) b->set_active(false);
    show(lock_marker.get(), false);
    show(damage_marker.get(), false);
}

void HudRadar::show_blip(int i, const Vec2& at, const engine::Color& color) {
    SceneObject* templ = blip.get();
    if (!templ || !radar) return;
    // Copies are made only when the index passes the pool's end, and stay in it for later frames,
    // so the pool grows to the largest count shown at once.
    while (static_cast<int>(blips_.size()) <= i) {
        SceneObject* copy = engine().instantiate(*templ, &radar->object());
        blips_.push_back(copy);
    }
    SceneObject* b = blips_[i];
    if (!b) return;
    b->set_active(true);
    if (auto* r = b->get_component<engine::UIRect>()) r->offset = at;
    if (auto* img = b->get_component<engine::Image>()) img->color = color;
}

void HudRadar::update() {
    GamePlayManager* gm = GamePlayManager::GM.get();
    SceneObject* body = gm ? gm->body_out() : nullptr;
    // Doubles as the index of the next free blip; with no body out it stays 0 and the loop further
    // down hides the whole pool.
    shown_ = 0;
    locked_ = false;
    if (body && radar) {
        const Vec3 here = body->transform().position();
        const float yaw = body->transform().euler_angles().y;
        const float radius = radar->size.x / 2;
        for (SceneObject* e : engine().find_all_with_tag("Enemy"))
            if (e->active_in_hierarchy() && live(*e))
                show_blip(shown_++, radar_point(here, yaw, e->transform().position(), range, radius),
                          enemy_color);
        for (Dron_Portal* p : engine().find_objects_of_type<Dron_Portal>())
            show_blip(shown_++, radar_point(here, yaw, p->transform().position(), range, radius),
                      portal_color);
        // Where to repair: the kits not yet taken.
        for (Item_Pickup* k : engine().find_objects_of_type<Item_Pickup>())
            show_blip(shown_++, radar_point(here, yaw, k->transform().position(), range, radius), kit_color);
    }
    for (size_t i = static_cast<size_t>(shown_); i < blips_.size(); ++i)
        if (blips_[i] && blips_[i]->active_self()) blips_[i]->set_active(false);

    auto* weapon = body ? body->get_component<GunFire>() : nullptr;
    const Vec2 screen = engine().module<engine::UiSystem>().screen_size;
    // The weapon's own rule: the nearest enemy within its range.
    SceneObject* target = nullptr;
    float nearest = std::numeric_limits<float>::infinity();
    if (weapon)
        for (SceneObject* e : engine().find_all_with_tag("Enemy")) {
            if (!e->active_in_hierarchy() || !live(*e)) continue;
            const float d = engine::distance(body->transform().position(), e->transform().position());
            if (d < nearest) nearest = d, target = e;
        }
    if (engine::UIRect* marker = lock_marker.get()) {
        const engine::Camera* camera = engine::Camera::main();
        if (target && nearest < weapon->EnemyDistance && camera && screen.y > 0) {
            const Vec3 p =
                camera->world_to_screen_point(target->transform().position() + Vec3{0, 1, 0}, screen);
            // Hung from the safe area's corner, where the layout measures from, at the screen point.
            const auto* canvas = marker->object().get_component_in_parent<engine::Canvas>();
            const engine::UiScreen ui = engine().module<engine::UiSystem>().screen();
            // Screen pixels to canvas units: at scale 2, a point at x 500 with the safe area
            // starting at 100 gives an offset of 200.
            const float units = canvas ? 1 / canvas->scale(ui) : 1;
            const engine::ScreenRect safe = ui.safe_rect();
            // A point behind the camera can also project to a screen position; only a positive
            // depth counts as a lock.
            locked_ = p.z > 0;
            marker->anchor = {0, 0};
            marker->offset = {(p.x - safe.x) * units, (p.y - safe.y) * units};
        }
        show(marker, locked_);
    }

    // A hit: the marker turns toward the nearest enemy, as the player would look for the shooter.
    const float health = weapon ? weapon->health : -1;
    // A change of form resets the baseline, otherwise going from a form with 80 health to one with
    // 50 would look like a hit.
    if (body != last_body_) last_health_ = health;
    if (weapon && health < last_health_ - 0.01f && target) {
        const Vec2 dir = local(body->transform().position(), body->transform().euler_angles().y,
                               target->transform().position());
        // An enemy straight above or below has no direction to normalise, so the marker keeps the
        // previous one.
        if (glm::length(dir) > 0.01f) damage_dir_ = glm::normalize(dir);
        damage_ = 1;
    }
    last_health_ = health;
    last_body_ = body;
    if (engine::UIRect* marker = damage_marker.get()) {
        marker->anchor = {0.5f, 0.5f};
        marker->offset = damage_dir_ * ring;
        if (auto* img = marker->object().get_component<engine::Image>()) img->color.a = damage_;
        show(marker, damage_ > 0);
    }
    // Faded after drawing, so the frame of the hit shows full strength; unscaled time keeps the
    // fade running when game time is slowed or stopped.
    damage_ = std::max(0.0f, damage_ - engine().clock().unscaled_delta / std::max(damage_seconds, 0.01f));
}

ENGINE_COMPONENT(HudRadar, "HudRadar") {
    t.field("radar", &HudRadar::radar).doc("the radar's square; blips are placed inside it");
    t.field("blip", &HudRadar::blip).doc("template of one blip, a child of the radar");
    t.field("lock_marker", &HudRadar::lock_marker).doc("marker shown over the enemy the weapon aims at");
    t.field("damage_marker", &HudRadar::damage_marker)
        .doc("marker shown on the ring toward whoever hit the robot last");
    t.field("range", &HudRadar::range).doc("metres the radar's half-width stands for").min(1);
    t.field("ring", &HudRadar::ring).doc("reference units from the screen's centre to the damage marker");
    t.field("damage_seconds", &HudRadar::damage_seconds)
        .doc("seconds the damage marker takes to fade")
        .min(0)
        .nonzero();
    t.field("enemy_color", &HudRadar::enemy_color).doc("colour of an enemy's blip");
    t.field("portal_color", &HudRadar::portal_color).doc("colour of the portal's blip");
    t.field("kit_color", &HudRadar::kit_color).doc("colour of a health kit's blip");
}
