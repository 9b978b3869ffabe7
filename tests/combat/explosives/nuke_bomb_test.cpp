/*
 * Presses and releases the fire button to check that a press spawns one blast, with the launcher's
 * position and rotation, and that holding the button adds none.
 */
#include "combat/explosives/NukeBomb.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "support/world.h"

namespace {

using engine::SceneObject;
using testing_support::World;

TEST(NukeBomb, OneBlastPerPressOfFireAtItsOwnPlace) {
    World world;
    SceneObject& launcher = world.create("Launcher");
    launcher.transform().local_position = {5, 1, -2};
    launcher.transform().set_euler_angles({0, 90, 0});
    auto& bomb = launcher.add_component<NukeBomb>();
    // An empty prefab with its own name, so that blasts can be counted by name without their
    // effects.
    bomb.Blast = world.engine().load_prefab_text("NukeTestBlast", R"({"name": "NukeTestBlast"})").value();
    world.step();
    EXPECT_EQ(world.count_named("NukeTestBlast"), 0);

    engine::Input::set_button("Fire1", true);
    world.step(20);  // held: still one
    EXPECT_EQ(world.count_named("NukeTestBlast"), 1);
    SceneObject* blast = world.find("NukeTestBlast");
    EXPECT_EQ(blast->transform().position(), launcher.transform().position());
    EXPECT_LT(engine::angle_between(blast->transform().rotation(), launcher.transform().rotation()), 0.01f);

    engine::Input::set_button("Fire1", false);
    // The release has to last a frame, or the next press would look like the same one still held.
    world.step();
    engine::Input::set_button("Fire1", true);
    world.step();
    engine::Input::set_button("Fire1", false);
    EXPECT_EQ(world.count_named("NukeTestBlast"), 2);
}

}  // namespace
