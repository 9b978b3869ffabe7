#pragma once
// The gun, missile launcher, health store and health bar of one player form (and of a flying enemy,
// whose Drone_AI holds its fire button).
//
// Damage per strike is a field of each projectile template: gun shots deal 18 (the effect's default);
// the player's missile template ("PlayerMissile") deals 60, so a missile stays the stronger weapon.
#include <memory>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/engine.h"
#include "engine/ui/ui.h"
#include "gameplay/WeaponActivation.h"

class AI_Contoller;
// Marks a firing loop as running for as long as its routine lives, however it ends.
struct FireLoopMark {
    bool& flag;
    explicit FireLoopMark(bool& f) : flag(f) { flag = true; }
    ~FireLoopMark() { flag = false; }
    FireLoopMark(const FireLoopMark&) = delete;
    FireLoopMark& operator=(const FireLoopMark&) = delete;
};

class GunFire : public engine::Behaviour, public WeaponActivation {
  public:
    bool is_dron = false;
    engine::Ref<engine::SceneObject> dr_hm_btn;
    float drn_height = 9;  // the flying form may turn back into the humanoid only below this height
    engine::Ref<engine::SceneObject> Projectile;
    engine::Ref<engine::SceneObject> Mesile;
    engine::Ref<engine::Button> Mesile_Buton;
    float speed = 20;  // fire rate only; the shots fly at their own speed
    engine::Ref<engine::Transform> pos1, pos2, pos3;
    engine::Ref<engine::Transform> Mesile_Pos1, Mesile_Pose2;
    float health = 100;
    // What the robot being played adds (the game sets these on the player's forms; the defaults change
    // nothing): the share of each hit it shrugs off, the factor on its shots' and missiles' damage, and
    // the volleys one press of the missile button launches (one missile from each launcher a volley).
    float armour = 0;
    float damage_scale = 1;
    int32_t salvo = 1;
    float EnemyDistance = 50;
    bool isFiring = false;
    bool isMesileFire = false;
    engine::Ref<engine::SceneObject> Temp_Target;
    std::shared_ptr<engine::AudioClip> GunShot_S, mesile_Fire_s;
    engine::Ref<engine::SceneObject> Explosion;
    std::vector<engine::Ref<engine::SceneObject>> Enemies;
    std::vector<float> Cal_Dis;
    engine::Ref<engine::Image> Health_Bar;

    void Pointer_Down();
    void Pointer_Up();
    void Mesile_Pointer_Down();
    // Empties the target list and rebuilds it 0.5 s later (a dying enemy and the portal call it).
    void Check_Enemi();
    // A hit of `damage` lowers health by what the armour lets through.
    void take_hit(float damage);
    // What the weapon does when it starts or its object is activated; the gameplay controller also runs
    // it on the humanoid's weapon when the robot turns back into the humanoid.
    void run_activation_steps() override;

    // An enemy is inside the weapon's trigger volume.
    bool enemy_inside() const { return is_back; }

    void start() override;
    void on_enable() override;
    void update() override;
    void on_trigger_stay(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;

  private:
    engine::Routine Fire();
    engine::Routine Mesile_Fire();
    engine::Routine Rebuild_Enemies();
    void take_enemies();
    // The controller of Enemies[i], looked up once per enemy rather than every frame.
    AI_Contoller* enemy_ai(size_t i);
    void take_shoot_source();
    void aim_projectile(engine::SceneObject* target);
    void aim_missile(engine::SceneObject* target);
    // A copy of a shot or missile template, with the game's hit rule attached once.
    engine::SceneObject* launch(engine::SceneObject* templ, const engine::Transform& at);
    void launch_missile(const engine::Transform& at);

    engine::Ref<engine::AudioSource> AS;
    bool is_back = false;
    engine::RoutineHandle fire_loop_;
    struct EnemyAi {
        const engine::SceneObject* of = nullptr;
        engine::Ref<AI_Contoller> ai;
    };
    std::vector<EnemyAi> enemy_ai_;  // beside Enemies, entry for entry
    bool fire_loop_live_ = false;
};
