/*
 * Turns its object to face Source's current position on each update; an empty Source leaves the
 * rotation alone.
 */
#include "combat/ambient/Camera_LookAt.h"

void Camera_LookAt::update() {
    if (engine::SceneObject* s = Source.get()) transform().look_at(s->transform().position());
}

ENGINE_COMPONENT(Camera_LookAt, "Camera_LookAt") {
    t.field("Source", &Camera_LookAt::Source).doc("object it keeps turned toward");
}
