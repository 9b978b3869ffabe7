// The sound and music switches: the holder's start, the two buttons and their pictures, the sources
// that follow the switches, the click-sound player and the car's audio objects.
#include "engine/core/desktop_settings.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "gameplay/GameManager_1.h"
#include "menu/SoundManager.h"
#include "menu/spirite_change.h"
#include "menu_world.h"
#include "platform/controllers/car_controller.h"

namespace menu_test {
namespace {

class Audio : public MenuTest {
  protected:
    // Reads the volume set on the source itself, which is how these tests see a switch: a silenced
    // source has volume 0 and an audible one 1.
    float volume(const char* path) const { return component<engine::AudioSource>(path).volume; }
};

const char* const kSound = "Canvas/SettingsPanel/Sound";
const char* const kMusic = "Canvas/SettingsPanel/Music";

TEST_F(Audio, FirstRunSavesBothSwitchesOnAndTheButtonsShowOn) {
    open("MainMenu");
    EXPECT_EQ(world->prefs().get_float("sound_value"), 1.0f);
    EXPECT_EQ(world->prefs().get_float("music_value"), 1.0f);
    EXPECT_EQ(GameManager_1::Sound_value, 1.0f);
    EXPECT_EQ(GameManager_1::Music_value, 1.0f);
    click("Canvas/MainPanel/Settings");
    world->step();  // the pictures are set when the panel's buttons first start
    EXPECT_EQ(component<engine::Image>(kSound).sprite, sprite("sprites/sound_on.png"));
    EXPECT_EQ(component<engine::Image>(kMusic).sprite, sprite("sprites/music_on.png"));
}

TEST_F(Audio, EachButtonTogglesItsSwitchAndPicture) {
    // Each row ties a button to its saved key, its static value and its two pictures, so one press
    // can be checked in all three places.
    const struct {
        const char* button;
        const char* key;
        float* value;
        const char* on;
        const char* off;
    } cases[] = {
        {kSound, "sound_value", &GameManager_1::Sound_value, "sprites/sound_on.png", "sprites/sound_off.png"},
        {kMusic, "music_value", &GameManager_1::Music_value, "sprites/music_on.png", "sprites/music_off.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // A fresh world for each button, so the second one also starts from the saved default of
        // on and its first press turns it off.
        new_world();
        open("MainMenu");
        click("Canvas/MainPanel/Settings");
        click(c.button);
        EXPECT_EQ(world->prefs().get_float(c.key), 0.0f);
        EXPECT_EQ(*c.value, 0.0f);
        EXPECT_EQ(component<engine::Image>(c.button).sprite, sprite(c.off));
        click(c.button);
        EXPECT_EQ(world->prefs().get_float(c.key), 1.0f);
        EXPECT_EQ(*c.value, 1.0f);
        EXPECT_EQ(component<engine::Image>(c.button).sprite, sprite(c.on));
    }
}

TEST_F(Audio, SavedSwitchesDecideTheButtonsAtStart) {
    // Saved before the menu opens, because the switches are read when the scene starts. The two
    // values differ, so a button reading the other one's key would show the wrong picture.
    world->prefs().set_float("sound_value", 0.0f);
    world->prefs().set_float("music_value", 1.0f);
    open("MainMenu");
    EXPECT_EQ(GameManager_1::Sound_value, 0.0f);
    click("Canvas/MainPanel/Settings");
    world->step();
    EXPECT_EQ(component<engine::Image>(kSound).sprite, sprite("sprites/sound_off.png"));
    EXPECT_EQ(component<engine::Image>(kMusic).sprite, sprite("sprites/music_on.png"));
    click(kSound);  // off at start, so the first press turns it on
    EXPECT_EQ(world->prefs().get_float("sound_value"), 1.0f);
}

TEST_F(Audio, SoundOffStopsClicksAndSilencesEffectSources) {
    open("MainMenu");
    click("Canvas/MainPanel/Settings");
    // The one click so far is the press on Settings, heard because sound is on by default.
    EXPECT_EQ(one_shots("SoundManager"), 1);
    click(kSound);  // the press itself clicks before the switch changes
    // Taken after the press, so it already includes that press's own click: Settings and Sound
    // make 2. Back must then leave it at 2.
    const int before = one_shots("SoundManager");
    // The sources pick up the switch during a frame, so their volumes are read only after this
    // step.
    world->step();
    EXPECT_EQ(volume("ClickSound"), 0.0f);
    EXPECT_EQ(volume("Music"), 1.0f);
    click("Canvas/SettingsPanel/Back");
    EXPECT_EQ(one_shots("SoundManager"), before);

    click("Canvas/MainPanel/Settings");
    click(kSound);
    world->step();
    EXPECT_EQ(volume("ClickSound"), 1.0f);
    click("Canvas/SettingsPanel/Back");
    // Only this last Back is heard. Settings was pressed with the sound off, and the press on
    // Sound comes before the switch turns on, so 2 becomes 3.
    EXPECT_EQ(one_shots("SoundManager"), before + 1);
}

TEST_F(Audio, SourcesFollowTheSwitchesAndThePause) {
    // The music volume depends on the music switch alone, even while paused. An effect needs both
    // the sound switch and is_player_sound, so either one at 0 or false silences it; a source
    // marked as both gives the same result as an effect.
    const struct {
        const char* name;
        float sound, music;
        bool player_sound;
        float music_volume, effect_volume, both_volume;
    } cases[] = {
        {"both on", 1, 1, true, 1, 1, 1},
        {"music off, sound on", 1, 0, true, 0, 1, 1},
        {"sound off", 0, 1, true, 1, 0, 0},
        {"paused", 1, 1, false, 1, 0, 0},
        {"paused with sound off", 0, 1, false, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        new_world();
        // The switches go into the saved values and the pause into the static flag, all before the
        // fixture opens, so its sources meet them at their start.
        world->prefs().set_float("sound_value", c.sound);
        world->prefs().set_float("music_value", c.music);
        GameManager_1::is_player_sound = c.player_sound;
        open_fixture("menu_audio");
        EXPECT_EQ(volume("Music"), c.music_volume);
        EXPECT_EQ(volume("Effect"), c.effect_volume);
        EXPECT_EQ(volume("Both"), c.both_volume) << "the sound rule decides";
    }
}

TEST_F(Audio, PausingSilencesEffectsAtTheNextFrameAndResumingRestoresThem) {
    open_fixture("menu_audio");
    GameManager_1::is_player_sound = false;
    // Still 1 right after the flag changes: the sources look at it once a frame, so the next step
    // brings the silence.
    EXPECT_EQ(volume("Effect"), 1.0f);
    world->step();
    EXPECT_EQ(volume("Effect"), 0.0f);
    EXPECT_EQ(volume("Music"), 1.0f);
    GameManager_1::is_player_sound = true;
    world->step();
    EXPECT_EQ(volume("Effect"), 1.0f);
}

TEST_F(Audio, ASwitchPictureMarkedAsBothFollowsTheMusic) {
    const struct {
        // The two switches always disagree here, so the picture shows which one was followed:
        // sound 1 with music 0 must give the off picture.
        float sound, music;
        const char* shown;
    } cases[] = {{1, 0, "sprites/sound_off.png"}, {0, 1, "sprites/sound_on.png"}};
    for (const auto& c : cases) {
        new_world();
        world->prefs().set_float("sound_value", c.sound);
        world->prefs().set_float("music_value", c.music);
        open_fixture("menu_audio");
        EXPECT_EQ(component<engine::Image>("Switch").sprite, sprite(c.shown)) << c.shown;
    }
}

TEST_F(Audio, TheFirstClickPlayerServesTheWholeRun) {
    open("MainMenu");
    SoundManager* first = SoundManager::SM();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(world->load_scene("Story"), "");
    world->step();
    EXPECT_EQ(SoundManager::SM(), first) << "kept across the load";
    // Two more visits, because each load of the menu brings another click player that must give
    // way to the first one.
    open("MainMenu");
    open("MainMenu");
    EXPECT_EQ(SoundManager::SM(), first);
    // Counts the players that survive loads, not all players: a copy belonging to the current menu
    // scene may exist, but it must not be kept as well.
    int kept = 0;
    for (SoundManager* sm : world->engine().find_objects_of_type<SoundManager>(true))
        kept += sm->object().kept_across_loads();
    EXPECT_EQ(kept, 1) << "the copies of later menu visits go with their scene";

    first->PlayClickSound();
    const auto& events = engine::AudioRecorder::of(world->engine()).events();
    ASSERT_EQ(events.back().kind, engine::AudioEvent::Kind::one_shot);
    EXPECT_EQ(events.back().clip, "sounds/click.wav");
    EXPECT_EQ(events.back().volume, 1.0f);
    GameManager_1::Sound_value = 0;
    // Taken after the audible click, so an unchanged size means the click with the sound off
    // recorded nothing.
    const size_t count = events.size();
    first->PlayClickSound();
    EXPECT_EQ(events.size(), count);
}

TEST_F(Audio, TheCarSwitchesItsAudioObjectsWithTheSound) {
    world->prefs().set_float("sound_value", 0.0f);
    world->add<GameManager_1>("GameManager_1");
    world->step();  // the holder's start points the car at the switch

    engine::SceneObject& car = world->create("Car");
    // The child must exist before the controller is added, since the first check follows
    // add_component with no frame between.
    engine::SceneObject& audio = world->create("All Audio Sources", &car);
    auto& controller = car.add_component<platform::CarController>();
    EXPECT_FALSE(audio.active_self()) << "sound off when the car wakes";

    // The switch changes while the controller is disabled and no frame is stepped, so enabling it
    // has to read the switch again by itself.
    controller.set_enabled(false);
    GameManager_1::Sound_value = 1.0f;
    controller.set_enabled(true);
    EXPECT_TRUE(audio.active_self()) << "sound on when it is enabled again";
}

// The settings panel's volume sliders and fullscreen switch, pressed as the pointer would; the
// on/off switches above keep their own saved values.
TEST_F(Audio, TheSlidersSetTheVolumeLevelsAndTheSwitchFullscreen) {
    open("MainMenu");
    click("Canvas/MainPanel/Settings");
    world->step();
    auto& ui = world->engine().module<engine::UiSystem>();
    // Pointer positions and slider rectangles must use the same screen size, or the fractions
    // computed below would miss their place on the slider.
    ui.screen_size = {1920, 1080};
    // Gives the point at a fraction of the slider's width and half its height: a slider at x 100
    // that is 400 wide gives x 200 for 0.25.
    const auto point_on = [&](const char* slider, float fraction) {
        const auto r = component<engine::UIRect>(slider).screen_rect(ui.screen_size);
        return engine::Vec2{r.x + fraction * r.w, r.y + r.h / 2};
    };
    // The press lands at 0.8 and the drag ends at 0.25, so a slider that only took the first press
    // would fail. Each pointer change gets its own frame to be noticed.
    engine::Input::set_pointer(point_on("Canvas/SettingsPanel/MusicVolume", 0.8f), true);
    world->step();
    // Dragging on carries the level along, wherever the pointer goes.
    engine::Input::set_pointer(point_on("Canvas/SettingsPanel/MusicVolume", 0.25f), true);
    world->step();
    // Released at the same point, so letting go can't move the level away from 0.25.
    engine::Input::set_pointer(point_on("Canvas/SettingsPanel/MusicVolume", 0.25f), false);
    world->step();
    // Held by reference, so the checks after the Fullscreen click read the new value.
    const auto& levels = world->engine().module<engine::DesktopSettings>().values;
    // A small tolerance, since the level comes from a screen position; the text beside it is exact
    // because it shows whole percents.
    EXPECT_NEAR(levels.music_volume, 0.25f, 0.01f);
    EXPECT_FLOAT_EQ(levels.master_volume, 1.0f);
    EXPECT_NEAR(component<engine::Image>("Canvas/SettingsPanel/MusicVolume/Fill").fill_amount, 0.25f, 0.01f);
    EXPECT_EQ(text("Canvas/SettingsPanel/MusicVolume/Value"), "25 %");
    EXPECT_EQ(world->prefs().get_float("music_value"), 1.0f) << "the music switch is still on";

    EXPECT_FALSE(levels.fullscreen);
    click("Canvas/SettingsPanel/Fullscreen");
    world->step();
    EXPECT_TRUE(levels.fullscreen);
    EXPECT_EQ(text("Canvas/SettingsPanel/Fullscreen/Label"), "Fullscreen: on");
}

}  // namespace
}  // namespace menu_test
