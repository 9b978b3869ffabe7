#pragma once
// A story screen (fireball, then the nuclear attack with the light off, then the screen's UI) and/or
// a loading screen that opens the main menu after 2 seconds.
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"

class cut_Scene : public engine::Behaviour {
  public:
    bool is_cut_scen = false;
    bool is_loading = false;
    engine::Ref<engine::SceneObject> fireball;
    engine::Ref<engine::SceneObject> NuclearAttack;
    engine::Ref<engine::SceneObject> DirectionalLight;
    engine::Ref<engine::SceneObject> Canvas;
    float nextLevelTime = 0;  // seconds between the nuclear attack and the UI
    engine::Ref<engine::SceneObject> loading_panel;

    void start() override;
    void Next_Level();

  private:
    engine::Routine story();
};
