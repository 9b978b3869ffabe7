// WAV clips, the recorder's view of what sources played and how loud, and the mixer behind a window.
#include "engine/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio_system.h"
#include "engine/core/desktop_settings.h"
#include "engine/engine.h"
#include "engine/render/camera.h"
#include "support/assets.h"
#include "support/world.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::World;
using Kind = AudioEvent::Kind;

namespace {

// WAV numbers are little-endian; writing the low byte first by shifting gives the same bytes on
// any host.
void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v));
    put16(b, static_cast<uint16_t>(v >> 16));
}
// Copies exactly four characters and no terminator, so the id must be at least that long; "fmt "
// therefore keeps its space.
void put_id(std::vector<uint8_t>& b, const char* id) {
    b.insert(b.end(), id, id + 4);
}

// The defaults describe 0.5 s of 16-bit mono: 4000 frames at 8000 Hz, 8000 bytes of samples. The
// tests use designated initializers, which must follow the order of declaration, so moving a field
// breaks them.
struct WavLayout {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    uint32_t frames = 4000;
    bool extensible = false;
    bool odd_chunk_first = false;  // a padded odd-sized chunk before the samples
    bool with_fmt = true, with_data = true;
    int32_t data_size_lie = 0;  // claimed minus real size of the data chunk
};

// Builds a WAV file in memory, chunk by chunk, from the layout. Chunks can be left out or given
// false sizes, so the same builder serves the accepted and the rejected files.
std::vector<uint8_t> make_wav(const WavLayout& s) {
    std::vector<uint8_t> b;
    put_id(b, "RIFF");
    put32(b, 0);  // patched below
    put_id(b, "WAVE");
    if (s.odd_chunk_first) {
        put_id(b, "LIST");
        put32(b, 3);
        // The chunk claims three bytes, and the fourth is the pad that brings it to an even
        // length. A reader that forgot the pad would look for the next chunk one byte too early.
        b.insert(b.end(), {'a', 'b', 'c', 0});
    }
    if (s.with_fmt) {
        put_id(b, "fmt ");
        put32(b, s.extensible ? 40 : 16);
        // An extensible header carries this marker here, and the real format code moves to the
        // sub-format further down.
        put16(b, s.extensible ? 0xFFFE : s.format);
        put16(b, s.channels);
        put32(b, s.rate);
        // Bytes in one frame across all channels: 24-bit stereo gives 2 * 3 = 6.
        const uint16_t align = static_cast<uint16_t>(s.channels * (s.bits / 8));
        put32(b, s.rate * align);
        put16(b, align);
        put16(b, s.bits);
        if (s.extensible) {
            // The size of what follows in this chunk: 2 bytes of valid bits, 4 of channel mask and
            // 16 of GUID make 22. With the 16 basic bytes and this 2-byte field, that is the 40
            // claimed above.
            put16(b, 22);
            put16(b, s.bits);
            put32(b, 0);
            // The sub-format GUID: the format code, then the standard tail.
            put16(b, s.format);
            b.insert(b.end(),
                     {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
        }
    }
    if (s.with_data) {
        const uint32_t size = s.frames * s.channels * (s.bits / 8);
        put_id(b, "data");
        // The sum is made in 64 bits and then cut to 32, so a negative lie wraps round. With the
        // default 8000 bytes, -0x20000 gives -123072, which is stored as 4294844224, close to 4
        // GB.
        put32(b, static_cast<uint32_t>(static_cast<int64_t>(size) + s.data_size_lie));
        // The real sample bytes, all zero, are added at their true size whatever the header
        // claims.
        b.resize(b.size() + size, 0);
    }
    // The RIFF size leaves out its own 8 bytes, the id and the size field, and can be known only
    // once the rest has been written.
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);  // little-endian hosts only, as the game targets
    return b;
}

// Has a name and a length but no sample bytes. That is enough for the recorder and for the playing
// time, but gives a mixer nothing to play, so the mixer tests that need sound load real assets.
std::shared_ptr<AudioClip> test_clip(const std::string& path, float length) {
    auto c = std::make_shared<AudioClip>();
    c->asset_path = path;
    c->name = path;
    c->length = length;
    return c;
}

// Returns copies in the order of recording, so a result stays valid when more events come in or
// the recorder is cleared.
std::vector<AudioEvent> of_kind(Engine& e, Kind k) {
    std::vector<AudioEvent> out;
    for (const AudioEvent& ev : AudioRecorder::of(e).events())
        if (ev.kind == k) out.push_back(ev);
    return out;
}

// Changes a source's volume from its own update(), which runs after the source's in this scene.
class Fader : public Behaviour {
  public:
    Ref<AudioSource> source;
    // -1 keeps the fader idle until a test picks a frame.
    int at_frame = -1;
    float to = 0;
    void update() override {
        // Writes the field directly instead of calling set_volume(), so the change can be noticed
        // only by the check made in the frame.
        if (Time::frame_count() == at_frame && source) source->volume = to;
    }
};

}  // namespace

