/*
 * Enters the engine layer's types in the type registry, then tells the object pool which component
 * types it may reuse. The registry's layer check comes first and guards both halves, so a repeated
 * call changes neither. A type described with ENGINE_COMPONENT in its own source file is also
 * listed here by hand, so a new one needs its own line.
 */
#include "engine/register_types.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/object_pool.h"
#include "engine/core/registry.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/render_settings.h"
#include "engine/render/world_bar.h"
#include "engine/ui/ui.h"

namespace engine {

void register_types() {
    // A false result ends the function before anything is registered or allowed in the pool.
    if (!engine::TypeRegistry::instance().begin_layer("engine")) return;
    engine::register_type<Animator>();
    engine::register_type<AudioSource>();
    engine::register_type<NavAgent>();
    engine::register_type<BoxCollider>();
    engine::register_type<CapsuleCollider>();
    engine::register_type<Collider>();
    engine::register_type<Rigidbody>();
    engine::register_type<SphereCollider>();
    engine::register_type<Camera>();
    engine::register_type<LightType>();
    engine::register_type<Light>();
    engine::register_type<LineRenderer>();
    engine::register_type<MeshRenderer>();
    engine::register_type<ParticleBlend>();
    engine::register_type<ParticleEmitter>();
    engine::register_type<RenderSettings>();
    engine::register_type<WorldBar>();
    engine::register_type<CanvasMode>();
    engine::register_type<TextAlign>();
    engine::register_type<Binding>();
    engine::register_type<Canvas>();
    engine::register_type<UIRect>();
    engine::register_type<Text>();
    engine::register_type<Image>();
    engine::register_type<RawImage>();
    engine::register_type<Button>();
    engine::register_type<PointerEvents>();
    // What shots and sparks are made of can be reused (object_pool.h).
    ObjectPool::allow<BoxCollider>();
    ObjectPool::allow<CapsuleCollider>();
    ObjectPool::allow<SphereCollider>();
    // The callback drops force still pending from add_force(), which would otherwise push the
    // reused body on its next physics step.
    ObjectPool::allow<Rigidbody>([](Rigidbody& rb) { rb.clear_force(); });
    // Emitters also carry state from their previous use, so they get a callback too, while the
    // colliders above are allowed without one.
    ObjectPool::allow<ParticleEmitter>([](ParticleEmitter& p) { p.clear(); });
}

}  // namespace engine
