// The models' motion: wheels roll with the distance driven, legs swing only while walking, a form
// pops out of a flash when it comes into view, and the garage's previews stand behind their cards.
#include "combat/ambient/ModelMotion.h"
#include "combat/enemies/AI_Contoller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "menu/RobotPreview.h"
#include "support/world.h"

using namespace engine;

namespace {

// Degrees the object is turned from its rest about `axis`, in (-180, 180].
float turned(const Transform& t, const Vec3& axis) {
    // For a turn about the unit axis, the vector part along it is the sine of half the angle and w
    // is the cosine. A quarter turn gives 0.707 for both, so 2 * 45 = 90 degrees. Doubling can
    // reach 360 either way, and remainder folds that back, so 270 becomes -90.
    const Quat q = t.local_rotation;
    const float angle = glm::degrees(2 * std::atan2(glm::dot(Vec3(q.x, q.y, q.z), axis), q.w));
    return std::remainder(angle, 360.0f);
}

}  // namespace

TEST(ModelMotion, AWheelRollsWithTheDistanceItsCarDrives) {
    testing_support::World world;
    SceneObject& car = world.create("Car");
    SceneObject& wheel = world.create("Wheel", &car);
    auto& spin = wheel.add_component<Spinner>();
    spin.axis = {1, 0, 0};
    const float radius = 0.4f;
    // One full turn per circumference: a radius of 0.4 gives about 2.513 units around, so about
    // 143.2 degrees per unit.
    spin.degrees_per_unit = 360 / (2 * 3.14159265f * radius);
    // One step with the car at rest comes first, so that the distances below are measured from a
    // settled start.
    world.step();
    // The distances are shares of the circumference and the expected turns add up: two quarter
    // turns reach 180, half a turn back returns to 0, and a step without movement changes nothing.
    const struct {
        float forward;  // units this step, along the car's facing
        float expect;   // the wheel's turn afterwards
    } steps[] = {{0.25f * 2 * 3.14159265f * radius, 90},
                 {0.25f * 2 * 3.14159265f * radius, 180},
                 {-0.5f * 2 * 3.14159265f * radius, 0},
                 {0, 0}};
    for (const auto& s : steps) {
        car.transform().set_position(car.transform().position() + Vec3{0, 0, s.forward});
        world.step();
        // Signs are dropped because 180 and -180 degrees are the same rotation, and rounding
        // decides which of them is read at the half turn.
        EXPECT_NEAR(std::abs(turned(wheel.transform(), {1, 0, 0})), std::abs(s.expect), 0.5f) << s.expect;
    }
    // Sideways motion does not roll it.
    car.transform().set_position(car.transform().position() + Vec3{1, 0, 0});
    world.step();
    EXPECT_NEAR(turned(wheel.transform(), {1, 0, 0}), 0, 0.5f);
}

TEST(ModelMotion, LegsSwingOnlyWhileTheBodyWalks) {
    testing_support::World world;
    SceneObject& body = world.create("Body");
    SceneObject& model = world.create("Model", &body);
    SceneObject& left = world.create("Leg L", &model);
    SceneObject& right = world.create("Leg R", &model);
    auto& walk = model.add_component<WalkCycle>();
    walk.left_leg = Ref<Transform>(&left.transform());
    walk.right_leg = Ref<Transform>(&right.transform());
    world.step(30);
    EXPECT_NEAR(turned(left.transform(), {1, 0, 0}), 0, 0.01f) << "standing still";

    float widest = 0;
    for (int i = 0; i < 40; ++i) {
        // Three units a second at 60 frames a second is 0.05 units per frame, or two units over
        // the whole walk. The body moves, not the model that carries the WalkCycle, so the cycle
        // has to notice its parent's movement.
        body.transform().set_position(body.transform().position() + Vec3{0, 0, 3.0f / 60});
        world.step();
        const float l = turned(left.transform(), {1, 0, 0}), r = turned(right.transform(), {1, 0, 0});
        EXPECT_NEAR(l, -r, 0.01f) << "the legs swing against each other";
        widest = std::max(widest, std::abs(l));
        EXPECT_LE(model.transform().local_position.y, walk.bob + 1e-4f);
    }
    // The widest angle is sampled once per frame and may miss the peak, so passing 60 percent of
    // the swing is enough.
    EXPECT_GT(widest, walk.swing * 0.6f);
    // A second and a half at rest gives the swing time to fade, so the legs are not expected to
    // snap back at once.
    world.step(90);
    EXPECT_LT(std::abs(turned(left.transform(), {1, 0, 0})), 1.0f) << "the swing dies down once it stops";
}

TEST(ModelMotion, AFormPopsOutOfAFlashWhenItGrowsBackIntoView) {
    testing_support::World world;
    SceneObject& form = world.create("Form");
    SceneObject& model = world.create("Model", &form);
    SceneObject& shell = world.create("Flash", &model);
    shell.add_component<MeshRenderer>();
    shell.set_active(false);
    auto& flash = model.add_component<FormFlash>();
    flash.shell = Ref<SceneObject>(&shell);
    world.step(60);  // the flash of its first activation has played out
    EXPECT_FALSE(shell.active_self());
    EXPECT_NEAR(model.transform().local_scale.x, 1, 1e-5f);

    // A second renderer beside the flash shell shows whether the model's ordinary parts are drawn,
    // which the shell, being switched on and off by itself, could not tell.
    SceneObject& part = world.create("Part", &model);
    auto& mesh = part.add_component<MeshRenderer>();
    form.transform().local_scale = {0, 0, 0};  // hidden the humanoid's way
    // The form's object stays active the whole time; only its scale of zero hides it, so this has
    // to be noticed without any deactivation.
    world.step(5);
    EXPECT_FALSE(mesh.is_live()) << "a shrunk form draws nothing";
    form.transform().local_scale = {1, 1, 1};
    world.step();
    EXPECT_TRUE(shell.active_self());
    EXPECT_TRUE(mesh.is_live());
    EXPECT_LT(model.transform().local_scale.x, 0.6f) << "it starts small";
    world.step_seconds(flash.duration);
    // One more frame after the full duration, so that rounding in the number of frames cannot
    // leave the flash just short of its end.
    world.step();
    EXPECT_FALSE(shell.active_self());
    EXPECT_NEAR(model.transform().local_scale.x, 1, 1e-5f) << "and settles at its own size";
}

