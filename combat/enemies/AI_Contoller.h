#pragma once
// An enemy unit: patrols its way points on the nav agent, engages the player's current form when it
// comes within range, and on death shatters, explodes and reports the kill to the level.
#include <memory>

#include "engine/audio/audio.h"
#include "engine/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui.h"
#include "gameplay/EnemyTarget.h"

class AI_Contoller : public engine::Behaviour, public EnemyTarget {
  public:
    enum class AssigningEnemy {
        machine_rebort = 0,
        normal_rebort = 1,
        boss_rebort = 2,
        zindel = 3,
        heli = 4
    };
    enum class PlayerCheck { Car_Robot = 0, Drone = 1, shooter = 2 };

    PlayerCheck CheckPlayer = PlayerCheck::Car_Robot;
    float destinationReachedTreshold = 0;
    float PlayerDetectionTreshold = 0;
    engine::Ref<engine::SceneObject> WayPoints;  // its children, in order, are the patrol points
    engine::Ref<engine::NavAgent> AI;
    int Index = 0;
    float distance = 0;
    bool isPlayerDetect = false;
    bool isFiring = false;
    engine::Ref<engine::SceneObject> Player;  // the current form; set only by check_index / Check_Player
    engine::Ref<engine::Transform> Pose1;     // muzzles, either may be empty; first child is the flash
    engine::Ref<engine::Transform> Pose2;
    engine::Ref<engine::Rigidbody> Projectile;
    engine::Ref<engine::AudioSource> AS;
    std::shared_ptr<engine::AudioClip> GunShot_S;
    std::shared_ptr<engine::AudioClip> Explosion_Sound;
    engine::Ref<engine::SceneObject> Explosion;
    engine::Ref<engine::Image> EnergyBar;
    float speed = 0;  // shot speed, and the fire rate: one volley every 12.5 / speed seconds
    float Health = 100;
    AssigningEnemy AssignEnemy = AssigningEnemy::machine_rebort;
    bool isDiead = false;

    // Aims the unit at the form `obj`, which carries that form's weapon.
    void check_index(engine::SceneObject* obj) override;
    // Car_Robot or Drone: aims at the first active weapon in the scene; shooter: nothing.
    void Check_Player();
    void Set_AnimTrigger();
    void stop_enemy();
    void stop_Trigger();

    void start() override;
    void update() override;
    void on_disable() override;

  private:
    void Detect_Player();
    void Check_Destination_Reached();
    void checkEnemyTypeCount();
    void die();
    engine::Routine Firing();
    void stop_firing();
    void shoot_from(engine::Transform& muzzle);
    void walk_animation(float playback_speed);
    void send_agent_to(engine::Transform& point);
    void set_agent_stopped(bool stopped);
    void report_death();
    void shatter_object();

    engine::RoutineHandle firing_;
};
