// Particle emitters run headless: counts over time, lifetimes, bursts, and the prefabs' effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render/particles.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {

// Set up while inactive, then switched on, as a spawned effect is.
ParticleEmitter& emitter(World& world, float rate, int burst, float lifetime) {
    SceneObject& o = world.create("Emitter");
    o.set_active(false);
    auto& e = o.add_component<ParticleEmitter>();
    e.rate = rate;
    e.burst = burst;
    e.lifetime = lifetime;
    e.seed = 7;
    o.set_active(true);
    return e;
}

}  // namespace

TEST(Particles, RateEmitsOverTimeAndLifetimeCapsTheLiveCount) {
    struct Case {
        float rate, lifetime, seconds;
        size_t expected;
    };
    // 60 frames a second: 20/s over 0.5 s is 10 born and none dead; with a 0.25 s life only the last
    // quarter second (5) is alive; the cap holds a high rate to max_particles.
    for (const Case c : {Case{20, 2, 0.5f, 10}, Case{20, 0.25f, 1.0f, 5}, Case{0, 1, 1.0f, 0}}) {
        World world;
        ParticleEmitter& e = emitter(world, c.rate, 0, c.lifetime);
        world.step_seconds(c.seconds);
        EXPECT_NEAR(static_cast<double>(e.live_count()), static_cast<double>(c.expected), 1.0)
            << "rate " << c.rate << " lifetime " << c.lifetime;
    }
    World world;
    ParticleEmitter& capped = emitter(world, 1000, 0, 5);
    capped.max_particles = 30;
    world.step_seconds(1);
    EXPECT_EQ(capped.live_count(), 30u);
}

TEST(Particles, BurstComesAtOnceAndDiesAfterItsLifetime) {
    World world;
    ParticleEmitter& e = emitter(world, 0, 25, 0.5f);
    EXPECT_EQ(e.live_count(), 25u);  // on enable, before any frame
    world.step_seconds(0.3);
    EXPECT_EQ(e.live_count(), 25u);
    world.step_seconds(0.3);
    EXPECT_EQ(e.live_count(), 0u);
    // Playing again bursts again; a deactivated emitter bursts when it is activated again.
    e.play();
    EXPECT_EQ(e.live_count(), 25u);
    e.object().set_active(false);
    world.step_seconds(1);
    e.object().set_active(true);
    EXPECT_EQ(e.live_count(), 50u);  // the burst joins the ones that waited while it was inactive
}

TEST(Particles, DurationEndsEmissionAndLeavesTheLiveOnesToDie) {
    World world;
    ParticleEmitter& e = emitter(world, 60, 0, 0.2f);
    e.duration = 0.5f;
    world.step_seconds(0.5);
    EXPECT_GT(e.live_count(), 5u);
    EXPECT_FALSE(e.playing() && e.live_count() == 0);
    world.step_seconds(0.4);
    EXPECT_FALSE(e.playing());
    EXPECT_EQ(e.live_count(), 0u);
}

// The frame's pass goes by an emitter with no particles that is not playing; a burst between frames
// or play() must bring it back into the pass, or its particles would never age.
TEST(Particles, AQuietEmitterWakesForABurstOrPlay) {
    World world;
    ParticleEmitter& e = emitter(world, 0, 0, 0.5f);
    e.stop();
    world.step_seconds(0.2);
    e.emit(5);
    world.step_seconds(0.3);
    EXPECT_EQ(e.live_count(), 5u);
    world.step_seconds(0.3);
    EXPECT_EQ(e.live_count(), 0u) << "the burst ages with the frames";
    world.step_seconds(0.2);
    e.rate = 60;
    e.play();
    world.step_seconds(0.25);
    EXPECT_NEAR(static_cast<double>(e.live_count()), 15.0, 1.0) << "playing again emits by rate";
}

TEST(Particles, MotionSizeAndColourOverLife) {
    World world;
    ParticleEmitter& e = emitter(world, 0, 0, 1);
    e.speed = 0;
    e.gravity = 10;
    e.sizes = {1, 3};
    e.colors = {Color{1, 0, 0, 1}, Color{0, 0, 1, 0}};
    e.emit(1);
    ASSERT_EQ(e.live_count(), 1u);
    world.step_seconds(0.5);
    const Particle& p = e.particles().back();
    EXPECT_LT(p.position.y, -0.5f);  // fell under gravity
    EXPECT_NEAR(e.size_of(p), 2.0f, 0.1f);
    const Color c = e.color_of(p);
    EXPECT_NEAR(c.r, 0.5f, 0.05f);
    EXPECT_NEAR(c.b, 0.5f, 0.05f);
}

TEST(Particles, DustOnlyWhileMoving) {
    World world;
    ParticleEmitter& e = emitter(world, 60, 0, 5);
    e.min_move_speed = 1;
    world.step_seconds(0.5);
    EXPECT_EQ(e.live_count(), 0u);
    for (int i = 0; i < 30; ++i) {
        e.transform().local_position.z += 0.1f;  // 6 units a second
        world.step();
    }
    EXPECT_GT(e.live_count(), 20u);
}

TEST(Particles, ATrailFillsThePathOfOneLongStep) {
    // A shot's tracer at a low frame rate: one frame moves it 4 units; the particles due in that
    // frame spread along those 4 units instead of piling up at its end.
    testing_support::WorldOptions slow;
    slow.frame_time = 0.1;
    World world(slow);
    ParticleEmitter& e = emitter(world, 100, 0, 1);
    e.speed = 0;
    world.step();
    e.transform().local_position.z = 4;
    world.step();
    float lo = 1e9f, hi = -1e9f;
    for (const Particle& p : e.particles()) {
        lo = std::min(lo, p.position.z);
        hi = std::max(hi, p.position.z);
    }
    EXPECT_LT(lo, 0.5f);
    EXPECT_GT(hi, 3.5f);
}

// Every emitter's particles share one array: bursts between frames, an emitter switched off, one
// destroyed and one made mid-run must leave each emitter exactly its own particles, where it is.
TEST(Particles, EmittersSharingTheArrayKeepTheirOwnParticles) {
    World world;
    std::vector<ParticleEmitter*> all;
    for (int i = 0; i < 4; ++i) {
        ParticleEmitter& e = emitter(world, 30, 0, 10);
        e.speed = 0;
        e.transform().local_position = {10.0f * static_cast<float>(i), 0, 0};
        all.push_back(&e);
    }
    world.step(5);
    all[1]->emit(7);  // a burst between frames, while others' particles follow it in the array
    all[3]->emit(2);
    all[1]->emit(3);
    world.step(5);
    const size_t frozen = all[2]->live_count();
    all[2]->object().set_active(false);
    world.engine().destroy(all[0]->object());
    world.step();
    ParticleEmitter& late = emitter(world, 30, 0, 10);
    late.speed = 0;
    late.transform().local_position = {0, 0, 50};
    late.emit(4);
    world.step(10);

    EXPECT_EQ(all[2]->live_count(), frozen) << "a switched-off emitter's particles wait";
    EXPECT_GT(all[1]->live_count(), all[3]->live_count()) << "the bursts went to their own emitters";
    for (ParticleEmitter* e : {all[1], all[2], all[3], &late}) {
        ASSERT_GT(e->live_count(), 0u);
        ASSERT_EQ(e->particles().size(), e->live_count());
        for (const Particle& p : e->particles())
            ASSERT_LT(distance(p.position, e->transform().position()), 1e-3f) << e->object().name;
    }
}
