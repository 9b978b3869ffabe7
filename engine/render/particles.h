#pragma once
// Particle emitters: short-lived points born at an object, moved by their speed and gravity, sized and
// coloured over their life. They are simulated after the update phase everywhere (so a headless run
// can count them) and drawn as camera-facing quads only in a window.
//
// The particles of every emitter of an engine live in one array, each emitter's back to back, and
// one pass a frame (the ParticleSystem module, after update()) ages, moves, drops and emits them all
// emitter after emitter into a fresh array: a walk through memory in order rather than a jump to each
// emitter's own list.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/module.h"
#include "engine/core/scene_object.h"

namespace engine {

enum class ParticleBlend { alpha, additive };

struct Particle {
    Vec3 position;  // world space, or the emitter's local space when it simulates locally
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    float size_scale = 1;  // a random factor on the size curve
};

class ParticleSystem;

class ParticleEmitter : public Behaviour {
  public:
    ParticleEmitter() = default;
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;
    ~ParticleEmitter() override;

    float rate = 10;             // particles a second while emitting
    int burst = 0;               // emitted at once each time it starts playing
    float duration = 0;          // seconds of emission by rate after it starts; 0 keeps emitting
    bool play_on_enable = true;  // starts playing (and bursts) whenever it becomes live
    float lifetime = 1;
    float lifetime_jitter = 0;  // 0..1: each particle lives lifetime * (1 - jitter * random)
    float speed = 1;
    float speed_jitter = 0;   // 0..1, like lifetime_jitter
    float spread = 30;        // full cone angle in degrees around `direction`; 360 is every way
    Vec3 direction{0, 1, 0};  // the cone's axis in the object's axes
    float emit_radius = 0;    // particles are born anywhere within this distance of the object
    bool inward = false;      // born on the sphere of emit_radius, flying to its centre (glows, portals)
    // Emission by rate only while the object moves at least this fast (dust behind wheels); 0 always.
    float min_move_speed = 0;
    float gravity = 0;                     // downward acceleration, units a second squared (negative rises)
    float drag = 0;                        // fraction of speed lost a second
    std::vector<float> sizes{0.2f, 0.2f};  // over life, evenly spaced
    float size_jitter = 0;                 // 0..1
    std::vector<Color> colors{Color::white(), Color{1, 1, 1, 0}};  // over life, evenly spaced
    ParticleBlend blend = ParticleBlend::additive;
    bool world_space = true;  // else particles move with the object
    float stretch = 0;        // quads stretch along the velocity by this many seconds of travel
    int max_particles = 500;
    int seed = 0;  // 0 draws one from the emitter's address; a fixed seed repeats the same particles

    void on_enable() override;

    // Starts emitting by rate again and bursts; stop() ends emission and leaves live particles to die.
    void play();
    void stop() { playing_ = false; }
    bool playing() const { return playing_; }
    // Drops every particle and what it remembers of its motion, as a newly made emitter.
    void clear();
    // Emits n particles now (capped by max_particles).
    void emit(int n);
    // Ages, moves and emits for dt seconds; the frame's pass does it with the frame's scaled delta.
    void simulate(float dt);

    // Valid until particles are next emitted or simulated.
    std::span<const Particle> particles() const;
    size_t live_count() const { return count_; }
    // Size and colour of a particle at its present age.
    float size_of(const Particle& p) const;
    Color color_of(const Particle& p) const;
    // A particle's position in world space.
    Vec3 world_position(const Particle& p) const;
    Vec3 world_velocity(const Particle& p) const;

    struct Store;

  private:
    friend class ParticleSystem;
    float random01();
    Store& store();
    // Emits n particles from a pose in world space (the object's, or none when simulating locally).
    void emit_from(int n, const Vec3& origin, const Quat& turn);
    // Ages and moves this emitter's particles from `in`, appending the survivors and then what it
    // emits to `out` (which may be `in` when its particles are last there).
    void advance(float dt, const std::vector<Particle>& in, std::vector<Particle>& out);
    std::vector<Particle>& writable();  // the array its particles are appended to, its run last in it
    std::shared_ptr<Store> store_;
    size_t slot_ = 0;   // its place in the store's list of emitters
    size_t begin_ = 0;  // its run of particles in the store's array
    size_t count_ = 0;
    bool playing_ = false;
    float emitted_time_ = 0;  // seconds emitted by rate since play()
    float carry_ = 0;         // fraction of a particle owed to the rate
    uint32_t rng_ = 0;
    Vec3 last_position_{0, 0, 0};
    Vec3 trail_point_{0, 0, 0};  // where the emitter was at the end of the last step
    bool has_trail_point_ = false;
    bool has_last_position_ = false;
};

// The engine's pass over every emitter's particles, once a frame after update().
class ParticleSystem : public EngineModule {
  public:
    explicit ParticleSystem(Engine&);
    void after_update() override;
    std::shared_ptr<ParticleEmitter::Store> store() const { return store_; }

  private:
    Engine& engine_;
    std::shared_ptr<ParticleEmitter::Store> store_;
};

}  // namespace engine
