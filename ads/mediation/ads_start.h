#pragma once
// Starts the mediation on demand with consent granted (pair it with start-up mode OnDemad).
#include "engine/core/scene_object.h"

namespace Quillon {

class ads_start : public engine::Behaviour {
  public:
    void start() override;
};

}  // namespace Quillon
