/*
 * Loads sound clips and plays them through sources. The loaders work out a clip's length from its
 * bytes, and a source compares that length with the unscaled clock to tell whether it is still
 * playing, without asking the mixer. Starting, stopping and pausing first bring the volume up to
 * date, then record an event, then tell the mixer if there is one, so a source keeps its state and
 * its record without a mixer. A newly started sound is held at volume 0 until watch_volume is
 * called for the end of the frame.
 */
#include "engine/audio/audio.h"

#include "engine/core/files.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// SDL allocates what a chunk's header claims before it reads it, so a few bytes claiming 4 GB
// would take that much memory; every chunk must fit in the file.
Result<> chunks_fit(const std::vector<uint8_t>& b) {
    // WAV sizes are little-endian; building them byte by byte works at any alignment and on any
    // host.
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
               static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
    };
    if (b.size() < 12) return {};  // SDL refuses it with its own reason
    // The first 12 bytes are the RIFF header. Each chunk after it is a 4-byte name, a 4-byte size
    // and the data.
    for (size_t at = 12; at + 8 <= b.size();) {
        // Kept in 64 bits so that a claimed size near 4 GB cannot wrap the sum below and seem to
        // fit.
        const uint64_t size = u32(at + 4);
        if (at + 8 + size > b.size())
            return Error("not a WAV file SDL can read: the '" +
                         std::string(b.begin() + static_cast<std::ptrdiff_t>(at),
                                     b.begin() + static_cast<std::ptrdiff_t>(at + 4)) +
                         "' chunk claims " + std::to_string(size) + " bytes past the end of the file");
        // A 5-byte chunk at 12 leads on to 12 + 8 + 5 + 1 = 26.
        at += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    return {};
}

// The clip's length in seconds as SDL2's own WAV loader reads the bytes (no audio device needed).
Result<float> wav_length(const std::vector<uint8_t>& b) {
    if (Result<> fits = chunks_fit(b); !fits) return fits.error();
    // A file cut short is refused, not played in part.
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
    // SDL reads the vector's memory in place, so `b` must stay unchanged until the load is done.
    SDL_RWops* rw = SDL_RWFromConstMem(b.data(), static_cast<int>(b.size()));
    SDL_AudioSpec layout{};
    Uint8* samples = nullptr;
    Uint32 bytes = 0;
    // The 1 makes SDL close `rw` itself, on failure as well, so it is not closed here.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &layout, &samples, &bytes))
        return Error(std::string("not a WAV file SDL can read: ") + SDL_GetError());
    // Only the byte count and the layout are needed; the clip keeps the file's bytes, not these
    // decoded samples.
    SDL_FreeWAV(samples);
    // One frame is a sample for every channel: 16-bit stereo gives 2 * (16 / 8) = 4 bytes, so
    // 176400 bytes at 44100 Hz last 1 second.
    const Uint32 frame = static_cast<Uint32>(layout.channels) * (SDL_AUDIO_BITSIZE(layout.format) / 8);
    if (frame == 0 || layout.freq <= 0)
        return Error("bad sample format (" + std::to_string(layout.channels) + " channels, " +
                     std::to_string(layout.freq) + " Hz)");
    return static_cast<float>(static_cast<double>(bytes / frame) / layout.freq);
}

// The clip's length from an Ogg Vorbis file's pages: its sample rate from the identification header,
// its sample count from the last page's granule position. Every page must fit in the file, one after
// the other to its end, so a damaged file is refused here rather than half played.
Result<float> ogg_length(const std::vector<uint8_t>& b) {
    // Reads a little-endian number of up to 8 bytes, starting from its highest byte.
    auto le = [&](size_t at, int bytes) {
        uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<size_t>(i)];
        return v;
    };
    uint64_t rate = 0, samples = 0;
    size_t pages = 0;
    for (size_t at = 0; at < b.size(); ++pages) {
        // A page starts with a 27-byte header: the "OggS" mark, a version that must be 0, the
        // granule position at byte 6 and the segment count at byte 26.
        if (at + 27 > b.size() || std::memcmp(&b[at], "OggS", 4) != 0 || b[at + 4] != 0)
            return Error("not an Ogg Vorbis file the game can read: no page at byte " + std::to_string(at));
        const size_t segments = b[at + 26];
        if (at + 27 + segments > b.size())
            return Error("not an Ogg Vorbis file the game can read: the file ends inside a page");
        size_t body = 0;
        // The table after the header holds one length byte per segment; their sum is the size of
        // the page's data.
        for (size_t i = 0; i < segments; ++i) body += b[at + 27 + i];
        const size_t data = at + 27 + segments;
        if (data + body > b.size())
            return Error("not an Ogg Vorbis file the game can read: the file ends inside a page");
        if (pages == 0) {
            // The identification header begins with packet type 1 and "vorbis". The 16 bytes asked
            // for reach to the end of the sample rate, the last field read here.
            if (body < 16 || b[data] != 1 || std::memcmp(&b[data + 1], "vorbis", 6) != 0)
                return Error(
                    "not an Ogg Vorbis file the game can read: its first page is not a Vorbis header");
            const unsigned channels = b[data + 11];
            rate = le(data + 12, 4);
            if (channels == 0 || channels > 8 || rate == 0 || rate > 192000)
                return Error("bad sample format (" + std::to_string(channels) + " channels, " +
                             std::to_string(rate) + " Hz)");
        }
        // All bits set means that no packet ends on this page, so the last real position is kept.
        if (const uint64_t granule = le(at + 6, 8); granule != ~uint64_t{0}) samples = granule;
        // The next page must start exactly here; stray bytes in between fail the "OggS" test on
        // the next round.
        at = data + body;
    }
    // The first page holds just the header, so a file with sound needs at least one more.
    if (pages < 2 || samples == 0)
        return Error("not an Ogg Vorbis file the game can read: it holds no sound");
    // For example, 132300 samples at 44100 Hz last 3 seconds.
    return static_cast<float>(static_cast<double>(samples) / static_cast<double>(rate));
}

