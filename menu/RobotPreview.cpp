/*
 * Poses a 3D model in front of a camera so that it appears to sit inside a UI rect. Each late
 * update first settles visibility, then advances the turn, then derives scale, rotation and
 * position from the rect's current screen area, so layout and camera changes are picked up every
 * frame.
 */
#include "menu/RobotPreview.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_system.h"

void RobotPreview::late_update() {
    engine::SceneObject* m = model.get();
    if (!m) return;
    const bool shown = rect && camera && rect->object().active_in_hierarchy() && camera->is_live();
    if (m->active_self() != shown) m->set_active(shown);
    // Leaving here also freezes the angle, so a hidden model resumes its turn where it stopped.
    if (!shown) return;
    // Real time: the garage turns while the game is paused too.
    angle_ = std::fmod(angle_ + spin * engine::Time::unscaled_delta(), 360.0f);
    const engine::Vec2 screen = engine().module<engine::UiSystem>().screen_size;
    if (screen.x < 1 || screen.y < 1) return;
    const engine::UIRect::ScreenRect r = rect->screen_rect();
    // Height of the view at that distance, divided by the screen's pixels. At distance 10, a 60
    // degree view and 1080 pixels it is about 0.0107, so a 500 pixel rect with fill 0.72 needs
    // 3.85 units: scale 1.75 for height 2.2.
    const float world_per_pixel =
        2 * distance * std::tan(glm::radians(camera->field_of_view) * 0.5f) / screen.y;
    const float scale = std::max(0.001f, fill * r.h * world_per_pixel / std::max(height, 0.01f));
    const engine::Vec3 centre =
        camera->screen_to_world_point({r.x + r.w * 0.5f, r.y + r.h * (0.5f + raise), distance}, screen);
    // The half turn points the model back at the camera; from yaw -60 at 25 degrees a second it
    // gets there after 2.4 s.
    const engine::Quat facing = camera->transform().rotation() * engine::euler(0, 180 + yaw + angle_, 0);
    m->transform().set_rotation(facing);
    m->transform().local_scale = engine::Vec3{scale, scale, scale};
    // The origin is at the feet, so half the scaled height brings the middle onto the centre.
    m->transform().set_position(centre - camera->transform().up() * (scale * height * 0.5f));
}

ENGINE_COMPONENT(RobotPreview, "RobotPreview") {
    t.field("rect", &RobotPreview::rect)
        .doc("the card's rect it stands behind; it shows only while the rect does");
    t.field("camera", &RobotPreview::camera).doc("camera it stands in front of");
    t.field("model", &RobotPreview::model).doc("the robot model shown");
    t.field("distance", &RobotPreview::distance).doc("units in front of the camera");
    t.field("height", &RobotPreview::height).doc("the model's height at scale 1, units, from its feet");
    t.field("fill", &RobotPreview::fill).doc("share of the rect's height the model fills, 0..1");
    t.field("raise", &RobotPreview::raise).doc("lift above the rect's centre, as a share of its height");
    t.field("spin", &RobotPreview::spin).doc("turn rate, degrees a second");
    t.field("yaw", &RobotPreview::yaw).doc("facing the turn starts from, degrees");
}
