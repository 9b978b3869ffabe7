/*
 * Picks the cameras to draw with, turns their pose and lens into matrices, converts between world
 * points and pixels, and registers the fields a scene can set. Both queries ask the running engine
 * on each call and keep no list, so without an engine they give an empty result or null. The two
 * point conversions share one convention: pixels from the bottom left, with view-space depth as z.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace engine {

std::vector<Camera*> Camera::all_in_depth_order() {
    Engine* e = Engine::current_or_null();
    if (!e) return {};
    std::vector<Camera*> out;
    for (Camera* c : e->find_objects_of_type<Camera>())
        if (c->is_live()) out.push_back(c);
    // Equal depths keep the order in which they were found: depths 1, 0, 1 give the 0, then the
    // first 1, then the second.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera* Camera::main() {
    Engine* e = Engine::current_or_null();
    if (!e) return nullptr;
    Camera* deepest = nullptr;
    for (Camera* c : e->find_objects_of_type<Camera>()) {
        if (!c->is_live()) continue;
        if (c->compare_tag("MainCamera")) return c;
        // The strict comparison lets the first camera found win a tie. A tagged camera returns at
        // once, whatever its depth.
        if (!deepest || c->depth > deepest->depth) deepest = c;
    }
    return deepest;
}

glm::mat4 Camera::view_matrix() const {
    const glm::mat4 pose =
        glm::translate(glm::mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::inverse(pose);
}

glm::mat4 Camera::projection_matrix(float aspect) const {
    // Left-handed view space looking along +Z, clip depth -1..1 as OpenGL wants it.
    return glm::perspectiveLH_NO(glm::radians(field_of_view), aspect > 0 ? aspect : 1.0f, near_plane,
                                 far_plane);
}

Vec3 Camera::world_to_screen_point(const Vec3& world, const Vec2& screen) const {
    const Vec4 view = view_matrix() * Vec4(world, 1);
    const Vec4 clip = projection_matrix(screen.y > 0 ? screen.x / screen.y : 1.0f) * view;
    // In this projection w equals view.z, so it is 0 for a point in the camera's own plane, where
    // the division below has no result.
    if (clip.w == 0) return {0, 0, view.z};
    const Vec3 ndc = Vec3(clip) / clip.w;
    // Maps -1..1 to pixels: ndc.x 0.5 on a screen 800 wide gives 0.75 * 800 = 600.
    return {(ndc.x * 0.5f + 0.5f) * screen.x, (ndc.y * 0.5f + 0.5f) * screen.y, view.z};
}

Vec3 Camera::screen_to_world_point(const Vec3& p, const Vec2& screen) const {
    const float aspect = screen.y > 0 ? screen.x / screen.y : 1.0f;
    const float nx = screen.x > 0 ? p.x / screen.x * 2 - 1 : 0;
    const float ny = screen.y > 0 ? p.y / screen.y * 2 - 1 : 0;
    const float half_h = std::tan(glm::radians(field_of_view) * 0.5f);
    // Half the view's height at distance z is half_h * z: at 60 degrees and z 10 about 5.77 units.
    const Vec3 view{nx * half_h * aspect * p.z, ny * half_h * p.z, p.z};
    return Vec3(glm::inverse(view_matrix()) * Vec4(view, 1));
}

ENGINE_COMPONENT(Camera, "Camera") {
    t.field("depth", &Camera::depth)
        .doc("draw order: deeper cameras draw later, on top; without a MainCamera tag the deepest is main");
    t.field("field_of_view", &Camera::field_of_view).doc("vertical field of view, degrees");
    t.field("near_plane", &Camera::near_plane).doc("nearest distance drawn, units");
    t.field("far_plane", &Camera::far_plane).doc("farthest distance drawn, units");
    t.field("background", &Camera::background).doc("colour the view is cleared to before drawing");
}

std::string reload_scene_keeping_cameras(Engine& engine) {
    const SceneInfo scene = engine.active_scene();
    if (scene.file.empty()) return "the running scene was not loaded from a file";
    struct Place {
        std::string path;
        Vec3 position;
        Quat rotation;
    };
    std::vector<Place> places;
    for (Camera* c : engine.find_objects_of_type<Camera>(true)) {
        const Transform& t = c->transform();
        // Path and pose are copied out, as the loop below must match new objects by path, not by
        // old pointers.
        places.push_back({c->object().path(), t.position(), t.rotation()});
    }
    if (const Result<> loaded = engine.load_scene_file(scene.file, scene.name); !loaded)
        return loaded.message();
    for (const Place& p : places)
        if (SceneObject* o = engine.find(p.path); o && o->get_component<Camera>()) {
            o->transform().set_position(p.position);
            o->transform().set_rotation(p.rotation);
        }
    return "";
}

}  // namespace engine
