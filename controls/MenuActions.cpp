/*
 * Carries out menu clicks: one component loads a scene or quits, the other answers a click on a
 * locked level button. That click fills in the message and starts a routine that swings the button
 * sideways, puts it back and later clears the text. The click handler and the routine share
 * shaking_, which keeps a second shake from starting during the first.
 */
#include "controls/MenuActions.h"

#include <cmath>

void SceneButton::Open() {
    if (!scene.empty()) engine().load_scene(scene);
}

void SceneButton::Quit() {
    engine::log_message("quit from the menu");
    engine().app().quit();
}

void LockedFeedback::on_pointer_click() {
    auto* button = get_component<engine::Button>();
    if (!button || button->interactable || !is_live()) return;
    if (message)
        message->text = "Level " + std::to_string(level + 1) + " is locked: complete level " +
                        std::to_string(level) + " to open it";
    // A second routine would take the shifted offset as its home and leave the button displaced.
    if (!shaking_) start_routine(Shake());
}

engine::Routine LockedFeedback::Shake() {
    auto* rect = get_component<engine::UIRect>();
    if (!rect) co_return;
    shaking_ = true;
    const engine::Vec2 home = rect->offset;
    const double start = engine::Time::unscaled_time();
    // In real time: the menu's own clock may stand still.
    while (engine::Time::unscaled_time() - start < shake_seconds) {
        const double t = engine::Time::unscaled_time() - start;
        // The swing fades linearly: halfway through shake_seconds its reach is 12 * (1 - 0.5) = 6.
        rect->offset.x = home.x + static_cast<float>(12.0 * std::sin(t * 60.0) * (1.0 - t / shake_seconds));
        co_await engine::next_frame();
    }
    // The loop ends by time, not where the sine is zero, so the exact offset is put back.
    rect->offset = home;
    shaking_ = false;
    co_await engine::realtime_seconds(1.5f);
    if (message) message->text = "";
}

ENGINE_COMPONENT(SceneButton, "SceneButton") {
    t.field("scene", &SceneButton::scene).doc("name of the scene the click opens");
    t.method("Open", &SceneButton::Open);
    t.method("Quit", &SceneButton::Quit);
}

ENGINE_COMPONENT(LockedFeedback, "LockedFeedback") {
    t.field("level", &LockedFeedback::level).doc("the level its button opens");
    t.field("message", &LockedFeedback::message)
        .doc("where the reason a locked level is shown (may be empty)");
    t.field("shake_seconds", &LockedFeedback::shake_seconds).doc("how long a locked button shakes");
}
