// The car drives, steers and rolls out from the axes; its audio objects follow the game's sound switch.
#include "platform/controllers/car_controller.h"

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "scripted_input.h"

using namespace engine;
using controllers_test::ControllerTest;
using controllers_test::yaw_of;
using platform::CarController;

namespace {

class CarTest : public ControllerTest {
  protected:
    // The sound hook is static and outlives the world, so a test that switched the sound off would
    // silence the cars of the next one.
    void TearDown() override {
        CarController::sound_value = [] { return 1.0f; };
        ControllerTest::TearDown();
    }
    // The speeds and times expected in the tests below are worked out from these numbers; change
    // one and they have to be worked out again.
    CarController& spawn() {
        auto& car = world.add<CarController>("Car");
        car.acceleration = 10;
        car.max_speed = 20;
        car.reverse_speed = 5;
        car.braking = 30;
        car.coast_drag = 5;
        car.steer_speed = 60;
        return car;
    }
    // Every object named "All Audio Sources" under `root`, with its own active flag.
    static std::vector<bool> audio_flags(SceneObject& root) {
        // Walks the tree depth first and takes each holder's own flag, so an inactive parent does
        // not hide the state of one below it. A result of {true, true} therefore also says that
        // there are exactly two.
        std::vector<bool> out;
        if (root.name == "All Audio Sources") out.push_back(root.active_self());
        for (Transform* c : root.transform().children())
            for (bool b : audio_flags(c->object())) out.push_back(b);
        return out;
    }
};

}  // namespace

TEST_F(CarTest, ThrottleAcceleratesUpToTheTopSpeedAndReverseHasItsOwnLimit) {
    struct Case {
        float throttle;
        double seconds;
        float speed;
    };
    // Full throttle for 1 s gives 10 and half throttle 5. Five seconds would give 50 but stop at
    // the top speed of 20. In reverse, 0.2 s gives -2, and three seconds would give -30 but stop
    // at -5.
    const Case cases[] = {{1, 1, 10}, {0.5f, 1, 5}, {1, 5, 20}, {-1, 0.2, -2}, {-1, 3, -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "throttle " << c.throttle << " for " << c.seconds << " s");
        auto& car = spawn();
        Input::set_axis("Vertical", c.throttle);
        world.step_seconds(c.seconds);
        // One frame adds 10 / 60, about 0.17, so the tolerance allows for a single frame more or
        // less.
        EXPECT_NEAR(car.speed(), c.speed, 0.25f);
        // It went where it points, and stayed on the ground.
        const Vec3 p = car.transform().position();
        EXPECT_EQ(p.z > 0, c.speed > 0);
        EXPECT_NEAR(p.x, 0, 1e-4f);
        EXPECT_FLOAT_EQ(p.y, 0);
        // The next case spawns its own car, and the extra frame lets this one go first.
        world.engine().destroy(car.object());
        world.step();
    }
}

TEST_F(CarTest, SteersOnlyWhileRollingAndTheOtherWayInReverse) {
    auto& car = spawn();
    Input::set_axis("Horizontal", 1);
    world.step(30);
    EXPECT_NEAR(yaw_of(car.transform()), 0, 1e-3f);  // standing still, the wheels turn in place

    Input::set_axis("Vertical", 1);
    world.step_seconds(1);
    // One second of full lock. The upper bound keeps the angle clear of the half turn, where a
    // wrapped yaw could change sign and upset the comparison further down.
    const float yaw = yaw_of(car.transform());
    EXPECT_GT(yaw, 20);
    EXPECT_LT(yaw, 180);
    EXPECT_GT(car.transform().position().x, 0.5f);  // a right turn bends the path toward +X

    // Stop, then reverse with the same lock: the nose swings back.
    Input::set_axis("Horizontal", 0);
    Input::set_axis("Vertical", -1);
    // Braking from 10 at 30 per second squared takes a third of a second and reaching -5 another
    // half, so the car is at its reverse limit well before the wheel is turned.
    world.step_seconds(1.5);
    ASSERT_LT(car.speed(), -1);
    const float before = yaw_of(car.transform());
    Input::set_axis("Horizontal", 1);
    world.step_seconds(0.5);
    EXPECT_LT(yaw_of(car.transform()), before - 5);
}

