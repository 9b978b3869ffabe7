// Render quality: the level in force comes from the settings, else from the device; a headless run
// emits every particle whatever the settings say, so replays and the bot stay exact.
#include "engine/render/render_quality.h"

#include <gtest/gtest.h>

#include "engine/core/desktop_settings.h"
#include "engine/engine.h"
#include "engine/render/particles.h"

namespace engine {
namespace {

TEST(RenderQuality, TheDeviceDecidesUntilThePlayerChooses) {
    struct Case {
        const char* renderer;
        const char* setting;
        QualityLevel expected;
    };
    const Case cases[] = {
        {"AMD Radeon RX 6600 (radeonsi, navi23)", "", QualityLevel::high},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "", QualityLevel::medium},
        {"softpipe", "", QualityLevel::medium},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "high", QualityLevel::high},
        {"AMD Radeon RX 6600 (radeonsi, navi23)", "low", QualityLevel::low},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.renderer) + " / " + c.setting);
        Engine engine;
        engine.module<DesktopSettings>().values.quality = c.setting;
        RenderQuality& q = engine.module<RenderQuality>();
        q.device = describe_device(c.renderer);
        EXPECT_EQ(q.level(), c.expected);
    }
    EXPECT_EQ(default_quality({.browser = true, .software = false}), QualityLevel::medium);
}

TEST(RenderQuality, EachStepCostsFewerPixelsAndTheButtonCyclesThroughThem) {
    const QualityProfile low = quality_profile(QualityLevel::low),
                         medium = quality_profile(QualityLevel::medium),
                         high = quality_profile(QualityLevel::high);
    EXPECT_EQ(high.shadow_size, 1024);
    EXPECT_FLOAT_EQ(high.render_scale, 1.0f);
    EXPECT_FLOAT_EQ(high.particle_share, 1.0f);
    EXPECT_TRUE(high.per_pixel_patterns);
    EXPECT_LT(medium.shadow_size, high.shadow_size);
    EXPECT_EQ(low.shadow_size, 0);
    EXPECT_LT(low.render_scale, medium.render_scale);
    EXPECT_LT(medium.render_scale, high.render_scale);
    EXPECT_LT(low.particle_share, medium.particle_share);

    Engine engine;
    engine.module<DesktopSettings>().values.quality = "medium";
    RenderQuality& q = engine.module<RenderQuality>();
    for (QualityLevel next : {QualityLevel::high, QualityLevel::low, QualityLevel::medium}) {
        q.cycle();
        EXPECT_EQ(q.level(), next);
        EXPECT_EQ(engine.module<DesktopSettings>().values.quality, quality_name(next));
    }
    // The one render-scale setting overrides the level's own.
    engine.module<DesktopSettings>().values.render_scale = 0.5f;
    EXPECT_FLOAT_EQ(q.profile().render_scale, 0.5f);
}

TEST(RenderQuality, OnlyAWindowEmitsAShareOfTheParticles) {
    Engine engine;
    engine.module<DesktopSettings>().values.quality = "low";
    auto emitted = [&] {
        SceneObject& o = engine.create_object("Smoke");
        auto& fx = o.add_component<ParticleEmitter>();
        fx.rate = 1000;
        fx.max_particles = 100000;
        fx.lifetime = 100;
        fx.simulate(1.0f);
        const size_t n = fx.live_count();
        engine.destroy(o);
        return n;
    };
    engine.module<RenderQuality>();  // headless: made by a menu click, no window
    EXPECT_EQ(emitted(), 1000u);
    engine.module<RenderQuality>().windowed = true;
    EXPECT_EQ(emitted(), static_cast<size_t>(1000 * quality_profile(QualityLevel::low).particle_share));
}

}  // namespace
}  // namespace engine

// One setting: the render scale counts in CSS pixels, so a phone at three device pixels a CSS pixel
// draws the scene at the pixels a screen of one would, and the desktop is as it was.
TEST(RenderQuality, TheSceneFollowsTheRenderScaleInCssPixels) {
    using engine::scene_pixels;
    using engine::Vec2;
    struct Case {
        Vec2 screen;
        float scale, ratio;
        Vec2 scene;
    };
    const Case cases[] = {
        {{1280, 720}, 1.0f, 1, {1280, 720}},  {{1280, 720}, 0.75f, 1, {960, 540}},
        {{2532, 1170}, 0.75f, 3, {633, 293}}, {{844, 390}, 0.75f, 1, {633, 293}},
        {{2048, 1536}, 1.0f, 2, {1024, 768}}, {{800, 600}, 1.0f, 0.5f, {800, 600}},
    };
    for (const Case& c : cases) {
        const Vec2 got = scene_pixels(c.screen, c.scale, c.ratio);
        EXPECT_EQ(got, c.scene) << c.screen.x << "x" << c.screen.y << " at " << c.scale << ", ratio "
                                << c.ratio;
    }
}
