// Rigid bodies: contacts with their points and normals, and transforms kept in step with the bodies
// both ways.
#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "physics_probe.h"

using namespace engine;
using physics_test::PhysicsProbe;

namespace {

// Puts colliders and bodies into small worlds, steps them a fixed number of times and compares
// poses, velocities, contacts and ray hits with values worked out by hand. The worlds run one
// physics step of 0.02 s a frame, so a speed turns into a known distance. PhysicsProbe components
// record what an object hears, and the tests that shoot at a wall or a pane put one on both sides.
// Tests that use the probe or the Mover call register_probe first. The last tests watch which
// colliders the world holds as scale, active state and lifetime change.
SceneObject& make_wall(testing_support::World& w) {
    SceneObject& wall = w.create("Wall");
    wall.transform().local_position = {0, 0, 5};
    wall.add_component<BoxCollider>().size = {4, 4, 1};  // front face at z = 4.5
    wall.add_component<PhysicsProbe>();
    return wall;
}

SceneObject& make_shot(testing_support::World& w, float speed, bool gravity) {
    SceneObject& shot = w.create("Shot");
    shot.add_component<SphereCollider>().radius = 0.1f;
    auto& rb = shot.add_component<Rigidbody>();
    rb.use_gravity = gravity;
    // From the origin the shot touches the wall when its centre is at z = 4.4, which takes 11
    // steps at speed 20 and between 2 and 3 at speed 100.
    rb.velocity = {0, 0, speed};
    shot.add_component<PhysicsProbe>();
    return shot;
}

struct Shot {
    float speed;
    bool gravity;
};

}  // namespace

class ShotIntoWall : public ::testing::TestWithParam<Shot> {};

TEST_P(ShotIntoWall, ReportsOneContactOnTheWallFace) {
    physics_test::register_probe();
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& wall = make_wall(w);
    SceneObject& shot = make_shot(w, GetParam().speed, GetParam().gravity);
    w.step(50);

    const auto& sp = *shot.get_component<PhysicsProbe>();
    ASSERT_EQ(sp.count("contact"), 1);
    const Collision& c = sp.collisions.front();
    EXPECT_EQ(c.collider, wall.get_component<BoxCollider>());
    EXPECT_EQ(c.rigidbody, nullptr) << "the wall is static";
    EXPECT_EQ(c.object(), &wall);
    ASSERT_FALSE(c.contacts.empty());
    for (const ContactPoint& p : c.contacts) {
        EXPECT_NEAR(p.point.z, 4.5f, 0.02f) << "the point lies on the wall's face";
        EXPECT_NEAR(p.point.x, 0.0f, 0.05f);
        // Only an upper limit, because with gravity the shot has dropped before it hits.
        EXPECT_LT(p.point.y, 0.05f);
        EXPECT_NEAR(p.normal.z, -1.0f, 1e-3f) << "the wall's normal, facing the shot";
    }

    // The wall hears it too, with the shot's body and the shot's side of the contact.
    const auto& wp = *wall.get_component<PhysicsProbe>();
    ASSERT_EQ(wp.count("contact"), 1);
    EXPECT_EQ(wp.collisions.front().rigidbody, shot.get_component<Rigidbody>());
    ASSERT_FALSE(wp.collisions.front().contacts.empty());
    // Each side gets the normal that points at itself, so the sign is the opposite of the shot's.
    EXPECT_NEAR(wp.collisions.front().contacts.front().normal.z, 1.0f, 1e-3f);

    EXPECT_LT(shot.transform().position().z, 4.5f) << "it did not pass through";
}

INSTANTIATE_TEST_SUITE_P(Speeds, ShotIntoWall,
                         ::testing::Values(Shot{20, false}, Shot{20, true},
                                           // 2 units a step against a wall 1 unit thick.
                                           Shot{100, false}),
                         [](const auto& info) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores, so the speed is cut to a whole number: 20 with gravity
                             // becomes 20WithGravity. Two speeds that differ only after the point
                             // would clash.
                             return std::to_string(static_cast<int>(info.param.speed)) +
                                    (info.param.gravity ? "WithGravity" : "NoGravity");
                         });

