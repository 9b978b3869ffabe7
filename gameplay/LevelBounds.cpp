#include "gameplay/LevelBounds.h"

#include "engine/physics/rigidbody.h"
#include "gameplay/GamePlayManager.h"

void LevelBounds::update() {
    GamePlayManager* gm = GamePlayManager::GM.get();
    if (!gm) return;
    for (const auto* form : {&gm->shoot_player, &gm->car_player, &gm->drown_player}) {
        if (form->size() < 2 || !(*form)[1]) continue;
        engine::SceneObject& body = *(*form)[1];
        // A hidden humanoid is shrunk, not off; it is held where it was and does not count.
        if (!body.active_in_hierarchy() || body.transform().local_scale.x == 0) continue;
        if (body.transform().position().y >= floor_height) continue;
        if (fail_on_fall) {
            engine::log_message("fell out of the world: the attempt fails");
            gm->Level_Fail();
            return;
        }
        const int32_t level = gm->Level_Number;
        if (level < 0 || level >= static_cast<int32_t>(gm->Player_Positions.size()) ||
            !gm->Player_Positions[level])
            continue;
        body.transform().set_position(gm->Player_Positions[level]->transform().position() +
                                      engine::Vec3{0, 1, 0});
        if (auto* rb = body.get_component<engine::Rigidbody>()) {
            rb->velocity = {0, 0, 0};
            rb->angular_velocity = {0, 0, 0};
        }
        engine::log_message("fell out of the world: back at the start");
    }
}

ENGINE_COMPONENT(LevelBounds, "LevelBounds") {
    t.field("floor_height", &LevelBounds::floor_height)
        .doc("a form below this height is put back at the start point");
    t.field("fail_on_fall", &LevelBounds::fail_on_fall).doc("a fall fails the attempt instead");
}