// Null when there is no audio system or it has no mixer, so every caller tests the result.
AudioMixer* mixer_of(const Component& c) {
    AudioSystem* s = c.engine().find_module<AudioSystem>();
    return s ? s->mixer() : nullptr;
}

std::string clip_label(const AudioClip& c) {
    return c.asset_path.empty() ? c.name : c.asset_path;
}

}  // namespace

// ---- AudioClip ----

namespace {

// A clip of the file's bytes once its reader has found how long it plays; its reason when it could not.
Result<std::shared_ptr<AudioClip>> clip_of(std::vector<uint8_t> bytes, const std::string& name,
                                           const Result<float>& length) {
    if (!length) return length.error();
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->length = *length;
    c->wav = std::move(bytes);
    return c;
}

}  // namespace

Result<std::shared_ptr<AudioClip>> AudioClip::from_wav(std::vector<uint8_t> bytes, const std::string& name) {
    // Measured in its own statement, before the bytes are moved: within one call the order of the
    // arguments is not fixed, and the reader could get an emptied vector.
    const Result<float> length = wav_length(bytes);
    return clip_of(std::move(bytes), name, length);
}

Result<std::shared_ptr<AudioClip>> AudioClip::from_ogg(std::vector<uint8_t> bytes, const std::string& name) {
    const Result<float> length = ogg_length(bytes);
    return clip_of(std::move(bytes), name, length);
}

Result<std::shared_ptr<AudioClip>> AudioClip::from_bytes(std::vector<uint8_t> bytes,
                                                         const std::string& name) {
    // The content decides, not the file's extension. Whatever lacks the "OggS" mark goes to the
    // WAV reader, and its errors speak of WAV.
    const bool ogg = bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
    return ogg ? from_ogg(std::move(bytes), name) : from_wav(std::move(bytes), name);
}

Result<std::shared_ptr<AudioClip>> AudioClip::load(const std::string& full_path) {
    const auto text = read_file(full_path);
    if (!text) return Error("cannot read " + full_path, in_file(full_path));
    std::vector<uint8_t> bytes(text->begin(), text->end());
    Result<std::shared_ptr<AudioClip>> c =
        from_bytes(std::move(bytes), std::filesystem::path(full_path).stem().string());
    if (!c) return Error(full_path + ": " + c.message(), in_file(full_path));
    return c;
}

// ---- AudioRecorder ----

AudioRecorder& AudioRecorder::of(Engine& engine) {
    return engine.module<AudioSystem>().recorder();
}

// ---- AudioSource ----

float AudioSource::base_volume() const {
    // Checked before the clamp, because std::clamp would pass NaN through.
    if (mute || !std::isfinite(volume)) return 0;
    return std::clamp(volume, 0.0f, 1.0f);
}

float AudioSource::effective_volume() const {
    const float v = base_volume();
    return spatial && v > 0 ? v * distance_gain(transform().position()) : v;
}

