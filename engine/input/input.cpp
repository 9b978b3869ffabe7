/*
 * Turns keyboard, mouse, controller and touch events into the axes, buttons, pointers and named
 * actions that a game reads. Events update the held state at once, and changes are noted as
 * pending edges, largely through track(). begin_frame() then rolls the pending edges into down and
 * up flags that stay the same for the whole frame, so it must run once per frame before the game
 * reads them. Values set by code override the devices until the matching device input changes. The
 * Input functions at the end forward to the state of the current engine.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/input/input_system.h"

namespace engine {

namespace {

constexpr const char* kFire1 = "Fire1";
constexpr const char* kHorizontal = "Horizontal";
constexpr const char* kVertical = "Vertical";
constexpr int kMouseLeft = 1;
constexpr int kPadA = 0;
constexpr int kPadLeftX = 0, kPadLeftY = 1;

std::string lower(std::string_view s) {
    std::string out(s);
    // std::tolower needs a value in unsigned char range, so the lambda takes its argument as one;
    // a negative char would be undefined behaviour.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

float finite_clamped(float v) {
    // NaN and infinities become 0, since clamping alone would let NaN through.
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

// The axis or button a key feeds, or null.
const char* fed_by_key(std::string_view key) {
    if (key == "a" || key == "d" || key == "left" || key == "right") return kHorizontal;
    if (key == "w" || key == "s" || key == "up" || key == "down") return kVertical;
    if (key == "left ctrl") return kFire1;
    return nullptr;
}

InputState& state() {
    return Engine::current().module<InputSystem>().state();
}

}  // namespace

// ---- InputState ----

void InputState::Edge::note(bool held) {
    // Just a change sets a pending flag. A press and release between two frames sets both, so a
    // quick tap still shows as down and up in the next frame.
    if (held == last) return;
    (held ? pressed : released) = true;
    last = held;
}

void InputState::Edge::roll() {
    down = pressed;
    up = released;
    pressed = released = false;
}

void InputState::key_event(std::string_view key, bool down) {
    const std::string name = lower(key);
    if (down) touch_in_use_ = false;
    Edge& e = keys_[name];
    // Repeated events for a held key stop here, so key repeat does not drop an override again and
    // again.
    if (e.last == down) return;
    e.note(down);
    // The override goes before track() runs, so the edges noted there already follow the device.
    if (const char* fed = fed_by_key(name)) drop_override(fed);
    track();
}

void InputState::mouse_button(int button, bool down) {
    // An unknown button starts as not held, so a release without a press is ignored.
    bool& held = mouse_[button];
    if (held == down) return;
    held = down;
    if (down) touch_in_use_ = false;
    if (button == kMouseLeft) {
        drop_override(kFire1);
        tracks_[kMouse].edge.note(down);
    }
    track();
}

void InputState::pointer_moved(const Vec2& position) {
    pointer_ = position;
    tracks_[kMouse].at = position;
}

void InputState::controller_axis(int axis, float value) {
    float v = finite_clamped(value);
    // Small readings count as 0, so a stick that drifts near its centre neither moves the axis nor
    // drops an override. Larger ones pass through without rescaling.
    if (std::abs(v) < kStickDeadZone) v = 0;
    if (axis == kPadLeftX) {
        if (v == stick_x_) return;
        stick_x_ = v;
        drop_override(kHorizontal);
    } else if (axis == kPadLeftY) {
        v = -v;  // the controller reports down as positive; the game wants up
        if (v == stick_y_) return;
        stick_y_ = v;
        drop_override(kVertical);
    }
}

void InputState::controller_button(int button, bool down) {
    bool& held = pad_buttons_[button];
    if (held == down) return;
    held = down;
    if (down) touch_in_use_ = false;
    if (button == kPadA) drop_override(kFire1);
    track();
}

void InputState::touch(int finger, const Vec2& position, bool held) {
    auto it = touches_.find(finger);
    const bool had = it != touches_.end();
    if (held && !had) {
        touch_in_use_ = true;
        Finger f;
        f.at = f.landed = position;
        // The zone or role is settled where the finger lands. If zones overlap, the last one
        // visited wins.
        for (const auto& [name, area] : zones_)
            if (area.contains(position)) f.zone = name;
        if (f.zone.empty() && touch_role) f.role = touch_role(position);
        // One stick at a time; a second finger there turns and aims instead.
        if (f.zone.empty() && f.role == TouchRole::stick && stick_finger_ >= 0) f.role = TouchRole::look;
        it = touches_.emplace(finger, f).first;
        if (f.zone.empty() && f.role == TouchRole::stick) stick_finger_ = finger;
        if (f.zone.empty() && f.role == TouchRole::ui) {
            // The first ui finger drives the shared pointer; each further one still gets a track
            // of its own.
            if (primary_finger_ < 0) primary_finger_ = finger;
            tracks_[finger].edge.note(true);
        }
    }
    // Gives the finger's pointer track, or null if it is in a zone or has another role. It reads
    // through `it`, so it must be called before the finger is erased.
    auto ui_track = [&]() -> Track* {
        const Finger& f = it->second;
        return f.zone.empty() && f.role == TouchRole::ui ? &tracks_[finger] : nullptr;
    };
    if (held) {
        Finger& f = it->second;
        // Adds up sideways travel until begin_frame() collects it. This has to come before f.at is
        // overwritten, as it needs the previous position.
        if (had && f.zone.empty() && f.role == TouchRole::look) look_pixels_ += position.x - f.at.x;
        f.at = position;
        if (!f.zone.empty()) {
            auto z = zones_.find(f.zone);
            // The "-" is not empty, so the finger does not turn into a pointer, and it stays until
            // the finger lifts, even if it slides back onto the zone.
            if (z == zones_.end() || !z->second.contains(position)) f.zone = "-";  // slid off: held no more
        }
        if (finger == primary_finger_) pointer_ = position;
        if (Track* t = ui_track()) t->at = position;
    } else if (had) {
        // The release is noted on the track, which outlives the finger until begin_frame() has
        // reported its up.
        if (Track* t = ui_track()) {
            t->at = position;
            t->edge.note(false);
        }
        touches_.erase(it);
        if (finger == primary_finger_) {
            pointer_ = position;  // the release happens where the finger left
            primary_finger_ = -1;
            // Another ui finger still down takes over, but pointer_ stays at the release point
            // until that finger next reports.
            for (const auto& [id, f] : touches_)
                if (f.zone.empty() && f.role == TouchRole::ui) {
                    primary_finger_ = id;
                    break;
                }
        }
        if (finger == stick_finger_) stick_finger_ = -1;
    }
    // Runs after the finger is updated or erased, so lifting the stick finger brings its axes back
    // to 0.
    read_stick();
    // Landing or lifting a finger can change Fire1, which any touch holds; mere movement leaves
    // its override in place.
    if (had != held) {
        drop_override(kFire1);
        track();
    } else if (held && !zones_.empty()) {
        track();  // a finger may have slid off its zone
    }
}

void InputState::read_stick() {
    float x = 0, y = 0;
    if (auto it = touches_.find(stick_finger_); it != touches_.end() && touch_stick_radius > 0) {
        // The offset from the landing point is measured in radii and capped at length 1: with a
        // radius of 100, dragging 50 right gives 0.5 and dragging 150 gives 1.
        Vec2 d = (it->second.at - it->second.landed) / touch_stick_radius;
        const float len = glm::length(d);
        if (len > 1) d /= len;
        if (len >= kStickDeadZone) x = d.x, y = d.y;
    }
    // Each axis is compared by itself, so moving the stick sideways leaves an override of the
    // vertical axis alone.
    if (x != touch_x_) drop_override(kHorizontal);
    if (y != touch_y_) drop_override(kVertical);
    touch_x_ = x;
    touch_y_ = y;
}

bool InputState::touch_stick(Vec2& centre, Vec2& finger) const {
    auto it = touches_.find(stick_finger_);
    // With no stick finger down, both outputs are left untouched.
    if (it == touches_.end()) return false;
    centre = it->second.landed;
    finger = it->second.at;
    return true;
}

void InputState::set_axis(const std::string& name, float value) {
    axis_overrides_[name] = finite_clamped(value);
}

void InputState::set_button(const std::string& name, bool held) {
    button_overrides_[name] = held;
    buttons_[name];  // tracked from now on
    track();
}

void InputState::set_pointer(const Vec2& position, bool held) {
    // The position goes first, so that the press is tracked at the new place.
    pointer_moved(position);
    mouse_button(kMouseLeft, held);
}

void InputState::drop_override(const std::string& name) {
    axis_overrides_.erase(name);
    button_overrides_.erase(name);
}

void InputState::track() {
    buttons_[kFire1];
    // Notes the current state of each tracked button, then of the pointer and the mapped actions.
    // Calling it often does no harm, since an unchanged state notes nothing; calling it after each
    // event keeps short taps from being missed.
    for (auto& [name, e] : buttons_) e.note(button(name));
    pointer_edge_.note(pointer_held());
    for (const std::string& name : map_.actions()) actions_[name].note(action(name));
}

void InputState::begin_frame() {
    // Catches any remaining change before the edges roll; noted later, it would show up a frame
    // late.
    track();
    for (auto& [name, e] : keys_) e.roll();
    for (auto& [name, e] : buttons_) e.roll();
    for (auto& [name, e] : actions_) e.roll();
    // A claim lasts for one frame, just as the down flag it is made on.
    claimed_.clear();
    pointer_edge_.roll();
    pointers_.clear();
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        Edge& e = it->second.edge;
        e.roll();
        // Lists pointers that are held or changed this frame, so a released one appears once more
        // with its up flag.
        if (e.last || e.down || e.up) pointers_.push_back({it->first, it->second.at, e.last, e.down, e.up});
        // A lifted finger is listed in the frame of its up and forgotten after; the mouse stays.
        if (!e.last && !e.down && !e.up && it->first != kMouse)
            it = tracks_.erase(it);
        else
            ++it;
    }
    mouse_dx_ = pointer_.x - last_pointer_.x;
    last_pointer_ = pointer_;
    // Takes the gathered look travel and resets it, so each movement counts in one frame only.
    touch_dx_ = std::exchange(look_pixels_, 0.0f);
}

bool InputState::binding_held(const InputMap::Binding& b) const {
    auto held = [](const std::map<int, bool>& m, int k) {
        auto it = m.find(k);
        return it != m.end() && it->second;
    };
    switch (b.device) {
        case InputMap::Device::key:
            return key(b.name);
        case InputMap::Device::mouse:
            return held(mouse_, b.code);
        case InputMap::Device::pad:
            return held(pad_buttons_, b.code);
        case InputMap::Device::touch:
            // A finger holds the binding while its zone has the binding's name, so one that slid
            // off no longer matches.
            for (const auto& [id, f] : touches_)
                if (f.zone == b.name) return true;
            return false;
    }
    return false;
}

bool InputState::action(std::string_view name) const {
    for (const auto& b : map_.bindings(name))
        if (binding_held(b)) return true;
    return false;
}

bool InputState::action_by_mouse_only(std::string_view name) const {
    // True needs at least one held binding and no held one from another device: mouse plus key
    // gives false, and so does nothing held.
    bool mouse = false;
    for (const auto& b : map_.bindings(name))
        if (binding_held(b)) {
            if (b.device != InputMap::Device::mouse) return false;
            mouse = true;
        }
    return mouse;
}

bool InputState::claim_action_press(std::string_view name) {
    if (!action_down(name)) return false;
    // emplace() inserts just the first time, so the first caller in a frame gets true and later
    // ones false.
    auto [it, fresh] = claimed_.emplace(std::string(name), true);
    return fresh;
}

bool InputState::action_down(std::string_view name) const {
    auto it = actions_.find(name);
    return it != actions_.end() && it->second.down;
}

bool InputState::action_up(std::string_view name) const {
    auto it = actions_.find(name);
    return it != actions_.end() && it->second.up;
}

bool InputState::fire1_from_devices() const {
    auto held = [](const std::map<int, bool>& m, int k) {
        auto it = m.find(k);
        return it != m.end() && it->second;
    };
    // Any finger counts here, including those in zones or on the stick, whereas pointer_held()
    // accepts ui fingers alone.
    return key("left ctrl") || held(mouse_, kMouseLeft) || held(pad_buttons_, kPadA) || !touches_.empty();
}

float InputState::device_axis(const std::string& name) const {
    auto k = [this](const char* a, const char* b) { return key(a) || key(b) ? 1.0f : 0.0f; };
    // Sources are added and then clamped: "d" with the stick at 0.6 gives 1.6, cut to 1, while "a"
    // and "d" together cancel out.
    if (name == kHorizontal) return finite_clamped(k("d", "right") - k("a", "left") + stick_x_ + touch_x_);
    if (name == kVertical) return finite_clamped(k("w", "up") - k("s", "down") + stick_y_ + touch_y_);
    return 0;
}

float InputState::axis(const std::string& name) const {
    // An override wins over the devices for any name, "Mouse X" included.
    if (auto it = axis_overrides_.find(name); it != axis_overrides_.end()) return it->second;
    if (name == "Mouse X") {
        // Mouse travel counts only while button 3 is held, but touch look travel is always added.
        // Apart from an override, this axis is a distance and is not clamped to -1..1.
        auto right = mouse_.find(3);
        return (right != mouse_.end() && right->second ? mouse_dx_ : 0.0f) + touch_dx_;
    }
    return device_axis(name);
}

bool InputState::button(const std::string& name) const {
    if (auto it = button_overrides_.find(name); it != button_overrides_.end()) return it->second;
    // Fire1 is the one button that devices feed; other names are held through set_button() alone.
    return name == kFire1 && fire1_from_devices();
}

bool InputState::button_down(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.down;
}

bool InputState::button_up(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.up;
}

bool InputState::key(std::string_view key) const {
    auto it = keys_.find(lower(key));
    // Reads the state as of the latest event, while key_down() and key_up() wait for the next
    // begin_frame().
    return it != keys_.end() && it->second.last;
}

bool InputState::key_down(std::string_view key) const {
    auto it = keys_.find(lower(key));
    return it != keys_.end() && it->second.down;
}

bool InputState::key_up(std::string_view key) const {
    auto it = keys_.find(lower(key));
    return it != keys_.end() && it->second.up;
}

bool InputState::pointer_held() const {
    auto it = mouse_.find(kMouseLeft);
    if (it != mouse_.end() && it->second) return true;
    for (const auto& [id, f] : touches_)
        if (f.zone.empty() && f.role == TouchRole::ui) return true;
    return false;
}

// ---- InputSystem ----

InputSystem::InputSystem(Engine&) {
    // The game's map file; a player's edits there change the controls, a broken entry keeps its default.
    const auto file = assets_dir() / "resources" / "input_map.json";
    // Without the file the map stays as it was constructed, and nothing is logged.
    if (std::filesystem::exists(file))
        for (const std::string& problem : state_.map().load_file(file)) log_warning("input map: " + problem);
}

// ---- Input ----

float Input::get_axis(const std::string& name) {
    return state().axis(name);
}
bool Input::get_button(const std::string& name) {
    return state().button(name);
}
bool Input::get_button_down(const std::string& name) {
    return state().button_down(name);
}
bool Input::get_button_up(const std::string& name) {
    return state().button_up(name);
}
bool Input::get_key(const std::string& key) {
    return state().key(key);
}
bool Input::get_key_down(const std::string& key) {
    return state().key_down(key);
}
bool Input::get_key_up(const std::string& key) {
    return state().key_up(key);
}
Vec2 Input::pointer_position() {
    return state().pointer_position();
}
bool Input::pointer_held() {
    return state().pointer_held();
}
bool Input::pointer_down() {
    return state().pointer_down();
}
bool Input::pointer_up() {
    return state().pointer_up();
}
bool Input::get_action(const std::string& name) {
    return state().action(name);
}
bool Input::get_action_down(const std::string& name) {
    return state().action_down(name);
}
bool Input::get_action_up(const std::string& name) {
    return state().action_up(name);
}
bool Input::claim_action_press(const std::string& name) {
    return state().claim_action_press(name);
}
bool Input::action_by_mouse_only(const std::string& name) {
    return state().action_by_mouse_only(name);
}
std::string Input::action_label(const std::string& name) {
    return state().map().label(name);
}
bool Input::touch_in_use() {
    return state().touch_in_use();
}
void Input::set_axis(const std::string& name, float value) {
    state().set_axis(name, value);
}
void Input::set_button(const std::string& name, bool held) {
    // Passing false is an override too: it keeps Fire1 up although a device holds it, until a
    // device input for Fire1 changes.
    state().set_button(name, held);
}
void Input::set_key(const std::string& key, bool held) {
    state().set_key(key, held);
}
void Input::set_pointer(const Vec2& position, bool held) {
    // Acts as the left mouse button, so a change of `held` also drops any Fire1 override and
    // presses or releases Fire1.
    state().set_pointer(position, held);
}

}  // namespace engine
