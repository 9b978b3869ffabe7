/*
 * Moves model parts by code: wheels, limbs, hovering bodies, glows, a form's pop and health bars.
 * Spinner, WalkCycle and Hover are driven by a tracked body's displacement between updates, which
 * moved() measures against a last position kept in the component. They record a rest pose at start
 * and build every later pose from it, so offsets never pile up; FormFlash does the same with the
 * scale it records in awake. NeonFollow and UnitHealthBar do their work in late_update, reading
 * another object's material or a unit's Health, while ShowcaseCamera acts only when show(n) is
 * called.
 */
#include "combat/ambient/ModelMotion.h"

#include <algorithm>
#include <cmath>

#include "combat/enemies/AI_Contoller.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kTau = 6.28318530718f;

// What a part follows: the body given, else the model it hangs in (its parent), so a model prefab
// works under any body.
const engine::Transform& tracked(const engine::Ref<engine::Transform>& body, const engine::Transform& self) {
    if (const engine::Transform* b = body.get()) return *b;
    // An object with no parent and no body given tracks itself.
    return self.parent() ? *self.parent() : self;
}

// How far `body` moved since the last call, in world units; zero on the first.
Vec3 moved(const engine::Transform& body, Vec3& last, bool& has_last) {
    const Vec3 now = body.position();
    const Vec3 step = has_last ? now - last : Vec3{0, 0, 0};
    // The stored position is replaced even when the step is thrown away as a teleport, so the next
    // call measures from the new place. Each call uses up the displacement, so call this once per
    // update for each last/has_last pair.
    last = now;
    has_last = true;
    // A teleport (a form placed at its switch point) is no motion.
    return glm::length(step) > 5 ? Vec3{0, 0, 0} : step;
}

// Closes a share of the remaining gap, rate * dt, capped at 1 so a long frame lands on the target
// instead of overshooting. At rate 8 and dt 0.02 it covers 16% of the gap; at dt 0.2 the product
// is 1.6 and the value jumps straight to the target.
float ease(float from, float to, float rate, float dt) {
    return from + (to - from) * std::min(1.0f, rate * dt);
}

}  // namespace

// ---- Spinner ----

void Spinner::start() {
    rest_ = transform().local_rotation;
}

void Spinner::update() {
    const float dt = engine::Time::delta();
    angle_ += degrees_per_second * dt;
    if (degrees_per_unit != 0) {
        const engine::Transform& b = tracked(body, transform());
        // The dot product keeps only the part of the step along the body's forward axis: sideways
        // sliding adds nothing and reversing turns the part back. A wheel of radius 0.5 needs
        // about 114.6 degrees per unit, so 2 units forward turn it about 229 degrees.
        angle_ += degrees_per_unit * glm::dot(moved(b, last_, has_last_), b.forward());
    }
    // Wrapping keeps the angle small, so float precision does not fade over a long run; fmod keeps
    // the sign, so a backward turn stays negative.
    angle_ = std::fmod(angle_, 360.0f);
    // A near-zero axis cannot be normalized, so the part then keeps its rotation. Multiplying on
    // the right of the rest rotation makes the axis the part's own, not its parent's.
    if (glm::length(axis) > 1e-6f)
        transform().local_rotation = rest_ * engine::angle_axis(angle_, glm::normalize(axis));
}

ENGINE_COMPONENT(Spinner, "Spinner") {
    t.field("axis", &Spinner::axis).doc("axis to turn about, in the object's own space").range(-1e6, 1e6);
    t.field("degrees_per_second", &Spinner::degrees_per_second).doc("steady turn, degrees a second");
    t.field("degrees_per_unit", &Spinner::degrees_per_unit)
        .doc(
            "turn per unit the body moves forward (a wheel of radius r: 360 / (2 pi r)); negative backwards");
    t.field("body", &Spinner::body)
        .doc("transform whose forward motion turns it; empty: the object it hangs from");
}

// ---- WalkCycle ----

void WalkCycle::start() {
    rest_position_ = transform().local_position;
    const engine::Ref<engine::Transform>* limbs[] = {&left_leg, &right_leg, &left_arm, &right_arm};
    // Limbs are optional; the index here must match the limb order in update, since rest_ is
    // shared by position.
    for (int i = 0; i < 4; ++i)
        if (*limbs[i]) rest_[i] = (*limbs[i])->local_rotation;
}

