#include "controls/CustomInputs.h"

#include <algorithm>
#include <utility>

#include "engine/input/input.h"

void CustomInputs::start() {
    find_controller("CustomInputs");
    if (!joystick1) engine::log_error("CustomInputs on '" + object().path() + "': no joystick");
}

void CustomInputs::update() {
    platform::FlyerController* d = droneMovementScript.get();
    const platform::Joystick* j = joystick1.get();
    if (!d || !j) return;
    // Written every frame, so the stick at rest holds these four at 0 whatever else wrote them. The
    // keyboard's and a controller's movement axes add to the on-screen stick, so the desktop flies too.
    const float v = std::clamp(j->vertical() + engine::Input::get_axis("Vertical"), -1.0f, 1.0f);
    // The sum of stick and axis is limited to full deflection: 0.8 from the stick and 1 from a key
    // make 1, not 1.8.
    const float h = std::clamp(j->horizontal() + engine::Input::get_axis("Horizontal"), -1.0f, 1.0f);
    // Each pair holds one value with opposite signs: v = -0.5 gives forward -0.5 and backward 0.5.
    d->forward = v;
    d->backward = -v;
    d->leftward = -h;
    d->rightward = h;
    // The climb, sink and turn keys press the hold-buttons' feeds as the buttons do: down and up.
    const std::pair<const char*, void (CustomInputs::*)()> downs[] = {
        {"space", &CustomInputs::Pointer_down_upward},
        {"left shift", &CustomInputs::Pointer_down_downward},
        {"q", &CustomInputs::Pointer_down_left},
        {"e", &CustomInputs::Pointer_down_right}};
    const std::pair<const char*, void (CustomInputs::*)()> ups[] = {
        {"space", &CustomInputs::Pointer_up_upward},
        {"left shift", &CustomInputs::Pointer_up_downward},
        {"q", &CustomInputs::Pointer_up_left},
        {"e", &CustomInputs::Pointer_up_right}};
    // Only the frame in which a key goes down or up counts, so an idle keyboard does not overwrite
    // a button held on the screen.
    for (const auto& [key, press] : downs)
        if (engine::Input::get_key_down(key)) (this->*press)();
    // Releases come after presses, so a key pressed and let go within one frame ends at 0.
    for (const auto& [key, release] : ups)
        if (engine::Input::get_key_up(key)) (this->*release)();
}

ENGINE_COMPONENT(CustomInputs, "CustomInputs") {
    t.field("joystick1", &CustomInputs::joystick1)
        .doc("on-screen stick that moves the flying form over the ground");
    t.field("droneMovementScript", &CustomInputs::droneMovementScript)
        .doc("flying controller its feeds drive; set at start to the one on this object");
    describe_hold_buttons(t);
}
