// The HUD's feedback: the edge flash when the robot loses health, the hit marker when its shot lands on
// an enemy, the health bar's colour and the missile button's reload fill.
#include <gtest/gtest.h>

#include "combat/enemies/AI_Contoller.h"
#include "combat/weapon/GunFire.h"
#include "combat/weapon/OnPlayerProjectileHit.h"
#include "engine/physics/box_collider.h"
#include "gameplay/HudFeedback.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {

// The least a HudFeedback needs: one weapon with its bar and missile button, a flash and a marker.
// The pointers lead to objects that the world owns and are valid as long as it is.
struct Hud {
    World world;
    GunFire* gun = nullptr;
    Image* bar = nullptr;
    Image* flash = nullptr;
    Image* marker = nullptr;
    Button* missile = nullptr;
    Image* reload = nullptr;
    HudFeedback* hud = nullptr;

    Hud() {
        SceneObject& form = world.create("Form");
        gun = &form.add_component<GunFire>();
        bar = &world.add<Image>("Health");
        gun->Health_Bar = bar;
        missile = &world.add<Button>("Missile");
        // The HUD is never handed the bar, the button or this reload image; it has to reach them
        // through the weapon, the image being the button's child.
        SceneObject& cool = world.create("Cooldown", &missile->object());
        reload = &cool.add_component<Image>();
        gun->Mesile_Buton = missile;
        flash = &world.add<Image>("Flash");
        marker = &world.add<Image>("Marker");
        SceneObject& canvas = world.create("HUD");
        // The canvas is off while the component is added, so its fields are filled before it wakes
        // on activation. The two frames after that let it start and take in the weapon's health
        // before a test changes it.
        canvas.set_active(false);
        hud = &canvas.add_component<HudFeedback>();
        hud->weapons = {Ref<GunFire>(gun)};
        hud->damage_flash = flash;
        hud->hit_marker = marker;
        canvas.set_active(true);
        world.step(2);
    }
};

}  // namespace

TEST(HudFeedback, LosingHealthFlashesTheEdgesAndTheFlashFades) {
    Hud h;
    EXPECT_EQ(h.flash->color.a, 0.0f);
    // Only the drop from the health seen in earlier frames tells the HUD of a hit; nothing calls
    // it.
    h.gun->health -= 10;
    h.world.step();
    EXPECT_GT(h.flash->color.a, 0.3f) << "faint: the damage marker shows where it came from";
    EXPECT_LT(h.flash->color.a, 0.5f);
    h.world.step_seconds(1.0);
    EXPECT_EQ(h.flash->color.a, 0.0f);
    // Healing is no hit.
    h.gun->health += 30;
    h.world.step();
    EXPECT_EQ(h.flash->color.a, 0.0f);
}

TEST(HudFeedback, AShotLandingOnAnEnemyShowsTheMarker) {
    Hud h;
    SceneObject& enemy = h.world.create("Enemy");
    // The hit below carries only the collider, so what marks its object as an enemy, the tag and
    // the AI component, has to sit beside it.
    enemy.set_tag("Enemy");
    auto& collider = enemy.add_component<BoxCollider>();
    enemy.add_component<AI_Contoller>();
    SceneObject& shot = h.world.create("Shot");
    auto& effect = shot.add_component<platform::ProjectileEffect>();
    RaycastHit hit;
    hit.collider = &collider;
    // Called directly, as no projectile flies here. It is not given the HUD, yet the marker has to
    // show by the next frame.
    OnPlayerProjectileHit(effect, hit);
    h.world.step();
    EXPECT_GT(h.marker->color.a, 0.5f);
    h.world.step_seconds(0.5);
    EXPECT_EQ(h.marker->color.a, 0.0f);
    // A shot that flew into nothing is no hit.
    OnPlayerProjectileHit(effect, std::nullopt);
    // The first marker has faded to 0 by now, so anything visible here would come from the miss.
    h.world.step();
    EXPECT_EQ(h.marker->color.a, 0.0f);
}

// The colour is a function of the health fraction, 1 for full and 0 for none. The checks compare
// channels with each other, so shades may be tuned while the order of hues holds.
TEST(HudFeedback, HealthColourRunsFromBlueThroughOrangeToRed) {
    const Color full = HudFeedback::health_color(1), half = HudFeedback::health_color(0.5f),
                low = HudFeedback::health_color(0);
    EXPECT_GT(full.b, full.r);  // blue
    EXPECT_GT(half.r, half.b);  // orange
    EXPECT_GT(half.g, low.g);   // red has the least green
    EXPECT_NEAR(low.r, 1.0f, 1e-5f);
    Hud h;
    // Low enough that the bar, coloured by the HUD in its next frame, has more red than blue.
    h.gun->health = 20;
    h.world.step();
    EXPECT_GT(h.bar->color.r, h.bar->color.b);
}

TEST(HudFeedback, TheMissileButtonFillsBackDuringTheReload) {
    Hud h;
    // The reload is read off the button: switching it off by hand starts the fill at full.
    h.missile->interactable = false;  // just fired
    h.world.step();
    EXPECT_GT(h.reload->fill_amount, 0.9f);
    h.world.step_seconds(2.5);
    // Half is left after 2.5 s, so a whole reload takes 5 s; the tolerance of 0.05 allows a
    // quarter of a second.
    EXPECT_NEAR(h.reload->fill_amount, 0.5f, 0.05f);
    // A usable button ends the fill at once, here from about half, without waiting for the rest of
    // the time.
    h.missile->interactable = true;
    h.world.step();
    EXPECT_EQ(h.reload->fill_amount, 0.0f);
}