void WalkCycle::update() {
    const float dt = engine::Time::delta();
    // Speed is a division by dt, so a stopped clock leaves the pose as it is. Returning before
    // moved() also leaves the last position untouched.
    if (dt <= 0) return;
    clock_ += dt;
    const Vec3 step = moved(tracked(body, transform()), last_, has_last_);
    // Height is dropped, so falling or rising does not move the legs.
    const float walked = glm::length(Vec3{step.x, 0, step.z});
    const float speed = walked / dt;
    // The phase advances with distance, not time, which keeps the feet matched to the ground at
    // any speed. With stride 2, walking 0.5 units adds a quarter cycle, taking the sine from 0 to
    // 1, the full swing.
    phase_ = std::fmod(phase_ + walked / std::max(stride, 0.01f) * kTau, kTau);
    // Blends between standing (0) and full swing (1), eased so that starts and stops do not snap
    // the limbs.
    amount_ = ease(amount_, std::clamp(speed / std::max(full_speed, 0.01f), 0.0f, 1.0f), 8, dt);
    const float s = std::sin(phase_);
    // Same order as limbs below: the legs swing in opposition, and each arm goes against the leg
    // on its own side at 70% of the angle.
    const float angles[] = {s * swing, -s * swing, -s * swing * 0.7f, s * swing * 0.7f};
    engine::Ref<engine::Transform>* limbs[] = {&left_leg, &right_leg, &left_arm, &right_arm};
    for (int i = 0; i < 4; ++i)
        if (*limbs[i])
            (*limbs[i])->local_rotation = rest_[i] * engine::angle_axis(angles[i] * amount_, {1, 0, 0});
    // The absolute sine peaks twice per cycle, once for each leg's step. Breathing fades in as
    // amount_ falls and runs on clock_ with a three-second period, since phase_ stands still when
    // the body does.
    const float lift = bob * std::abs(std::sin(phase_)) * amount_ +
                       breathing * (1 - amount_) * std::sin(clock_ * kTau / 3.0f);
    transform().local_position = rest_position_ + Vec3{0, lift, 0};
}

ENGINE_COMPONENT(WalkCycle, "WalkCycle") {
    t.field("body", &WalkCycle::body)
        .doc("transform whose walking drives the cycle; empty: the object it hangs from");
    t.field("left_leg", &WalkCycle::left_leg).doc("left leg part it swings");
    t.field("right_leg", &WalkCycle::right_leg).doc("right leg part it swings");
    t.field("left_arm", &WalkCycle::left_arm).doc("left arm part it swings");
    t.field("right_arm", &WalkCycle::right_arm).doc("right arm part it swings");
    t.field("stride", &WalkCycle::stride).doc("units walked per full cycle of both legs");
    t.field("swing", &WalkCycle::swing).doc("swing of the limbs at full speed, degrees");
    t.field("bob", &WalkCycle::bob).doc("lift of the model at each step, units");
    t.field("full_speed", &WalkCycle::full_speed)
        .doc("walking speed at which the swing is full, units a second");
    t.field("breathing", &WalkCycle::breathing).doc("idle rise and fall while standing, units");
}

// ---- Hover ----

void Hover::start() {
    rest_position_ = transform().local_position;
    rest_rotation_ = transform().local_rotation;
    // Neighbours drift apart instead of bobbing in step.
    const Vec3 p = transform().position();
    // The starting phase comes from the world position: at x 10, z 0 with period 2, 3.7 wraps to
    // 1.7 seconds.
    clock_ = std::fmod(std::abs(p.x * 0.37f + p.z * 0.61f), std::max(period, 0.01f));
}

void Hover::update() {
    const float dt = engine::Time::delta();
    if (dt <= 0) return;
    clock_ += dt;
    const engine::Transform& b = tracked(body, transform());
    // World velocity is turned into the body's own axes, so the lean follows the direction of
    // travel relative to its facing.
    const Vec3 local = glm::inverse(b.rotation()) * (moved(b, last_, has_last_) / dt);
    // Forward speed tilts about x and sideways speed about z, each clamped separately. With lean 2
    // and max_lean 6, 4 units a second forward asks for 8 degrees and gets 6.
    const Vec2 target{std::clamp(local.z * lean, -max_lean, max_lean),
                      std::clamp(-local.x * lean, -max_lean, max_lean)};
    tilt_ = {ease(tilt_.x, target.x, 5, dt), ease(tilt_.y, target.y, 5, dt)};
    const float bob = height * std::sin(clock_ * kTau / std::max(period, 0.01f));
    transform().local_position = rest_position_ + Vec3{0, bob, 0};
    transform().local_rotation = rest_rotation_ * engine::euler(tilt_.x, 0, tilt_.y);
}

