// The car as it comes out at the start button of a shipped level: it answers both ways at once.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "gameplay/GamePlayManager.h"
#include "platform/controllers/car_controller.h"
#include "support/world.h"

namespace {

// Frames from the key going down until the car moves the way the key asks; -1 when it never does
// within `limit` frames.
int frames_to_move(const char* key, float sign, int limit = 240) {
    testing_support::World world;
    world.prefs().set_int("FirstTime", 1);
    world.prefs().set_int("Level", 0);
    EXPECT_EQ(world.load_scene("gameplay_new"), "");
    world.step();
    GamePlayManager::GM->start_game();
    world.step();
    engine::SceneObject* body = world.find("Car/Body");
    if (!body) return -2;
    auto* car = body->get_component<platform::CarController>();
    if (!car) return -2;
    engine::Input::set_key(key, true);
    int moved = -1;
    for (int f = 0; f < limit && moved < 0; ++f) {
        world.step();
        if (car->speed() * sign > 0.5f) moved = f;
    }
    engine::Input::set_key(key, false);
    return moved;
}

TEST(CarAtStart, ForwardAndReverseAnswerWithinAFewFrames) {
    const int forward = frames_to_move("w", 1);
    const int reverse = frames_to_move("s", -1);
    EXPECT_GE(forward, 0);
    EXPECT_LE(forward, 10);
    EXPECT_GE(reverse, 0);
    EXPECT_LE(reverse, 10) << "S reverses as soon as W drives";
}

}  // namespace
