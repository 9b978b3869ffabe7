#pragma once
// An enemy unit reduced to what the gameplay controller asks of it: it remembers its target.
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "gameplay/EnemyTarget.h"

class EnemyStandIn : public engine::Behaviour, public EnemyTarget {
  public:
    engine::Ref<engine::SceneObject> target;
    int retargets = 0;

    void check_index(engine::SceneObject* obj) override {
        target = obj;
        ++retargets;
    }
};