float AudioSource::distance_gain(const Vec3& where) const {
    AudioSystem* system = engine().find_module<AudioSystem>();
    const std::optional<Vec3> ear = system ? system->listener() : std::nullopt;
    // With no listener to measure from, a spatial source plays at its full base volume.
    if (!ear) return 1;
    // Brings the range into order whatever the fields hold: near is at least 0.01 and far at least
    // near. If the two are equal, one of the returns below is taken before the division by far -
    // near.
    const float near = std::isfinite(min_distance) ? std::max(min_distance, 0.01f) : 1.0f;
    const float far = std::isfinite(max_distance) ? std::max(max_distance, near) : near;
    const float d = glm::length(where - *ear);
    if (!std::isfinite(d) || d >= far) return 0;
    if (d <= near) return 1;
    // Inverse-distance fall-off, eased to silence over the last fifth of the range so that a sound
    // fades out instead of stopping at max_distance.
    const float inverse = near / d;
    // With near 2 and far 12 the easing starts at distance 10. At 11 the inverse is 2 / 11 = 0.18
    // and the edge 1 / 2 = 0.5, giving a gain of about 0.09.
    const float edge = std::clamp((far - d) / (0.2f * (far - near)), 0.0f, 1.0f);
    return inverse * edge;
}

double AudioSource::now() const {
    return engine().clock().unscaled_time;
}

// Seconds since the start, frozen while paused. It is not wrapped for a looping clip, so it grows
// past the clip's length.
double AudioSource::position() const {
    return paused_ ? paused_at_ : now() - started_at_;
}

void AudioSource::record(AudioEvent::Kind kind, const std::string& clip_path, float v) {
    AudioRecorder::of(engine()).record(AudioEvent{kind, object().path(), clip_path, v, now()});
}

// Compares pitch and effective volume with the last values passed on, and forwards just the
// changes.
void AudioSource::watch_volume(bool frame_end) {
    const float v = effective_volume();
    if (std::isfinite(pitch) && pitch != last_pitch_) {
        last_pitch_ = pitch;
        if (AudioMixer* m = mixer_of(*this)) m->set_pitch(instance_id(), pitch);
    }
    bool changed = v != last_volume_;
    // A moving spatial source changes its volume a little every frame; record the steps a listener
    // would hear, not every rounding.
    if (changed && spatial && v > 0 && last_volume_ > 0 && std::abs(v - last_volume_) < 0.01f)
        changed = false;
    // last_volume_ moves only with a recorded change, so small steps add up: from 0.500, a step to
    // 0.496 is skipped, but 0.488 is recorded. Reaching or leaving silence is never skipped.
    if (changed) {
        last_volume_ = v;
        record(AudioEvent::Kind::volume, clip ? clip_label(*clip) : "", v);
    }
    AudioMixer* m = mixer_of(*this);
    if (!m) return;
    // While held, changes are still recorded but not sent. The end of the frame sends the last
    // volume even if it has not changed, since the mixer was started at 0.
    if (held_) {
        if (!frame_end) return;
        held_ = false;
        m->set_volume(instance_id(), last_volume_);
    } else if (changed) {
        m->set_volume(instance_id(), v);
    }
}

void AudioSource::set_volume(float v) {
    volume = v;
    watch_volume();
}

void AudioSource::start_playing() {
    if (!clip) return;
    // Comes first so that a pending volume change is recorded ahead of the play event.
    watch_volume();
    // Kept apart from `clip`, so that assigning another clip during playback changes neither the
    // length tested nor the name recorded at the stop.
    playing_clip_ = clip;
    playing_ = true;
    paused_ = false;
    started_at_ = now();
    record(AudioEvent::Kind::play, clip_label(*clip), effective_volume());
    // Noted as already sent, because the play call below carries it; a pitch that is not finite
    // starts the clip at 1.
    last_pitch_ = std::isfinite(pitch) ? pitch : 1.0f;
    if (AudioMixer* m = mixer_of(*this)) {
        m->set_music(instance_id(), music);
        // Heard from the end of the frame, at the volume the frame leaves: a source that comes on
        // with its scene gets its switch's volume in its first frame, before anything is heard.
        held_ = true;
        m->play(instance_id(), clip, 0, loop, last_pitch_);
    }
}

void AudioSource::play() {
    if (!is_live()) {
        log_warning("cannot play the audio source of '" + object().path() + "': it is disabled or inactive");
        return;
    }
    start_playing();
}

void AudioSource::stop() {
    watch_volume();
    playing_ = paused_ = false;
    // Recorded even when nothing was playing; the name is empty if no clip has ever been started.
    record(AudioEvent::Kind::stop, playing_clip_ ? clip_label(*playing_clip_) : "", effective_volume());
    if (AudioMixer* m = mixer_of(*this)) m->stop(instance_id());
}

void AudioSource::pause() {
    watch_volume();
    if (playing_ && !paused_) {
        // Must be read before paused_ is set, since position() then returns paused_at_ itself.
        paused_at_ = position();
        paused_ = true;
    }
    record(AudioEvent::Kind::pause, playing_clip_ ? clip_label(*playing_clip_) : "", effective_volume());
    if (AudioMixer* m = mixer_of(*this)) m->pause(instance_id());
}

