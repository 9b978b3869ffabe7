#pragma once
// The modules behind audio sources. AudioSystem keeps the recorder and watches every source's
// volume each frame; in a window it also drives AudioMixer, which plays clips through SDL2_mixer.
// A headless engine never creates the mixer and never touches SDL's audio.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/limiter.h"
#include "engine/core/module.h"
#include "engine/core/object.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

class Engine;
class AudioMixer;

class AudioSystem : public EngineModule {
  public:
    explicit AudioSystem(Engine& engine);

    AudioRecorder& recorder() { return recorder_; }
    // The mixer when the audio device is open, else null (headless, or no device).
    AudioMixer* mixer() const;

    void add(AudioSource& source);
    // Where spatial sounds are heard from: the main camera's position this frame, if there is one.
    std::optional<Vec3> listener();
    // An interruption (a full-screen ad, say): pauses every source that is playing, and those that
    // start playing until resume_all(), which unpauses exactly those. Sources paused by their owners
    // stay paused; nested calls count once.
    void pause_all();
    void resume_all();
    bool all_paused() const { return all_paused_; }
    // Volume changes made anywhere in the frame are recorded and reach the mixer in that frame.
    void after_late_update() override;

  private:
    AudioRecorder recorder_;
    Engine& engine_;
    AudioMixer* mixer_ = nullptr;
    std::vector<Ref<AudioSource>> sources_;
    int64_t listener_frame_ = -1;
    float levels_[3] = {1, 1, 1};
    std::optional<Vec3> listener_;
    std::vector<Ref<AudioSource>> paused_by_all_;
    bool all_paused_ = false;
};

// One dedicated channel per source for play(), a shared pool for one-shots. Volumes are 0..1.
// A music source playing an Ogg clip streams it through the mixer's one music stream, decoded while it
// plays: decoding a whole loop at once takes longer than a frame lasts. A second music source heard
// while the stream is taken plays from a decoded clip on a channel, as other sources do. A streamed
// clip plays at its written rate.
class AudioMixer : public EngineModule {
  public:
    explicit AudioMixer(Engine& engine);
    // The clips a staged scene's sources play as they come on, decoded (or, for streamed music,
    // opened) one a frame before they are needed.
    bool prepare_staged(const std::vector<std::unique_ptr<SceneObject>>& objects) override;
    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // False when the device could not open (one warning was logged); every call is then a no-op.
    bool ready() const { return open_; }

    void play(uint64_t source, const std::shared_ptr<AudioClip>& clip, float volume, bool loop,
              float pitch = 1);
    // The settings' levels over every source: master times music (music sources) or effects.
    void set_levels(float master, float music, float effects);
    // Whether the source's sounds are music; set before it plays.
    void set_music(uint64_t source, bool music);
    // Playback rate of the source's looping clip, applied from the next mixed block.
    void set_pitch(uint64_t source, float pitch);
    void play_one_shot(uint64_t source, const std::shared_ptr<AudioClip>& clip, float source_volume,
                       float scale);
    void stop(uint64_t source);
    void pause(uint64_t source);
    void unpause(uint64_t source);
    void set_volume(uint64_t source, float volume);  // scales the source's one-shots with it
    void release(uint64_t source);                   // the source is gone: silence it, free its channel
    // Sounds started while nothing could be heard (a browser holds its audio until the player's first
    // touch, and while the page is hidden) would sound late: the one-shots and the clips that play
    // once are dropped. Looping sounds and music go on.
    void drop_unheard_sounds();

    // The source's clip goes through the music stream (tests).
    bool streaming(uint64_t source) const;
    // The clip was decoded whole for a channel (tests).
    bool decoded(const AudioClip& clip) const { return chunks_.count(&clip) > 0; }
    // The channel play() uses for the source (or its stream) is sounding (tests).
    bool sounding(uint64_t source) const;
    // The source's one-shots that are sounding (tests).
    int one_shots_sounding(uint64_t source);
    // Mixer volume 0..128 of that channel, or -1 (tests).
    int channel_volume(uint64_t source) const;
    // Playback rate of the source's looping clip, or 0 when it has none (tests).
    float pitch(uint64_t source) const;
    // The channels are summed with headroom and the limiter brings the level back (on by default);
    // off, they are summed at full level and clip, as a comparison for tests.
    void set_limiter(bool on);

  private:
    struct OneShot {
        int channel;
        Mix_Chunk* chunk;
        float scale;
    };
    // A looping clip read at a variable rate by a channel effect (the mixer itself has no pitch).
    struct Resampler {
        const int16_t* frames = nullptr;  // interleaved stereo, the device's format
        size_t count = 0;                 // frames
        double at = 0;                    // read position in frames (audio thread only)
        std::atomic<float> rate{1};
    };
    struct Voice {
        int channel = -1;
        Mix_Chunk* chunk = nullptr;
        float volume = 1;
        std::vector<OneShot> one_shots;
        std::unique_ptr<Resampler> resampler;
        bool music = false;
        bool once = false;      // the dedicated channel's clip plays once
        bool streamed = false;  // holds the music stream (one voice at most)
    };
    // The mixer's 0..128 volume for a source volume of `v` on this voice.
    int level_of(const Voice& voice, float v) const;
    void apply_volumes(Voice& voice);
    static void resample_effect(int channel, void* stream, int bytes, void* user);
    static void resample_done(int channel, void* user);
    static void post_mix(void* user, uint8_t* stream, int bytes);
    struct Loaded {
        std::shared_ptr<AudioClip> clip;  // keeps the key's address unique while the chunk lives
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* chunk_of(const std::shared_ptr<AudioClip>& clip);
    struct Opened {
        std::shared_ptr<AudioClip> clip;  // the stream reads the clip's bytes while it plays
        _Mix_Music* music = nullptr;
    };
    _Mix_Music* music_of(const std::shared_ptr<AudioClip>& clip);
    // Whether a source's play() of this clip would go through the music stream.
    static bool streams(bool music, const AudioClip& clip);
    // The source's play() of a streamed clip; false when the stream is taken by another source.
    bool play_streamed(uint64_t source, Voice& v, const std::shared_ptr<AudioClip>& clip, bool loop);
    // Halts the stream when the voice holds it, and frees it.
    void release_stream(Voice& v);
    Voice& voice(uint64_t source);
    int dedicated_channel();
    // One-shots still sounding on their channel, with the others dropped.
    void prune(Voice& v);

    bool open_ = false;
    bool audio_subsystem_ = false;
    float master_ = 1, music_ = 1, effects_ = 1;
    std::unique_ptr<Limiter> limiter_;  // audio thread only, once the post-mix hook is set
    std::atomic<bool> limiting_{false};
    int dedicated_ = 0;  // channels 0..dedicated_-1 belong to sources
    std::vector<int> free_channels_;
    std::map<uint64_t, Voice> voices_;
    std::map<const AudioClip*, Loaded> chunks_;
    std::map<const AudioClip*, Opened> musics_;
    uint64_t stream_owner_ = 0;  // the source the music stream plays for, while stream_taken_
    bool stream_taken_ = false;
};

}  // namespace engine