ENGINE_COMPONENT(Fader, "AudioTestFader") {}

namespace {

// The types this file describes, registered by each test that uses them.
void register_test_types() {
    engine::register_type<Fader>();
}

}  // namespace

TEST(AudioClip, ReadsTheLengthFromTheHeader) {
    struct Case {
        const char* what;
        WavLayout layout;
        float seconds;
    };
    // The length is frames / rate, whatever the channels and bits: 88200 frames at 44100 Hz are 2
    // s, and 800 at 8000 Hz are 0.1 s.
    const Case cases[] = {
        {"16-bit mono", {.rate = 8000, .frames = 4000}, 0.5f},
        {"24-bit stereo", {.channels = 2, .rate = 44100, .bits = 24, .frames = 44100 * 2}, 2.0f},
        {"8-bit", {.rate = 11025, .bits = 8, .frames = 11025}, 1.0f},
        {"float samples", {.format = 3, .rate = 48000, .bits = 32, .frames = 12000}, 0.25f},
        {"extensible PCM", {.channels = 2, .rate = 16000, .frames = 16000, .extensible = true}, 1.0f},
        {"padded chunk before the samples", {.frames = 800, .odd_chunk_first = true}, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto loaded = AudioClip::from_wav(make_wav(c.layout), "clip");
        // The result is dereferenced below, so a refused file has to end the test here.
        ASSERT_TRUE(loaded) << loaded.message();
        const auto& clip = *loaded;
        EXPECT_NEAR(clip->length, c.seconds, 1e-5f);
        EXPECT_EQ(clip->wav.size(), make_wav(c.layout).size()) << "the bytes are kept for the mixer";
    }
}

TEST(AudioClip, RejectsWhatIsNotAPlainWav) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> ogg = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    // Each case breaks one thing in an otherwise valid file, or is no WAV at all. In "cut short"
    // the header claims 8000 + 1000 bytes, hence the 9000 in the reason. Format 2 is written with
    // the basic 16-byte chunk, which has no room for the coefficients that format needs.
    const Case cases[] = {
        {"another format", ogg, "not a WAV file"},
        {"empty", {}, "not a WAV file"},
        {"no format chunk", make_wav({.with_fmt = false}), "Missing fmt chunk"},
        {"no samples", make_wav({.with_data = false}), "Missing data chunk"},
        {"MS ADPCM without its coefficients", make_wav({.format = 2}), "MS ADPCM"},
        {"compressed, extensible", make_wav({.format = 0x55, .extensible = true}),
         "Unknown WAVE format GUID: 00000055"},
        {"no channels", make_wav({.channels = 0}), "Invalid number of channels"},
        {"cut short", make_wav({.data_size_lie = 1000}), "chunk claims 9000 bytes past the end of the file"},
        // SDL would allocate the claimed 4 GB before finding the file short.
        {"a huge claim", make_wav({.data_size_lie = -0x20000}), "past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = AudioClip::from_wav(c.bytes, "clip").message();
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// The music loops are Ogg Vorbis: their lengths come from the pages (the tool writes 32 s and 38.4 s
// at 22,050 Hz), and a damaged file is refused with its reason, never half read.
TEST(AudioClip, ReadsOggVorbisLengthsAndRefusesDamagedOnes) {
    const auto level = testing_support::asset<AudioClip>("sounds/music_level.ogg");
    ASSERT_TRUE(level);
    EXPECT_NEAR(level->length, 32.0f, 0.01f);
    const auto menu = testing_support::asset<AudioClip>("sounds/music_menu.ogg");
    ASSERT_TRUE(menu);
    EXPECT_NEAR(menu->length, 38.4f, 0.01f);

    // Despite its name, the wav field holds the bytes of whatever file was loaded, here Ogg.
    const std::vector<uint8_t> good = level->wav;
    // Each case edits its own copy of the good file, so the damage does not add up.
    auto changed = [&](auto edit) {
        std::vector<uint8_t> b = good;
        edit(b);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // The offsets follow the Ogg and Vorbis layouts. A page header is 27 bytes, with the number of
    // segments at byte 26 and their sizes from byte 27. With one segment the first packet starts
    // at byte 28, so "vorbis" starts at 29 and the sample rate fills bytes 40 to 43. The last case
    // keeps header, segment table and the one segment, which is exactly the first page.
    const Case cases[] = {
        {"cut short", changed([](auto& b) { b.resize(b.size() - 100); }), "ends inside a page"},
        {"cut inside a page header", changed([](auto& b) { b.resize(40); }), "ends inside a page"},
        {"bytes after the last page", changed([](auto& b) { b.push_back(0); }), "no page at byte"},
        {"not a Vorbis stream", changed([](auto& b) { b[29] = 'X'; }), "not a Vorbis header"},
        {"no sample rate", changed([](auto& b) { std::fill(b.begin() + 40, b.begin() + 44, 0); }), "0 Hz"},
        {"the header page alone", changed([](auto& b) { b.resize(27 + b[26] + b[27]); }), "holds no sound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = AudioClip::from_bytes(c.bytes, "clip").message();
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(AudioClip, LoadsFromTheAssetsAndNamesTheFileItCannotRead) {
    auto clip = testing_support::asset<AudioClip>("sounds/click.wav");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->asset_path, "sounds/click.wav");
    // The name is the file name without folder and extension, while asset_path keeps the whole
    // path.
    EXPECT_EQ(clip->name, "click");
    EXPECT_NEAR(clip->length, 1102 / 22050.0f, 1e-6f);  // the soft tick: 1102 frames at 22,050 Hz

    TempDir dir;
    // The content decides, not the extension: these bytes are refused although the file is called
    // .wav.
    std::ofstream(dir.path() / "fake.wav") << "ID3 this is an mp3";
    const std::string fake = AudioClip::load((dir.path() / "fake.wav").string()).message();
    EXPECT_NE(fake.find("fake.wav: not a WAV file"), std::string::npos) << fake;
    // A file that cannot be read gets a different reason from one that was read and found wrong.
    const std::string missing = AudioClip::load((dir.path() / "missing.wav").string()).message();
    EXPECT_NE(missing.find("cannot read"), std::string::npos) << missing;
}

TEST(AudioRecorder, ShowsAOneShotWithItsClipAndVolume) {
    World world;
    auto& src = world.add<AudioSource>("Gun");
    src.volume = 0.5f;
    world.step(3);
    src.play_one_shot(test_clip("sounds/shot.wav", 0.2f), 0.8f);
    const auto shots = of_kind(world.engine(), Kind::one_shot);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].source, "Gun");
    EXPECT_EQ(shots[0].clip, "sounds/shot.wav");
    EXPECT_FLOAT_EQ(shots[0].volume, 0.4f) << "source volume times the shot's scale";
    // The event carries the unscaled clock of the moment of the call, here after three frames, not
    // that of a later step.
    EXPECT_DOUBLE_EQ(shots[0].time, world.engine().clock().unscaled_time);
    EXPECT_FALSE(src.is_playing()) << "a one-shot leaves the source's own clip alone";
}

TEST(AudioRecorder, AVolumeChangeIsSeenInTheFrameItIsMade) {
    register_test_types();
    World world;
    auto& src = world.add<AudioSource>("Engine Sound");
    src.clip = test_clip("sounds/engine.wav", 2.0f);
    src.loop = true;
    auto& fader = world.add<Fader>("Fader");
    fader.source = Ref<AudioSource>(src);
    // The source gets a frame before it plays, so that what follows is measured from a running
    // scene.
    world.step();
    src.play();

    // Set during another behaviour's update, after the source's own: still recorded in that frame.
    fader.at_frame = world.engine().clock().frame + 2;
    fader.to = 0.25f;
    world.step(2);
    auto changes = of_kind(world.engine(), Kind::volume);
    // The first of the two frames changed nothing and adds no event.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FLOAT_EQ(changes[0].volume, 0.25f);
    EXPECT_EQ(changes[0].clip, "sounds/engine.wav");
    // No step has been taken since the change, so equal times show it was recorded in its own
    // frame and not in the next.
    EXPECT_DOUBLE_EQ(changes[0].time, world.engine().clock().unscaled_time);

    src.set_volume(0.75f);  // through the setter: recorded at the call
    EXPECT_FLOAT_EQ(of_kind(world.engine(), Kind::volume).back().volume, 0.75f);

    src.mute = true;  // muting is a change of the effective volume
    world.step();
    EXPECT_FLOAT_EQ(of_kind(world.engine(), Kind::volume).back().volume, 0.0f);
    // A one-shot is scaled by the effective volume, so a muted source gives 0 even at full scale.
    src.play_one_shot(test_clip("sounds/horn.wav", 1), 1);
    EXPECT_FLOAT_EQ(of_kind(world.engine(), Kind::one_shot).back().volume, 0.0f);

    world.step(10);  // nothing changed since
    // The three are 0.25, 0.75 and 0. The change made through the setter was not recorded a second
    // time by the next step, and the idle frames added nothing.
    EXPECT_EQ(of_kind(world.engine(), Kind::volume).size(), 3u);
}

TEST(AudioSource, PlayPauseAndStopFollowTheClipInUnscaledTime) {
    World world;
    auto& src = world.add<AudioSource>("Radio");
    src.clip = test_clip("sounds/tune.wav", 0.5f);
    world.step();
    // At this scale the game clock hardly moves, so a clip timed by it would not run out in this
    // test.
    Time::set_scale(0.000001f);  // the pause menu: sounds still run out in real time
    src.play();
    EXPECT_TRUE(src.is_playing());
    world.step_seconds(0.25);
    src.pause();
    EXPECT_FALSE(src.is_playing());
    world.step_seconds(5);
    src.unpause();
    EXPECT_TRUE(src.is_playing()) << "a paused clip resumes where it was";
    // 0.25 + 0.2 is 0.45 s of the 0.5 s clip, so it still plays; the next 0.1 s takes it past the
    // end. The five seconds of the pause do not count.
    world.step_seconds(0.2);
    EXPECT_TRUE(src.is_playing());
    world.step_seconds(0.1);
    EXPECT_FALSE(src.is_playing()) << "it ran out";

    src.loop = true;
    src.play();
    // Two seconds are four rounds of the clip; a looping source does not run out.
    world.step_seconds(2);
    EXPECT_TRUE(src.is_playing());
    src.stop();
    EXPECT_FALSE(src.is_playing());

    std::vector<Kind> kinds;
    for (const AudioEvent& e : AudioRecorder::of(world.engine()).events()) kinds.push_back(e.kind);
    // Running out by itself leaves no event: a second play follows the unpause directly, and the
    // one stop comes from the call to stop().
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::play, Kind::pause, Kind::unpause, Kind::play, Kind::stop}));
}

TEST(AudioSource, PlaysOnAwakeAndStopsWhenSwitchedOff) {
    TempDir dir;
    std::ofstream(dir.path() / "scene.json") << R"({"objects": [
        {"name": "Music", "components": [{"type": "AudioSource",
            "fields": {"clip": "sounds/click.wav", "volume": 0.6, "loop": true, "play_on_awake": true}}]},
        {"name": "Quiet", "components": [{"type": "AudioSource",
            "fields": {"clip": "sounds/click.wav", "play_on_awake": false}}]}]})";
    World world;
    ASSERT_EQ(world.engine().load_scene_file(dir.path() / "scene.json").message(), "");
    // The load alone starts the music, since no step has been taken. Quiet has the same clip, but
    // adds no event.
    auto plays = of_kind(world.engine(), Kind::play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].source, "Music");
    EXPECT_EQ(plays[0].clip, "sounds/click.wav");
    EXPECT_FLOAT_EQ(plays[0].volume, 0.6f);

    // Switching the object off records the stop at once, again without a step.
    world.find("Music")->set_active(false);
    auto stops = of_kind(world.engine(), Kind::stop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].source, "Music");
}

