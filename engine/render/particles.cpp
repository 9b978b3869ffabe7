#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/render/render_quality.h"

namespace engine {

namespace {

// Asks for the cache lines of an object ahead of its use. The emitters and their transforms lie
// wherever the allocator put them; with a few of them fetched at once the pass waits for memory
// far less often than when it meets each one cold.
void prefetch(const void* at, size_t bytes) {
    const char* p = static_cast<const char*>(at);
    for (size_t off = 0; off < bytes; off += 64) __builtin_prefetch(p + off);
}

// Keys sit evenly over 0..1 and are blended linearly: with three keys, t = 0.75 gives x = 1.5,
// halfway between keys 1 and 2.
template <class T>
T sample(const std::vector<T>& keys, float t, const T& fallback) {
    if (keys.empty()) return fallback;
    if (keys.size() == 1) return keys.front();
    const float x = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(keys.size() - 1);
    // At t = 1, x lands on the last key; the cap steps i back one so that i + 1 stays in range and
    // f becomes 1.
    const size_t i = std::min(static_cast<size_t>(x), keys.size() - 2);
    const float f = x - static_cast<float>(i);
    return keys[i] * (1 - f) + keys[i + 1] * f;
}

}  // namespace

// Every emitter's particles, each emitter's run back to back, and the emitters in the order the pass
// takes them. Shared with the emitters, so one destroyed after the engine's modules still finds it.
// An emitter with no particles that is not playing has nothing to age or emit: the pass passes it by
// on its entry's flag alone, without reading the emitter (pooled spares and spent effects are many).
struct ParticleEmitter::Store {
    struct Entry {
        ParticleEmitter* emitter;
        const Transform* transform;  // the emitter's, which never changes
        bool busy;                   // has particles or is playing
    };
    std::vector<Particle> data, next;
    std::vector<Entry> emitters;
    std::vector<uint32_t> due;  // the pass's busy entries
    float share = 1;            // of the particles to emit, looked up once a pass
    bool in_pass = false;       // the pass appends to `next`
};

ParticleSystem::ParticleSystem(Engine& engine)
    : engine_(engine), store_(std::make_shared<ParticleEmitter::Store>()) {}

void ParticleSystem::after_update() {
    ParticleEmitter::Store& s = *store_;
    const float dt = engine_.clock().delta;
    s.next.clear();
    s.next.reserve(s.data.size() + s.data.size() / 4 + 64);
    s.share = RenderQuality::particle_share(engine_);
    s.in_pass = true;
    // Idle emitters are passed by (their count is 0, so where their run begins does not matter).
    s.due.clear();
    for (uint32_t i = 0; i < s.emitters.size(); ++i)
        if (s.emitters[i].busy) s.due.push_back(i);
    // Emitters are fetched eight ahead with their transforms, and four ahead the transform's parent,
    // whose pose a child emitter's position reads.
    constexpr size_t kAhead = 8, kParentAhead = 4;
    for (size_t k = 0; k < s.due.size(); ++k) {
        if (k + kAhead < s.due.size()) {
            const ParticleEmitter::Store::Entry& later = s.emitters[s.due[k + kAhead]];
            prefetch(later.emitter, sizeof(ParticleEmitter));
            prefetch(later.transform, sizeof(Transform));
        }
        if (k + kParentAhead < s.due.size())
            if (const Transform* up = s.emitters[s.due[k + kParentAhead]].transform->parent())
                prefetch(up, sizeof(Transform));
        ParticleEmitter::Store::Entry& entry = s.emitters[s.due[k]];
        ParticleEmitter* e = entry.emitter;
        if (e->is_live() && e->started()) {
            e->advance(dt, s.data, s.next);
        } else {
            // Frozen while switched off, as its own update would have been.
            const size_t at = s.next.size();
            s.next.insert(s.next.end(), s.data.begin() + static_cast<std::ptrdiff_t>(e->begin_),
                          s.data.begin() + static_cast<std::ptrdiff_t>(e->begin_ + e->count_));
            e->begin_ = at;
        }
        entry.busy = e->count_ > 0 || e->playing_;
    }
    s.in_pass = false;
    std::swap(s.data, s.next);
}

ParticleEmitter::~ParticleEmitter() {
    if (!store_) return;
    auto& list = store_->emitters;
    list[slot_] = list.back();
    list[slot_].emitter->slot_ = slot_;
    list.pop_back();
}

ParticleEmitter::Store& ParticleEmitter::store() {
    if (!store_) {
        store_ = engine().module<ParticleSystem>().store();
        slot_ = store_->emitters.size();
        store_->emitters.push_back({this, &transform(), false});
        begin_ = store_->data.size();
        count_ = 0;
    }
    return *store_;
}

std::span<const Particle> ParticleEmitter::particles() const {
    if (!store_ || count_ == 0) return {};
    return {store_->data.data() + begin_, count_};
}

std::vector<Particle>& ParticleEmitter::writable() {
    Store& s = store();
    if (s.in_pass) return s.next;  // the pass is writing this emitter's run last
    std::vector<Particle>& d = s.data;
    if (count_ == 0) {
        begin_ = d.size();
    } else if (begin_ + count_ != d.size()) {
        // Moved to the end so that it can grow; the pass drops the old run.
        const std::vector<Particle> run(d.begin() + static_cast<std::ptrdiff_t>(begin_),
                                        d.begin() + static_cast<std::ptrdiff_t>(begin_ + count_));
        begin_ = d.size();
        d.insert(d.end(), run.begin(), run.end());
    }
    return d;
}

float ParticleEmitter::random01() {
    if (rng_ == 0) {
        // Emitters keep their own random stream: drawing from the game's would change what it plays.
        rng_ = seed != 0 ? static_cast<uint32_t>(seed)
                         : static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this) >> 4) | 1u;
    }
    // A xorshift step never leaves zero, so zero can mean "not seeded yet" and the address seed
    // has its low bit set. The top 24 bits fit a float exactly, which keeps the result below 1.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleEmitter::on_enable() {
    store();
    if (play_on_enable) play();
}