// Discrete detection is left to fast bodies only while the scenery is thick enough to catch them: a
// thin pane in the world brings the swept test back for a small shot.
TEST(Contact, ASmallFastShotDoesNotPassThroughAThinPane) {
    physics_test::register_probe();
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& pane = w.create("Pane");
    pane.transform().local_position = {0, 0, 5};
    pane.add_component<BoxCollider>().size = {4, 4, 0.02f};  // front face at z = 4.99
    pane.add_component<PhysicsProbe>();
    SceneObject& shot = w.create("Shot");
    shot.add_component<SphereCollider>().radius = 0.15f;
    auto& rb = shot.add_component<Rigidbody>();
    rb.mass = 0.1f;
    rb.use_gravity = false;
    // Moving freely, the centre would go from z = 4.8 to 5.2 in one step. The shot's front is at
    // 4.95 before it and its back at 5.05 after it, with the pane from 4.99 to 5.01 in between, so
    // no step would end in an overlap.
    rb.velocity = {0, 0, 20};  // 0.4 units a step, more than the shot's diameter
    shot.add_component<PhysicsProbe>();
    w.step(50);

    EXPECT_EQ(shot.get_component<PhysicsProbe>()->count("contact"), 1);
    EXPECT_EQ(pane.get_component<PhysicsProbe>()->count("contact"), 1);
    EXPECT_LT(shot.transform().position().z, 4.99f) << "it did not pass through";
}

TEST(Contact, StaticAndKinematicCollidersDoNotReportToEachOther) {
    physics_test::register_probe();
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& wall = make_wall(w);
    SceneObject& door = w.create("Door");
    door.add_component<BoxCollider>();
    door.add_component<Rigidbody>().is_kinematic = true;
    door.add_component<physics_test::Mover>().velocity = {0, 0, 5};
    // 60 steps at 5 units a second carry the door 6 units along z, into the wall that spans 4.5 to
    // 5.5, so the two do overlap and the silence is not for want of a meeting.
    w.step(60);
    EXPECT_TRUE(wall.get_component<PhysicsProbe>()->heard.empty());
}

TEST(Body, FallsAndRestsOnTheGroundWritingItsPoseBack) {
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& ground = w.create("Ground");
    ground.transform().local_position = {0, -0.5f, 0};
    ground.add_component<BoxCollider>().size = {20, 1, 20};
    SceneObject& crate = w.create("Crate");
    crate.transform().local_position = {0, 3, 0};
    crate.add_component<BoxCollider>();
    auto& rb = crate.add_component<Rigidbody>();
    w.step(10);
    EXPECT_LT(crate.transform().position().y, 3.0f);
    EXPECT_LT(rb.velocity.y, -1.0f) << "the velocity is read back";
    // Another 2.8 s, enough to land and settle. The crate is one unit high and the ground's top is
    // at 0, so its centre comes to rest at 0.5.
    w.step(140);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(rb.velocity.y, 0.0f, 0.05f);
}

TEST(Body, AScriptThatMovesTheTransformMovesTheBody) {
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& ball = w.create("Ball");
    ball.add_component<SphereCollider>();
    auto& rb = ball.add_component<Rigidbody>();
    rb.use_gravity = false;
    rb.velocity = {1, 0, 0};
    w.step(5);
    ball.transform().set_position({50, 10, 0});
    // A single step at 1 unit a second adds 0.02 to the new x. The position set by hand must win
    // over the one the body had after its fifth step.
    w.step(1);
    EXPECT_NEAR(ball.transform().position().x, 50.02f, 1e-3f) << "it flies on from where it was put";
    EXPECT_NEAR(ball.transform().position().y, 10.0f, 1e-4f);
    EXPECT_NEAR(rb.velocity.x, 1.0f, 1e-4f) << "the velocity survives the move";
}

TEST(Body, ForcesAndImpulses) {
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& ball = w.create("Ball");
    ball.add_component<SphereCollider>();
    auto& rb = ball.add_component<Rigidbody>();
    rb.use_gravity = false;
    rb.mass = 2;
    rb.add_force({4, 0, 0}, ForceMode::impulse);
    // An impulse changes the velocity at once by impulse over mass, here 4 / 2, with no step in
    // between.
    EXPECT_FLOAT_EQ(rb.velocity.x, 2.0f);
    w.step(1);
    rb.add_force({0, 100, 0});  // 50 units/s² for one 0.02 s step
    w.step(1);
    EXPECT_NEAR(rb.velocity.y, 1.0f, 1e-4f);
    EXPECT_NEAR(rb.velocity.x, 2.0f, 1e-4f);
}

TEST(Body, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    physics_test::register_probe();
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& paddle = w.create("Paddle");
    paddle.add_component<BoxCollider>().size = {1, 2, 2};
    paddle.add_component<Rigidbody>().is_kinematic = true;
    auto& mover = paddle.add_component<physics_test::Mover>();
    mover.velocity = {5, 0, 0};
    SceneObject& ball = w.create("Ball");
    ball.transform().local_position = {2, 0, 0};
    ball.add_component<SphereCollider>();
    ball.add_component<Rigidbody>().use_gravity = false;
    ball.add_component<PhysicsProbe>();
    w.step(50);
    // Shows that the mover ran, as the comparison below would hold just as well with both at 0.
    EXPECT_GT(mover.moved.x, 4.0f);
    EXPECT_NEAR(paddle.transform().position().x, mover.moved.x, 1e-4f)
        << "physics does not move a kinematic body";
    // 50 steps at 5 units a second bring the paddle's centre to about x = 5 and its face, half its
    // width further, to 5.5; the ball's centre has to be beyond that.
    EXPECT_GT(ball.transform().position().x, 5.5f) << "the ball was pushed ahead of the paddle";
    EXPECT_GE(ball.get_component<PhysicsProbe>()->count("contact"), 1);
}

