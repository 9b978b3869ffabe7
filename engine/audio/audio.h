#pragma once
// Audio clips (WAV and Ogg Vorbis files under assets/sounds/) and sources. In a window the mixer plays them;
// headless, the recorder keeps what was played, when and how loud. The recorder keeps every call in
// a window too, so a run reads the same either way (audio_system.h has the modules behind it).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/scene_object.h"

namespace engine {

class AudioClip : public Asset {
  public:
    std::string name;
    float length = 0;          // seconds
    std::vector<uint8_t> wav;  // the file's bytes (WAV or Ogg), for the mixer
    // RIFF WAV with PCM or float samples, or Ogg Vorbis (the music: small to download, decoded by the
    // mixer when first played); anything else fails with its reason.
    static Result<std::shared_ptr<AudioClip>> load(const std::string& full_path);
    // The same from bytes already in memory, by what the bytes are; `name` only labels the clip.
    static Result<std::shared_ptr<AudioClip>> from_bytes(std::vector<uint8_t> bytes, const std::string& name);
    static Result<std::shared_ptr<AudioClip>> from_wav(std::vector<uint8_t> bytes, const std::string& name);
    static Result<std::shared_ptr<AudioClip>> from_ogg(std::vector<uint8_t> bytes, const std::string& name);
};

// What was played, for tests and headless runs.
struct AudioEvent {
    enum class Kind { play, one_shot, stop, pause, unpause, volume } kind;
    std::string source;  // object path
    std::string clip;    // clip asset path
    float volume = 0;    // effective volume at that moment
    double time = 0;     // unscaled seconds
};

class AudioSource : public Behaviour {
  public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    bool play_on_awake = false;  // plays each time the source comes on
    bool mute = false;
    // A music source: the mixer scales it by the music level of the settings, others by the effects level.
    bool music = false;
    // A spatial source is heard at full volume up to min_distance from the listener (the main
    // camera), then falls off with distance and is silent from max_distance on.
    bool spatial = false;
    float min_distance = 3;
    float max_distance = 60;
    // Playback rate of play() while looping (engines and hums follow speed); 1 is the clip as written.
    float pitch = 1;

    // play() restarts the clip; a source that is not live only warns. Position and is_playing()
    // follow unscaled time, so they read the same headless and in a window.
    void play();
    void stop();  // stops one-shots too
    void pause();
    void unpause();
    bool is_playing() const;  // the clip started by play(), not one-shots
    void play_one_shot(const std::shared_ptr<AudioClip>& clip, float volume_scale = 1.0f);
    // A one-shot heard as if it sounded at `where`: the source's volume times the fall-off from
    // there to the listener (whether or not the source itself is spatial).
    void play_one_shot_at(const std::shared_ptr<AudioClip>& clip, const Vec3& where,
                          float volume_scale = 1.0f);
    // volume clamped to 0..1, or 0 while muted; a spatial source's includes its distance fall-off.
    float effective_volume() const;
    // 1 within min_distance of the listener, falling to 0 at max_distance; 1 without a listener.
    float distance_gain(const Vec3& where) const;
    // Records a change of volume or mute at once; direct field writes are seen by the end of the frame.
    void set_volume(float v);

    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
    void update() override;

    // Records a volume event when the effective volume moved since the last one (the audio module
    // calls this at the end of every frame, with `frame_end`, which is when the mixer hears the volume
    // of a sound started in that frame).
    void watch_volume(bool frame_end = false);

  private:
    void record(AudioEvent::Kind kind, const std::string& clip_path, float volume);
    void one_shot(const std::shared_ptr<AudioClip>& clip, float volume_scale, float gain);
    float base_volume() const;
    void start_playing();
    double now() const;
    double position() const;

    std::shared_ptr<AudioClip> playing_clip_;
    bool playing_ = false, paused_ = false;
    double started_at_ = 0, paused_at_ = 0;
    float last_volume_ = -1;  // effective volume as last recorded
    float last_pitch_ = 1;
    bool held_ = false;  // started this frame: the mixer plays it silent until the frame ends
};

class AudioRecorder {
  public:
    // A long windowed session keeps only the latest events.
    static constexpr size_t kMaxEvents = 65536;

    static AudioRecorder& of(Engine& engine);
    const std::vector<AudioEvent>& events() const { return events_; }
    void clear() { events_.clear(); }
    void record(AudioEvent e) {
        if (events_.size() >= kMaxEvents) events_.erase(events_.begin(), events_.begin() + kMaxEvents / 4);
        events_.push_back(std::move(e));
    }

  private:
    std::vector<AudioEvent> events_;
};

}  // namespace engine
