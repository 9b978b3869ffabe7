#pragma once
// Keeps the enemy's floating health bar (a WorldBar on the same object) at its share of the health
// it started with.
#include "engine/engine.h"

class EnemyHealthBar : public engine::Behaviour {
  public:
    void start() override;
    void update() override;

  private:
    float full_ = 0;
};