TEST(Body, ChildCollidersMoveWithTheBody) {
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& cart = w.create("Cart");
    // The body sits on the parent, which has no collider of its own: the shapes of the two
    // children belong to it, and a hit on one of them reports this body.
    auto& rb = cart.add_component<Rigidbody>();
    rb.use_gravity = false;
    rb.velocity = {0, 0, 10};
    SceneObject& front = w.create("Front", &cart);
    front.transform().local_position = {0, 0, 1};
    front.add_component<BoxCollider>();
    SceneObject& back = w.create("Back", &cart);
    back.transform().local_position = {0, 0, -1};
    back.add_component<SphereCollider>();
    w.step(50);  // 10 units
    auto hit = Physics::raycast({0, 0, 30}, {0, 0, -1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object(), &front);
    // The front box's centre goes from z = 1 to 11, and its face is half a unit further. The ray
    // comes down from z = 30, so it meets this box before the sphere behind it.
    EXPECT_NEAR(hit->point.z, 11.5f, 0.01f);
    EXPECT_EQ(hit->rigidbody(), &rb);
    EXPECT_NEAR(front.transform().position().z, 11.0f, 1e-3f);
}

TEST(Body, RemovingTheBodyLeavesItsCollidersStatic) {
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& crate = w.create("Crate");
    crate.add_component<BoxCollider>();
    auto& rb = crate.add_component<Rigidbody>();
    w.step(5);
    w.engine().destroy(rb);
    w.step(1);  // the body goes at the end of this frame
    // Taken after the step that removes the body. From here on nothing moves the crate, so the
    // later comparison can be tight.
    const float y = crate.transform().position().y;
    w.step(20);
    EXPECT_FLOAT_EQ(crate.transform().position().y, y);
    auto hit = Physics::raycast({0, 10, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object(), &crate);
    EXPECT_EQ(hit->rigidbody(), nullptr);
}

TEST(StaticCollider, FollowsItsTransformAndItsScale) {
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& post = w.create("Post");
    auto& box = post.add_component<BoxCollider>();
    box.center = {0, 1, 0};
    // The box first enters the world at the origin, so the two rays can show both that it has
    // arrived at the new place and that it is gone from the old one.
    w.step(1);
    post.transform().local_position = {10, 0, 0};
    post.transform().local_scale = {2, 2, 2};
    // No physics step in between: the query itself takes the move.
    auto hit = Physics::raycast({10, 10, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 3.0f, 1e-3f) << "centre 1 and half size 0.5, both scaled by 2";
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 100));
}

TEST(StaticCollider, ShrunkToZeroItTakesNoPartUntilItGrowsBack) {
    testing_support::World w(physics_test::one_step_per_frame());
    SceneObject& robot = w.create("Robot");
    robot.add_component<CapsuleCollider>();
    auto& world = w.engine().module<PhysicsWorld>();
    w.step(1);
    EXPECT_EQ(world.collider_count(), 1u);
    // The component stays on the object throughout; the scale alone takes its collider out of the
    // world and brings it back, each within one step.
    robot.transform().local_scale = Vec3(0);
    w.step(1);
    EXPECT_EQ(world.collider_count(), 0u);
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 100));
    robot.transform().local_scale = Vec3(1);
    w.step(1);
    EXPECT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 100));
}

TEST(PhysicsWorld, DestroyedAndDeactivatedObjectsLeaveIt) {
    testing_support::World w(physics_test::one_step_per_frame());
    auto& world = w.engine().module<PhysicsWorld>();
    SceneObject& a = w.create("A");
    a.add_component<BoxCollider>();
    a.add_component<Rigidbody>();
    SceneObject& b = w.create("B");
    b.transform().local_position = {5, 0, 0};
    b.add_component<SphereCollider>();
    SceneObject& c = w.create("C", &b);
    c.add_component<SphereCollider>();
    w.step(2);
    EXPECT_EQ(world.collider_count(), 3u);
    // The child leaves with its parent: B and C go at once, with no step, and only A is left. A
    // destroyed object goes at the end of a frame, hence the steps after the destroy below.
    b.set_active(false);
    EXPECT_EQ(world.collider_count(), 1u);
    w.engine().destroy(a);
    w.step(2);
    EXPECT_EQ(world.collider_count(), 0u);
    b.set_active(true);
    EXPECT_EQ(world.collider_count(), 2u);
}
