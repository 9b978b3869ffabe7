// Components that remove things after a delay: the timed clean-up and the destructible car.
#include <gtest/gtest.h>

#include <string>

#include "combat/explosives/Destory_Time.h"
#include "combat/explosives/car_destroy.h"
#include "support/world.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using testing_support::World;

// Both checkpoints count from the start and lie on either side of the removal time.
struct DelayCase {
    float time;
    double still_there_at, gone_at;
};

class TimedRemoval : public testing::TestWithParam<DelayCase> {};

TEST_P(TimedRemoval, RemovesItsObjectAfterItsTime) {
    World world;
    SceneObject& effect = world.create("Effect");
    world.create("Piece", &effect);
    effect.add_component<Destory_Time>().time = GetParam().time;
    Ref<SceneObject> handle = &effect;
    world.step_seconds(GetParam().still_there_at);
    EXPECT_TRUE(handle);
    // Steps just the remainder: for 0.5 s that is 0.45 s first and then 0.1 s more.
    world.step_seconds(GetParam().gone_at - GetParam().still_there_at);
    EXPECT_FALSE(handle);
    // The child goes with its parent.
    EXPECT_EQ(world.find("Piece"), nullptr);
}

// With a time of 0 the object is still there before time moves and gone within 0.02 s.
INSTANTIATE_TEST_SUITE_P(Delays, TimedRemoval,
                         testing::Values(DelayCase{0.5f, 0.45, 0.55}, DelayCase{3.0f, 2.95, 3.05},
                                         DelayCase{0.0f, 0.0, 0.02}));

TEST(TimedRemoval, PauseHoldsTheTimer) {
    World world;
    SceneObject& effect = world.create("Effect");
    effect.add_component<Destory_Time>().time = 0.5f;
    Ref<SceneObject> handle = &effect;
    world.step();
    engine::Time::set_scale(0.000001f);
    world.step_seconds(5);
    EXPECT_TRUE(handle);
    engine::Time::set_scale(1);
    // The timer has used one frame before the pause and about 0.000005 s during it, so another 0.5
    // s carries it past its end.
    world.step_seconds(0.5);
    EXPECT_FALSE(handle);
}

TEST(CarDestroy, EachCallExplodesAndTheCarGoesOnce) {
    World world;
    SceneObject& car = world.create("Car");
    car.set_tag("car");
    car.transform().local_position = {3, 0, 7};
    auto& wreck = car.add_component<car_destroy>();
    wreck.destoy_particles = world.engine().load_prefab_text("CarBoom", R"({"name": "CarBoom"})").value();
    Ref<SceneObject> handle = &car;
    world.step();

    // Two calls within one frame and a third 0.05 s later: the explosion repeats, while the
    // removal already under way must not.
    wreck.destoy_car();
    wreck.destoy_car();
    world.step_seconds(0.05);
    wreck.destoy_car();
    EXPECT_EQ(world.count_named("CarBoom"), 3);
    // Has to be read before the removal, since car is a plain reference to the object.
    EXPECT_EQ(world.find("CarBoom")->transform().position(), car.transform().position());
    EXPECT_TRUE(handle);
    world.step_seconds(0.07);  // 0.12 s after the first call
    EXPECT_FALSE(handle);
    // Gives removals asked for by the later calls time to come due; they must neither explode
    // again nor log an error about a car that is gone.
    world.step_seconds(0.2);
    EXPECT_EQ(world.count_named("CarBoom"), 3);
    EXPECT_EQ(world.log().count("cannot be destroyed"), 0u);
}

}  // namespace
