// The game's effect prefabs burst their particles as soon as they are spawned, headless too.
#include <gtest/gtest.h>

#include "engine/render/particles.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

TEST(EffectPrefabs, BurstWhenSpawned) {
    struct Case {
        const char* prefab;
        const char* child;
        // A lower bound on live particles, so an effect may grow richer without breaking the test.
        size_t at_least;
    };
    // EnemyExplosion is listed twice because two of its children are checked, each time on a new
    // copy in a new world.
    for (const Case c : {Case{"EnemyExplosion", "Fire", 40}, Case{"EnemyExplosion", "Debris", 20},
                         Case{"ShotSpark", "Sparks", 15}, Case{"HitSpark", "Sparks", 15},
                         Case{"BlastNuke", "Fireball", 150}}) {
        World world;
        const auto templ = world.engine().load_prefab(c.prefab);
        ASSERT_TRUE(templ) << templ.message();
        SceneObject* copy = world.engine().instantiate(**templ, Vec3{0, 0, 0}, kIdentity);
        // A single frame: the burst has to be there at once, not build up over time.
        world.step();
        Transform* part = copy->transform().find(c.child);
        // A missing child ends the whole test, including the cases after it.
        ASSERT_NE(part, nullptr) << c.prefab << "/" << c.child;
        auto* e = part->object().get_component<ParticleEmitter>();
        ASSERT_NE(e, nullptr);
        EXPECT_GE(e->live_count(), c.at_least) << c.prefab << "/" << c.child;
    }
}
