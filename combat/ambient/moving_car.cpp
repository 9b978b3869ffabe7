/*
 * Spawns a copy of the template car at pos1 and moves it toward temp, the current goal, one step
 * in start and one in each fixed update. On arrival the two points trade places and temp takes the
 * new goal, so the same car shuttles back and forth without end.
 */
#include "combat/ambient/moving_car.h"

#include <utility>

void moving_car::start() {
    if (engine::SceneObject* c = car.get(); c && pos1) {
        const engine::Transform& from = pos1->transform();
        container = engine().instantiate(*c, from.position(), from.rotation());
    }
    temp = pos2;
    move_step(engine::Time::delta());
}

void moving_car::fixed_update() {
    move_step(engine::Time::delta());
}

void moving_car::move_step(float dt) {
    // Drawn afresh at every step: at 10 units a second and a step of 0.02 s the car advances 0.2
    // units.
    speed = static_cast<float>(engine::random().range(6, 14));  // 6 to 13: the upper end is exclusive
    engine::SceneObject* c = container.get();
    engine::SceneObject* dest = temp.get();
    if (!c || !dest) return;
    engine::Transform& body = c->transform();
    const engine::Transform& goal = dest->transform();
    body.set_position(engine::move_towards(body.position(), goal.position(), speed * dt));
    // Arrival within the engine's vector tolerance of 0.00001 units.
    const engine::Vec3 left = body.position() - goal.position();
    if (glm::dot(left, left) < 1e-5f * 1e-5f) {
        body.set_rotation(goal.rotation());
        // After the swap pos2 is the point the car came from, so the next leg runs back to it.
        std::swap(pos1, pos2);
        temp = pos2;
    }
}

ENGINE_COMPONENT(moving_car, "moving_car") {
    t.field("car", &moving_car::car).doc("template of the traffic car it spawns");
    t.field("pos1", &moving_car::pos1).doc("point the car starts at; the two points swap on every arrival");
    t.field("pos2", &moving_car::pos2).doc("point the car drives to first");
    t.field("speed", &moving_car::speed)
        .doc("driving speed, units a second; drawn anew (6 to 13) on every arrival");
}
