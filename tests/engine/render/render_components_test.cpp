/*
 * Scene JSON loaded into a headless world is checked two ways: good text must give components with
 * the right field values, and bad text must give an error naming the object and field. The other
 * tests build their components in code and look at what is derived from them: world-space points
 * and bounds, debug lines, and the order canvases paint in. Each test makes its own World, so
 * objects from one cannot leak into the next.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_painter.h"
#include "engine/ui/ui.h"
#include "support/world.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::World;

namespace {

// Returns the load's error message; an empty string means the scene loaded, which is what the
// first test compares against.
std::string load_text(World& world, const std::string& text) {
    TempDir dir;
    const auto file = dir.path() / "scene.json";
    // The stream is a temporary, so it is flushed and closed when this statement ends, before the
    // load opens the file.
    std::ofstream(file) << text;
    return world.engine().load_scene_file(file).message();
}

}  // namespace

TEST(RenderComponents, ReadFromSceneFiles) {
    World world;
    // An assert rather than an expect, because the lines below dereference whatever find() and
    // get_component() return.
    ASSERT_EQ(load_text(world, R"({"objects": [
        {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera",
            "fields": {"depth": 3, "field_of_view": 50, "near_plane": 0.1, "far_plane": 200,
                       "background": "#102030"}}]},
        {"name": "Lamp", "components": [{"type": "Light", "fields": {"type": "spot", "color": [1, 0.5, 0],
            "intensity": 2, "range": 15, "spot_angle": 40}}]},
        {"name": "Crate", "components": [{"type": "MeshRenderer", "enabled": false,
            "fields": {"mesh": "meshes/pyramid.obj", "material": "materials/green.json"}}]},
        {"name": "Path", "components": [{"type": "LineRenderer",
            "fields": {"positions": [[0, 0, 0], [1, 0, 2]], "width": 0.3, "color": "#00FF00", "loop": true}}]}
    ]})"),
              "");
    auto* cam = world.find("Eye")->get_component<Camera>();
    EXPECT_EQ(cam->depth, 3);
    EXPECT_EQ(cam->field_of_view, 50);
    // The colour is kept as plain fractions of a byte: green 0x20 is 32, and 32 / 255 is about
    // 0.125. Any gamma conversion on load would miss the 1e-6 tolerance.
    EXPECT_NEAR(cam->background.g, 0x20 / 255.0f, 1e-6f);
    auto* lamp = world.find("Lamp")->get_component<Light>();
    EXPECT_EQ(lamp->type, LightType::spot);
    EXPECT_EQ(lamp->range, 15);
    EXPECT_EQ(lamp->spot_angle, 40);
    auto* crate = world.find("Crate")->get_component<MeshRenderer>();
    // "enabled" stands beside "fields" in the JSON, not inside it, and a component loaded switched
    // off is still found by get_component.
    EXPECT_FALSE(crate->enabled());
    EXPECT_EQ(crate->mesh->asset_path, "meshes/pyramid.obj");
    EXPECT_EQ(crate->shared_material()->asset_path, "materials/green.json");
    auto* path = world.find("Path")->get_component<LineRenderer>();
    EXPECT_EQ(path->positions, (std::vector<Vec3>{{0, 0, 0}, {1, 0, 2}}));
    EXPECT_TRUE(path->loop);

    // What the registry writes back names the same assets.
    const TypeInfo* info = crate->type_info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->find_field("material")->write(crate), "materials/green.json");
    EXPECT_EQ(info->find_field("mesh")->write(crate), "meshes/pyramid.obj");
}

// Each case is pasted as the single component of an object called Thing. The error has to carry
// both the object's name and the case's own text, so that a scene author can find the bad value.
TEST(RenderComponents, BadValuesFailTheLoadByField) {
    struct Case {
        const char* component;
        const char* message;
    };
    // The cases cover an unknown enum value, an unknown primitive, a file that is not there, a
    // number where a path belongs, a point with two numbers instead of three, and a field the type
    // does not have. A bad list element is named with its index, as in positions[0].
    const Case cases[] = {
        {R"({"type": "Light", "fields": {"type": "laser"}})",
         "field 'type': 'laser' is not a value of LightType"},
        {R"({"type": "MeshRenderer", "fields": {"mesh": "primitive:teapot"}})", "unknown primitive 'teapot'"},
        {R"({"type": "MeshRenderer", "fields": {"material": "materials/missing.json"}})", "field 'material'"},
        {R"({"type": "MeshRenderer", "fields": {"material": 7}})", "expected an asset path"},
        {R"({"type": "LineRenderer", "fields": {"positions": [[0, 0]]}})", "field 'positions[0]'"},
        {R"({"type": "Camera", "fields": {"zoom": 2}})", "field 'zoom': unknown field of Camera"},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, so what an earlier load left behind cannot affect this one.
        World world;
        // The first literal is wrapped in std::string because + cannot join two C strings.
        const std::string error = load_text(
            world, std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.component + "]}]}");
        EXPECT_NE(error.find("object 'Thing'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.component << "\ngot: " << error;
    }
}

TEST(RenderComponents, LinePointsInLocalSpaceFollowTheObject) {
    World world;
    auto& line = world.add<LineRenderer>("Aim");
    line.transform().set_position({10, 0, 0});
    // A yaw of 90 degrees turns local +Z into world +X. The local point (0, 0, 2) becomes (2, 0,
    // 0), and the object's position moves it to (12, 0, 0).
    line.transform().set_euler_angles({0, 90, 0});
    line.set_positions({{0, 0, 0}, {0, 0, 2}});
    EXPECT_EQ(line.world_positions()[1], Vec3(0, 0, 2)) << "world space by default";
    line.use_world_space = false;
    const auto w = line.world_positions();
    EXPECT_NEAR(glm::distance(w[0], Vec3(10, 0, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(w[1], Vec3(12, 0, 0)), 0, 1e-5f);
    // Growing from two points to three makes index 2 valid for the next line; the write to index 9
    // must not grow the list further.
    line.set_position_count(3);
    line.set_position(2, {1, 1, 1});
    line.set_position(9, {5, 5, 5});  // past the end: ignored
    EXPECT_EQ(line.position_count(), 3u);
    EXPECT_EQ(line.positions[2], Vec3(1, 1, 1));
}

TEST(RenderComponents, WorldBoundsFollowTheTransform) {
    World world;
    auto& r = world.add<MeshRenderer>("Crate");
    r.mesh = Mesh::primitive(PrimitiveType::cube);
    r.transform().set_position({0, 2, 0});
    // The cube is one unit wide about its centre, so this scale gives half sizes of 1, 0.5 and 2.
    // Around (0, 2, 0) that puts y between 1.5 and 2.5.
    r.transform().local_scale = {2, 1, 4};
    const Bounds b = r.world_bounds();
    EXPECT_NEAR(glm::distance(b.min, Vec3(-1, 1.5f, -2)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(b.max, Vec3(1, 2.5f, 2)), 0, 1e-5f);
}

TEST(Renderer, HeadlessItDrawsNothingButCollectsDebugMarkers) {
    World world;
    auto& r = world.add<MeshRenderer>("Crate");
    r.mesh = Mesh::primitive(PrimitiveType::cube);
    world.create("Spawn Point").transform().set_position({3, 0, 0});
    Renderer& renderer = world.engine().module<Renderer>();
    // The throwing hook is registered first on purpose: the second hook's count then shows whether
    // the exception was contained.
    renderer.debug_drawers.push_back([](DebugDraw&) { throw std::runtime_error("marker table missing"); });
    int calls = 0;
    renderer.debug_drawers.push_back([&](DebugDraw& d) {
        ++calls;
        d.line({0, 0, 0}, {0, 5, 0}, Color::red());
    });
    renderer.draw();  // no window: must not touch the drawing context
    world.step(2);
    EXPECT_EQ(calls, 0) << "headless frames do not draw";

    DebugDraw d;
    // Gathers the lines directly, without draw(), so the hooks can be tested with no window.
    renderer.collect_debug_lines(d);
    EXPECT_EQ(calls, 1) << "a throwing hook does not stop the others";
    EXPECT_TRUE(world.log().contains("marker table missing"));
    ASSERT_FALSE(d.lines().empty());
    // The last line collected is the second hook's, so hooks add theirs after the built-in
    // markers.
    EXPECT_EQ(d.lines().back().b, Vec3(0, 5, 0));
    bool spawn_axis = false;
    for (const DebugLine& l : d.lines()) spawn_axis |= l.a == Vec3(3, 0, 0);
    EXPECT_TRUE(spawn_axis) << "objects without anything drawable still get a marker";
}

// Canvases bound to a working camera paint first, by rising camera depth, and overlays follow by
// rising sort order. Later means on top. Far comes before Near because depth -1 is below 5, even
// though its sort order is 9 against 0. The overlays then run -2, -1, 0, 3.
TEST(Renderer, CanvasesPaintInTheOrderPointersHitThem) {
    World world;
    auto& near_cam = world.add<Camera>("Near Camera");
    near_cam.depth = 5;
    auto& far_cam = world.add<Camera>("Far Camera");
    far_cam.depth = -1;
    auto canvas = [&](const char* name, CanvasMode mode, Camera* cam, int order) {
        auto& c = world.add<Canvas>(name);
        c.render_mode = mode;
        c.camera = cam;
        c.sort_order = order;
        return &c;
    };
    Canvas* hud = canvas("Hud", CanvasMode::screen_overlay, nullptr, 0);
    Canvas* popup = canvas("Popup", CanvasMode::screen_overlay, nullptr, 3);
    Canvas* near_world = canvas("Near", CanvasMode::camera, &near_cam, 0);
    Canvas* far_world = canvas("Far", CanvasMode::camera, &far_cam, 9);
    Canvas* unbound = canvas("Unbound", CanvasMode::camera, nullptr, -1);  // no camera: drawn as an overlay
    auto& off_cam = world.add<Camera>("Off Camera");
    off_cam.depth = 50;
    off_cam.set_enabled(false);
    Canvas* dark = canvas("Dark", CanvasMode::camera, &off_cam, -2);  // its camera is off: an overlay too
    // Starts out of order, so a sort that did nothing would fail.
    std::vector<Canvas*> order{popup, hud, dark, near_world, unbound, far_world};
    UiPainter::sort_for_painting(order);
    EXPECT_EQ(order, (std::vector<Canvas*>{far_world, near_world, dark, unbound, hud, popup}));
}
