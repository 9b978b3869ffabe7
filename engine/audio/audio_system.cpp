#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace {

constexpr int kOneShotChannels = 16;

int mixer_volume(float v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

// ---- AudioSystem ----

AudioSystem::AudioSystem(Engine& engine) {
    if (engine.headless()) return;
    AudioMixer& m = engine.module<AudioMixer>();
    if (m.ready()) mixer_ = &m;
}

AudioMixer* AudioSystem::mixer() const {
    return mixer_;
}

void AudioSystem::add(AudioSource& source) {
    sources_.emplace_back(&source);
}

void AudioSystem::after_late_update() {
    std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
    for (size_t i = 0; i < sources_.size(); ++i)
        if (AudioSource* s = sources_[i].get()) s->watch_volume();
}

// ---- AudioMixer ----

AudioMixer::AudioMixer(Engine& engine) {
    if (engine.headless()) return;  // never reached through AudioSystem; a guard for direct use
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_warning(std::string("no audio device (") + SDL_GetError() + "); sounds are recorded, not played");
        return;
    }
    audio_subsystem_ = true;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log_warning(std::string("cannot open the audio device (") + Mix_GetError() +
                    "); sounds are recorded, not played");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_subsystem_ = false;
        return;
    }
    open_ = true;
    // The mixer marks a paused channel with the tick count, so a pause in SDL's first millisecond
    // would not hold.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    Mix_AllocateChannels(kOneShotChannels);
    Mix_ReserveChannels(0);
}

AudioMixer::~AudioMixer() {
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [clip, loaded] : chunks_)
            if (loaded.chunk) Mix_FreeChunk(loaded.chunk);
        Mix_CloseAudio();
    }
    if (audio_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* AudioMixer::chunk_of(const std::shared_ptr<AudioClip>& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) return it->second.chunk;
    Mix_Chunk* chunk = nullptr;
    if (!clip->wav.empty()) {
        SDL_RWops* rw = SDL_RWFromConstMem(clip->wav.data(), static_cast<int>(clip->wav.size()));
        chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    }
    // A clip the mixer cannot decode is reported once and stays silent.
    if (!chunk)
        log_warning("cannot play the clip '" + (clip->asset_path.empty() ? clip->name : clip->asset_path) +
                    "': " + Mix_GetError());
    chunks_[clip.get()] = Loaded{clip, chunk};
    return chunk;
}

int AudioMixer::dedicated_channel() {
    if (!free_channels_.empty()) {
        const int ch = free_channels_.back();
        free_channels_.pop_back();
        return ch;
    }
    const int ch = dedicated_++;
    Mix_AllocateChannels(dedicated_ + kOneShotChannels);
    Mix_ReserveChannels(dedicated_);  // one-shots take only the channels above these
    Mix_HaltChannel(ch);              // a one-shot may still sound on what was a pool channel
    return ch;
}

AudioMixer::Voice& AudioMixer::voice(uint64_t source) {
    return voices_[source];
}

void AudioMixer::prune(Voice& v) {
    std::erase_if(v.one_shots, [](const OneShot& s) {
        return !Mix_Playing(s.channel) || Mix_GetChunk(s.channel) != s.chunk;
    });
}

void AudioMixer::play(uint64_t source, const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
    if (!open_ || !clip) return;
    Voice& v = voice(source);
    if (v.channel < 0) v.channel = dedicated_channel();
    v.volume = volume;
    Mix_HaltChannel(v.channel);
    v.chunk = chunk_of(clip);
    if (!v.chunk) return;
    Mix_Volume(v.channel, mixer_volume(volume));
    Mix_PlayChannel(v.channel, v.chunk, loop ? -1 : 0);
}

void AudioMixer::play_one_shot(uint64_t source, const std::shared_ptr<AudioClip>& clip, float source_volume,
                               float scale) {
    if (!open_ || !clip) return;
    Mix_Chunk* chunk = chunk_of(clip);
    if (!chunk) return;
    Voice& v = voice(source);
    const int ch = Mix_PlayChannel(-1, chunk, 0);
    if (ch < 0) return;  // every pool channel busy: this one-shot is dropped
    v.volume = source_volume;
    Mix_Volume(ch, mixer_volume(source_volume * scale));
    prune(v);
    v.one_shots.push_back({ch, chunk, scale});
}

void AudioMixer::stop(uint64_t source) {
    if (!open_) return;
    auto it = voices_.find(source);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    if (v.channel >= 0) Mix_HaltChannel(v.channel);
    prune(v);
    for (const OneShot& s : v.one_shots) Mix_HaltChannel(s.channel);
    v.one_shots.clear();
}

void AudioMixer::pause(uint64_t source) {
    if (!open_) return;
    auto it = voices_.find(source);
    if (it != voices_.end() && it->second.channel >= 0) Mix_Pause(it->second.channel);
}

void AudioMixer::unpause(uint64_t source) {
    if (!open_) return;
    auto it = voices_.find(source);
    if (it != voices_.end() && it->second.channel >= 0) Mix_Resume(it->second.channel);
}

void AudioMixer::set_volume(uint64_t source, float volume) {
    if (!open_) return;
    Voice& v = voice(source);
    v.volume = volume;
    if (v.channel >= 0) Mix_Volume(v.channel, mixer_volume(volume));
    prune(v);
    for (const OneShot& s : v.one_shots) Mix_Volume(s.channel, mixer_volume(volume * s.scale));
}

void AudioMixer::release(uint64_t source) {
    if (!open_) return;
    auto it = voices_.find(source);
    if (it == voices_.end()) return;
    stop(source);
    if (it->second.channel >= 0) free_channels_.push_back(it->second.channel);
    voices_.erase(it);
}

bool AudioMixer::sounding(uint64_t source) const {
    auto it = voices_.find(source);
    return open_ && it != voices_.end() && it->second.channel >= 0 && Mix_Playing(it->second.channel) &&
           !Mix_Paused(it->second.channel);
}

int AudioMixer::channel_volume(uint64_t source) const {
    auto it = voices_.find(source);
    if (!open_ || it == voices_.end() || it->second.channel < 0) return -1;
    return Mix_Volume(it->second.channel, -1);
}

}  // namespace engine
