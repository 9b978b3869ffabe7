#pragma once
// The state behind the Input facade. The window feeds device events in, tests and the headless
// driver script values, and the input phase of every frame turns what changed since the previous
// frame into pressed/released edges.
//
// Held states and axes are read live, so a value set between frames is seen by the next frame's
// fixed steps too (they run before the input phase). Edges (get_key_down, get_button_down,
// pointer_down...) change only in the input phase, so they last exactly one frame; a press and a
// release between two frames still give one down and one up edge in the same frame.
//
// Mapping:
//   "Horizontal"  a / left arrow -1, d / right arrow +1, plus controller left stick X
//   "Vertical"    s / down arrow -1, w / up arrow +1, plus controller left stick Y (up is +)
//   "Fire1"       left ctrl, mouse left button, controller A (button 0), any touch
//   "Mouse X"     pixels the pointer moved this frame while the right mouse button is held (mouse look),
//                 plus the pixels a look finger moved
//
// Touches: what a finger is for is decided where it lands, and it keeps that role until it lifts, so
// one thumb can steer while another holds a button. A finger that lands on one of the game's touch
// zones holds that zone's "touch:NAME" bindings while it stays inside (sliding off releases it, and
// coming back presses nothing). Otherwise `touch_role` (set by the UI) decides: a finger on a UI
// element is a UI pointer of its own (`pointers()`, beside the mouse), so two buttons can be held at
// once; the first such finger down is also the single pointer below. One on the left half of the screen is a
// stick centred where it landed, feeding "Horizontal" and "Vertical" like a controller's stick; one on
// the right half turns and aims. Without `touch_role` every finger is the UI's.
// Actions ("Fire", "Pause", ...) are held while any of their bindings in the input map is.
// Keys snap the axes to -1/0/+1 at once (no smoothing); the sum of keys and stick is clamped to
// -1..1. Stick values inside a small dead zone read 0, so a resting stick does not creep.
//
// Scripted values (set_axis, set_button) hold until the script sets them again or a device input
// that feeds the same axis or button changes; then the device state counts again. set_key and
// set_pointer are the same as the matching device event.
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/module.h"
#include "engine/input/input_map.h"

namespace engine {

class Engine;

class InputState {
  public:
    static constexpr float kStickDeadZone = 0.15f;

    enum class TouchRole { ui, stick, look };
    std::function<TouchRole(const Vec2&)> touch_role;
    // Pixels from a touch stick's centre to full deflection.
    float touch_stick_radius = 120;
    // The game's touch buttons, in pixels from the bottom-left corner; set again whenever they move.
    struct Zone {
        float x = 0, y = 0, w = 0, h = 0;
        bool contains(const Vec2& p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    };
    void set_touch_zone(const std::string& name, const Zone& area) { zones_[name] = area; }
    void remove_touch_zone(const std::string& name) { zones_.erase(name); }
    void clear_touch_zones() { zones_.clear(); }
    // Where the touch button `name` is now, or null while it is not on screen.
    const Zone* touch_zone(std::string_view name) const {
        auto it = zones_.find(name);
        return it == zones_.end() ? nullptr : &it->second;
    }
    const std::map<std::string, Zone, std::less<>>& touch_zones() const { return zones_; }
    // The latest input was a touch (not a key, mouse button or controller): what the hints show.
    bool touch_in_use() const { return touch_in_use_; }
    // A device whose main pointer is a finger starts with touch in use, before its first touch.
    void assume_touch() { touch_in_use_ = true; }
    // Where the touch stick is centred and where its finger is, when one is down.
    bool touch_stick(Vec2& centre, Vec2& finger) const;

    // ---- device events ----
    // Key names as Input::get_key() spells them ("space", "left ctrl", "up", "f3"); case is ignored.
    void key_event(std::string_view key, bool down);
    // Buttons numbered as SDL numbers them: 1 left, 2 middle, 3 right.
    void mouse_button(int button, bool down);
    // Pixels from the bottom-left corner.
    void pointer_moved(const Vec2& position);
    // SDL game-controller axis numbers (0 left X, 1 left Y) with values in -1..1 as SDL reports
    // them, Y positive downward.
    void controller_axis(int axis, float value);
    // SDL game-controller button numbers (0 is A).
    void controller_button(int button, bool down);
    // A finger down or moving (held true) or lifted (held false); the first finger down is the pointer.
    void touch(int finger, const Vec2& position, bool held);

    // ---- scripted ----
    void set_axis(const std::string& name, float value);
    void set_button(const std::string& name, bool held);
    void set_key(std::string_view key, bool held) { key_event(key, held); }
    void set_pointer(const Vec2& position, bool held);

    // The input phase: what changed since the previous one becomes this frame's edges.
    void begin_frame();

