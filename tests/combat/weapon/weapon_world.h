#pragma once
// A headless level for one weapon: its aim point, shot and missile templates that stay where they are
// made, a shared shot-sound source, and enemy units with a walk animation whose own AI is switched off.
#include <memory>
#include <string>

#include "combat/enemies/AI_Contoller.h"
#include "combat/weapon/GunFire.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/physics/sphere_collider.h"
#include "platform/projectile/projectile_effect.h"
#include "support/world.h"

namespace weapon_test {

inline std::shared_ptr<engine::AudioClip> clip(const std::string& name) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = name;
    c->asset_path = "test/" + name;
    return c;
}

struct Armory {
    testing_support::World world;
    GunFire* gun = nullptr;
    engine::SceneObject* aim_point = nullptr;
    engine::Ref<engine::SceneObject> shot, missile;

    Armory() {
        world.create("Shoot_Audio_Source").add_component<engine::AudioSource>();
        aim_point = &world.create("Temp_Target");
        aim_point->transform().set_position({0, 0, 1000});
        // Speed 0: copies stay where they were made, so they can be counted.
        const std::string still = R"([{"type": "ProjectileEffect", "fields": {"move_speed": 0}}])";
        shot = world.prefab_text("TestShot", R"({"name": "TestShot", "components": )" + still + "}");
        missile = world.prefab_text("TestMissile", R"({"name": "TestMissile", "components": )" + still + "}");
        engine::SceneObject& body = world.create("Form");
        body.set_tag("Player");
        gun = &body.add_component<GunFire>();
        gun->Projectile = shot;
        gun->Mesile = missile;
        gun->Temp_Target = engine::Ref<engine::SceneObject>(aim_point);
        gun->GunShot_S = clip("gunshot");
        gun->mesile_Fire_s = clip("missile");
    }

    // A muzzle under the form, with a flash child unless `flash` is false.
    engine::Transform* muzzle(const std::string& name, bool flash = true) {
        engine::SceneObject& m = world.create(name, &gun->object());
        if (flash) world.create(name + " Flash", &m).set_active(false);
        return &m.transform();
    }

    // A walking robot tagged "Enemy" at `at`; its animator starts at speed 0.5 so a touch shows.
    AI_Contoller& enemy(const std::string& name, const engine::Vec3& at) {
        engine::SceneObject& o = world.create(name);
        o.set_tag("Enemy");
        o.transform().set_position(at);
        o.add_component<engine::Animator>().speed = 0.5f;
        AI_Contoller& ai = o.add_component<AI_Contoller>();
        ai.AssignEnemy = AI_Contoller::AssigningEnemy::normal_rebort;
        ai.set_enabled(false);  // the weapon alone drives it here
        return ai;
    }

    static engine::SceneObject* aim_of(const engine::Ref<engine::SceneObject>& templ) {
        return templ->get_component<platform::ProjectileEffect>()->target.get();
    }

    // Copies of a template made so far that still exist.
    int copies(const std::string& name) {
        int n = 0;
        world.engine().visit_objects([&](engine::SceneObject& o) {
            if (o.name == name && !o.is_asset()) ++n;
            return true;
        });
        return n;
    }

    int sounds(const std::string& clip_name) {
        int n = 0;
        for (const auto& e : engine::AudioRecorder::of(world.engine()).events())
            if (e.kind == engine::AudioEvent::Kind::one_shot && e.clip == "test/" + clip_name) ++n;
        return n;
    }
};

}  // namespace weapon_test
