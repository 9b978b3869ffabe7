// The follow camera settles behind and above its target, facing it, after the target has moved.
#include "platform/controllers/follow_camera.h"

#include <gtest/gtest.h>

#include "platform/controllers/humanoid_controller.h"
#include "scripted_input.h"

using namespace engine;
using controllers_test::ControllerTest;
using platform::FollowCamera;
using platform::HumanoidController;

namespace {

void expect_near(const Vec3& a, const Vec3& b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// 1 when the camera looks straight at p.
float facing(const Transform& cam, const Vec3& p) {
    return glm::dot(cam.forward(), glm::normalize(p - cam.position()));
}

}  // namespace

TEST_F(ControllerTest, FollowCameraSettlesBehindAndAboveItsTarget) {
    struct Case {
        float yaw;
        Vec3 behind;  // offset of the camera from the target for distance 5, height 2
    };
    const Case cases[] = {{0, {0, 2, -5}}, {90, {-5, 2, 0}}, {180, {0, 2, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw);
        SceneObject& target = world.create("Target");
        target.transform().set_position({10, 1, 4});
        target.transform().set_euler_angles({0, c.yaw, 0});
        auto& cam = world.add<FollowCamera>("Camera");
        cam.target = Ref<Transform>(&target.transform());
        cam.distance = 5;
        cam.height = 2;
        cam.smoothing = 4;
        world.step(2);
        // The target jumps away; the camera closes on its new place over time, never overshooting.
        target.transform().set_position({-20, 3, 8});
        world.step();
        const float first_gap = distance(cam.transform().position(), Vec3{-20, 3, 8} + c.behind);
        EXPECT_GT(first_gap, 1.0f);
        world.step(180);
        expect_near(cam.transform().position(), Vec3{-20, 3, 8} + c.behind, 1e-2f);
        EXPECT_GT(facing(cam.transform(), {-20, 3, 8}), 0.999f);
        world.engine().destroy(target);
        world.engine().destroy(cam.object());
        world.step();
    }
}

TEST_F(ControllerTest, FollowCameraWithoutSmoothingKeepsItsPlaceBehindAWalkingHumanoid) {
    // The camera comes first in the scene, so only following after every update keeps it in place.
    auto& cam = world.add<FollowCamera>("Camera");
    auto& h = world.add<HumanoidController>("Humanoid");
    cam.target = Ref<Transform>(&h.transform());
    cam.smoothing = 0;
    Input::set_axis("Vertical", 1);
    Input::set_axis("Horizontal", 0.5f);
    for (int i = 0; i < 90; ++i) {
        world.step();
        // Every frame, after the humanoid has moved: exactly behind and above it.
        const Vec3 offset = cam.transform().position() - h.transform().position();
        Vec3 back = -h.transform().forward();
        expect_near(offset, back * cam.distance + Vec3{0, cam.height, 0}, 1e-3f);
    }
    EXPECT_GT(glm::length(h.transform().position()), 1.0f);
    EXPECT_GT(facing(cam.transform(), h.transform().position()), 0.999f);
}

TEST_F(ControllerTest, FollowCameraStaysPutWhenItsTargetIsGone) {
    SceneObject& target = world.create("Target");
    auto& cam = world.add<FollowCamera>("Camera");
    cam.target = Ref<Transform>(&target.transform());
    world.step();
    const Vec3 before = cam.transform().position();
    world.engine().destroy(target);
    world.step(10);
    expect_near(cam.transform().position(), before, 1e-6f);
}