void ParticleEmitter::play() {
    store().emitters[slot_].busy = true;
    playing_ = true;
    emitted_time_ = 0;
    carry_ = 0;
    has_trail_point_ = false;
    if (burst > 0)
        emit(std::max(1, static_cast<int>(std::lround(burst * RenderQuality::particle_share(engine())))));
}

void ParticleEmitter::clear() {
    count_ = 0;
    playing_ = false;
    emitted_time_ = 0;
    carry_ = 0;
    rng_ = 0;
    has_trail_point_ = false;
    has_last_position_ = false;
}

void ParticleEmitter::emit(int n) {
    if (n <= 0 || static_cast<int>(count_) >= max_particles) return;
    if (world_space)
        emit_from(n, transform().position(), transform().rotation());
    else
        emit_from(n, Vec3{0, 0, 0}, Quat{1, 0, 0, 0});
}

void ParticleEmitter::emit_from(int n, const Vec3& origin, const Quat& turn) {
    const float half = glm::radians(std::clamp(spread, 0.0f, 360.0f) * 0.5f);
    const float dlen = glm::length(direction);
    const Quat axis = dlen > 1e-6f ? Quat(Vec3{0, 1, 0}, direction / dlen) : Quat{1, 0, 0, 0};
    if (n <= 0 || static_cast<int>(count_) >= max_particles) return;
    std::vector<Particle>& out = writable();
    store_->emitters[slot_].busy = true;
    for (int k = 0; k < n && static_cast<int>(count_) < max_particles; ++k) {
        // A direction inside the cone around +Y, even over the cap's area.
        const float cos_min = std::cos(std::min(half, glm::pi<float>()));
        const float z = 1 - random01() * (1 - cos_min);
        const float phi = random01() * glm::two_pi<float>();
        const float r = std::sqrt(std::max(0.0f, 1 - z * z));
        Vec3 dir = turn * (axis * Vec3{r * std::cos(phi), z, r * std::sin(phi)});
        Particle p;
        p.position = origin;
        if (inward && emit_radius > 0) {
            p.position += dir * emit_radius;
            dir = -dir;
        } else if (emit_radius > 0) {
            const Vec3 off{random01() * 2 - 1, random01() * 2 - 1, random01() * 2 - 1};
            p.position += turn * off * emit_radius;
        }
        p.velocity = dir * (speed * (1 - speed_jitter * random01()));
        p.lifetime = std::max(0.001f, lifetime * (1 - lifetime_jitter * random01()));
        p.size_scale = 1 - size_jitter * random01();
        out.push_back(p);
        ++count_;
    }
}