ENGINE_COMPONENT(Hover, "Hover") {
    t.field("body", &Hover::body)
        .doc("transform whose motion it leans with; empty: the object it hangs from");
    t.field("height", &Hover::height).doc("height of the bob, units");
    t.field("period", &Hover::period).doc("seconds of one bob");
    t.field("lean", &Hover::lean).doc("tilt into the motion, degrees per unit a second of speed");
    t.field("max_lean", &Hover::max_lean).doc("most tilt, degrees");
}

// ---- GlowPulse ----

void GlowPulse::start() {
    const Vec3 p = transform().position();
    clock_ = std::fmod(std::abs(p.x + p.z), std::max(period, 0.01f));
}

void GlowPulse::update() {
    auto* r = object().get_component<engine::MeshRenderer>();
    if (!r) return;
    clock_ += engine::Time::delta();
    // Maps the sine onto low..1: with low 0.4, the factor runs from 0.4 through 0.7 at the
    // midpoint to 1.
    const float k = low + (1 - low) * (0.5f + 0.5f * std::sin(clock_ * kTau / std::max(period, 0.01f)));
    r->material()->set_color("_EmissionColor", {color.r * k, color.g * k, color.b * k, 1});
}

ENGINE_COMPONENT(GlowPulse, "GlowPulse") {
    t.field("color", &GlowPulse::color).doc("full glow colour of the mesh's emission");
    t.field("low", &GlowPulse::low).doc("dimmest glow, as a fraction of color");
    t.field("period", &GlowPulse::period).doc("seconds of one pulse");
}

// ---- FormFlash ----

void FormFlash::awake() {
    // The rest scale is taken once only; reading it again after show() has changed local_scale
    // would make a mid-pop size the new rest.
    if (!rested_) rest_scale_ = transform().local_scale;
    rested_ = true;
}

void FormFlash::on_enable() {
    // age_ is the pop's clock: 0 starts it and -1 marks it finished. Every enable therefore
    // replays the pop unless an animator drives the form.
    age_ = 0;
    was_visible_ = transform().lossy_scale().x > 0.01f;
}

void FormFlash::update() {
    if (animator) {
        // With an animator, its progress replaces age_, and the visibility handling below is not
        // reached. An animator that is not live shows the end state, t = 1.
        show(animator->is_live() ? std::clamp(animator->normalized_time(0), 0.0f, 1.0f) : 1.0f);
        return;
    }
    // The humanoid is hidden by shrinking its form, so coming back into view is growing back. While
    // shrunk its meshes are switched off: drawn at zero size they would cost as much as shown.
    const bool visible = transform().lossy_scale().x > 0.01f;
    if (visible != was_visible_)
        for (auto* r : object().get_components_in_children<engine::MeshRenderer>()) r->set_enabled(visible);
    if (visible && !was_visible_) age_ = 0;
    was_visible_ = visible;
    if (age_ < 0) return;
    age_ += engine::Time::delta();
    // Capping at 1 makes the last frame show exactly t = 1, which restores the rest scale and
    // switches the shell off before age_ stops the updates.
    show(std::min(1.0f, age_ / std::max(duration, 0.01f)));
    if (age_ >= duration) age_ = -1;
}

void FormFlash::show(float t) {
    float grow;
    if (animator) {
        // The transformation: it swells, spins twice and fades its shell out as the switch ends.
        grow = 0.7f + 0.5f * std::sin(t * 3.14159265f);
        // Two whole turns bring the form back to the orientation it began with. This sets the
        // local rotation outright, without a rest rotation.
        transform().local_rotation = engine::angle_axis(720 * t, {0, 1, 0});
    } else {
        // Out of a small spark, overshooting a little before it settles.
        grow = t < 0.5f ? 0.35f + (1.12f - 0.35f) * (t / 0.5f) : 1.12f - 0.12f * ((t - 0.5f) / 0.5f);
    }
    // Without an animator, grow runs 0.35 at t = 0, 1.12 at t = 0.5 and 1 at t = 1. With one, it
    // swells from 0.7 to 1.2 and returns to 0.7.
    transform().local_scale = rest_scale_ * grow;
    engine::SceneObject* s = shell.get();
    if (!s) return;
    s->set_active(t < 1);
    // Dividing by grow cancels this object's own scaling for a shell that hangs under it, so the
    // shell widens steadily from 0.6 to 2.8.
    s->transform().local_scale = Vec3{1, 1, 1} * (0.6f + 2.2f * t) / std::max(grow, 0.01f);
    if (auto* r = s->get_component<engine::MeshRenderer>()) {
        engine::Color c = r->material()->color();
        c.a = 0.75f * (1 - t);
        r->material()->set_color(c);
    }
}

