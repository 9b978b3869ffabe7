/*
 * Runs a player form's weapon: it picks a target, fires shots and missiles, and tracks health.
 * update() measures the distance to each listed enemy and writes the chosen aim into the
 * projectile template, while launch() makes the pooled copies. Firing and missile volleys run as
 * routines started by the button methods, with isFiring and isMesileFire as their shared state.
 * Enemies and Cal_Dis are parallel lists, so code that changes one must keep the other in step or
 * check both lengths.
 */
#include "combat/weapon/GunFire.h"

#include <algorithm>

#include "combat/enemies/AI_Contoller.h"
#include "combat/enemies/ArrayUtil.h"
#include "combat/weapon/OnPlayerProjectileHit.h"
#include "engine/core/object_pool.h"
#include "engine/physics/collider.h"
#include "gameplay/GamePlayManager.h"
#include "platform/projectile/projectile_effect.h"

using engine::Ref;
using engine::SceneObject;

void GunFire::start() {
    run_activation_steps();
}

void GunFire::on_enable() {
    // start() runs the same steps on a fresh object; on_enable() covers every later activation.
    if (started()) run_activation_steps();
}

// Check_Enemi() empties the list and schedules a rebuild; take_enemies() then fills it at once, so
// there are targets during that half second. The order matters, since the reverse would leave the
// list empty until the rebuild.
void GunFire::run_activation_steps() {
    if (is_dron) drn_height = 9;
    Check_Enemi();
    take_enemies();
    aim_projectile(Temp_Target.get());
    // The missile template is otherwise aimed only after a launch: one that comes without an aim
    // would send the level's first missile nowhere.
    if (SceneObject* m = Mesile.get())
        if (auto* effect = m->get_component<platform::ProjectileEffect>(); effect && !effect->target)
            aim_missile(Temp_Target.get());
}

void GunFire::update() {
    if (health <= 0) {
        object().set_active(false);
        if (SceneObject* boom = Explosion.get())
            engine().instantiate(*boom, transform().position(), engine::kIdentity);
        if (GamePlayManager* gm = GamePlayManager::GM.get()) gm->Level_Fail();
        // Lifts health off zero so that a later activation does not enter this branch again and
        // fail the level a second time.
        health = 1;
        return;
    }

    const engine::Vec3 here = transform().position();
    for (size_t i = 0; i < Enemies.size() && i < Cal_Dis.size(); ++i)
        if (SceneObject* e = Enemies[i].get()) Cal_Dis[i] = engine::distance(here, e->transform().position());

    const int a = ArrayUtil::GetIndexOfLowestValue(Cal_Dis);
    // The list can be shorter than the distances while a rebuild is pending, or all NaN.
    if (!Enemies.empty() && a >= 0 && static_cast<size_t>(a) < Enemies.size()) {
        const float nearest = Cal_Dis[a];
        // The nearest enemy decides for the whole group. With the default range of 50, a nearest
        // distance of 15 calls stop_enemy() on every listed controller, 35 calls Set_AnimTrigger()
        // on them instead, and 60 only turns the aim to Temp_Target. At exactly 50 neither branch
        // runs and the last aim stays.
        if (nearest < EnemyDistance) {
            const bool close = nearest < 20;
            for (size_t i = 0; i < Enemies.size(); ++i)
                if (AI_Contoller* ai = enemy_ai(i)) close ? ai->stop_enemy() : ai->Set_AnimTrigger();
            // While an enemy is inside the trigger volume, the aim goes to Temp_Target rather than
            // to the nearest enemy.
            aim_projectile(is_back ? Temp_Target.get() : Enemies[a].get());
        }
        if (nearest > EnemyDistance) aim_projectile(Temp_Target.get());
    }

    if (is_dron)
        if (SceneObject* btn = dr_hm_btn.get())
            if (auto* b = btn->get_component<engine::Button>()) b->interactable = here.y < drn_height;

    // The bar takes a fraction of 100, so 75 health fills 0.75 of it.
    if (Health_Bar) Health_Bar->fill_amount = health / 100;
}

void GunFire::Check_Enemi() {
    for (auto& e : Enemies) e.reset();
    Enemies.clear();
    std::fill(Cal_Dis.begin(), Cal_Dis.end(), 0.0f);
    // An inactive object starts no rebuild; run_activation_steps() fills the list when it is next
    // activated.
    if (object().active_in_hierarchy()) start_routine(Rebuild_Enemies());
}

engine::Routine GunFire::Rebuild_Enemies() {
    co_await engine::seconds(0.5f);
    take_enemies();
}

void GunFire::take_enemies() {
    Enemies.clear();
    for (SceneObject* e : engine().find_all_with_tag("Enemy")) Enemies.emplace_back(e);
    // Sizes the distances to match the new list, entry for entry; update() fills in the real
    // values.
    Cal_Dis.assign(Enemies.size(), 0.0f);
}

