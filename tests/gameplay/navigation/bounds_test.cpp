// No form leaves a level's walls: the humanoid, the car and the Zindle, which flies over them, are held
// inside the walls' line and below the flight ceiling, and slide along the edge.
#include "engine/physics/rigidbody.h"
#include "navigation_scene.h"

namespace navigation_test {
namespace {

class Bounds : public NavigationScene {};

struct Walls {
    float west, east, south, north;
};

// The limits are read from the scene's own wall objects, so the test follows a level whose walls
// are moved. Each wall gives just the coordinate it bounds: x for west and east, z for south and
// north.
Walls walls_of(NavigationScene& s, int level) {
    const std::string root = "Level " + std::to_string(level) + "/";
    return {s.at(root + "Wall West").transform().position().x,
            s.at(root + "Wall East").transform().position().x,
            s.at(root + "Wall South").transform().position().z,
            s.at(root + "Wall North").transform().position().z};
}

TEST_F(Bounds, NoFormLeavesTheWallsTheFlyingOneIncluded) {
    using Press = void (GamePlayManager::*)();
    // The switches run in order from the car the level starts in, which is why the flying form is
    // reached through the humanoid.
    const struct {
        const char* form;
        std::vector<Press> switches;
        const char* body;
        float height;
    } cases[] = {
        {"car", {}, "Car/Body", 0.5f},
        {"humanoid", {&GamePlayManager::back_kelto_car_to_humaid}, "HumanoidBody", 0.5f},
        {"Zindle over the walls",
         {&GamePlayManager::back_kelto_car_to_humaid, &GamePlayManager::humnaid_to_dron},
         "Drone/Body",
         12},
        {"Zindle above the ceiling",
         {&GamePlayManager::back_kelto_car_to_humaid, &GamePlayManager::humnaid_to_dron},
         "Drone/Body",
         80},
    };
    for (int level : {0, 9}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.form) + ", level " + std::to_string(level));
            // The scene is loaded again for each case, because the switch lists are valid only
            // from the starting car.
            ASSERT_NO_FATAL_FAILURE(enter_gameplay(level));
            ASSERT_NO_FATAL_FAILURE(start());
            for (Press p : c.switches) ASSERT_NO_FATAL_FAILURE(switch_form(p));
            engine::SceneObject& body = at(c.body);
            const Walls w = walls_of(*this, level);
            // Beyond the north-east corner, moving on outward.
            body.transform().set_position({w.east + 25, c.height, w.north + 25});
            // An outward velocity makes this more than a single correction: the body must be
            // brought back and then held for 30 steps. A body without a Rigidbody is tested by its
            // position alone.
            if (auto* rb = body.get_component<engine::Rigidbody>()) rb->velocity = {20, 5, 20};
            world->step(30);
            const engine::Vec3 p = body.transform().position();
            EXPECT_GT(p.x, w.west);
            EXPECT_LT(p.x, w.east);
            EXPECT_GT(p.z, w.south);
            EXPECT_LT(p.z, w.north);
            // The ceiling is at 25, and 0.01 is left for rounding. The case at height 80 must come
            // down by at least 54.99 to pass.
            EXPECT_LE(p.y, 25.01f) << "below the flight ceiling";
        }
    }
}

}  // namespace
}  // namespace navigation_test
