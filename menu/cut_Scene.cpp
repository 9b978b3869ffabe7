/*
 * Runs a timed story, a loading screen or both, as the two flags choose. The story switches scene
 * objects in a routine, while the loading screen shows its panel and later calls Next_Level().
 */
#include "menu/cut_Scene.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"

ENGINE_COMPONENT(cut_Scene, "cut_Scene") {
    t.field("is_cut_scen", &cut_Scene::is_cut_scen);
    t.field("is_loading", &cut_Scene::is_loading);
    t.field("fireball", &cut_Scene::fireball);
    t.field("NuclearAttack", &cut_Scene::NuclearAttack);
    t.field("DirectionalLight", &cut_Scene::DirectionalLight);
    t.field("Canvas", &cut_Scene::Canvas);
    t.field("nextLevelTime", &cut_Scene::nextLevelTime);
    t.field("loading_panel", &cut_Scene::loading_panel);
    t.method("Next_Level", &cut_Scene::Next_Level);
}

namespace {

void set_active(const engine::Ref<engine::SceneObject>& o, bool active) {
    if (o) o->set_active(active);
}

}  // namespace

void cut_Scene::start() {
    // With both flags set, the main menu is requested after 2 seconds, before the story's first
    // wait of 5 seconds ends.
    if (is_cut_scen) start_routine(story());
    if (is_loading) {
        set_active(loading_panel, true);
        invoke("Next_Level", 2.0f);
    }
}

engine::Routine cut_Scene::story() {
    set_active(fireball, true);
    co_await engine::seconds(5.0f);
    set_active(NuclearAttack, true);
    set_active(DirectionalLight, false);
    // With nextLevelTime at 3, the UI appears 8 seconds after the fireball.
    co_await engine::seconds(nextLevelTime);
    set_active(Canvas, true);
}

void cut_Scene::Next_Level() {
    engine().load_scene("MainMenu");
}