// The list may also be set as a field or copied, so each entry is checked against the object it was
// looked up for.
AI_Contoller* GunFire::enemy_ai(size_t i) {
    SceneObject* o = Enemies[i].get();
    if (!o) return nullptr;
    if (enemy_ai_.size() <= i) enemy_ai_.resize(Enemies.size());
    EnemyAi& e = enemy_ai_[i];
    // A rebuild can put another enemy at the same index, so the entry is looked up again when its
    // object differs or its controller reference is empty. The caller must pass an index within
    // Enemies.
    if (e.of != o || !e.ai) e = {o, engine::Ref<AI_Contoller>(o->get_component<AI_Contoller>())};
    return e.ai.get();
}

void GunFire::Pointer_Down() {
    // Set before the routine starts, because Fire() tests it at the top of its loop.
    isFiring = true;
    // A second press while the loop runs (the fire key held and the button touched, or two fingers)
    // joins it: a second loop would outlive the one release that stops a loop.
    if (fire_loop_live_) return;
    if (object().active_in_hierarchy()) fire_loop_ = start_routine(Fire());
}

void GunFire::Pointer_Up() {
    // Ends the loop even in the middle of a wait; clearing isFiring alone would leave it alive
    // until its next test, and a quick new press would join it.
    stop_routine(fire_loop_);
    fire_loop_ = {};
    isFiring = false;
}

void GunFire::Mesile_Pointer_Down() {
    // isMesileFire covers both the volleys and the cooldown, so presses during either are ignored,
    // including those that do not come through the on-screen button.
    if (isMesileFire || !object().active_in_hierarchy()) return;
    start_routine(Mesile_Fire());
    isMesileFire = true;
    if (Mesile_Buton) Mesile_Buton->interactable = false;
}

engine::Routine GunFire::Fire() {
    const FireLoopMark live(fire_loop_live_);
    while (isFiring) {
        take_shoot_source();
        if (pos1) {
            launch(Projectile.get(), *pos1);
            if (auto* flash = pos1->child(0)) flash->object().set_active(true);
            if (AS && GunShot_S) AS->play_one_shot(GunShot_S, 1);
        }
        if (pos2) {
            launch(Projectile.get(), *pos2);
            if (auto* flash = pos2->child(0)) flash->object().set_active(true);
        }
        if (pos3) launch(Projectile.get(), *pos3);
        // Sets the fire rate. At speed 20 the flash stays on for 0.125 s and the pause after it
        // lasts 0.5 s, so each muzzle fires every 0.625 s. A higher speed shortens both waits.
        co_await engine::seconds(10 / speed * 0.25f);
        if (pos1)
            if (auto* flash = pos1->child(0)) flash->object().set_active(false);
        if (pos2)
            if (auto* flash = pos2->child(0)) flash->object().set_active(false);
        co_await engine::seconds(10 / speed);
    }
}

engine::Routine GunFire::Mesile_Fire() {
    take_shoot_source();
    // One missile from each launcher per volley; the volleys past the first follow a moment apart.
    for (int32_t volley = 0; volley < salvo; ++volley) {
        if (volley > 0) co_await engine::seconds(0.2f);
        if (Mesile_Pos1) {
            launch_missile(*Mesile_Pos1);
            if (AS && mesile_Fire_s) AS->play_one_shot(mesile_Fire_s, 1);
        }
        if (Mesile_Pose2) launch_missile(*Mesile_Pose2);
    }
    // The cooldown counts from the last volley: a salvo of 3 takes 0.4 s to launch, so the button
    // returns about 5.4 s after the press. A salvo of 0 launches nothing but still waits 5 s.
    co_await engine::seconds(5);
    if (Mesile_Buton) Mesile_Buton->interactable = true;
    isMesileFire = false;
}

void GunFire::launch_missile(const engine::Transform& at) {
    launch(Mesile.get(), at);
    // Aims the template after the copy is made, so this sets up the next missile and not the one
    // just launched.
    aim_missile(Temp_Target.get());
}

void GunFire::take_hit(float damage) {
    // Armour of 0.25 turns a hit of 18 into 13.5. The clamp lets at least a tenth of a hit
    // through, whatever the field holds. Death is not handled here: update() notices health at or
    // below 0.
    health -= damage * (1 - std::clamp(armour, 0.0f, 0.9f));
}

void GunFire::take_shoot_source() {
    // Keeps the source once found. Until then each firing cycle searches again, so a source that
    // appears later is still picked up.
    if (AS) return;
    if (SceneObject* src = engine().find("Shoot_Audio_Source"))
        AS = src->get_component<engine::AudioSource>();
}

