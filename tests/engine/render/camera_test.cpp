/*
 * Checks which camera counts as the main one, the order cameras are drawn in, the conversion
 * between world points and pixels, and what a scene reload keeps. Each test builds its own World
 * and adds or loads cameras into it. The static Camera queries take no world, so they are asked
 * while that World is alive.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/camera.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

TEST(Cameras, MainIsTheTaggedLiveCameraElseTheDeepest) {
    // The last two fields default to true, so {"Untagged", 5} is a live camera and a row spells
    // them out only to switch one off.
    struct Cam {
        const char* tag;
        float depth;
        bool enabled = true;
        bool active = true;
    };
    struct Case {
        const char* name;
        std::vector<Cam> cameras;
        int expected;  // index into cameras, -1 for none
    };
    const Case cases[] = {
        {"tag beats depth", {{"Untagged", 5}, {"MainCamera", -1}, {"Untagged", 2}}, 1},
        {"no tag: greatest depth", {{"Untagged", 1}, {"Untagged", 3}, {"Untagged", 2}}, 1},
        {"disabled tagged camera is skipped",
         {{"MainCamera", 9, false}, {"Untagged", 0}, {"Untagged", -2}},
         1},
        {"inactive object is skipped", {{"MainCamera", 0, true, false}, {"Untagged", -5}}, 1},
        {"deepest disabled is skipped", {{"Untagged", 0}, {"Untagged", 10, false}}, 0},
        {"first tagged of several", {{"Untagged", 9}, {"MainCamera", 0}, {"MainCamera", 4}}, 1},
        {"none live", {{"MainCamera", 0, false}}, -1},
        {"no cameras", {}, -1},
    };
    for (const Case& c : cases) {
        // A fresh world for each row, so that one row's cameras cannot compete in the next.
        World world;
        std::vector<Camera*> made;
        for (size_t i = 0; i < c.cameras.size(); ++i) {
            const Cam& want = c.cameras[i];
            auto& cam = world.add<Camera>("Camera " + std::to_string(i));
            cam.object().set_tag(want.tag);
            cam.depth = want.depth;
            cam.set_enabled(want.enabled);
            cam.object().set_active(want.active);
            // Kept in the order of the row, which lets expected index both lists.
            made.push_back(&cam);
        }
        world.step();
        EXPECT_EQ(Camera::main(), c.expected < 0 ? nullptr : made[c.expected]) << c.name;
    }
}

// Added as 2, -1, disabled, 0, so neither the order of adding nor its reverse gives the expected
// -1, 0, 2.
TEST(Cameras, DrawInDepthOrder) {
    World world;
    auto& high = world.add<Camera>("Overlay");
    high.depth = 2;
    auto& low = world.add<Camera>("World");
    low.depth = -1;
    auto& off = world.add<Camera>("Off");
    off.set_enabled(false);
    auto& mid = world.add<Camera>("Mirror");
    mid.depth = 0;
    EXPECT_EQ(Camera::all_in_depth_order(), (std::vector<Camera*>{&low, &mid, &high}));
}

TEST(Cameras, ProjectPointsToPixelsAndBack) {
    World world;
    auto& cam = world.add<Camera>("Main Camera");
    cam.transform().set_position({0, 1, -10});
    const Vec2 screen{1280, 720};

    // The point is level with the camera and 10 units in front, so it lands mid-screen, at 1280 /
    // 2 and 720 / 2, with z holding the distance ahead.
    const Vec3 ahead = cam.world_to_screen_point({0, 1, 0}, screen);
    EXPECT_NEAR(ahead.x, 640, 1e-3f);
    EXPECT_NEAR(ahead.y, 360, 1e-3f);
    EXPECT_NEAR(ahead.z, 10, 1e-4f);
    // +X is right and +Y is up on screen, pixels counting from the bottom-left.
    const Vec3 right_up = cam.world_to_screen_point({1, 2, 0}, screen);
    EXPECT_GT(right_up.x, 640);
    EXPECT_GT(right_up.y, 360);
    EXPECT_LT(cam.world_to_screen_point({0, 1, -20}, screen).z, 0) << "behind the camera";

    cam.transform().set_euler_angles({0, 90, 0});  // now looking along +X
    const Vec3 p{7, 3, -11};
    const Vec3 px = cam.world_to_screen_point(p, screen);
    // The camera stands at x = 0 and looks along +X, so the depth of p is its x, 7. The way back
    // needs this depth, since a pixel alone fixes only a ray.
    EXPECT_NEAR(px.z, 7, 1e-4f);
    const Vec3 back = cam.screen_to_world_point(px, screen);
    EXPECT_NEAR(glm::distance(back, p), 0, 1e-3f);
}

TEST(Cameras, ReloadReadsTheChangedFileAndKeepsTheCameraWhereItWas) {
    World world;
    testing_support::TempDir dir;
    const auto file = dir.path() / "arena.json";
    auto write = [&](const char* crate) {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before it is loaded.
        std::ofstream(file) << R"({"objects": [{"name": "View", "transform": {"position": [0, 5, -10]},
            "components": [{"type": "Camera"}]}, {"name": ")"
                            << crate << R"("}]})";
    };
    write("Crate");
    ASSERT_EQ(world.engine().load_scene_file(file).message(), "");
    world.step();
    // Moved off the file's (0, 5, -10), so a kept position can be told from one read again.
    world.find("View")->transform().set_position({3, 4, 5});

    write("Barrel");
    ASSERT_EQ(reload_scene_keeping_cameras(world.engine()), "");
    EXPECT_TRUE(world.find("Barrel"));
    EXPECT_FALSE(world.find("Crate"));
    EXPECT_EQ(world.find("View")->transform().position(), Vec3(3, 4, 5));

    // A broken file is refused and the running scene stays.
    std::ofstream(file)
        << R"({"objects": [{"name": "View", "components": [{"type": "Camera", "fields": {"depth": "deep"}}]}]})";
    // The depth is text where a number belongs, and the error has to name that field.
    EXPECT_NE(reload_scene_keeping_cameras(world.engine()).find("field 'depth'"), std::string::npos);
    EXPECT_TRUE(world.find("Barrel"));
}
