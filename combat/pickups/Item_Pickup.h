#pragma once
// The health kit: the first player form to touch it is healed to full, the pick-up is counted and the
// kit is removed.
#include "engine/engine.h"

class Item_Pickup : public engine::Behaviour {
  public:
    void on_trigger_enter(engine::Collider& other) override;

  private:
    // Several contacts can arrive before the removal at the end of the frame; only the first counts.
    bool taken_ = false;
};