void ParticleEmitter::simulate(float dt) {
    std::vector<Particle>& d = writable();
    store_->share = RenderQuality::particle_share(engine());  // its run last in the array: aged in place
    advance(dt, d, d);
}

void ParticleEmitter::advance(float dt, const std::vector<Particle>& in, std::vector<Particle>& out) {
    if (dt < 0) dt = 0;
    // Age and move first, so a particle born this step starts at age zero.
    const float keep = drag > 0 ? std::max(0.0f, 1 - drag * dt) : 1.0f;
    const Vec3 fall{0, -gravity * dt, 0};
    // One pass: the survivors are written on in order, the spent ones left behind. `out` may be `in`
    // with this run last in it; the write never passes the read.
    const size_t from = begin_, had = count_;
    const size_t at = &in == &out ? from : out.size();
    if (&in != &out) out.resize(at + had);
    size_t kept = 0;
    for (size_t r = 0; r < had; ++r) {
        Particle p = in[from + r];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = p.velocity * keep + fall;
        p.position += p.velocity * dt;
        out[at + kept++] = p;
    }
    out.resize(at + kept);
    begin_ = at;
    count_ = kept;
    // Where the emitter ended the step matters only while it plays: play() starts a trail afresh.
    if (!playing_) return;
    const Vec3 here = transform().position();
    struct TrailMark {
        ParticleEmitter& e;
        const Vec3& here;
        ~TrailMark() {
            e.trail_point_ = here;
            e.has_trail_point_ = true;
        }
    } mark{*this, here};
    float span = dt;
    if (duration > 0) {
        span = std::min(dt, duration - emitted_time_);
        if (span <= 0) {
            playing_ = false;
            return;
        }
    }
    emitted_time_ += span;
    if (min_move_speed > 0) {
        const bool moving =
            has_last_position_ && dt > 0 && glm::length(here - last_position_) / dt >= min_move_speed;
        last_position_ = here;
        has_last_position_ = true;
        if (!moving) return;
    }
    // A window at a lower quality emits a share of the particles: fewer to draw. Headless emits all.
    carry_ += rate * span * store_->share;
    const int n = static_cast<int>(carry_);
    carry_ -= static_cast<float>(n);
    if (n <= 0 || static_cast<int>(count_) >= max_particles) return;
    const size_t first = count_;
    if (world_space)
        emit_from(n, here, transform().rotation());
    else
        emit_from(n, Vec3{0, 0, 0}, Quat{1, 0, 0, 0});
    // Particles due at moments through the step are born along the path the emitter took since the
    // last one and aged to match, so a trail stays a line even at a low frame rate.
    if (!world_space || !has_trail_point_) return;
    const size_t born = count_ - first;
    for (size_t k = 0; k < born; ++k) {
        Particle& p = out[begin_ + first + k];
        const float back = 1 - (static_cast<float>(k) + 1) / static_cast<float>(born);  // 0 for the newest
        p.position += (trail_point_ - here) * back;
        p.age = std::min(back * dt, p.lifetime * 0.99f);
        p.position += p.velocity * p.age;
    }
}