void AudioSource::unpause() {
    watch_volume();
    if (playing_ && paused_) {
        // Moves the start forward by the length of the pause. Started at 10, paused at 12 and
        // resumed at 20, the start becomes 18 and the position is still 2.
        started_at_ = now() - paused_at_;
        paused_ = false;
    }
    record(AudioEvent::Kind::unpause, playing_clip_ ? clip_label(*playing_clip_) : "", effective_volume());
    if (AudioMixer* m = mixer_of(*this)) m->unpause(instance_id());
}

// playing_ stays set after a clip has run out, so the flag alone does not tell; a clip that does
// not loop ends by the clock.
bool AudioSource::is_playing() const {
    if (!playing_ || paused_ || !playing_clip_) return false;
    return loop || position() < playing_clip_->length;
}

void AudioSource::play_one_shot(const std::shared_ptr<AudioClip>& shot, float volume_scale) {
    one_shot(shot, volume_scale, 1);
}

void AudioSource::play_one_shot_at(const std::shared_ptr<AudioClip>& shot, const Vec3& where,
                                   float volume_scale) {
    // The gain is taken for the given point, whether or not the source itself is spatial.
    one_shot(shot, volume_scale, distance_gain(where));
}

void AudioSource::one_shot(const std::shared_ptr<AudioClip>& shot, float volume_scale, float gain) {
    if (!shot) {
        log_warning("play_one_shot on '" + object().path() + "' without a clip");
        return;
    }
    if (!is_live()) {
        log_warning("cannot play a one-shot on '" + object().path() +
                    "': the source is disabled or inactive");
        return;
    }
    watch_volume();
    // Negative or non-finite scales become silence, but there is no upper limit. A scale of 0.5
    // with gain 0.4 gives 0.2, recorded as 0.16 on a source at 0.8; the mixer gets the 0.2, as it
    // is told the source's volume separately.
    const float scale = std::isfinite(volume_scale) ? std::max(volume_scale, 0.0f) * gain : 0.0f;
    record(AudioEvent::Kind::one_shot, clip_label(*shot), effective_volume() * scale);
    if (AudioMixer* m = mixer_of(*this)) {
        m->set_music(instance_id(), music);
        held_ = true;  // as play(): heard at the volume the frame leaves
        m->play_one_shot(instance_id(), shot, 0, scale);
    }
}

void AudioSource::awake() {
    engine().module<AudioSystem>().add(*this);
    // Sets the starting point for comparison, so the first watch does not record the initial
    // volume as a change.
    last_volume_ = effective_volume();
}

void AudioSource::on_enable() {
    // Each time the source comes on, as a hum that belongs to a form that comes out again.
    if (play_on_awake && !is_playing()) start_playing();
}

void AudioSource::on_disable() {
    // is_playing() is false during a pause, hence the separate test. A clip that has already run
    // out gets no stop event.
    if (playing_ && (paused_ || is_playing())) stop();
}

void AudioSource::on_destroy() {
    if (AudioMixer* m = mixer_of(*this)) m->release(instance_id());
}

void AudioSource::update() {
    // Catches what changed without a call: fields written directly, such as volume, mute or pitch,
    // and movement of the source or the listener.
    watch_volume();
}

ENGINE_COMPONENT(AudioSource, "AudioSource") {
    t.field("clip", &AudioSource::clip).doc("sound clip asset it plays");
    t.field("volume", &AudioSource::volume)
        .doc("volume, 0..1, before the music or effects level of the settings");
    t.field("loop", &AudioSource::loop).doc("plays the clip over and over until stopped");
    t.field("play_on_awake", &AudioSource::play_on_awake).doc("starts playing each time the source comes on");
    t.field("mute", &AudioSource::mute).doc("silent while set, though it keeps playing");
    t.field("music", &AudioSource::music)
        .doc("scaled by the music level of the settings, else by the effects level");
    t.field("spatial", &AudioSource::spatial)
        .doc("fades with distance from the main camera between min_distance and max_distance");
    t.field("min_distance", &AudioSource::min_distance)
        .doc("units from the listener up to which a spatial source is at full volume");
    t.field("max_distance", &AudioSource::max_distance)
        .doc("units from the listener beyond which a spatial source is silent");
    t.field("pitch", &AudioSource::pitch)
        .doc("playback rate while looping (engines follow speed); 1 is the clip as written");
    t.method("play", &AudioSource::play);
    t.method("stop", &AudioSource::stop);
}

}  // namespace engine
