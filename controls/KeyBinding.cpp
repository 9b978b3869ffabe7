#include "controls/KeyBinding.h"

#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

namespace {

bool pointer_on_ui() {
    auto* ui = engine::Engine::current().find_module<engine::UiSystem>();
    return ui && ui->receiver(engine::Input::pointer_position()) != nullptr;
}

}  // namespace

void KeyBinding::start() {
    if (!label || action.empty()) return;
    if (!have_base_) {
        base_text_ = label->text;
        have_base_ = true;
    }
    show_label();
}

// The key shows only while the keyboard (or a controller) is the input in use: a touch hides it.
void KeyBinding::show_label() {
    keys_shown_ = !engine::Input::touch_in_use();
    const std::string key = keys_shown_ ? engine::Input::action_label(action) : "";
    label->text = key.empty() ? base_text_ : base_text_ + "\n[" + key + "]";
}

void KeyBinding::update() {
    if (action.empty()) return;
    if (label && have_base_ && keys_shown_ == engine::Input::touch_in_use()) show_label();
    if (blocked_by && blocked_by->active_in_hierarchy()) {
        if (held_) release();
        return;
    }
    if (engine::Input::get_action_down(action) && !held_) {
        if (engine::Input::action_by_mouse_only(action) && pointer_on_ui()) return;
        // One press reaches one button: a press that resumes the game must not pause it again when the
        // pause button's turn comes later in the same frame.
        if (!engine::Input::claim_action_press(action)) return;
        press();
    } else if (held_ && !engine::Input::get_action(action)) {
        release();
    }
}

void KeyBinding::on_disable() {
    // A hold-button that leaves the screen while its key is down lets go, as a lifted finger would.
    if (held_) release();
}

void KeyBinding::press() {
    held_ = true;
    if (auto* hold = get_component<engine::PointerEvents>()) hold->on_pointer_down();
    if (auto* button = get_component<engine::Button>()) button->click();
}

void KeyBinding::release() {
    held_ = false;
    if (auto* hold = get_component<engine::PointerEvents>()) {
        // The binding's own release: the component may be switching off, so the event is called directly.
        hold->on_up.invoke();
    }
}

ENGINE_COMPONENT(KeyBinding, "KeyBinding") {
    t.field("action", &KeyBinding::action)
        .doc(
            "input map action (\"Fire\", \"Missile\", \"ToCar\", \"Pause\"...) that presses the button on "
            "this object");
    t.field("label", &KeyBinding::label)
        .doc("text that shows the key after the button's own text (optional)");
    t.field("blocked_by", &KeyBinding::blocked_by)
        .doc("object that, while shown, stops the key pressing the button (optional)");
}