float ParticleEmitter::size_of(const Particle& p) const {
    return sample(sizes, p.age / p.lifetime, 0.2f) * p.size_scale;
}

Color ParticleEmitter::color_of(const Particle& p) const {
    if (colors.empty()) return Color::white();
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    if (colors.size() == 1) return colors.front();
    const float x = t * static_cast<float>(colors.size() - 1);
    const size_t i = std::min(static_cast<size_t>(x), colors.size() - 2);
    const float f = x - static_cast<float>(i);
    const Color& a = colors[i];
    const Color& b = colors[i + 1];
    return Color{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

Vec3 ParticleEmitter::world_position(const Particle& p) const {
    return world_space ? p.position : transform().transform_point(p.position);
}

Vec3 ParticleEmitter::world_velocity(const Particle& p) const {
    return world_space ? p.velocity : transform().transform_direction(p.velocity);
}

ENGINE_ENUM(ParticleBlend, "ParticleBlend",
            {{"alpha", ParticleBlend::alpha}, {"additive", ParticleBlend::additive}});

ENGINE_COMPONENT(ParticleEmitter, "ParticleEmitter") {
    t.field("rate", &ParticleEmitter::rate).doc("particles a second while playing").range(0, 100000);
    t.field("burst", &ParticleEmitter::burst).doc("particles emitted at once each time it starts playing");
    t.field("duration", &ParticleEmitter::duration)
        .doc("seconds it emits by rate after it starts; 0 keeps emitting");
    t.field("play_on_enable", &ParticleEmitter::play_on_enable)
        .doc("starts playing (and bursts) whenever it comes on");
    t.field("lifetime", &ParticleEmitter::lifetime).doc("seconds a particle lives");
    t.field("lifetime_jitter", &ParticleEmitter::lifetime_jitter)
        .doc("0..1: each particle lives lifetime * (1 - jitter * random)");
    t.field("speed", &ParticleEmitter::speed).doc("starting speed of a particle, units a second");
    t.field("speed_jitter", &ParticleEmitter::speed_jitter)
        .doc("0..1: each particle's speed is cut by up to this fraction at random");
    t.field("spread", &ParticleEmitter::spread)
        .doc("full cone angle around direction, degrees; 360 is every way");
    t.field("direction", &ParticleEmitter::direction).doc("axis of the cone, in the object's own axes");
    t.field("emit_radius", &ParticleEmitter::emit_radius)
        .doc("particles are born anywhere within this distance of the object, units");
    t.field("inward", &ParticleEmitter::inward)
        .doc("born on the sphere of emit_radius, flying to its centre (glows, portals)");
    t.field("min_move_speed", &ParticleEmitter::min_move_speed)
        .doc("emits by rate only while the object moves this fast, units a second; 0 always");
    t.field("gravity", &ParticleEmitter::gravity)
        .doc("downward acceleration, units a second squared; negative rises");
    t.field("drag", &ParticleEmitter::drag).doc("fraction of speed lost a second");
    t.field("sizes", &ParticleEmitter::sizes).doc("particle size in units over its life, evenly spaced");
    t.field("size_jitter", &ParticleEmitter::size_jitter)
        .doc("0..1: each particle's size is cut by up to this fraction at random");
    t.field("colors", &ParticleEmitter::colors).doc("particle colour over its life, evenly spaced");
    t.field("blend", &ParticleEmitter::blend).doc("how particles mix with what is behind them");
    t.field("world_space", &ParticleEmitter::world_space)
        .doc("particles stay where they were born, else they move with the object");
    t.field("stretch", &ParticleEmitter::stretch)
        .doc("quads stretch along their velocity by this many seconds of travel");
    t.field("max_particles", &ParticleEmitter::max_particles).doc("most particles alive at once");
    t.field("seed", &ParticleEmitter::seed)
        .doc("random seed; 0 draws one, a fixed seed repeats the same particles");
    t.method("play", &ParticleEmitter::play);
    t.method("stop", &ParticleEmitter::stop);
}

}  // namespace engine
