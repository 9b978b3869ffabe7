#pragma once
// What the gameplay controller needs of an enemy unit: being told which body to aim at. Enemy
// controllers implement it; the controller reaches every live one after each change of form.

namespace engine {
class SceneObject;
}

class EnemyTarget {
  public:
    virtual ~EnemyTarget() = default;
    // `obj` is the body of the form that is out; it carries that form's weapon.
    virtual void check_index(engine::SceneObject* obj) = 0;
};
