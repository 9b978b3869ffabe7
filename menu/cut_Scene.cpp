/*
 * Runs one or both of two timed sequences when the scene starts, chosen by flags. The story is a
 * routine that switches scene objects on and off between waits, while the loading screen shows its
 * panel and schedules the change to the main menu.
 */
#include "menu/cut_Scene.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"

ENGINE_COMPONENT(cut_Scene, "cut_Scene") {
    t.field("is_cut_scen", &cut_Scene::is_cut_scen)
        .doc("plays the story: fireball, after 5 s the nuclear attack, then the UI");
    t.field("is_loading", &cut_Scene::is_loading)
        .doc("a loading screen: shows loading_panel and opens the main menu after 2 s");
    t.field("fireball", &cut_Scene::fireball).doc("object turned on as the story starts");
    t.field("NuclearAttack", &cut_Scene::NuclearAttack).doc("object turned on 5 s into the story");
    t.field("DirectionalLight", &cut_Scene::DirectionalLight)
        .doc("light object turned off with the nuclear attack");
    t.field("Canvas", &cut_Scene::Canvas).doc("the screen's UI, turned on nextLevelTime after the attack");
    t.field("nextLevelTime", &cut_Scene::nextLevelTime).doc("seconds between the nuclear attack and the UI");
    t.field("loading_panel", &cut_Scene::loading_panel).doc("panel shown on a loading screen");
    t.method("Next_Level", &cut_Scene::Next_Level);
}

namespace {

// An unset reference is skipped, so a scene may leave out objects it does not use.
void set_active(const engine::Ref<engine::SceneObject>& o, bool active) {
    if (o) o->set_active(active);
}

}  // namespace

void cut_Scene::start() {
    if (is_cut_scen) start_routine(story());
    if (is_loading) {
        set_active(loading_panel, true);
        // The method is given by name, so renaming it means changing this string too.
        invoke("Next_Level", 2.0f);
    }
}

// Each co_await hands control back until its time has passed. With nextLevelTime 3 the UI comes on
// 8 s after the start; with 0 there is no added delay after the attack.
engine::Routine cut_Scene::story() {
    set_active(fireball, true);
    co_await engine::seconds(5.0f);
    set_active(NuclearAttack, true);
    set_active(DirectionalLight, false);
    co_await engine::seconds(nextLevelTime);
    set_active(Canvas, true);
}

void cut_Scene::Next_Level() {
    engine().load_scene("MainMenu");
}
