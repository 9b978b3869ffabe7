#pragma once
// The player's weapon runs its activation steps when it starts or its object is activated. The
// humanoid's objects stay active while it is hidden, so the gameplay controller repeats the steps
// itself whenever the humanoid comes back out.

class WeaponActivation {
  public:
    virtual ~WeaponActivation() = default;
    virtual void run_activation_steps() = 0;
};
