#pragma once
// The bot's hands on a touch screen: what the bot means to do in a frame (steer, turn, climb, hold or
// tap a button) becomes fingers at screen positions, fed to the input state as the window feeds a
// real finger. The stick is a thumb that lands on the left half and stays down, turning is a finger
// dragged on the right half, climb and sink are held on their touch buttons, and the on-screen
// buttons are found from the UI's own rectangles: the button that carries the action's key.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace robot_game {

class TouchHand {
  public:
    // One frame's intent; taps are queued and played one at a time.
    void steer(float forward, float sideways) { forward_ = forward, sideways_ = sideways; }
    void turn(int direction) { turn_ = direction; }
    void hold_zone(const std::string& zone, bool down);
    void hold_button(const std::string& action, bool down);
    void tap_button(const std::string& action);

    // Puts the fingers where this frame's intent wants them.
    void apply(engine::Engine& engine);
    // Lifts every finger.
    void release(engine::Engine& engine);

    // Seconds each kind of touch was down, and the taps made: what a run did by touch.
    struct Tally {
        int taps = 0;
        double stick = 0, look = 0, climb = 0, sink = 0, fire = 0;
    };
    const Tally& tally() const { return tally_; }

  private:
    struct Finger {
        int id = -1;
        engine::Vec2 at{0, 0};
    };
    void put(engine::Engine& engine, Finger& f, const engine::Vec2& at);
    void lift(engine::Engine& engine, Finger& f);
    void move_stick(engine::Engine& engine);
    void move_look(engine::Engine& engine, double dt);
    void move_zones(engine::Engine& engine, double dt);
    void move_button(engine::Engine& engine, double dt);

    int next_id_ = 1;
    float forward_ = 0, sideways_ = 0;
    int turn_ = 0;
    std::map<std::string, bool> zones_wanted_;
    std::vector<std::string> buttons_held_;
    std::vector<std::string> taps_;
    Finger stick_, look_;
    engine::Vec2 stick_centre_{0, 0};
    std::map<std::string, Finger> zone_fingers_;
    // The one finger on the UI (the UI has one pointer): a held button or a tap, and its action.
    Finger button_;
    std::string button_action_;
    bool button_is_tap_ = false;
    Tally tally_;
};

}  // namespace robot_game
