/*
 * Hands the platform layer's component types to the engine's type registry and gives the object
 * pool its rule for reusing projectile shots. Both steps sit behind one layer check, so they run
 * together or not at all.
 */
#include "platform/register_types.h"

#include "engine/core/object_pool.h"
#include "engine/core/registry.h"
#include "platform/controllers/car_controller.h"
#include "platform/controllers/flyer_camera.h"
#include "platform/controllers/flyer_controller.h"
#include "platform/controllers/follow_camera.h"
#include "platform/controllers/humanoid_controller.h"
#include "platform/controllers/joystick.h"
#include "platform/projectile/projectile_effect.h"
#include "platform/shatter/shatter_service.h"
#include "platform/track/gate_detector.h"
#include "platform/track/track_builder.h"

namespace platform {

void register_types() {
    // A refused layer leaves at once, before the first type, so a repeated call neither registers
    // a type twice nor sets the pool's projectile rule again.
    if (!engine::TypeRegistry::instance().begin_layer("platform")) return;
    engine::register_type<CarController>();
    engine::register_type<FlyerCamera>();
    engine::register_type<FlyerController>();
    engine::register_type<FollowCamera>();
    engine::register_type<HumanoidController>();
    engine::register_type<Joystick>();
    engine::register_type<ProjectileEffect>();
    engine::register_type<ShatterFragment>();
    engine::register_type<GateDetector>();
    engine::register_type<TrackBuilder>();
    // A reused shot starts with no listeners: the weapon adds its hit rule to every copy it fires.
    engine::ObjectPool::allow<ProjectileEffect>([](ProjectileEffect& e) { e.on_collision = {}; });
}

}  // namespace platform
