#pragma once
// A headless level with a running gameplay controller, and player forms that carry a weapon and a
// collider, for the kits and portals to be touched by.
#include <string>

#include "combat/weapon/GunFire.h"
#include "engine/physics/sphere_collider.h"
#include "gameplay/GamePlayManager.h"
#include "support/world.h"

namespace pickups_test {

struct Level {
    testing_support::World world;
    GamePlayManager* gm = nullptr;

    Level() {
        gm = &world.add<GamePlayManager>("GamePlayManager");
        world.step();
    }

    // An object with a sphere collider of radius 0.5 at `at`.
    engine::SceneObject& body(const std::string& name, const std::string& tag, const engine::Vec3& at) {
        engine::SceneObject& o = world.create(name);
        o.set_tag(tag);
        o.transform().set_position(at);
        o.add_component<engine::SphereCollider>().radius = 0.5f;
        return o;
    }

    // A player form: tagged "Player", with its weapon and health bar.
    GunFire& form(const std::string& name, const engine::Vec3& at) {
        engine::SceneObject& o = body(name, "Player", at);
        GunFire& gun = o.add_component<GunFire>();
        gun.Health_Bar =
            engine::Ref<engine::Image>(&world.create(name + " Bar").add_component<engine::Image>());
        return gun;
    }

    // A trigger sphere of radius 1 carrying T.
    template <class T>
    T& trigger(const std::string& name, const engine::Vec3& at, engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = world.create(name, parent);
        o.transform().set_position(at);
        auto& s = o.add_component<engine::SphereCollider>();
        s.radius = 1;
        s.is_trigger = true;
        return o.add_component<T>();
    }
};

}  // namespace pickups_test
