// A fight as the player hears it: the bot plays level 0 with the mixer on SDL's disk driver. The
// limiter leaves no full-scale sample and keeps the fight as loud as the sum it holds.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/bot/bot.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "support/disk_audio.h"

namespace {

using testing_support::DiskAudio;
using testing_support::Samples;

// Seconds of the level's fight, from the start button on; the bot needs about 18 to clear it.
constexpr double kFight = 12;

Samples fight(bool limiter) {
    DiskAudio disk;
    {
        std::unique_ptr<testing_support::World> world = disk.open();
        engine::Engine& e = world->engine();
        engine::AudioMixer* mixer = e.module<engine::AudioSystem>().mixer();
        if (!mixer) return {};
        mixer->set_limiter(limiter);
        e.prefs().set_int("FirstTime", 1);
        e.prefs().set_int("Level", 0);
        if (!world->load_scene("gameplay_new").empty()) return {};
        robot_game::Bot bot(robot_game::BotStyle::play, 1);
        for (int frame = 0; frame < static_cast<int>(kFight * 60); ++frame) {
            bot.act(e);
            DiskAudio::play(*world, 1.0 / 60.0);
            if (bot.level_over(e)) break;
        }
    }
    return disk.read(1.0);
}

TEST(FightMix, NoFullScaleSampleAndTheLoudnessOfTheSum) {
    const Samples summed = fight(false);
    if (summed.data.empty()) GTEST_SKIP() << "SDL's disk audio driver is not available";
    const Samples limited = fight(true);
    std::printf("fight: summed %.1f dB RMS, %zu full-scale samples; limited %.1f dB RMS, peak %.1f dBFS\n",
                summed.rms_db(), summed.full_scale(), limited.rms_db(), limited.peak_db());
    EXPECT_EQ(limited.full_scale(), 0u);
    EXPECT_LE(limited.peak_db(), -0.9);
    EXPECT_NEAR(limited.rms_db(), summed.rms_db(), 3.0);
}

}  // namespace