TEST_F(CarTest, RollsOutToAStopWithoutInputAndBrakesHarderAgainstTheThrottle) {
    // Brings a new car to speed 10 and returns the number of frames it needs to stop with the
    // given throttle, so coasting and braking are measured from the same start.
    auto brake_time = [&](float throttle) {
        auto& car = spawn();
        Input::set_axis("Vertical", 1);
        world.step_seconds(1);
        Input::set_axis("Vertical", throttle);
        int frames = 0;
        float last = car.speed();
        // The cap of 600 frames, ten seconds, ends the loop for a car that never stops.
        while (car.speed() > 0 && frames < 600) {
            world.step();
            EXPECT_LE(car.speed(), last);  // never speeds up again on its own
            last = car.speed();
            ++frames;
        }
        // Even with the throttle held in reverse the speed has to land on exactly 0 for a frame. A
        // car that passed straight from forward into reverse would leave the loop with a negative
        // speed.
        EXPECT_FLOAT_EQ(car.speed(), 0);
        // Released, it stays stopped: no creeping backwards.
        Input::set_axis("Vertical", 0);
        // The position is compared exactly, so even the slightest creep over the next thirty
        // frames fails.
        const Vec3 parked = car.transform().position();
        world.step(30);
        EXPECT_FLOAT_EQ(car.speed(), 0);
        EXPECT_EQ(car.transform().position(), parked);
        world.engine().destroy(car.object());
        world.step();
        return frames;
    };
    const int coasting = brake_time(0);
    const int braking = brake_time(-1);
    EXPECT_NEAR(coasting, 120, 8);  // 10 units per second at 5 per second squared
    // Braking takes off 30 / 60 = 0.5 per frame, so about 20 frames for a speed of 10, against a
    // limit of about 40.
    EXPECT_LT(braking, coasting / 3);
}

// Everything above zero counts as on, including 0.25, while zero and negative values are off. The
// fixture's car has two audio objects, and both must follow.
TEST_F(CarTest, SoundSwitchDecidesEveryAudioObjectOfTheCarAtWake) {
    struct Case {
        float sound;
        bool on;
    };
    const Case cases[] = {{1, true}, {0, false}, {-1, false}, {0.25f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sound value " << c.sound);
        // The hook is set before the fixture loads because the car reads it as it wakes. It
        // captures its value by copy and so does not depend on the loop variable.
        CarController::sound_value = [v = c.sound] { return v; };
        ASSERT_EQ(world.load_fixture("controllers_car"), "");
        SceneObject* car = world.find("Car");
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(audio_flags(*car), std::vector<bool>({c.on, c.on}));
        // An object of the same name outside the car is not the car's business.
        int strays = 0;
        for (SceneObject* root : world.engine().roots())
            if (root->name == "All Audio Sources") {
                EXPECT_TRUE(root->active_self());
                ++strays;
            }
        // Without this count the loop above would pass even if the fixture had no such object
        // outside the car. It also shows that the scene of the previous case is gone.
        EXPECT_EQ(strays, 1);
    }
}

TEST_F(CarTest, SoundSwitchIsReadAgainEachTimeTheCarIsEnabled) {
    ASSERT_EQ(world.load_fixture("controllers_car"), "");
    auto* car = world.find("Car")->get_component<CarController>();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(audio_flags(car->object()), std::vector<bool>({true, true}));

    // The flags start as on, so off, on, off makes every round change them; a car that read the
    // hook only once would fail in the first.
    for (float sound : {0.0f, 1.0f, 0.0f}) {
        SCOPED_TRACE(testing::Message() << "sound value " << sound);
        // Taken before the hook changes, so the check after disabling shows that neither the new
        // value nor the disabling touches the flags.
        const std::vector<bool> before = audio_flags(car->object());
        CarController::sound_value = [sound] { return sound; };
        car->set_enabled(false);
        world.step();
        EXPECT_EQ(audio_flags(car->object()), before) << "disabling alone changes nothing";
        car->set_enabled(true);
        world.step();
        const bool on = sound > 0;
        EXPECT_EQ(audio_flags(car->object()), std::vector<bool>({on, on}));
    }

    // The registered operation does the same when called by name.
    CarController::sound_value = [] { return 1.0f; };
    // The last round left both flags off, so finding them on proves that the call by name did the
    // work.
    EXPECT_TRUE(call_method(*car, "sound_on_off"));
    EXPECT_EQ(audio_flags(car->object()), std::vector<bool>({true, true}));
}

TEST_F(CarTest, WithoutAudioObjectsTheCarMakesALoopingEngineSourceThatFollowsSpeed) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "engine";
    clip->asset_path = "sounds/engine.wav";
    clip->length = 1;
    SceneObject& obj = world.create("Car");
    // The car looks for its audio objects as it wakes, so the clip and the volumes must be in
    // place before the object becomes active.
    obj.set_active(false);
    auto& car = obj.add_component<CarController>();
    car.engine_clip = clip;
    car.max_speed = 10;
    car.acceleration = 20;
    car.idle_volume = 0.25f;
    obj.set_active(true);

    Transform* holder = obj.transform().find("All Audio Sources");
    ASSERT_NE(holder, nullptr);
    AudioSource* src = holder->object().get_component<AudioSource>();
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src, car.engine_source());
    EXPECT_TRUE(src->loop);
    EXPECT_EQ(src->clip, clip);
    EXPECT_TRUE(src->is_playing());

    // Standing still, the engine plays at its idle volume.
    world.step(5);
    EXPECT_NEAR(src->volume, 0.25f, 1e-4f);
    Input::set_axis("Vertical", 1);
    // At 20 per second squared the top speed of 10 is reached after half a second, so the volume
    // has settled at its full value by the end.
    world.step_seconds(1);
    EXPECT_NEAR(src->volume, 1.0f, 1e-4f);

    // With the sound switched off the holder goes dark; a disabled car is silent.
    CarController::sound_value = [] { return 0.0f; };
    car.set_enabled(false);
    // Checked without running a frame: disabling has to stop the source at once.
    EXPECT_FALSE(src->is_playing());
    // Enabling reads the hook again and now finds the sound off, so the holder is switched off and
    // the source stays quiet.
    car.set_enabled(true);
    EXPECT_FALSE(holder->object().active_self());
    EXPECT_FALSE(src->is_playing());
}