TEST(AudioSource, APlayOnAwakeSourcePlaysAgainEachTimeItComesBackOn) {
    World world;
    auto& src = world.add<AudioSource>("Hum");
    src.clip = test_clip("sounds/hum.wav", 1.0f);
    src.loop = true;
    src.play_on_awake = true;
    src.object().set_active(false);
    src.object().set_active(true);
    world.step();
    src.object().set_active(false);
    src.object().set_active(true);
    // Two returns, two plays: the first step, which lies between them, does not add a third.
    EXPECT_EQ(of_kind(world.engine(), Kind::play).size(), 2u);
    EXPECT_TRUE(src.is_playing());
}

// A listener (the main camera) at the origin, and sounds at growing distances from it.
TEST(AudioSource, SpatialSoundsFallOffWithDistanceFromTheListener) {
    World world;
    auto& ear = world.add<Camera>("Ear");
    // The tag is what makes this camera the listener; the test after this one has no camera and
    // gets no fall-off.
    ear.object().set_tag("MainCamera");
    auto& board = world.add<AudioSource>("Board");
    board.min_distance = 5;
    board.max_distance = 50;
    world.step();
    struct Case {
        float distance;
        float low, high;  // the heard volume lies in [low, high]
    };
    // Up to min_distance the sound is at full volume, then it goes by min_distance / distance:
    // 5/10 is 0.5 and 5/20 is 0.25. At 48 that rule alone would give 0.104, above the 0.1 allowed
    // here, so the curve must also fade towards max_distance, from which on it is 0.
    const Case cases[] = {
        {0, 1, 1},        {5, 1, 1},  {10, 0.49f, 0.51f}, {20, 0.24f, 0.26f},
        {48, 0.0f, 0.1f}, {50, 0, 0}, {500, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // Clearing leaves one shot to find in each case.
        AudioRecorder::of(world.engine()).clear();
        // The distance comes from the position given with the shot. The board itself does not move
        // and is not marked spatial.
        board.play_one_shot_at(test_clip("sounds/boom.wav", 0.5f), {0, 0, c.distance});
        const auto shots = of_kind(world.engine(), Kind::one_shot);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_GE(shots[0].volume, c.low);
        EXPECT_LE(shots[0].volume, c.high);
    }

    // A spatial source's own volume follows its distance as it moves; a plain one does not.
    auto& engine_noise = world.add<AudioSource>("Engine");
    engine_noise.spatial = true;
    engine_noise.min_distance = 5;
    engine_noise.max_distance = 50;
    engine_noise.transform().set_position({0, 0, 10});
    world.step();
    EXPECT_NEAR(engine_noise.effective_volume(), 0.5f, 0.01f);
    engine_noise.transform().set_position({0, 0, 80});
    world.step();
    EXPECT_EQ(engine_noise.effective_volume(), 0.0f);
    engine_noise.spatial = false;
    // No step is needed here: the volume is worked out when asked for, and without the flag the
    // distance of 80 no longer counts.
    EXPECT_EQ(engine_noise.effective_volume(), 1.0f);
}

TEST(AudioSource, WithoutAListenerSpatialSoundsPlayAtTheirVolume) {
    World world;
    auto& board = world.add<AudioSource>("Board");
    board.volume = 0.7f;
    world.step();
    // There is no camera to measure the 1000 from, so the source's 0.7 is used unreduced.
    board.play_one_shot_at(test_clip("sounds/boom.wav", 0.5f), {0, 0, 1000});
    const auto shots = of_kind(world.engine(), Kind::one_shot);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_FLOAT_EQ(shots[0].volume, 0.7f);
}

TEST(AudioSource, ASwitchedOffSourceDoesNotPlay) {
    World world;
    auto& src = world.add<AudioSource>("Off");
    src.clip = test_clip("sounds/x.wav", 1);
    src.set_enabled(false);
    src.play();
    src.play_one_shot(src.clip);
    EXPECT_FALSE(src.is_playing());
    EXPECT_TRUE(of_kind(world.engine(), Kind::play).empty());
    EXPECT_TRUE(of_kind(world.engine(), Kind::one_shot).empty());
    // One line for each refused call, so neither failure is silent.
    EXPECT_EQ(world.log().count("cannot play"), 2u);
}

TEST(AudioSource, HeadlessPlaysNeverTouchTheAudioDevice) {
    // Audio must not be up already from elsewhere in this process, or the same check at the end
    // would prove nothing.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    World world;
    auto& src = world.add<AudioSource>("Speaker");
    src.clip = testing_support::asset<AudioClip>("sounds/click.wav");
    world.step();
    src.play();
    src.play_one_shot(src.clip, 0.5f);
    src.volume = 0.1f;
    world.step(5);
    src.stop();
    // The four are the play, the one-shot, the volume change seen during the steps, and the stop.
    EXPECT_EQ(AudioRecorder::of(world.engine()).events().size(), 4u);
    EXPECT_EQ(world.engine().find_module<AudioMixer>(), nullptr);
    EXPECT_EQ(world.engine().module<AudioSystem>().mixer(), nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// A windowed engine without a window: the mixer alone, on SDL's silent driver.
class WindowedAudio : public ::testing::Test {
  protected:
    // The sink is added before an engine exists, so warnings from its start are caught too.
    void SetUp() override { Log::instance().add_sink(&log_); }
    void TearDown() override {
        // The engine goes first, while the sink can still take what it logs. The sink is then
        // removed before log_ is destroyed, and the variable is cleared so that the next test does
        // not inherit the driver.
        engine_.reset();
        Log::instance().remove_sink(&log_);
        unsetenv("SDL_AUDIODRIVER");
    }
    // Starts the engine on the named SDL audio driver. SDL reads the variable when it opens audio,
    // so it has to be set before the engine is built. Without a usable device the engine still
    // starts, but its mixer is null, so callers check for that.
    Engine& start(const char* driver) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        EngineConfig config;
        config.headless = false;
        config.assets_dir = ROBOT_GAME_SOURCE_ASSETS;
        engine_ = std::make_unique<Engine>(config);
        return *engine_;
    }
    CaptureSink log_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(WindowedAudio, TheMixerPlaysSourcesAtTheirVolume) {
    Engine& e = start("dummy");
    AudioMixer* mixer = e.module<AudioSystem>().mixer();
    if (!mixer) GTEST_SKIP() << "SDL's dummy audio driver is not available here";
    mixer->set_limiter(false);  // the channel volumes below are then the sources' own
    auto& src = e.create_object("Speaker").add_component<AudioSource>();
    src.clip = testing_support::asset<AudioClip>("sounds/click.wav");
    // The click lasts only about 0.05 s; looping keeps it sounding through all the checks.
    src.loop = true;
    src.volume = 0.5f;
    e.step();
    src.play();
    EXPECT_TRUE(mixer->sounding(src.instance_id()));
    EXPECT_EQ(mixer->channel_volume(src.instance_id()), 0) << "silent until the frame it starts in ends";
    e.step();
    // SDL_mixer's full volume is 128, so 0.5 gives 64, and 0.25 below gives 32.
    EXPECT_EQ(mixer->channel_volume(src.instance_id()), 64);
    src.volume = 0.25f;
    e.step();
    EXPECT_EQ(mixer->channel_volume(src.instance_id()), 32) << "the mixer hears a change in the same frame";
    src.pause();
    EXPECT_FALSE(mixer->sounding(src.instance_id()));
    src.unpause();
    EXPECT_TRUE(mixer->sounding(src.instance_id()));
    src.stop();
    EXPECT_FALSE(mixer->sounding(src.instance_id()));
    EXPECT_EQ(of_kind(e, Kind::play).size(), 1u) << "the recorder keeps the calls in a window too";
}

// Audio held back (a browser's, until the first touch) resumes without the sounds queued meanwhile,
// which would sound late; what loops goes on.
TEST_F(WindowedAudio, DroppingUnheardSoundsKeepsOnlyTheLoops) {
    Engine& e = start("dummy");
    AudioMixer* mixer = e.module<AudioSystem>().mixer();
    if (!mixer) GTEST_SKIP() << "SDL's dummy audio driver is not available here";
    auto clip = testing_support::asset<AudioClip>("sounds/car_engine_loop.wav");
    ASSERT_TRUE(clip);
    auto& hum = e.create_object("Hum").add_component<AudioSource>();
    auto& shot = e.create_object("Shot").add_component<AudioSource>();
    hum.clip = shot.clip = clip;
    hum.loop = true;
    e.step();
    hum.play();
    shot.play();
    // The shot source now has two sounds, its own clip and a one-shot. The mixer counts them
    // apart, and both must go.
    shot.play_one_shot(clip);
    ASSERT_TRUE(mixer->sounding(shot.instance_id()));
    ASSERT_EQ(mixer->one_shots_sounding(shot.instance_id()), 1);
    mixer->drop_unheard_sounds();
    EXPECT_TRUE(mixer->sounding(hum.instance_id()));
    EXPECT_FALSE(mixer->sounding(shot.instance_id())) << "a clip that plays once";
    EXPECT_EQ(mixer->one_shots_sounding(shot.instance_id()), 0);
    // The drop is a single act, not a lasting block: the same source can be heard again straight
    // away.
    shot.play_one_shot(clip);
    EXPECT_EQ(mixer->one_shots_sounding(shot.instance_id()), 1) << "later sounds play";
}

TEST_F(WindowedAudio, ALoopsPitchReachesTheMixerEveryFrame) {
    Engine& e = start("dummy");
    AudioMixer* mixer = e.module<AudioSystem>().mixer();
    if (!mixer) GTEST_SKIP() << "SDL's dummy audio driver is not available here";
    auto& src = e.create_object("Engine").add_component<AudioSource>();
    src.clip = testing_support::asset<AudioClip>("sounds/car_engine_loop.wav");
    ASSERT_TRUE(src.clip);
    src.loop = true;
    src.pitch = 0.8f;
    e.step();
    src.play();
    // The pitch set before play() is in force at once; the later changes arrive with the next
    // step.
    EXPECT_FLOAT_EQ(mixer->pitch(src.instance_id()), 0.8f);
    src.pitch = 1.6f;
    e.step();
    EXPECT_FLOAT_EQ(mixer->pitch(src.instance_id()), 1.6f);
    // Far above the limit, to show that the mixer holds the pitch to 4.
    src.pitch = 40;
    e.step();
    EXPECT_FLOAT_EQ(mixer->pitch(src.instance_id()), 4.0f) << "held to a rate the resampler can read";
}

// The settings' master, music and effects levels scale what the mixer plays; the recorder keeps the
// sources' own volumes. Away from the window the music plays quietly.
TEST_F(WindowedAudio, TheVolumeLevelsReachTheMixer) {
    Engine& e = start("dummy");
    AudioMixer* mixer = e.module<AudioSystem>().mixer();
    if (!mixer) GTEST_SKIP() << "SDL's dummy audio driver is not available here";
    mixer->set_limiter(false);  // the channel volumes below are then the levels' own
    auto& music = e.create_object("Music").add_component<AudioSource>();
    music.clip = testing_support::asset<AudioClip>("sounds/click.wav");
    music.loop = true;
    // This flag alone decides which level applies; both sources loop the same clip.
    music.music = true;
    auto& effect = e.create_object("Engine").add_component<AudioSource>();
    effect.clip = music.clip;
    effect.loop = true;
    e.step();
    music.play();
    effect.play();
    e.step();
    EXPECT_EQ(mixer->channel_volume(music.instance_id()), 128);

    DesktopValues& levels = e.module<DesktopSettings>().values;
    levels.master_volume = 0.5f;
    levels.music_volume = 0.5f;
    levels.effects_volume = 1.0f;
    e.step();
    // Music gets master times music, 128 * 0.5 * 0.5 = 32, and the effect gets master times
    // effects, 128 * 0.5 * 1 = 64.
    EXPECT_EQ(mixer->channel_volume(music.instance_id()), 32);
    EXPECT_EQ(mixer->channel_volume(effect.instance_id()), 64);
    EXPECT_FLOAT_EQ(music.effective_volume(), 1.0f) << "the source's own volume is unchanged";

    e.app().focused = false;
    e.step();
    // 128 * 0.25 * 0.35 is 11.2, stored as the whole number 11. Losing the focus lowers the music
    // only, so the effect stays at 64.
    EXPECT_EQ(mixer->channel_volume(music.instance_id()), 11) << "0.25 of full, lowered to 0.35 of that";
    EXPECT_EQ(mixer->channel_volume(effect.instance_id()), 64);
    e.app().focused = true;
    e.step();
    EXPECT_EQ(mixer->channel_volume(music.instance_id()), 32);
}

TEST_F(WindowedAudio, WithoutADeviceItWarnsOnceAndKeepsRecording) {
    // SDL has no driver of this name, so opening the device fails.
    Engine& e = start("no-such-driver");
    auto& a = e.create_object("A").add_component<AudioSource>();
    auto& b = e.create_object("B").add_component<AudioSource>();
    a.clip = b.clip = test_clip("sounds/x.wav", 1);
    e.step();
    a.play();
    b.play_one_shot(b.clip);
    EXPECT_EQ(e.module<AudioSystem>().mixer(), nullptr);
    // Two sounds were asked for, but the warning comes once.
    EXPECT_EQ(log_.count("sounds are recorded, not played"), 1u);
    EXPECT_EQ(AudioRecorder::of(e).events().size(), 2u);
    // Whether a source plays follows from its clip's length and the clock, so it holds without a
    // mixer.
    EXPECT_TRUE(a.is_playing());
}

// The music loops stream: nothing decodes a whole loop, not even a scene loaded in steps over frames,
// which gets its music opened beforehand. The stream goes from the old scene's music to the new one's
// at the swap; a second music source heard while the stream is taken plays from a decoded clip.
TEST_F(WindowedAudio, OggMusicStreamsAndPassesFromSceneToScene) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "scenes");
    std::filesystem::create_directories(dir.path() / "sounds");
    // The engine runs on this folder alone, so the clips the two scenes use have to be copied in
    // beside them.
    for (const char* clip : {"music_menu.ogg", "music_level.ogg", "click.wav"})
        std::filesystem::copy_file(std::filesystem::path(ROBOT_GAME_SOURCE_ASSETS) / "sounds" / clip,
                                   dir.path() / "sounds" / clip);
    // Writes a scene with one object, a looping music source that starts by itself. The object is
    // called after the scene plus "Music", and the load helper below finds it by that name.
    const auto scene = [&](const std::string& name, const std::string& clip) {
        std::ofstream(dir.path() / "scenes" / (name + ".json"))
            << R"({"objects": [{"name": ")" << name << R"(Music", "components": [{"type": "AudioSource", )"
            << R"("fields": {"clip": "sounds/)" << clip
            << R"(", "loop": true, "play_on_awake": true, "music": true}}]}]})";
    };
    std::ofstream(dir.path() / "scenes" / "build.json") << R"({"scenes": ["Menu", "Level"]})";
    scene("Menu", "music_menu.ogg");
    scene("Level", "music_level.ogg");

    // The engine is built here and not by start(), because its assets come from the temporary
    // folder. It is kept in engine_, so TearDown still takes care of it.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EngineConfig config;
    config.headless = false;
    config.assets_dir = dir.path();
    engine_ = std::make_unique<Engine>(config);
    Engine& e = *engine_;
    AudioMixer* mixer = e.module<AudioSystem>().mixer();
    if (!mixer) GTEST_SKIP() << "SDL's dummy audio driver is not available here";
    mixer->set_limiter(false);
    e.set_staged_loads(true);
    // Loads a scene by name and returns its music source. A staged load takes several frames, so
    // it steps until the scene is active, with a limit of 100 so that a load that fails cannot
    // hang the test. One more step lets the new source's volume reach the mixer.
    const auto load = [&](const std::string& name) -> AudioSource& {
        EXPECT_TRUE(e.load_scene(name));
        for (int frames = 0; e.active_scene().name != name && frames < 100; ++frames) e.step();
        e.step();
        SceneObject* music = e.find(name + "Music");
        EXPECT_NE(music, nullptr) << name << " did not load";
        return *music->get_component<AudioSource>();
    };

    AudioSource& menu = load("Menu");
    EXPECT_TRUE(mixer->streaming(menu.instance_id()));
    EXPECT_TRUE(mixer->sounding(menu.instance_id()));
    // Streaming must leave no decoded copy of the clip in the mixer.
    EXPECT_FALSE(mixer->decoded(*menu.clip));
    EXPECT_EQ(mixer->channel_volume(menu.instance_id()), 128);
    e.module<DesktopSettings>().values.music_volume = 0.5f;
    e.step();
    EXPECT_EQ(mixer->channel_volume(menu.instance_id()), 64) << "the settings' level reaches the stream";
    menu.pause();
    EXPECT_FALSE(mixer->sounding(menu.instance_id()));
    menu.unpause();
    EXPECT_TRUE(mixer->sounding(menu.instance_id()));

    // Two music sources at once: the stream stays with the first.
    auto& other = e.create_object("Other").add_component<AudioSource>();
    // Both sources share one clip, so the stream is given by source, not by clip.
    other.clip = menu.clip;
    other.music = other.loop = true;
    e.step();
    other.play();
    e.step();
    EXPECT_TRUE(mixer->streaming(menu.instance_id()));
    EXPECT_FALSE(mixer->streaming(other.instance_id()));
    EXPECT_TRUE(mixer->sounding(other.instance_id())) << "from a decoded clip";
    EXPECT_TRUE(mixer->sounding(menu.instance_id()));
    other.stop();
    EXPECT_TRUE(mixer->sounding(menu.instance_id())) << "stopping the other leaves the stream alone";

    // The swap replaces the Menu scene, so the references to its sources are not used from here
    // on.
    AudioSource& level = load("Level");
    EXPECT_TRUE(mixer->streaming(level.instance_id())) << "the old scene's music gave the stream up";
    EXPECT_TRUE(mixer->sounding(level.instance_id()));
    EXPECT_FALSE(mixer->decoded(*level.clip));
    // The music level of 0.5 set during the Menu scene still holds: 128 * 0.5 = 64.
    EXPECT_EQ(mixer->channel_volume(level.instance_id()), 64);

    // An effect on a music source is no stream; it plays on a channel of its own.
    level.clip = testing_support::asset<AudioClip>("sounds/click.wav");
    // The source is still streaming its old music at this point, so play() has to end that stream
    // as well as start the click.
    level.play();
    EXPECT_FALSE(mixer->streaming(level.instance_id()));
    EXPECT_TRUE(mixer->sounding(level.instance_id()));
    // Asks SDL_mixer directly. It plays one piece of music at a time, which is why a single source
    // can hold the stream.
    EXPECT_FALSE(Mix_PlayingMusic()) << "the stream it held was halted";
}
