#pragma once
// Drives the gameplay fixture scene headless: three forms, ten levels (0 to 2 with enemies, 1 a portal
// level), health-kit spots, the read-outs and both end panels.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "enemy_stand_in.h"
#include "engine/anim/animator.h"
#include "gameplay/GamePlayManager.h"
#include "support/world.h"
#include "weapon_stand_in.h"

class GameplayScene : public ::testing::Test {
  protected:
    GameplayScene();

    // Loads the scene with "Level" saved (or absent) and runs its first frame, the start step.
    void load(std::optional<int32_t> saved_level = std::nullopt);
    // The start button, with the start form chosen first.
    void start(GamePlayManager::first_start_player form);

    engine::SceneObject& at(std::string_view path);
    bool active(std::string_view path) { return at(path).active_in_hierarchy(); }
    std::string text(std::string_view path);
    engine::Animator& animator(std::string_view path);
    // The enemies of a level root, whether or not they are active.
    std::vector<EnemyStandIn*> enemies(std::string_view level);
    std::vector<engine::SceneObject*> kits();

    // One enemy of the kind counted by `kind_counter` dies, as the enemies report it.
    void kill(int32_t& kind_counter);
    // Frames until the running transformation has ended; false when it never does.
    bool finish_animation();
    void place(std::string_view path, engine::Vec3 position, float yaw);
    bool humanoid_out();

    testing_support::World world;
    GamePlayManager* gm = nullptr;
};

// Approximate vector equality with a readable failure.
void expect_near(const engine::Vec3& actual, const engine::Vec3& expected, const char* what);
