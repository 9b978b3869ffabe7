#pragma once
// Audio clips (WAV files under assets/sounds/) and sources. In a window the mixer plays them;
// headless, the recorder keeps what was played, when and how loud.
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
    std::vector<uint8_t> wav;  // the file's bytes, for the mixer
    static std::shared_ptr<AudioClip> load(const std::string& full_path, std::string& error);
};

class AudioSource : public Behaviour {
  public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    bool play_on_awake = false;
    bool mute = false;

    void play();
    void stop();
    void pause();
    void unpause();
    bool is_playing() const;
    void play_one_shot(const std::shared_ptr<AudioClip>& clip, float volume_scale = 1.0f);

    void awake() override;
    void on_disable() override;
    void update() override;
};

// What was played, for tests and headless runs.
struct AudioEvent {
    enum class Kind { play, one_shot, stop, pause, unpause, volume } kind;
    std::string source;  // object path
    std::string clip;    // clip asset path
    float volume = 0;    // effective volume at that moment
    double time = 0;     // unscaled seconds
};

class AudioRecorder {
  public:
    static AudioRecorder& of(Engine& engine);
    const std::vector<AudioEvent>& events() const { return events_; }
    void clear() { events_.clear(); }
    void record(AudioEvent e) { events_.push_back(std::move(e)); }

  private:
    std::vector<AudioEvent> events_;
};

}  // namespace engine
