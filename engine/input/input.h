#pragma once
// Input: the action "Fire1" and the axes "Horizontal" and "Vertical" from keyboard, mouse, game
// controller and pointer-as-touch; headless runs set them from tests or scripts.
#include <string>

#include "engine/core/math.h"

namespace engine {

class Input {
  public:
    // Axis in -1..1 ("Horizontal", "Vertical"); 0 for unknown names.
    static float get_axis(const std::string& name);
    static bool get_button(const std::string& name);       // held
    static bool get_button_down(const std::string& name);  // pressed this frame
    static bool get_button_up(const std::string& name);    // released this frame
    static bool get_key(const std::string& key);           // held ("space", "escape", "f3", "a"...)
    static bool get_key_down(const std::string& key);
    static bool get_key_up(const std::string& key);
    // The pointer (mouse or first touch) in screen pixels, origin bottom-left.
    static Vec2 pointer_position();
    static bool pointer_held();
    static bool pointer_down();  // pressed this frame
    static bool pointer_up();    // released this frame

    // Actions of the input map ("Fire", "Missile", "ToCar", "Pause"...): held while any binding is.
    static bool get_action(const std::string& name);
    static bool get_action_down(const std::string& name);
    static bool get_action_up(const std::string& name);
    static bool action_by_mouse_only(const std::string& name);
    // True for the first caller in the frame the action went down; later callers that frame get false.
    static bool claim_action_press(const std::string& name);
    // The key a player reads for the action ("Ctrl", "Esc"); "" when it has no binding.
    static std::string action_label(const std::string& name);
    // The latest input was a touch: key hints are hidden until a key, mouse or controller button is pressed.
    static bool touch_in_use();

    // Scripted input (headless and tests): values hold until changed.
    static void set_axis(const std::string& name, float value);
    static void set_button(const std::string& name, bool held);
    static void set_key(const std::string& key, bool held);
    static void set_pointer(const Vec2& position, bool held);
};

}  // namespace engine
