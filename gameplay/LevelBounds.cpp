/*
 * Keeps the forms in play inside the level by correcting their positions. The box is enforced in
 * the fixed update and again in the frame update, which then looks for a form that has dropped
 * below the floor, since the box is open downwards. Both checks visit the same bodies through
 * each_form_out, and both correct the rigidbody's velocity along with the position, so a form does
 * not carry on the way it was going.
 */
#include "gameplay/LevelBounds.h"

#include <algorithm>

#include "engine/physics/rigidbody.h"
#include "gameplay/GamePlayManager.h"

namespace {

// The bodies of the forms that are out; a hidden humanoid is shrunk, not off, and does not count.
template <class F>
void each_form_out(GamePlayManager& gm, F&& f) {
    for (const auto* form : {&gm.shoot_player, &gm.car_player, &gm.drown_player}) {
        // Entry 1 of a form's list is its body; a shorter list or an empty reference skips the
        // form.
        if (form->size() < 2 || !(*form)[1]) continue;
        engine::SceneObject& body = *(*form)[1];
        if (!body.active_in_hierarchy() || body.transform().local_scale.x == 0) continue;
        f(body);
    }
}

}  // namespace

void LevelBounds::fixed_update() {
    hold_inside();
}

void LevelBounds::hold_inside() {
    GamePlayManager* gm = GamePlayManager::GM.get();
    // Equal limits, the defaults, mean no box, and then the ceiling is not applied either.
    if (!gm || !(x_min < x_max && z_min < z_max)) return;
    each_form_out(*gm, [&](engine::SceneObject& body) {
        engine::Transform& t = body.transform();
        const engine::Vec3 p = t.position();
        const engine::Vec3 held{std::clamp(p.x, x_min, x_max), std::min(p.y, ceiling),
                                std::clamp(p.z, z_min, z_max)};
        if (held == p) return;
        t.set_position(held);
        if (auto* rb = body.get_component<engine::Rigidbody>()) {
            // Only the motion outward stops: it slides along the edge.
            engine::Vec3& v = rb->velocity;
            // With x_max 50, a body at x 53 moving at (4, 0, 2) is set to 50 and keeps (0, 0, 2).
            if ((held.x > p.x && v.x < 0) || (held.x < p.x && v.x > 0)) v.x = 0;
            if ((held.z > p.z && v.z < 0) || (held.z < p.z && v.z > 0)) v.z = 0;
            if (held.y < p.y && v.y > 0) v.y = 0;
        }
    });
}

void LevelBounds::update() {
    GamePlayManager* gm = GamePlayManager::GM.get();
    if (!gm) return;
    hold_inside();
    bool failed = false;
    each_form_out(*gm, [&](engine::SceneObject& body) {
        // After one failure the remaining forms are skipped, so two forms below the floor report
        // it once in this pass.
        if (failed || body.transform().position().y >= floor_height) return;
        if (fail_on_fall) {
            engine::log_message("fell out of the world: the attempt fails");
            gm->Level_Fail_Because("Your robot fell out of the world.");
            failed = true;
            return;
        }
        const int32_t level = gm->Level_Number;
        // Without a start point for this level the form is left falling.
        if (level < 0 || level >= static_cast<int32_t>(gm->Player_Positions.size()) ||
            !gm->Player_Positions[level])
            return;
        body.transform().set_position(gm->Player_Positions[level]->transform().position() +
                                      engine::Vec3{0, 1, 0});
        // The speed of the fall is cleared, or the form would arrive at the start point still
        // carrying it.
        if (auto* rb = body.get_component<engine::Rigidbody>()) {
            rb->velocity = {0, 0, 0};
            rb->angular_velocity = {0, 0, 0};
        }
        engine::log_message("fell out of the world: back at the start");
    });
}

ENGINE_COMPONENT(LevelBounds, "LevelBounds") {
    t.field("floor_height", &LevelBounds::floor_height)
        .doc("a form below this height is put back at the start point");
    t.field("fail_on_fall", &LevelBounds::fail_on_fall).doc("a fall fails the attempt instead");
    t.field("x_min", &LevelBounds::x_min).doc("the walls' box, west edge");
    t.field("x_max", &LevelBounds::x_max).doc("the walls' box, east edge");
    t.field("z_min", &LevelBounds::z_min).doc("the walls' box, south edge");
    t.field("z_max", &LevelBounds::z_max).doc("the walls' box, north edge");
    t.field("ceiling", &LevelBounds::ceiling).doc("the highest a form may fly");
}
