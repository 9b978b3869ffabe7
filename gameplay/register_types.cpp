/*
 * Enters the game layer's types in the engine's type registry and lets two of them be reused
 * through the object pool. The layer check comes first, so a refused call changes neither the
 * registry nor the pool. Components keep the description of their fields beside their own code, as
 * RobotWardrobe and Tutorial do with ENGINE_COMPONENT, and have one line each in this list. A new
 * component therefore touches two places: its own source and this function.
 */
#include "gameplay/register_types.h"

#include "combat/ambient/AntinaRotation.h"
#include "combat/ambient/Camera_LookAt.h"
#include "combat/ambient/DroneCamera.h"
#include "combat/ambient/LoadingRotation.h"
#include "combat/ambient/ModelMotion.h"
#include "combat/ambient/SpeedSound.h"
#include "combat/ambient/moving_car.h"
#include "combat/enemies/AI_Contoller.h"
#include "combat/enemies/Drone_AI.h"
#include "combat/explosives/Auto_Destroy.h"
#include "combat/explosives/Destory_Time.h"
#include "combat/explosives/Nuclear_bomb.h"
#include "combat/explosives/NukeBomb.h"
#include "combat/explosives/ShockWave.h"
#include "combat/explosives/car_destroy.h"
#include "combat/pickups/Dron_Portal.h"
#include "combat/pickups/Item_Pickup.h"
#include "combat/weapon/GunFire.h"
#include "controls/ControlsHint.h"
#include "controls/CustomInputs.h"
#include "controls/FPSDisplay.h"
#include "controls/KeyBinding.h"
#include "controls/MenuActions.h"
#include "controls/input_methed.h"
#include "controls/runFast.h"
#include "controls/show_fps.h"
#include "engine/core/object_pool.h"
#include "engine/core/registry.h"
#include "gameplay/EnemiValues.h"
#include "gameplay/FocusPause.h"
#include "gameplay/FormHealthHud.h"
#include "gameplay/GameManager_1.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/GameSounds.h"
#include "gameplay/HudFeedback.h"
#include "gameplay/HudRadar.h"
#include "gameplay/LevelBounds.h"
#include "gameplay/PortalCheckpoint.h"
#include "gameplay/RobotWardrobe.h"
#include "gameplay/SwitchButtons.h"
#include "gameplay/Tutorial.h"
#include "menu/Audio_pause.h"
#include "menu/FullscreenSwitch.h"
#include "menu/GamePromtions.h"
#include "menu/Latters.h"
#include "menu/MainMenuScript.h"
#include "menu/QualitySwitch.h"
#include "menu/RobotPreview.h"
#include "menu/ShareApp.h"
#include "menu/SoundManager.h"
#include "menu/VolumeSlider.h"
#include "menu/cut_Scene.h"
#include "menu/spirite_change.h"
#include "track/LineRendererShader.h"
#include "track/RaceTrackSession.h"
#include "track/TrackManager.h"

namespace game {

void register_types() {
    // A false answer leaves before the first type, so the types and the pool settings below are
    // entered together or not at all. Anything that must happen once per layer belongs after this
    // line.
    if (!engine::TypeRegistry::instance().begin_layer("game")) return;
    // Types are named as template arguments, so a class that is renamed or removed stops the build
    // here instead of going unnoticed until the game runs.
    engine::register_type<AntinaRotation>();
    engine::register_type<Camera_LookAt>();
    engine::register_type<DroneCamera>();
    engine::register_type<LoadingRotation>();
    engine::register_type<SpeedSound>();
    engine::register_type<moving_car>();
    // The two nested types stand ahead of the class that encloses them. GamePlayManager and
    // VolumeSlider follow the same order below, so a new nested record goes just above its owner.
    engine::register_type<AI_Contoller::AssigningEnemy>();
    engine::register_type<AI_Contoller::PlayerCheck>();
    engine::register_type<AI_Contoller>();
    engine::register_type<Drone_AI>();
    engine::register_type<Auto_Destroy>();
    engine::register_type<Destory_Time>();
    engine::register_type<Nuclear_bomb>();
    engine::register_type<NukeBomb>();
    engine::register_type<ShockWave>();
    engine::register_type<car_destroy>();
    engine::register_type<Dron_Portal>();
    engine::register_type<Item_Pickup>();
    engine::register_type<GunFire>();
    // Enemy shots and sparks come from the pool (object_pool.h).
    engine::ObjectPool::allow<Auto_Destroy>([](Auto_Destroy& a) { a.rearm(); });
    // Destory_Time is allowed without a reset function, while Auto_Destroy above passes one that
    // calls rearm. If a pooled type gains state that must be fresh for each use, it needs such a
    // function too.
    engine::ObjectPool::allow<Destory_Time>();
    engine::register_type<CustomInputs>();
    engine::register_type<FPSDisplay>();
    engine::register_type<input_methed>();
    engine::register_type<runFast>();
    engine::register_type<show_fps>();
    engine::register_type<EnemiValues>();
    engine::register_type<GameManager_1>();
    engine::register_type<GamePlayManager::first_start_player>();
    engine::register_type<GamePlayManager>();
    engine::register_type<GameSounds>();
    engine::register_type<Audio_pause>();
    engine::register_type<GamePromtions>();
    engine::register_type<Latters>();
    engine::register_type<MainMenuScript>();
    engine::register_type<ShareApp>();
    engine::register_type<SoundManager>();
    engine::register_type<cut_Scene>();
    engine::register_type<spirite_change>();
    engine::register_type<LineRendererShader>();
    engine::register_type<TrackManager>();
    engine::register_type<RaceTrackSession>();
    // From here to UnitHealthBar the types have no header of their own name in the list above;
    // they arrive through headers named after something else. An include that matches no
    // registered type, such as ModelMotion.h, is therefore not proof that it can go.
    engine::register_type<Spinner>();
    engine::register_type<WalkCycle>();
    engine::register_type<Hover>();
    engine::register_type<GlowPulse>();
    engine::register_type<FormFlash>();
    engine::register_type<NeonFollow>();
    engine::register_type<ShowcaseCamera>();
    engine::register_type<UnitHealthBar>();
    engine::register_type<FocusPause>();
    engine::register_type<RobotWardrobe>();
    engine::register_type<FullscreenSwitch>();
    engine::register_type<QualitySwitch>();
    engine::register_type<RobotPreview>();
    // Level is nested in VolumeSlider and keeps its place ahead of it.
    engine::register_type<VolumeSlider::Level>();
    engine::register_type<VolumeSlider>();
    engine::register_type<KeyBinding>();
    engine::register_type<ControlsHint>();
    // SceneButton and LockedFeedback also come from headers with other names, so check where they
    // are declared before trimming the includes.
    engine::register_type<SceneButton>();
    engine::register_type<LockedFeedback>();
    engine::register_type<LevelBounds>();
    engine::register_type<HudFeedback>();
    engine::register_type<HudRadar>();
    engine::register_type<Tutorial>();
    engine::register_type<PortalCheckpoint>();
    engine::register_type<FormHealthHud>();
    engine::register_type<SwitchButtons>();
}

}  // namespace game
