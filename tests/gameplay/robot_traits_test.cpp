// The robot bought in the garage fights differently in every form of the shipped level: it takes less
// from an enemy shot, its shots and missiles hit harder, or one press of MISSILE launches more missiles.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "combat/weapon/GunFire.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/RobotSelection.h"
#include "platform/projectile/projectile_effect.h"
#include "support/world.h"

namespace {

using Form = GamePlayManager::first_start_player;

struct RobotCase {
    int robot;
    float health_after_shot;  // an enemy shot of 10 into a form at 100
    float shot_damage;        // a gun shot deals 18 from robot 0
    float missile_damage;     // a missile 60
    int missiles;             // launched by one press (every form has one launcher)
};

class RobotTraits : public ::testing::TestWithParam<RobotCase> {
  protected:
    void load(Form form) {
        world = std::make_unique<testing_support::World>();
        engine::Prefs& p = world->prefs();
        p.set_int("FirstTime", 1);
        const int prices[] = {0, 1500, 2500, 3500, 5000};
        for (int n = 1; n < robots::kCount; ++n)
            p.set_int(robots::price_key(n), n == GetParam().robot ? 0 : prices[n]);
        p.set_int("SelectedRobot", GetParam().robot);
        p.set_int("Level", 0);
        ASSERT_EQ(world->load_scene("gameplay_new"), "");
        world->step();
        gm = world->engine().find_object_of_type<GamePlayManager>();
        ASSERT_NE(gm, nullptr);
        gm->my_start_player = form;
        gm->start_game();
        world->step_seconds(0.5);
        engine::SceneObject* body = gm->body_out();
        ASSERT_NE(body, nullptr);
        weapon = body->get_component<GunFire>();
        ASSERT_NE(weapon, nullptr);
    }
    // The copies of a prefab in flight.
    std::vector<platform::ProjectileEffect*> in_flight(const std::string& prefab) {
        std::vector<platform::ProjectileEffect*> out;
        world->engine().visit_objects([&](engine::SceneObject& o) {
            if (o.name == prefab && o.active_in_hierarchy() && !o.is_asset())
                if (auto* effect = o.get_component<platform::ProjectileEffect>()) out.push_back(effect);
            return true;
        });
        return out;
    }

    std::unique_ptr<testing_support::World> world;
    GamePlayManager* gm = nullptr;
    GunFire* weapon = nullptr;
};

TEST_P(RobotTraits, AnEnemyShotTakesWhatTheArmourLetsThrough) {
    for (Form form : {Form::shooter, Form::car_rebort, Form::Drown}) {
        SCOPED_TRACE(static_cast<int>(form));
        ASSERT_NO_FATAL_FAILURE(load(form));
        const auto templ = world->engine().load_prefab("ShotEnemy");
        ASSERT_TRUE(templ) << templ.message();
        weapon->health = 100;
        // The game's own enemy shot, fired at the form from two metres in front.
        const engine::Transform& at = weapon->transform();
        const engine::Vec3 target = at.position() + engine::Vec3{0, 0.5f, 0};
        const engine::Vec3 from = target + at.forward() * 2.0f;
        engine::SceneObject* shot = world->engine().instantiate(**templ, from, engine::kIdentity);
        shot->get_component<engine::Rigidbody>()->set_velocity((target - from) * 20.0f);
        world->step_seconds(0.3);
        EXPECT_NEAR(weapon->health, GetParam().health_after_shot, 1e-3f);
    }
}

TEST_P(RobotTraits, ShotsAndMissilesHitAsHardAsTheRobotAndOnePressLaunchesItsSalvo) {
    ASSERT_NO_FATAL_FAILURE(load(Form::car_rebort));
    weapon->Pointer_Down();
    world->step();
    weapon->Pointer_Up();
    const auto shots = in_flight("PlayerShot");
    ASSERT_FALSE(shots.empty());
    for (auto* s : shots) EXPECT_NEAR(s->damage, GetParam().shot_damage, 1e-3f);

    // Missiles may land and go back to the pool within the salvo; a reused copy gets a new identity.
    std::set<uint64_t> seen;
    auto launches = [&](double seconds) {
        const size_t before = seen.size();
        for (int frame = 0; frame < seconds * 60; ++frame) {
            for (auto* m : in_flight("PlayerMissile")) {
                if (seen.insert(m->object().instance_id()).second) {
                    EXPECT_NEAR(m->damage, GetParam().missile_damage, 1e-3f);
                }
            }
            world->step();
        }
        return static_cast<int>(seen.size() - before);
    };
    weapon->Mesile_Pointer_Down();
    EXPECT_EQ(launches(1), GetParam().missiles);
    // The cooldown holds the next press back whatever the salvo.
    weapon->Mesile_Pointer_Down();
    EXPECT_EQ(launches(1), 0);
}

INSTANTIATE_TEST_SUITE_P(Robots, RobotTraits,
                         ::testing::Values(RobotCase{0, 90, 18, 60, 1}, RobotCase{1, 92.5f, 18, 60, 1},
                                           RobotCase{2, 91, 23.4f, 78, 1}, RobotCase{3, 91.5f, 20.7f, 69, 3},
                                           RobotCase{4, 93, 24.3f, 81, 2}),
                         [](const auto& info) { return std::string(robots::name(info.param.robot)); });

}  // namespace