TEST(ModelMotion, APreviewStandsBehindItsCardAndHidesWithIt) {
    testing_support::World world;
    // The layout size is set by hand and must match the 1280 by 720 passed to the projections
    // below, or the card and the robot would be measured on different screens.
    world.engine().module<UiSystem>().screen_size = {1280, 720};
    SceneObject& cam_object = world.create("Camera");
    auto& cam = cam_object.add_component<Camera>();
    SceneObject& canvas = world.create("Canvas");
    canvas.add_component<Canvas>();
    SceneObject& panel = world.create("Panel", &canvas);
    panel.add_component<UIRect>().size = {1920, 1080};
    SceneObject& card = world.create("Card", &panel);
    auto& rect = card.add_component<UIRect>();
    rect.size = {300, 400};
    // Moves the card well to the left, so a preview that simply stood in the middle of the view
    // would fail the test.
    rect.offset = {-600, 0};
    SceneObject& holder = world.create("Preview");
    SceneObject& robot = world.create("Robot", &holder);
    auto& preview = holder.add_component<RobotPreview>();
    preview.rect = Ref<UIRect>(&rect);
    preview.camera = Ref<Camera>(&cam);
    preview.model = Ref<SceneObject>(&robot);
    // Switches off the vertical shift, so the robot's middle can be compared directly with the
    // card's middle.
    preview.raise = 0;
    world.step();
    ASSERT_TRUE(robot.active_self());
    // Its middle, half its height above its feet, lands on the card's middle at the set distance.
    const Vec3 middle =
        robot.transform().position() + Vec3{0, 0.5f * preview.height * robot.transform().local_scale.y, 0};
    const Vec3 on_screen = cam.world_to_screen_point(middle, {1280, 720});
    const UIRect::ScreenRect r = rect.screen_rect({1280, 720});
    EXPECT_NEAR(on_screen.x, r.x + r.w / 2, 1.0f);
    EXPECT_NEAR(on_screen.y, r.y + r.h / 2, 1.0f);
    // The z of a projected point is its depth in front of the camera in world units, not a pixel
    // value.
    EXPECT_NEAR(on_screen.z, preview.distance, 1e-3f);
    // Its height is the given share of the card's.
    const Vec3 top = cam.world_to_screen_point(
        robot.transform().position() + Vec3{0, preview.height * robot.transform().local_scale.y, 0},
        {1280, 720});
    const Vec3 feet = cam.world_to_screen_point(robot.transform().position(), {1280, 720});
    // Head and feet are projected separately, so this compares heights in pixels: with a fill of
    // 0.5, a card 200 pixels high would need a robot 100 pixels high.
    EXPECT_NEAR(top.y - feet.y, preview.fill * r.h, 2.0f);

    // The panel is switched off rather than the card, so the preview has to respect the card's
    // parents and not just its own active flag.
    panel.set_active(false);
    world.step();
    EXPECT_FALSE(robot.active_self());
    panel.set_active(true);
    world.step();
    EXPECT_TRUE(robot.active_self());
}

TEST(ModelMotion, AnEnemysBarShrinksWithItsHealthAndFacesTheCamera) {
    testing_support::World world;
    SceneObject& cam_object = world.create("Camera");
    cam_object.add_component<Camera>();
    // A turned camera makes the last check meaningful, since a bar left at its default rotation
    // would not match it.
    cam_object.transform().set_rotation(euler(10, 30, 0));
    SceneObject& enemy = world.create("Enemy");
    auto& ai = enemy.add_component<AI_Contoller>();
    // The bar sits two levels below the enemy and is given no link to it, so UnitHealthBar has to
    // find the AI_Contoller by itself.
    SceneObject& bar = world.create("Health Bar", &world.create("Model", &enemy));
    SceneObject& fill = world.create("Fill", &bar);
    auto& health = bar.add_component<UnitHealthBar>();
    health.fill = Ref<Transform>(&fill.transform());
    health.width = 2;
    world.step();
    EXPECT_NEAR(fill.transform().local_scale.x, 2, 1e-5f);
    ai.Health = 25;
    world.step();
    // A health of 25 out of 100 leaves a quarter of the width: 2 * 0.25 = 0.5.
    EXPECT_NEAR(fill.transform().local_scale.x, 0.5f, 1e-5f);
    // The full bar reaches from -1 to 1. A fill 0.5 wide that starts at -1 has its centre at -1 +
    // 0.25 = -0.75.
    EXPECT_NEAR(fill.transform().local_position.x, -0.75f, 1e-5f) << "it keeps its left end";
    EXPECT_LT(angle_between(bar.transform().rotation(), cam_object.transform().rotation()), 0.1f);
}
