/*
 * Checks how a blast plays out over game time: its shock wave grows, its light fades along two
 * curves, and the object removes itself halfway through those curves. The fixture wires a blast by
 * hand with known curves, so the expected numbers can be worked out from the elapsed frames. A
 * separate test spawns the game's own prefab twice, a second apart, to show that the copies run
 * independently and leave the template alone.
 */
#include "combat/explosives/Nuclear_bomb.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/render/light.h"
#include "support/world.h"

namespace {

using engine::SceneObject;
using testing_support::World;

class Blast : public testing::Test {
  protected:
    void SetUp() override {
        blast = &world.create("Blast");
        bomb = &blast->add_component<Nuclear_bomb>();
        SceneObject& wave = world.create("ShockWave", blast);
        wave.transform().local_scale = {0, 0, 0};
        light = &world.create("Light", blast).add_component<engine::Light>();
        bomb->ShockWaveTransform = &wave.transform();
        bomb->BlastLight = light;
        // Flat at 0 over the first tenth, then down to nothing: the light starts at full range.
        bomb->LightRadius_curve = engine::AnimationCurve({{0, 0, 0, 0}, {0.1f, 0, 0, 0}, {1, 1, 0, 0}});
        // Falls from 1 to 0 over the whole progress, so the intensity is 64 * (1 - progress).
        bomb->LightPower_curve = engine::AnimationCurve::linear(0, 1, 1, 0);
    }

    World world;
    SceneObject* blast = nullptr;
    Nuclear_bomb* bomb = nullptr;
    engine::Light* light = nullptr;
};

TEST_F(Blast, LightStartsAtFullRangeAndFollowsItsCurves) {
    world.step();
    EXPECT_EQ(light->range, 2048.0f);
    // One frame of 1/60 s out of 40 s is a progress of about 0.0004, which gives 63.973.
    EXPECT_NEAR(light->intensity, 64.0f * (1 - (1.0f / 60) / 40), 1e-3f);

    world.step(599);  // 10 s: progress 0.25
    const float t = 0.25f;
    EXPECT_NEAR(light->range, 2048.0f * (1 - bomb->LightRadius_curve.evaluate(t)), 0.5f);
    EXPECT_NEAR(light->intensity, 64.0f * (1 - t), 0.05f);
    const engine::Vec3 s = bomb->ShockWaveTransform->local_scale;
    // The wave gains one unit of scale per second, equally on the three axes, so 10 s give 10.
    EXPECT_NEAR(s.x, 10.0f, 1e-3f);
    EXPECT_EQ(s.x, s.y);
    EXPECT_EQ(s.x, s.z);
}

TEST_F(Blast, IsGoneAfterTwentySecondsOfItsFortySecondCurves) {
    engine::Ref<SceneObject> handle = blast;
    world.step(1195);  // 19.92 s
    EXPECT_TRUE(handle);
    world.step(10);  // 20.08 s
    EXPECT_FALSE(handle);
}

TEST_F(Blast, PauseFreezesItsGrowth) {
    world.step();
    engine::Time::set_scale(0.000001f);
    // At this scale 30 real seconds add 0.00003 s of game time, so the wave stays at the size of
    // its first frame.
    world.step_seconds(30);
    EXPECT_TRUE(world.find("Blast"));
    EXPECT_NEAR(bomb->ShockWaveTransform->local_scale.x, 1.0f / 60, 1e-3f);
    EXPECT_EQ(light->range, 2048.0f);
}

// The game's own blast: its references resolve inside each copy, and it plays out the same way.
TEST(BlastPrefab, CopiesGrowTheirOwnWaveAndClearAwayAfterTwentySeconds) {
    World world;
    const auto loaded = world.engine().load_prefab("BlastNuke");
    ASSERT_TRUE(loaded) << loaded.message();
    const engine::Ref<SceneObject> templ = *loaded;
    engine::Ref<SceneObject> first = world.engine().instantiate(*templ, {0, 0, 0}, engine::kIdentity);
    world.step_seconds(1);
    engine::Ref<SceneObject> second = world.engine().instantiate(*templ, {50, 0, 0}, engine::kIdentity);
    world.step();

    auto* light = first->transform().find("Light")->object().get_component<engine::Light>();
    EXPECT_GT(light->range, 1900.0f);
    EXPECT_LT(light->range, 2048.0f);
    EXPECT_NEAR(first->transform().find("ShockWave")->local_scale.x, 1.0f + 1.0f / 60, 0.02f);
    EXPECT_NEAR(second->transform().find("ShockWave")->local_scale.x, 1.0f / 60, 1e-3f);
    // The copies must grow waves of their own; a reference still pointing into the template would
    // show up here.
    EXPECT_EQ(templ->transform().find("ShockWave")->local_scale.x, 0.0f);

    // The first copy is now about 20.07 s old and the second about 19.07 s, so one is past its 20
    // s and the other is not.
    world.step_seconds(19.05);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    world.step_seconds(1.05);
    EXPECT_FALSE(second);
}

}  // namespace
