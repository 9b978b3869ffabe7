/*
 * Looks up the line renderer and the camera once in start(), then copies the camera's position
 * into the line's material on each update. The two steps share only the references stored by
 * start().
 */
#include "track/LineRendererShader.h"

void LineRendererShader::start() {
    render = get_component<engine::LineRenderer>();
    engine::SceneObject* cam = engine().find_with_tag("MainCamera");
    mainCamera = cam ? &cam->transform() : nullptr;
    const std::string where = "LineRendererShader on '" + object().path() + "'";
    if (!render) engine::log_error(where + ": no line renderer on this object");
    if (!mainCamera) engine::log_error(where + ": no object tagged \"MainCamera\"");
}

void LineRendererShader::update() {
    engine::LineRenderer* r = render.get();
    const engine::Transform* cam = mainCamera.get();
    // A missing renderer or camera was logged in start(), so this skips quietly instead of logging
    // on every frame.
    if (!r || !r->material || !cam) return;
    // The shared material: every line drawn with it follows the same camera.
    r->material->set_vector("_PlayerPosition", engine::Vec4(cam->position(), 0));
}

ENGINE_COMPONENT(LineRendererShader, "LineRendererShader") {
    t.needs_tag(
        "MainCamera",
        "the track's line shader follows the camera tagged \"MainCamera\"; without one it stands still");
    t.field("description", &LineRendererShader::description)
        .doc("a note for designers on what it does; nothing reads it");
}
