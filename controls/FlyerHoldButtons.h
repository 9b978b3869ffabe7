#pragma once
// The flying form's four hold-buttons (climb, sink, left, right) as the touch steering components share
// them: a press sets the controller's feed to 1 and the release back to 0. What left and right feed
// (turning, or sliding sideways) is each component's own.
#include <string>

#include "engine/engine.h"
#include "platform/controllers/flyer_controller.h"

class FlyerHoldButtons : public engine::Behaviour {
  public:
    using Feed = float platform::FlyerController::*;

    engine::Ref<platform::FlyerController> droneMovementScript;  // the one on this object, at start

    void Pointer_down_upward() { feed(&platform::FlyerController::upward, 1); }
    void Pointer_up_upward() { feed(&platform::FlyerController::upward, 0); }
    void Pointer_down_downward() { feed(&platform::FlyerController::downward, 1); }
    void Pointer_up_downward() { feed(&platform::FlyerController::downward, 0); }
    void Pointer_down_left() { feed(left_, 1); }
    void Pointer_up_left() { feed(left_, 0); }
    void Pointer_down_right() { feed(right_, 1); }
    void Pointer_up_right() { feed(right_, 0); }

  protected:
    FlyerHoldButtons(Feed left, Feed right) : left_(left), right_(right) {}
    // At start: the controller on this object, or a logged line naming `who` when there is none.
    void find_controller(const std::string& who);

  private:
    void feed(Feed which, float value) {
        if (platform::FlyerController* d = droneMovementScript.get()) d->*which = value;
    }

    Feed left_, right_;
};

// The eight methods, in the order the scenes' bindings and the component reference list them.
template <class C>
void describe_hold_buttons(engine::ComponentBuilder<C>& t) {
    t.method("Pointer_down_upward", &FlyerHoldButtons::Pointer_down_upward);
    t.method("Pointer_up_upward", &FlyerHoldButtons::Pointer_up_upward);
    t.method("Pointer_down_downward", &FlyerHoldButtons::Pointer_down_downward);
    t.method("Pointer_up_downward", &FlyerHoldButtons::Pointer_up_downward);
    t.method("Pointer_down_left", &FlyerHoldButtons::Pointer_down_left);
    t.method("Pointer_up_left", &FlyerHoldButtons::Pointer_up_left);
    t.method("Pointer_down_right", &FlyerHoldButtons::Pointer_down_right);
    t.method("Pointer_up_right", &FlyerHoldButtons::Pointer_up_right);
}
