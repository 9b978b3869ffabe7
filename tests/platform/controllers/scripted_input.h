#pragma once
// Scripted input is process-wide; every test starts and ends with nothing held.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "support/world.h"

namespace controllers_test {

inline void release_all_input() {
    using engine::Input;
    Input::set_axis("Horizontal", 0);
    Input::set_axis("Vertical", 0);
    for (const char* k : {"space", "left shift", "w", "a", "s", "d", "q", "e"}) Input::set_key(k, false);
    Input::set_pointer({0, 0}, false);
}

class ControllerTest : public ::testing::Test {
  protected:
    void SetUp() override { release_all_input(); }
    void TearDown() override { release_all_input(); }
    testing_support::World world;
};

// Yaw in degrees in [0, 360).
inline float yaw_of(const engine::Transform& t) {
    return t.euler_angles().y;
}

}  // namespace controllers_test