TEST_F(CarTest, AnEmptySoundHookCountsAsSoundOn) {
    // Calling an empty function object would throw, so the car has to test the hook before it uses
    // it.
    CarController::sound_value = nullptr;
    ASSERT_EQ(world.load_fixture("controllers_car"), "");
    EXPECT_EQ(audio_flags(*world.find("Car")), std::vector<bool>({true, true}));
}

TEST_F(CarTest, WithARigidBodyAWallStopsIt) {
    SceneObject& wall = world.create("Wall");
    // The wall is one unit deep around z = 20, so its near face is at 19.5. The car reaches two
    // units ahead of its centre and should stop with that centre near 17.5.
    wall.transform().set_position({0, 0, 20});
    wall.add_component<BoxCollider>().size = {10, 5, 1};

    SceneObject& obj = world.create("Car");
    obj.add_component<BoxCollider>().size = {2, 1, 4};
    auto& body = obj.add_component<Rigidbody>();
    // There is no ground in this world, so with gravity the car would fall past the wall.
    body.use_gravity = false;
    auto& car = obj.add_component<CarController>();
    car.acceleration = 10;
    car.max_speed = 20;

    Input::set_axis("Vertical", 1);
    world.step_seconds(1);
    // After one second the car has covered about five units and is still clear of the wall, so
    // this is its free speed.
    EXPECT_GT(car.speed(), 8);  // driving by the body's velocity
    EXPECT_GT(body.velocity.z, 8);
    world.step_seconds(4);  // without the wall it would be 70 units on
    // The nose (2 units ahead) rests on the wall's face at 19.5, and the car knows it stopped.
    EXPECT_LT(obj.transform().position().z, 17.7f);
    EXPECT_GT(obj.transform().position().z, 16.5f);
    // The throttle is still held down, so a speed counted up from the input alone would read 20
    // here; it has to come back from the blocked body.
    EXPECT_LT(std::abs(car.speed()), 1.0f);
}

// The horn and the engine share one holder, and the car tells them apart by the clip: the source
// that plays engine_clip is the one it drives.
TEST_F(CarTest, OfTheScenesOwnSourcesOnlyTheEngineFollowsTheSpeed) {
    auto clip = [](const char* name) {
        auto c = std::make_shared<AudioClip>();
        c->name = name;
        c->asset_path = std::string("sounds/") + name + ".wav";
        c->length = 1;
        return c;
    };
    const auto engine_clip = clip("engine");
    SceneObject& obj = world.create("Car");
    obj.set_active(false);
    // A holder already under the car keeps it from making its own, which the child count below
    // confirms.
    SceneObject& holder = world.create("All Audio Sources", &obj);
    auto& horn = holder.add_component<AudioSource>();
    horn.clip = clip("horn");
    horn.volume = 0.6f;
    auto& motor = holder.add_component<AudioSource>();
    motor.clip = engine_clip;
    motor.loop = true;
    motor.volume = 0.6f;
    auto& car = obj.add_component<CarController>();
    car.engine_clip = engine_clip;
    car.idle_volume = 0.1f;
    obj.set_active(true);

    EXPECT_EQ(car.engine_source(), &motor);
    EXPECT_EQ(obj.transform().child_count(), 1u) << "no second audio object is made";
    world.step(3);
    EXPECT_TRUE(motor.is_playing());
    EXPECT_FALSE(horn.is_playing());
    // The engine's volume falls from its scene value of 0.6 to the idle volume at a standstill,
    // while the horn keeps the 0.6 it was given.
    EXPECT_NEAR(motor.volume, 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(horn.volume, 0.6f);
}
