// What the player hears, read from the samples SDL's disk driver writes: the mute switches keep every
// scene silent from its first frame, and the music slider moves the music while the effects slider
// does not.
#include "engine/audio/audio_system.h"
#include "engine/core/desktop_settings.h"
#include "engine/core/engine.h"
#include "gameplay/GamePlayManager.h"
#include "menu_world.h"
#include "support/disk_audio.h"

namespace menu_test {
namespace {

using testing_support::DiskAudio;

class MixOutput : public MenuTest {
  protected:
    // A fresh world on a fresh recording.
    void open_device() {
        world.reset();
        world = disk_.open();
    }
    bool device() { return world->engine().module<engine::AudioSystem>().mixer() != nullptr; }
    void play(double seconds) { DiskAudio::play(*world, seconds); }
    testing_support::Samples finish(double skip = 0) {
        world.reset();
        return disk_.read(skip);
    }
    DiskAudio disk_;
};

TEST_F(MixOutput, MutedPlaysNothingFromTheFirstFrameOfEachScene) {
    open_device();
    if (!device()) GTEST_SKIP() << "SDL's disk audio driver is not available";
    world->prefs().set_float("sound_value", 0.0f);
    world->prefs().set_float("music_value", 0.0f);
    world->prefs().set_int("FirstTime", 1);
    // Straight into the gameplay scene, as a level button or a restart lands there.
    ASSERT_EQ(world->load_scene("gameplay_new"), "");
    play(0.5);
    ASSERT_NE(GamePlayManager::GM.get(), nullptr);
    GamePlayManager::GM->start_game();
    play(1.5);
    GamePlayManager::GM->Restart();
    play(1.0);
    GamePlayManager::GM->Home();
    play(1.0);
    const testing_support::Samples heard = finish();
    ASSERT_GT(heard.data.size(), 44100u) << "the driver wrote the run";
    EXPECT_LE(heard.peak_db(), -60.0);
}

TEST_F(MixOutput, TheMusicSliderMovesTheMusicAndTheEffectsSliderDoesNot) {
    const struct {
        const char* name;
        float music, effects;
    } cases[] = {{"both full", 1, 1}, {"music low", 0.1f, 1}, {"effects low", 1, 0.1f}};
    double rms[3] = {};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        open_device();
        if (!device()) GTEST_SKIP() << "SDL's disk audio driver is not available";
        auto& levels = world->engine().module<engine::DesktopSettings>().values;
        levels.music_volume = cases[i].music;
        levels.effects_volume = cases[i].effects;
        ASSERT_EQ(world->load_scene("MainMenu"), "");
        play(1.5);
        rms[i] = finish(0.5).rms_db();
    }
    EXPECT_GT(rms[0], -40.0) << "the menu music plays";
    EXPECT_LT(rms[1], rms[0] - 12) << "a tenth of the music level is 20 dB down";
    EXPECT_NEAR(rms[2], rms[0], 1.0) << "the effects level leaves the music alone";
}

}  // namespace
}  // namespace menu_test
