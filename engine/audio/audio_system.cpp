/*
 * Bridges audio sources and SDL_mixer: AudioSystem runs at the end of each frame, and AudioMixer
 * turns what it is told into channel and music-stream calls. The system passes the settings'
 * levels down first, then has every live source check its volume. In the mixer, a voice per source
 * id ties together a dedicated channel, the one-shots it started and perhaps the single music
 * stream. Clips are decoded or opened once and cached by address. The post-mix hook and the
 * resampling effect run on the audio thread, so what they read must outlive them or be atomic.
 */
#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/desktop_settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"

namespace engine {

namespace {

// The pool keeps this size however many sources own a channel, because dedicated_channel() raises
// the total along with the dedicated count.
constexpr int kOneShotChannels = 16;
// The music's level while the window has lost the focus.
constexpr float kUnfocusedMusic = 0.35f;
// The channels are summed 12 dB down, so that a fight's many sounds add up without clipping, and the
// limiter brings the sum back up with its peaks held under -1 dBFS.
constexpr float kHeadroom = 0.25f;
constexpr float kCeiling = 0.891f;

// Names a clip in warnings; one without an asset path falls back to its plain name.
std::string label(const AudioClip& clip) {
    return clip.asset_path.empty() ? clip.name : clip.asset_path;
}

// Maps 0..1 to SDL_mixer's 0..128, so 0.25 gives 32. NaN is turned away first because clamp would
// pass it through and lround has no defined result for it.
int mixer_volume(float v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

// ---- AudioSystem ----

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {
    // Returning before module<AudioMixer>() is what keeps a headless engine from asking for the
    // mixer at all.
    if (engine.headless()) return;
    AudioMixer& m = engine.module<AudioMixer>();
    // Stays null when the device did not open, so a null test on mixer_ covers both cases.
    if (m.ready()) mixer_ = &m;
}

AudioMixer* AudioSystem::mixer() const {
    return mixer_;
}

void AudioSystem::add(AudioSource& source) {
    sources_.emplace_back(&source);
}

// Looks the camera up once per frame number and caches the answer, including "no camera".
// after_late_update() resets the number to force a fresh look.
std::optional<Vec3> AudioSystem::listener() {
    const int64_t frame = engine_.clock().frame;
    if (frame != listener_frame_) {
        listener_frame_ = frame;
        const Camera* camera = Camera::main();
        listener_ = camera ? std::optional<Vec3>(camera->transform().position()) : std::nullopt;
    }
    return listener_;
}

void AudioSystem::pause_all() {
    if (all_paused_) return;
    all_paused_ = true;
    for (const auto& r : sources_) {
        AudioSource* s = r.get();
        if (!s || !s->is_playing()) continue;
        s->pause();
        // Only sources paused here are remembered, so resume_all() leaves the others alone.
        paused_by_all_.push_back(r);
    }
}

void AudioSystem::resume_all() {
    if (!all_paused_) return;
    all_paused_ = false;
    // A source may have been destroyed during the interruption, so each reference is tested before
    // use.
    for (const auto& r : paused_by_all_)
        if (AudioSource* s = r.get()) s->unpause();
    paused_by_all_.clear();
}

void AudioSystem::after_late_update() {
    listener_frame_ = -1;  // cameras have moved by now
    // A sound started during an interruption waits for its end with the others.
    if (all_paused_) {
        for (const auto& r : sources_) {
            AudioSource* s = r.get();
            if (!s || !s->is_playing()) continue;
            s->pause();
            paused_by_all_.push_back(r);
        }
    }
    if (mixer_) {
        // The settings' levels; while the player is away from the window the music plays quietly.
        float levels[3] = {1, 1, 1};
        // Without a settings module the levels stay at 1. Losing focus lowers only the music: a
        // setting of 0.8 becomes 0.8 * 0.35 = 0.28.
        if (const DesktopSettings* settings = engine_.find_module<DesktopSettings>()) {
            levels[0] = settings->values.master_volume;
            levels[1] = settings->values.music_volume;
            levels[2] = settings->values.effects_volume;
        }
        if (!engine_.app().focused) levels[1] *= kUnfocusedMusic;
        // set_levels() recomputes the volume of every voice, so it is called only on a change.
        // Both levels_ and the mixer start at 1, 1, 1, so they agree before the first call.
        if (!std::equal(levels, levels + 3, levels_)) {
            std::copy(levels, levels + 3, levels_);
            mixer_->set_levels(levels[0], levels[1], levels[2]);
        }
    }
    std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
    // Indexing stays valid if a call adds a source and the vector reallocates.
    for (size_t i = 0; i < sources_.size(); ++i)
        if (AudioSource* s = sources_[i].get()) s->watch_volume(true);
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
        // The subsystem is given back here and the flag cleared, so the destructor does not quit
        // it a second time.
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
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // Asks for the format the device really has. The limiter and the resampler both read 16-bit
    // stereo, 4 bytes a frame, so any other format goes without them.
    if (Mix_QuerySpec(&rate, &format, &channels) && format == AUDIO_S16SYS && channels == 2) {
        // The limiter must exist before the hook is set, as the audio thread may call post_mix at
        // once. The gain of 1 / 0.25 = 4 undoes the headroom that level_of() takes off.
        limiter_ = std::make_unique<Limiter>(rate, kCeiling, 1 / kHeadroom);
        limiting_ = true;
        Mix_SetPostMix(&AudioMixer::post_mix, this);
    } else {
        log_warning("the audio device's format has no limiter; sounds are mixed at full level");
    }
}

// Runs on the audio thread over the finished mix, in place. A block of 4096 bytes is 1024 stereo
// frames.
void AudioMixer::post_mix(void* user, uint8_t* stream, int bytes) {
    auto* self = static_cast<AudioMixer*>(user);
    if (self->limiting_.load(std::memory_order_relaxed) && self->limiter_)
        self->limiter_->process(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 4);
}

void AudioMixer::set_limiter(bool on) {
    if (!open_ || !limiter_) return;
    limiting_ = on;
    // level_of() applies the headroom only while limiting, so volumes already set must be
    // recomputed: a full-level voice moves between 32 and 128.
    for (auto& [source, v] : voices_) apply_volumes(v);
}

AudioMixer::~AudioMixer() {
    if (open_) {
        // The hook goes first because it points at this object, then everything is halted before
        // its chunk or music is freed. Cached entries can be null where loading failed.
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [clip, loaded] : chunks_)
            if (loaded.chunk) Mix_FreeChunk(loaded.chunk);
        for (auto& [clip, opened] : musics_)
            if (opened.music) Mix_FreeMusic(opened.music);
        Mix_CloseAudio();
    }
    if (audio_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Loads at most one clip per call and returns false after doing so; true means a whole pass found
// nothing left. Two sources sharing one clip give false, then true. A clip that fails to load is
// cached as null, so it does not hold up the scan.
bool AudioMixer::prepare_staged(const std::vector<std::unique_ptr<SceneObject>>& objects) {
    for (const auto& o : objects)
        for (const auto& c : o->components())
            if (const auto* source = dynamic_cast<const AudioSource*>(c.get());
                source && source->play_on_awake && source->clip) {
                const AudioClip* clip = source->clip.get();
                if (streams(source->music, *clip)) {
                    if (musics_.count(clip)) continue;
                    music_of(source->clip);
                } else {
                    if (chunks_.count(clip)) continue;
                    chunk_of(source->clip);
                }
                return false;
            }
    return true;
}

// Ogg data begins with "OggS"; the size test keeps the comparison inside the buffer. Music in a
// WAV file, or an Ogg clip on a source that is not music, is decoded for a channel.
bool AudioMixer::streams(bool music, const AudioClip& clip) {
    return music && clip.wav.size() >= 4 && std::memcmp(clip.wav.data(), "OggS", 4) == 0;
}

Mix_Music* AudioMixer::music_of(const std::shared_ptr<AudioClip>& clip) {
    auto it = musics_.find(clip.get());
    if (it != musics_.end()) return it->second.music;
    // SDL reads these bytes in place, without a copy, so the cache entry has to hold the clip. The
    // 1 passed to Mix_LoadMUS_RW hands the reader over to be closed with the music.
    SDL_RWops* rw = SDL_RWFromConstMem(clip->wav.data(), static_cast<int>(clip->wav.size()));
    Mix_Music* music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!music)
        log_warning("cannot stream the clip '" + label(*clip) + "': " + Mix_GetError() +
                    "; it is decoded whole instead");
    // A failure is stored as null too, so later calls neither retry nor warn again.
    musics_[clip.get()] = Opened{clip, music};
    return music;
}

// Only the voice holding the stream may halt it; for any other voice this does nothing, and the
// music of the real owner goes on.
void AudioMixer::release_stream(Voice& v) {
    if (!v.streamed) return;
    Mix_HaltMusic();
    v.streamed = false;
    stream_taken_ = false;
}

bool AudioMixer::play_streamed(uint64_t source, Voice& v, const std::shared_ptr<AudioClip>& clip, bool loop) {
    // The stream is free when nothing plays on it (paused counts as playing).
    if (stream_taken_ && stream_owner_ != source && Mix_PlayingMusic()) return false;
    Mix_Music* music = music_of(clip);
    if (!music) return false;
    // The previous owner's music has ended but its voice is still marked as streaming. Without
    // clearing that mark, its next stop() would halt the new owner's music.
    if (stream_taken_ && stream_owner_ != source)
        if (auto it = voices_.find(stream_owner_); it != voices_.end()) it->second.streamed = false;
    stream_taken_ = true;
    stream_owner_ = source;
    v.streamed = true;
    v.once = !loop;
    Mix_HaltMusic();
    // The stream has one volume, so the level left by its last owner is replaced before the new
    // music starts.
    Mix_VolumeMusic(level_of(v, v.volume));
    if (Mix_PlayMusic(music, loop ? -1 : 0) != 0)
        log_warning("cannot play the clip '" + label(*clip) + "': " + Mix_GetError());
    Mix_VolumeMusic(level_of(v, v.volume));
    return true;
}

// Decodes the whole clip into the device's format, which the resampler relies on when it reads the
// chunk as frames. Failures are cached as null.
Mix_Chunk* AudioMixer::chunk_of(const std::shared_ptr<AudioClip>& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) return it->second.chunk;
    Mix_Chunk* chunk = nullptr;
    if (!clip->wav.empty()) {
        SDL_RWops* rw = SDL_RWFromConstMem(clip->wav.data(), static_cast<int>(clip->wav.size()));
        chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    }
    // A clip the mixer cannot decode is reported once and stays silent.
    if (!chunk) log_warning("cannot play the clip '" + label(*clip) + "': " + Mix_GetError());
    chunks_[clip.get()] = Loaded{clip, chunk};
    return chunk;
}

int AudioMixer::dedicated_channel() {
    if (!free_channels_.empty()) {
        const int ch = free_channels_.back();
        free_channels_.pop_back();
        return ch;
    }
    // With none to reuse, the lowest pool channel becomes dedicated and one more is added at the
    // top. The first call returns 0, leaves 17 channels and reserves channel 0, so the pool is 1
    // to 16.
    const int ch = dedicated_++;
    Mix_AllocateChannels(dedicated_ + kOneShotChannels);
    Mix_ReserveChannels(dedicated_);  // one-shots take only the channels above these
    Mix_HaltChannel(ch);              // a one-shot may still sound on what was a pool channel
    return ch;
}

// Creates a voice on first use; calls that must not create one use find(). References into the map
// stay valid while other voices are added.
AudioMixer::Voice& AudioMixer::voice(uint64_t source) {
    return voices_[source];
}

void AudioMixer::prune(Voice& v) {
    std::erase_if(v.one_shots, [](const OneShot& s) {
        // A finished one-shot's channel may already carry another sound, so a busy channel is not
        // proof enough; its chunk must match as well.
        return !Mix_Playing(s.channel) || Mix_GetChunk(s.channel) != s.chunk;
    });
}

void AudioMixer::play(uint64_t source, const std::shared_ptr<AudioClip>& clip, float volume, bool loop,
                      float pitch) {
    if (!open_ || !clip) return;
    Voice& v = voice(source);
    v.volume = volume;
    release_stream(v);
    if (v.channel >= 0) {
        // The audio thread may be reading the resampler through its raw pointer, so the channel is
        // halted and the effect removed before the resampler is freed below.
        Mix_HaltChannel(v.channel);
        Mix_UnregisterAllEffects(v.channel);
    }
    v.resampler.reset();
    v.chunk = nullptr;
    // When another source holds the stream, or the clip will not open as music, this goes on to a
    // dedicated channel. The channel is taken only then, and the voice keeps it until release().
    if (streams(v.music, *clip) && play_streamed(source, v, clip, loop)) return;
    if (v.channel < 0) v.channel = dedicated_channel();
    v.chunk = chunk_of(clip);
    if (!v.chunk) return;
    Mix_Volume(v.channel, level_of(v, volume));
    // A looping clip gets the resampling effect, so that its pitch can follow the game; others
    // play as written.
    if (loop) {
        int rate = 0, channels = 0;
        Uint16 format = 0;
        // At least 4 bytes means at least one frame, so the effect never divides by a zero count.
        if (Mix_QuerySpec(&rate, &format, &channels) && format == AUDIO_S16SYS && channels == 2 &&
            v.chunk->alen >= 4) {
            v.resampler = std::make_unique<Resampler>();
            v.resampler->frames = reinterpret_cast<const int16_t*>(v.chunk->abuf);
            // Bytes to stereo frames: 176400 bytes are 44100 frames.
            v.resampler->count = v.chunk->alen / 4;
            v.resampler->rate = std::clamp(pitch, 0.25f, 4.0f);
            Mix_RegisterEffect(v.channel, &AudioMixer::resample_effect, &AudioMixer::resample_done,
                               v.resampler.get());
        }
    }
    v.once = !loop;
    // With the resampler attached, the endless loop only keeps the channel running; the effect
    // overwrites what it plays.
    Mix_PlayChannel(v.channel, v.chunk, loop ? -1 : 0);
}

void AudioMixer::drop_unheard_sounds() {
    if (!open_) return;
    for (auto& [source, v] : voices_) {
        prune(v);
        for (const OneShot& s : v.one_shots) Mix_HaltChannel(s.channel);
        v.one_shots.clear();
        // Spares looping clips and music. The music stream is not touched here, and the voice
        // keeps its channel for the next play().
        if (v.once && !v.music && v.channel >= 0) Mix_HaltChannel(v.channel);
    }
}

int AudioMixer::one_shots_sounding(uint64_t source) {
    auto it = voices_.find(source);
    if (!open_ || it == voices_.end()) return 0;
    prune(it->second);
    return static_cast<int>(it->second.one_shots.size());
}

void AudioMixer::set_pitch(uint64_t source, float pitch) {
    if (!open_ || !std::isfinite(pitch)) return;
    auto it = voices_.find(source);
    // Only looping clips on a channel have a resampler, so for other voices the call does nothing.
    // The rate is atomic because the audio thread reads it for each block.
    if (it != voices_.end() && it->second.resampler && !it->second.streamed)
        it->second.resampler->rate = std::clamp(pitch, 0.25f, 4.0f);
}

// Runs on the audio thread: replaces the channel's block with the clip read at the current rate,
// interpolating between frames and wrapping round the loop.
void AudioMixer::resample_effect(int, void* stream, int bytes, void* user) {
    auto* r = static_cast<Resampler*>(user);
    if (!r || !r->frames || r->count == 0) return;
    const double rate = r->rate.load(std::memory_order_relaxed);
    auto* out = static_cast<int16_t*>(stream);
    const size_t frames = static_cast<size_t>(bytes) / 4;
    double at = r->at;
    for (size_t i = 0; i < frames; ++i) {
        // Blends two neighbouring frames, wrapping at the end: with 100 frames and at = 99.5,
        // frames 99 and 0 are mixed half and half. At rate 1 the position then goes to 100.5 and
        // wraps to 0.5. The modulo keeps reads in range even if a very short clip is overrun by
        // more than its length.
        const size_t a = static_cast<size_t>(at) % r->count;
        const size_t b = (a + 1) % r->count;
        const float t = static_cast<float>(at - std::floor(at));
        for (int c = 0; c < 2; ++c)
            out[2 * i + c] = static_cast<int16_t>(r->frames[2 * a + c] * (1 - t) + r->frames[2 * b + c] * t);
        at += rate;
        if (at >= static_cast<double>(r->count)) at -= static_cast<double>(r->count);
    }
    // Kept for the next block, so the loop continues without a jump.
    r->at = at;
}

// Halting a channel removes its effects; the voice keeps the resampler until it plays again.
void AudioMixer::resample_done(int, void*) {}

void AudioMixer::play_one_shot(uint64_t source, const std::shared_ptr<AudioClip>& clip, float source_volume,
                               float scale) {
    if (!open_ || !clip) return;
    Mix_Chunk* chunk = chunk_of(clip);
    if (!chunk) return;
    Voice& v = voice(source);
    // -1 picks a free channel above the reserved ones, so a one-shot cannot take a source's own
    // channel.
    const int ch = Mix_PlayChannel(-1, chunk, 0);
    if (ch < 0) return;  // every pool channel busy: this one-shot is dropped
    v.volume = source_volume;
    Mix_Volume(ch, level_of(v, source_volume * scale));
    prune(v);
    // The scale is stored apart from the source volume so that apply_volumes() can recompute the
    // product when either the source or the settings change.
    v.one_shots.push_back({ch, chunk, scale});
}

// Silences the clip and the one-shots but keeps the voice and its channel; release() is what gives
// them up.
void AudioMixer::stop(uint64_t source) {
    if (!open_) return;
    auto it = voices_.find(source);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    release_stream(v);
    if (v.channel >= 0) Mix_HaltChannel(v.channel);
    prune(v);
    for (const OneShot& s : v.one_shots) Mix_HaltChannel(s.channel);
    v.one_shots.clear();
}

// Pauses only what play() started; the source's one-shots sound on.
void AudioMixer::pause(uint64_t source) {
    if (!open_) return;
    auto it = voices_.find(source);
    if (it == voices_.end()) return;
    if (it->second.streamed)
        Mix_PauseMusic();
    else if (it->second.channel >= 0)
        Mix_Pause(it->second.channel);
}

void AudioMixer::unpause(uint64_t source) {
    if (!open_) return;
    auto it = voices_.find(source);
    if (it == voices_.end()) return;
    if (it->second.streamed)
        Mix_ResumeMusic();
    else if (it->second.channel >= 0)
        Mix_Resume(it->second.channel);
}

void AudioMixer::set_volume(uint64_t source, float volume) {
    if (!open_) return;
    Voice& v = voice(source);
    v.volume = volume;
    apply_volumes(v);
}

// Clamping comes after the product. At volume 1 and music level 0.8 with headroom, 0.2 * 128
// rounds to 26. A one-shot scaled to 2 at full levels gives 0.5, or 64, so while limiting it
// really is louder than one at 1.
int AudioMixer::level_of(const Voice& voice, float v) const {
    const float headroom = limiting_.load(std::memory_order_relaxed) ? kHeadroom : 1.0f;
    return mixer_volume(v * master_ * (voice.music ? music_ : effects_) * headroom);
}

void AudioMixer::apply_volumes(Voice& v) {
    if (v.streamed)
        Mix_VolumeMusic(level_of(v, v.volume));
    else if (v.channel >= 0)
        Mix_Volume(v.channel, level_of(v, v.volume));
    // Pruning first keeps this voice's volume off channels that have passed to another sound.
    prune(v);
    for (const OneShot& s : v.one_shots) Mix_Volume(s.channel, level_of(v, v.volume * s.scale));
}

void AudioMixer::set_levels(float master, float music, float effects) {
    // A level that is not finite becomes 0, which is silence, rather than spreading through every
    // product.
    const auto clean = [](float x) { return std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.0f; };
    master_ = clean(master);
    music_ = clean(music);
    effects_ = clean(effects);
    if (!open_) return;
    for (auto& [source, v] : voices_) apply_volumes(v);
}

// Sets only the flag: play() reads it to choose the stream, and the level follows when a volume is
// next computed.
void AudioMixer::set_music(uint64_t source, bool music) {
    if (open_) voice(source).music = music;
}

void AudioMixer::release(uint64_t source) {
    if (!open_) return;
    auto it = voices_.find(source);
    if (it == voices_.end()) return;
    // Stopping comes first: the channel must be silent before another source can take it, and
    // erasing the voice frees the resampler its effect reads.
    stop(source);
    if (it->second.channel >= 0) free_channels_.push_back(it->second.channel);
    voices_.erase(it);
}

bool AudioMixer::streaming(uint64_t source) const {
    auto it = voices_.find(source);
    return open_ && it != voices_.end() && it->second.streamed;
}

bool AudioMixer::sounding(uint64_t source) const {
    auto it = voices_.find(source);
    // SDL_mixer counts paused music and paused channels as playing, so the pause state is tested
    // separately.
    if (open_ && it != voices_.end() && it->second.streamed) return Mix_PlayingMusic() && !Mix_PausedMusic();
    return open_ && it != voices_.end() && it->second.channel >= 0 && Mix_Playing(it->second.channel) &&
           !Mix_Paused(it->second.channel);
}

int AudioMixer::channel_volume(uint64_t source) const {
    auto it = voices_.find(source);
    if (!open_ || it == voices_.end()) return -1;
    // Passing -1 reads the volume without changing it.
    if (it->second.streamed) return Mix_VolumeMusic(-1);
    if (it->second.channel < 0) return -1;
    return Mix_Volume(it->second.channel, -1);
}

float AudioMixer::pitch(uint64_t source) const {
    auto it = voices_.find(source);
    if (!open_ || it == voices_.end() || !it->second.resampler || it->second.streamed) return 0;
    return it->second.resampler->rate.load();
}

}  // namespace engine
