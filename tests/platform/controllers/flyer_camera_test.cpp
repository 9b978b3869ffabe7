// The flyer camera follows after the frame's movement by default, in physics steps only when a derived
// camera asks for it, and finds the flyer that is out.
#include "platform/controllers/flyer_camera.h"

#include <gtest/gtest.h>

#include "platform/controllers/flyer_controller.h"
#include "scripted_input.h"

using namespace engine;
using controllers_test::ControllerTest;
using platform::FlyerCamera;
using platform::FlyerController;

namespace {

// What a game camera deriving from the flyer camera does to follow in the physics step.
class PhysicsStepCamera : public FlyerCamera {
  public:
    // Set in the constructor, so the choice is made before the camera sees its first frame.
    PhysicsStepCamera() { set_follow_in_fixed_step(true); }
};

void expect_near(const Vec3& a, const Vec3& b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST_F(ControllerTest, FlyerCameraSitsBehindAndAboveTheFlyerAfterEveryFrame) {
    auto& flyer = world.add<FlyerController>("Zindle");
    // The flyer takes its movement from the fields below instead of the input axes.
    flyer.use_custom_input = true;
    flyer.forward = 1;
    flyer.rotate_right = 0.5f;
    auto& cam = world.add<FlyerCamera>("Camera");
    cam.target = Ref<Transform>(&flyer.transform());
    // Without smoothing the camera reaches its place within the frame, so the offset can be
    // checked exactly and not just as a trend.
    cam.smoothing = 0;
    cam.distance = 4;
    cam.height = 1.5f;
    for (int i = 0; i < 60; ++i) {
        world.step();
        const Vec3 offset = cam.transform().position() - flyer.transform().position();
        // Four units back along the flyer's own heading and 1.5 up along the world's axis. As the
        // flyer keeps turning, a camera with a fixed offset would soon fail.
        expect_near(offset, -flyer.transform().forward() * 4.0f + Vec3{0, 1.5f, 0}, 1e-3f);
    }
    // Makes sure the flyer really moved; around a flyer at rest the checks above would say little.
    EXPECT_GT(glm::length(flyer.transform().position()), 3.0f);
    const Vec3 to_flyer = glm::normalize(flyer.transform().position() - cam.transform().position());
    // The camera looks at the flyer itself, not along its heading. A dot product of 0.999 allows
    // an error of about two and a half degrees.
    EXPECT_GT(glm::dot(cam.transform().forward(), to_flyer), 0.999f);
}

TEST_F(ControllerTest, FlyerCameraFollowsInLateUpdateUnlessSetToFollowInPhysicsSteps) {
    struct Case {
        const char* what;
        bool physics_step;
    };
    for (const Case& c : {Case{"frame camera", false}, Case{"physics-step camera", true}}) {
        SCOPED_TRACE(c.what);
        testing_support::World& w = world;
        Time::set_fixed_delta(0.1f);  // six frames per physics step
        SceneObject& target = w.create("Target");
        SceneObject& holder = w.create("Camera");
        FlyerCamera& cam =
            c.physics_step ? holder.add_component<PhysicsStepCamera>() : holder.add_component<FlyerCamera>();
        EXPECT_EQ(cam.follows_in_fixed_step(), c.physics_step);
        cam.target = Ref<Transform>(&target.transform());
        cam.smoothing = 0;
        w.step();

        int frames_followed = 0, physics_steps = 0;
        for (int frame = 1; frame <= 24; ++frame) {
            // The target moves one whole unit per frame, so a camera that lags by a single frame
            // is off by 1, far beyond the tolerance of 0.0001.
            target.transform().set_position({0, 0, static_cast<float>(frame)});
            const double fixed_before = w.engine().clock().fixed_time;
            w.step();
            // The fixed clock moves on only when a physics step ran during this frame.
            const bool had_step = w.engine().clock().fixed_time > fixed_before;
            physics_steps += had_step;
            const bool caught_up = std::abs(cam.transform().position().z - (frame - cam.distance)) < 1e-4f;
            frames_followed += caught_up;
            // The frame camera catches up every frame; the physics-step one only in frames with a step.
            EXPECT_EQ(caught_up, c.physics_step ? had_step : true) << "frame " << frame;
        }
        // 24 frames are 0.4 s, or four steps of 0.1 s. One more or less is allowed, depending on
        // how much time the fixed clock had already gathered.
        EXPECT_GE(physics_steps, 3);
        EXPECT_LE(physics_steps, 5);
        EXPECT_EQ(frames_followed, c.physics_step ? physics_steps : 24);
        // Both objects go before the next case, which makes its own pair under the same names.
        w.engine().destroy(target);
        w.engine().destroy(holder);
        w.step();
    }
}

// No target is set, so the camera has to find one itself. The flyers stand 50 units apart, which
// makes a wrong choice plain in the position as well.
TEST_F(ControllerTest, FlyerCameraPicksTheFlyerThatIsOut) {
    auto& first = world.add<FlyerController>("Zindle A");
    auto& second = world.add<FlyerController>("Zindle B");
    first.transform().set_position({0, 5, 0});
    second.transform().set_position({50, 5, 0});
    second.object().set_active(false);
    auto& cam = world.add<FlyerCamera>("Camera");
    cam.smoothing = 0;
    world.step();
    ASSERT_EQ(cam.target.get(), &first.transform());
    expect_near(cam.transform().position(), {0, 5 + cam.height, -cam.distance}, 1e-4f);

    // The forms switch: the camera takes the one now active.
    first.object().set_active(false);
    // The old target still exists and is only inactive, so the camera must check that its flyer is
    // active and not merely that it is there.
    second.object().set_active(true);
    world.step();
    EXPECT_EQ(cam.target.get(), &second.transform());
    expect_near(cam.transform().position(), {50, 5 + cam.height, -cam.distance}, 1e-4f);

    // With no flyer out it holds still.
    second.object().set_active(false);
    // Several frames, so a slow drift or a jump back to the first flyer would show.
    world.step(5);
    expect_near(cam.transform().position(), {50, 5 + cam.height, -cam.distance}, 1e-4f);
}

TEST_F(ControllerTest, FirstPersonFlyerCameraRidesOnTheFlyer) {
    auto& flyer = world.add<FlyerController>("Zindle");
    flyer.use_custom_input = true;
    flyer.forward = 1;
    flyer.rotate_left = 1;
    auto& cam = world.add<FlyerCamera>("Camera");
    cam.first_person = true;
    cam.smoothing = 0;
    // The flyer flies and turns for half a second, so the match is not just two objects resting at
    // the origin. Position and rotation are both taken over, with no distance or height added.
    world.step(30);
    expect_near(cam.transform().position(), flyer.transform().position(), 1e-4f);
    EXPECT_LT(angle_between(cam.transform().rotation(), flyer.transform().rotation()), 0.01f);
}
