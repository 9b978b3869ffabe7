#pragma once
// The enemy shot: lives for a while, and on its first contact sparks, vanishes and hurts the player's
// form it struck.
#include <string>

#include "engine/engine.h"

class Auto_Destroy : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> spark;
    std::string PlayerTag;
    float Distroy_Time = 1.5f;
    float Demag = 0;

    void start() override;
    void on_collision_enter(const engine::Collision& collision) override;
    // A copy handed out again strikes again, once.
    void rearm() { struck_ = false; }

  private:
    // Several contacts can arrive before the removal takes effect; only the first one counts.
    bool struck_ = false;
};