    // ---- actions of the input map ----
    InputMap& map() { return map_; }
    const InputMap& map() const { return map_; }
    bool action(std::string_view name) const;
    bool action_down(std::string_view name) const;
    bool action_up(std::string_view name) const;
    // Held, but only through mouse buttons (a click that an on-screen button may already have taken).
    bool action_by_mouse_only(std::string_view name) const;
    // The first caller in a frame in which the action went down gets true: one press, one receiver.
    bool claim_action_press(std::string_view name);

    // ---- read-outs ----
    float axis(const std::string& name) const;
    bool button(const std::string& name) const;
    bool button_down(const std::string& name) const;
    bool button_up(const std::string& name) const;
    bool key(std::string_view key) const;
    bool key_down(std::string_view key) const;
    bool key_up(std::string_view key) const;
    // The single pointer: the mouse, or the first finger down on the UI while one is.
    Vec2 pointer_position() const { return pointer_; }
    bool pointer_held() const;
    bool pointer_down() const { return pointer_edge_.down; }
    bool pointer_up() const { return pointer_edge_.up; }

    // Every pointer of the UI on its own: the mouse's left button, and each finger that landed on the
    // UI. Listed by the input phase: those held now or with an edge this frame. A finger that goes down
    // and up between two frames is listed once with both edges.
    static constexpr int kMouse = std::numeric_limits<int>::min();
    struct Pointer {
        int id = kMouse;  // the finger, or kMouse
        Vec2 position;    // pixels from the bottom-left corner; for an up, where it left
        bool held = false, down = false, up = false;
        bool touch() const { return id != kMouse; }
    };
    const std::vector<Pointer>& pointers() const { return pointers_; }

  private:
    struct Edge {
        bool last = false;                       // held as of the latest change
        bool pressed = false, released = false;  // since the previous input phase
        bool down = false, up = false;           // this frame
        void note(bool held);
        void roll();
    };
    bool fire1_from_devices() const;
    bool binding_held(const InputMap::Binding& b) const;
    float device_axis(const std::string& name) const;
    // Re-reads every derived button and the pointer after a change.
    void track();
    // A device input feeding `name` changed: its scripted value no longer counts.
    void drop_override(const std::string& name);

    std::map<std::string, Edge, std::less<>> keys_;  // held = last
    std::map<int, bool> mouse_;
    std::map<int, bool> pad_buttons_;
    float stick_x_ = 0, stick_y_ = 0;  // Y up positive
    struct Finger {
        Vec2 at, landed;
        TouchRole role = TouchRole::ui;
        std::string zone;  // the touch zone it holds, "" for none
    };
    void read_stick();
    std::map<int, Finger> touches_;
    std::map<std::string, Zone, std::less<>> zones_;
    int primary_finger_ = -1;  // the UI's finger
    int stick_finger_ = -1;
    float touch_x_ = 0, touch_y_ = 0;  // the touch stick, Y up positive
    float look_pixels_ = 0, touch_dx_ = 0;
    bool touch_in_use_ = false;
    Vec2 pointer_{0, 0};
    struct Track {
        Vec2 at;
        Edge edge;
    };
    std::map<int, Track> tracks_;  // the UI's pointers by id, the mouse's first
    std::vector<Pointer> pointers_;

    std::map<std::string, float, std::less<>> axis_overrides_;
    std::map<std::string, bool, std::less<>> button_overrides_;
    std::map<std::string, Edge, std::less<>> buttons_;  // "Fire1" and every scripted name
    Edge pointer_edge_;

    InputMap map_;
    std::map<std::string, Edge, std::less<>> actions_;
    std::map<std::string, bool, std::less<>> claimed_;
    Vec2 last_pointer_{0, 0};
    float mouse_dx_ = 0;
};

// Owns the input state of one engine; Input::* reach it through Engine::current().
class InputSystem : public EngineModule {
  public:
    explicit InputSystem(Engine& engine);

    InputState& state() { return state_; }
    const InputState& state() const { return state_; }

    void input() override { state_.begin_frame(); }
    // A new scene's forms put their touch buttons back; none of the old scene's stay behind.
    void scene_loaded(const SceneInfo&) override { state_.clear_touch_zones(); }

    // The window's feeds; see InputState for the units.
    void key_event(const std::string& key, bool down) { state_.key_event(key, down); }
    void mouse_button(bool down) { state_.mouse_button(1, down); }  // the left button
    void mouse_button(int button, bool down) { state_.mouse_button(button, down); }
    void pointer_moved(const Vec2& position) { state_.pointer_moved(position); }
    void controller_axis(int axis, float value) { state_.controller_axis(axis, value); }
    void controller_button(int button, bool down) { state_.controller_button(button, down); }
    void touch(int finger, const Vec2& position, bool held) { state_.touch(finger, position, held); }

  private:
    InputState state_;
};

}  // namespace engine