ENGINE_COMPONENT(FormFlash, "FormFlash") {
    t.field("shell", &FormFlash::shell)
        .doc("sphere that grows and fades around the form as it appears (optional)");
    t.field("animator", &FormFlash::animator)
        .doc("animator whose switch animation it follows instead of its own pop (optional)");
    t.field("duration", &FormFlash::duration).doc("seconds the flash lasts");
}

// ---- NeonFollow ----

void NeonFollow::late_update() {
    engine::SceneObject* from = source.get();
    auto* r = from ? from->get_component<engine::MeshRenderer>() : nullptr;
    const engine::Material* m = r ? r->drawn_material() : nullptr;
    if (!m) return;
    const engine::Color glow = m->get_color("_EmissionColor");
    for (auto* tube : object().get_components_in_children<engine::MeshRenderer>()) {
        const engine::Material* now = tube->drawn_material();
        // Tubes already showing this glow are skipped before material() is touched. Emission alone
        // decides this, so _Color is copied only along with a changed glow.
        if (now && now->get_color("_EmissionColor") == glow) continue;
        tube->material()->set_color("_EmissionColor", glow);
        tube->material()->set_color("_Color", m->color());
    }
}

ENGINE_COMPONENT(NeonFollow, "NeonFollow") {
    t.field("source", &NeonFollow::source).doc("object whose mesh colour it lights the meshes under it in");
}

// ---- ShowcaseCamera ----

void ShowcaseCamera::show(int n) {
    // An index out of range or an empty spot leaves the camera where it is.
    if (n < 0 || n >= static_cast<int>(spots.size()) || !spots[static_cast<size_t>(n)]) return;
    const engine::Transform& spot = *spots[static_cast<size_t>(n)];
    transform().set_position(spot.position());
    transform().set_rotation(spot.rotation());
}

ENGINE_COMPONENT(ShowcaseCamera, "ShowcaseCamera") {
    t.field("spots", &ShowcaseCamera::spots)
        .doc("marked spots (position and rotation) show(n) jumps the camera to");
    t.method("show", &ShowcaseCamera::show);
}

// ---- UnitHealthBar ----

void UnitHealthBar::late_update() {
    const auto* unit = object().get_component_in_parent<AI_Contoller>();
    if (!unit) return;
    // The highest Health seen so far stands for a full bar, so the first reading shows as full and
    // a later higher one raises the mark.
    most_ = std::max(most_, unit->Health);
    const float share = most_ > 0 ? std::clamp(unit->Health / most_, 0.0f, 1.0f) : 0.0f;
    if (engine::Transform* f = fill.get()) {
        f->local_scale = {std::max(share * width, 1e-4f), f->local_scale.y, f->local_scale.z};
        // Shifting by half the lost width holds the left edge still. With width 2 and share 0.25,
        // the fill is 0.5 wide and centred at -0.75, so its left edge stays at -1.
        f->local_position = {-0.5f * width * (1 - share), f->local_position.y, f->local_position.z};
    }
    // One look-up of the camera a frame serves every bar.
    static int64_t looked_up = -1;
    static engine::Ref<engine::Camera> camera;
    // These statics are shared by all bars; the first one to run in a frame refreshes the camera
    // for the rest.
    if (looked_up != engine::Time::frame_count()) {
        looked_up = engine::Time::frame_count();
        camera = engine::Ref<engine::Camera>(engine::Camera::main());
    }
    // Copying the camera's rotation keeps the bar parallel to the screen, rather than aimed at the
    // camera's position.
    if (const engine::Camera* cam = camera.get()) transform().set_rotation(cam->transform().rotation());
}

ENGINE_COMPONENT(UnitHealthBar, "UnitHealthBar") {
    t.field("fill", &UnitHealthBar::fill)
        .doc("the bar's fill, scaled toward the left as the unit's Health drops");
    t.field("width", &UnitHealthBar::width).doc("full width of the fill, units");
}