namespace {

// Writes to the effect on the template itself, not to copies in flight. A template that is unset
// or has no ProjectileEffect is left alone.
void set_target(const Ref<SceneObject>& templ, SceneObject* target) {
    if (SceneObject* t = templ.get())
        if (auto* effect = t->get_component<platform::ProjectileEffect>())
            effect->target = Ref<SceneObject>(target);
}

}  // namespace

void GunFire::aim_projectile(SceneObject* target) {
    set_target(Projectile, target);
}

void GunFire::aim_missile(SceneObject* target) {
    set_target(Mesile, target);
}

SceneObject* GunFire::launch(SceneObject* templ, const engine::Transform& at) {
    if (!templ) return nullptr;
    SceneObject* copy = engine::ObjectPool::of(engine()).instantiate(*templ, at.position(), at.rotation());
    // Listeners are not copied with the template, so each copy gets the hit rule exactly once.
    if (auto* effect = copy->get_component<platform::ProjectileEffect>()) {
        effect->add_collision_listener(&OnPlayerProjectileHit);
        // From the template each time: a pooled copy keeps the damage it was last given.
        if (const auto* own = templ->get_component<platform::ProjectileEffect>())
            effect->damage = own->damage * damage_scale;
    }
    return copy;
}

// Stay rather than enter: when one enemy leaves while another is still inside, the next stay call
// sets the flag again.
void GunFire::on_trigger_stay(engine::Collider& other) {
    if (other.object().compare_tag("Enemy")) is_back = true;
}

void GunFire::on_trigger_exit(engine::Collider& other) {
    if (other.object().compare_tag("Enemy")) is_back = false;
}

ENGINE_COMPONENT(GunFire, "GunFire") {
    t.field("is_dron", &GunFire::is_dron).doc("this weapon is the flying form's");
    t.field("dr_hm_btn", &GunFire::dr_hm_btn)
        .doc("the flying form's button back to the humanoid, usable below drn_height");
    t.field("drn_height", &GunFire::drn_height)
        .doc("the flying form may turn back into the humanoid only below this height");
    t.field("Projectile", &GunFire::Projectile).doc("template of its shot");
    t.field("Mesile", &GunFire::Mesile).doc("template of its missile");
    t.field("Mesile_Buton", &GunFire::Mesile_Buton).doc("the missile button, unusable during the cooldown");
    t.field("speed", &GunFire::speed).doc("fire rate only; the shots fly at their own speed");
    t.field("pos1", &GunFire::pos1).doc("muzzle");
    t.field("pos2", &GunFire::pos2).doc("muzzle");
    t.field("pos3", &GunFire::pos3).doc("muzzle");
    t.field("Mesile_Pos1", &GunFire::Mesile_Pos1).doc("missile launcher");
    t.field("Mesile_Pose2", &GunFire::Mesile_Pose2).doc("missile launcher");
    t.field("health", &GunFire::health).doc("the form's health; the level fails at 0");
    t.field("armour", &GunFire::armour)
        .doc("share of each hit's damage the form shrugs off (the robot played sets it)")
        .range(0, 0.9);
    t.field("damage_scale", &GunFire::damage_scale)
        .doc("factor on the damage of its shots and missiles (the robot played sets it)")
        .range(0, 10);
    t.field("salvo", &GunFire::salvo)
        .doc("missiles one press launches (the robot played sets it)")
        .range(0, 8);
    t.field("EnemyDistance", &GunFire::EnemyDistance).doc("targeting range");
    t.field("isFiring", &GunFire::isFiring).doc("the fire button is held; set while playing");
    t.field("isMesileFire", &GunFire::isMesileFire).doc("a missile volley is under way; set while playing");
    t.field("Temp_Target", &GunFire::Temp_Target)
        .doc("point it aims at when no enemy is within EnemyDistance");
    t.field("GunShot_S", &GunFire::GunShot_S).doc("sound of a shot");
    t.field("mesile_Fire_s", &GunFire::mesile_Fire_s).doc("sound of a missile");
    t.field("Explosion", &GunFire::Explosion).doc("template of the form's explosion at 0 health");
    t.field("Enemies", &GunFire::Enemies).doc("the targets, rebuilt from the objects tagged \"Enemy\"");
    t.field("Cal_Dis", &GunFire::Cal_Dis).doc("distance to each of Enemies, worked out while firing");
    t.field("Health_Bar", &GunFire::Health_Bar).doc("the form's health bar (may be empty)");
    t.method("Pointer_Down", &GunFire::Pointer_Down);
    t.method("Pointer_Up", &GunFire::Pointer_Up);
    t.method("Mesile_Pointer_Down", &GunFire::Mesile_Pointer_Down);
    t.method("Check_Enemi", &GunFire::Check_Enemi);
}
