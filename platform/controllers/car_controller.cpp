#include "platform/controllers/car_controller.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"

namespace platform {

using engine::Input;
using engine::SceneObject;
using engine::Vec3;

namespace {

constexpr const char* kAudioObjectName = "All Audio Sources";

float axis(const char* name) {
    const float v = Input::get_axis(name);
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

Vec3 flat_facing(const engine::Transform& t) {
    Vec3 f = t.forward();
    f.y = 0;
    const float len = glm::length(f);
    return len > 1e-4f ? f / len : Vec3{0, 0, 0};
}

// A body that physics moves; a kinematic one is moved like a plain transform.
engine::Rigidbody* dynamic_body(const engine::Component& c) {
    auto* rb = c.get_component<engine::Rigidbody>();
    return rb && rb->is_live() && !rb->is_kinematic ? rb : nullptr;
}

// The object itself and everything below it, inactive objects included: a switched-off audio
// object must still be found to switch it on again.
void collect_named(SceneObject& o, std::string_view name, std::vector<SceneObject*>& out) {
    if (o.name == name) out.push_back(&o);
    for (engine::Transform* c : o.transform().children()) collect_named(c->object(), name, out);
}

}  // namespace

std::function<float()> CarController::sound_value = [] { return 1.0f; };

void CarController::sound_on_off() {
    const float value = sound_value ? sound_value() : 1.0f;
    const bool on = value > 0;  // NaN reads as off, like any other value that is not above 0
    std::vector<SceneObject*> found;
    collect_named(object(), kAudioObjectName, found);
    for (SceneObject* o : found) o->set_active(on);
}

void CarController::awake() {
    find_or_make_engine_source();
    sound_on_off();
}

void CarController::on_enable() {
    sound_on_off();
    start_engine_sound();
}

void CarController::start() {
    // On a scene load the audio objects wake after the car, too late for on_enable().
    start_engine_sound();
}

void CarController::start_engine_sound() {
    engine::AudioSource* src = engine_source_.get();
    if (src && src->clip && src->is_live() && !src->is_playing()) src->play();
}

void CarController::on_disable() {
    // A parked car is silent; its audio object keeps its switch state.
    engine::AudioSource* src = engine_source_.get();
    if (src && src->is_playing()) src->stop();
}

void CarController::find_or_make_engine_source() {
    std::vector<SceneObject*> found;
    collect_named(object(), kAudioObjectName, found);
    if (found.empty()) {
        SceneObject& holder = engine().create_object(kAudioObjectName, &object());
        auto& src = holder.add_component<engine::AudioSource>();
        src.loop = true;
        src.clip = engine_clip;
        engine_source_ = engine::Ref<engine::AudioSource>(&src);
        return;
    }
    // The scene brought its own sources; only the one playing the engine clip follows the speed, the
    // others (horn, crashes) keep the volumes they were given.
    if (!engine_clip) return;
    for (SceneObject* o : found)
        for (auto* src : o->get_components_in_children<engine::AudioSource>(true))
            if (src->clip == engine_clip) {
                engine_source_ = engine::Ref<engine::AudioSource>(src);
                return;
            }
}

void CarController::update_speed(float throttle, float dt) {
    const float top = std::max(max_speed, 0.0f);
    const float back = std::max(reverse_speed, 0.0f);
    // A car at rest reads a speed of a few millimetres a second from the contact solver; that is
    // standing still, so the throttle may drive either way from it.
    constexpr float kStill = 0.05f;
    if (throttle != 0 && std::abs(speed_) < kStill) speed_ = 0;
    if (throttle != 0 && (speed_ == 0 || (throttle > 0) == (speed_ > 0))) {
        speed_ += throttle * std::max(acceleration, 0.0f) * dt;
    } else {
        // Braking against the motion, or rolling out; either way it stops at 0 and does not reverse.
        const float decel = (throttle != 0 ? std::max(braking, 0.0f) : std::max(coast_drag, 0.0f)) * dt;
        speed_ = speed_ > 0 ? std::max(speed_ - decel, 0.0f) : std::min(speed_ + decel, 0.0f);
    }
    speed_ = std::clamp(speed_, -back, top);
}

void CarController::fixed_update() {
    const float dt = engine::Time::delta();
    engine::Transform& t = transform();
    engine::Rigidbody* rb = dynamic_body(*this);
    if (rb) {
        // A car stays on its wheels: a wall or a ramp's edge must not roll it over.
        t.set_rotation(engine::euler(0, t.euler_angles().y, 0));
        rb->angular_velocity = {0, 0, 0};
    }
    // A wall or a slope changed what the body does; carry on from its real speed.
    if (rb) speed_ = glm::dot(rb->velocity, flat_facing(t));
    if (!std::isfinite(speed_)) speed_ = 0;
    update_speed(axis("Vertical"), dt);

    // Steering needs rolling wheels and swaps over in reverse; full lock from 1 unit per second.
    const float grip = std::clamp(speed_, -1.0f, 1.0f);
    t.rotate({0, axis("Horizontal") * steer_speed * grip * dt, 0}, true);

    const Vec3 drive = flat_facing(t) * speed_;
    if (rb)
        rb->velocity = {drive.x, rb->velocity.y, drive.z};  // gravity keeps its say
    else
        t.set_position(t.position() + drive * dt);

    if (engine::AudioSource* src = engine_source_.get()) {
        const float ratio = max_speed > 0 ? std::min(std::abs(speed_) / max_speed, 1.0f) : 0.0f;
        const float idle = std::clamp(idle_volume, 0.0f, 1.0f);
        src->volume = idle + (1.0f - idle) * ratio;
        src->pitch = 0.8f + 0.9f * ratio;  // the engine note rises with speed
    }
}

}  // namespace platform

// Described outside the namespace: a describe block specialises an engine template.
using namespace platform;

ENGINE_COMPONENT(platform::CarController, "CarController") {
    t.field("acceleration", &CarController::acceleration)
        .doc("gain in speed at full throttle, units a second squared");
    t.field("max_speed", &CarController::max_speed).doc("top speed forward, units a second");
    t.field("reverse_speed", &CarController::reverse_speed).doc("top speed backwards, units a second");
    t.field("steer_speed", &CarController::steer_speed)
        .doc("turn rate at full lock once rolling, degrees a second");
    t.field("braking", &CarController::braking)
        .doc("slowing, units a second squared, when the throttle opposes the motion");
    t.field("coast_drag", &CarController::coast_drag)
        .doc("slowing, units a second squared, with no throttle");
    t.field("engine_clip", &CarController::engine_clip)
        .doc("engine sound clip looped while it drives (optional)");
    t.field("idle_volume", &CarController::idle_volume)
        .doc("engine volume at rest, 0..1; full volume at top speed");
    t.method("sound_on_off", &CarController::sound_on_off);
}
