/*
 * Compares each weapon's health and the count of player hits with the previous frame's values and
 * turns the changes into two fading overlays; it also tints the health bars and runs the missile
 * buttons' cooldown images. start() records the first values, so nothing that happened earlier
 * sets an overlay off. In update() an event sets flash_ or marker_ to 1, the level is drawn as
 * alpha, and elapsed time then drains it to 0.
 */
#include "gameplay/HudFeedback.h"

#include <algorithm>

#include "combat/weapon/OnPlayerProjectileHit.h"

using engine::Color;

namespace {

Color lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void set_alpha(engine::Image* image, float a) {
    if (!image) return;
    image->color.a = std::clamp(a, 0.0f, 1.0f);
}

}  // namespace

// The two halves meet at orange: a fill of 0.75 is halfway from orange to blue, 0.25 halfway from
// red to orange.
Color HudFeedback::health_color(float fill) {
    const Color blue{0.184f, 0.482f, 1.0f, 1}, orange{1.0f, 0.478f, 0.102f, 1}, red{1.0f, 0.188f, 0.251f, 1};
    fill = std::clamp(fill, 0.0f, 1.0f);
    return fill > 0.5f ? lerp(orange, blue, (fill - 0.5f) * 2) : lerp(red, orange, fill * 2);
}

void HudFeedback::start() {
    last_health_.clear();
    for (const auto& w : weapons) last_health_.push_back(w ? w->health : 0);
    cooldown_started_.assign(weapons.size(), -1);
    last_hits_ = player_hits_on_enemies();
    set_alpha(damage_flash.get(), 0);
    set_alpha(hit_marker.get(), 0);
}

void HudFeedback::update() {
    // Unscaled time keeps the fades and the cooldown at their real length when the game's time
    // scale changes.
    const float dt = engine().clock().unscaled_delta;
    const float now = static_cast<float>(engine().clock().unscaled_time);
    // A weapon added since start() gets a last health of 0, so its first reading is not taken for
    // a loss.
    last_health_.resize(weapons.size(), 0);
    cooldown_started_.resize(weapons.size(), -1);
    for (size_t i = 0; i < weapons.size(); ++i) {
        GunFire* w = weapons[i].get();
        if (!w) continue;
        if (w->object().active_in_hierarchy() && w->health < last_health_[i] - 0.01f) flash_ = 1;
        // Recorded for hidden forms too, so health lost while a form was inactive causes no flash
        // when it comes out.
        last_health_[i] = w->health;
        if (engine::Image* bar = w->Health_Bar.get()) bar->color = health_color(w->health / 100);
        if (engine::Button* b = w->Mesile_Buton.get()) {
            // The button's "Cooldown" child fills back up while the launcher reloads.
            if (!b->interactable && cooldown_started_[i] < 0) cooldown_started_[i] = now;
            // -1 means no cooldown is running; the start is the first frame on which the button is
            // seen disabled.
            if (b->interactable) cooldown_started_[i] = -1;
            if (engine::Transform* c = b->transform().find("Cooldown"))
                if (auto* img = c->object().get_component<engine::Image>()) {
                    const float t =
                        cooldown_started_[i] < 0
                            ? 1.0f
                            : std::clamp((now - cooldown_started_[i]) / missile_cooldown, 0.0f, 1.0f);
                    // The amount runs down: with a missile_cooldown of 4, one second in gives t =
                    // 0.25 and an amount of 0.75.
                    img->fill_amount = 1 - t;
                }
        }
    }
    const long hits = player_hits_on_enemies();
    if (hits != last_hits_) marker_ = 1;
    last_hits_ = hits;
    // Faint: the damage marker says where the hit came from; the flash only says that it came.
    set_alpha(damage_flash.get(), flash_ * 0.35f);
    set_alpha(hit_marker.get(), marker_);
    // Drained after drawing, so a new event shows at full strength for one frame.
    flash_ = std::max(0.0f, flash_ - dt / flash_seconds);
    marker_ = std::max(0.0f, marker_ - dt / marker_seconds);
}

ENGINE_COMPONENT(HudFeedback, "HudFeedback") {
    t.field("weapons", &HudFeedback::weapons)
        .doc("the three forms' weapons whose health and missiles it shows");
    t.field("damage_flash", &HudFeedback::damage_flash)
        .doc("image at the screen's edges that flashes red when the robot is hit");
    t.field("hit_marker", &HudFeedback::hit_marker)
        .doc("image at the centre shown when one of the robot's shots lands");
    // Must not be zero, because update() divides the frame time by it.
    t.field("flash_seconds", &HudFeedback::flash_seconds)
        .doc("seconds the damage flash takes to fade")
        .min(0)
        .nonzero();
    t.field("marker_seconds", &HudFeedback::marker_seconds)
        .doc("seconds the hit marker takes to fade")
        .min(0)
        .nonzero();
    t.field("missile_cooldown", &HudFeedback::missile_cooldown)
        .doc("seconds a missile button takes to fill again, as the weapon waits");
}
