// The simulation's core: pending loads, shown ads, the control API and the services the SDKs use.
#include "platform/sdk/common/ad_sim.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"

namespace ad_sim {

namespace {

// Keeps two lists, pending loads and shown ads, and turns their entries into outcomes for the SDK
// objects. request_load() and show() append an entry with an id from one shared counter; later
// input(), by the settings, or a control call picks an entry, and answer() or finish() takes it
// off its list before posting its callback to the engine's queue. Entries carry a weak life token
// of the object that asked: once it expires the entry is dropped unanswered, and purge() erases
// what is left at the next frame that is not held. Positions in the lists shift with every erase,
// so callers hold ids.
double clamp_seconds(double s) {
    return std::isfinite(s) ? s : 0;
}

}  // namespace

// ---- the module ----

AdSim::AdSim(engine::Engine& engine) : engine_(engine) {
    const std::filesystem::path defaults = engine::assets_dir() / "resources" / "ad_sim.json";
    std::error_code ec;
    // A broken file is logged and the defaults stay.
    if (std::filesystem::exists(defaults, ec)) (void)load_settings(defaults);

    // Presses on a shown ad's overlay belong to the ad, not to the game's UI underneath.
    if (!engine_.headless()) {
        // Modules draw in the order they were made: the renderer first, the ads over its frame.
        engine_.module<engine::Renderer>();
        // The callbacks below stay in the UI module and may run after this object is gone, so they
        // test this token before touching any member.
        std::weak_ptr<int> alive = alive_;
        // Whoever claimed presses before (a debugger panel) keeps its claim.
        auto& ui = engine_.module<engine::UiSystem>();
        // The capture copies the earlier handler before the assignment replaces it. UI points
        // count y from the bottom and ad rectangles from the top, hence the flip: on a 1080 pixel
        // screen y 1000 becomes 80.
        ui.pointer_claimed = [this, alive, earlier = ui.pointer_claimed](const engine::Vec2& p) {
            if (earlier && earlier(p)) return true;
            if (alive.expired()) return false;
            return ad_at(p.x, screen_size().y - p.y) != 0;
        };
        // The UI dump lists the ads on screen: a banner's strip, a full-screen ad and its button.
        ui.overlays = [this, alive, earlier = ui.overlays](std::vector<engine::UiSystem::Overlay>& out) {
            if (earlier) earlier(out);
            if (alive.expired()) return;
            const double height = screen_size().y;
            // Flips a top-left rectangle to a bottom-left one by taking its lower edge: on a 1080
            // pixel screen a strip at y 1030, 50 high, gets y 0.
            auto up = [&](const ScreenRect& r) {
                return engine::ScreenRect{static_cast<float>(r.x),
                                          static_cast<float>(height - r.y - r.height),
                                          static_cast<float>(r.width), static_cast<float>(r.height)};
            };
            for (const auto& s : shown_) {
                if (s.request.life.expired()) continue;
                const std::string name = std::string("ad:") + format_title(s.ad.format);
                if (s.ad.format == Format::banner) out.push_back({name, up(s.ad.rect), true});
                if (!s.ad.full_screen()) continue;
                out.push_back({name, up(s.ad.rect), false});
                out.push_back({name + "/button", up(corner_button()), true});
            }
        };
    }
}

// Expiring the token first turns the UI callbacks into no-ops for the rest of the teardown.
AdSim::~AdSim() {
    alive_.reset();
    // The SDK objects held here may be the last owners; let them go before the rest of this object.
    auto pending = std::move(pending_);
    // The locals are destroyed at the end of this body, while the members still exist and are
    // empty. An SDK object that calls cancel_loads() or remove_shown_of() from its destructor then
    // walks an empty list, not one being torn down.
    auto shown = std::move(shown_);
    pending_.clear();
    shown_.clear();
}

AdSim& AdSim::current() {
    return engine::Engine::current().module<AdSim>();
}

AdSim* AdSim::running(const char* caller) {
    engine::Engine* e = engine::Engine::current_or_null();
    if (!e) {
        engine::log_error(std::string(caller) + ": no engine is running; the call is ignored");
        return nullptr;
    }
    return &e->module<AdSim>();
}

// The room left over goes before the rectangle: none of it for start, half for middle, all for
// end. A 320 by 50 banner at middle, end on 1920 by 1080 lands at x 800, y 1030. A rectangle wider
// than the screen gets a negative x unless it is anchored at start.
ScreenRect placed(double width, double height, engine::Vec2 screen, Anchor at) {
    auto offset = [](Anchor::Side side, double room) {
        return side == Anchor::start ? 0 : side == Anchor::middle ? room / 2 : room;
    };
    return {offset(at.across, screen.x - width), offset(at.down, screen.y - height), width, height};
}

// Pairs come out in the map's key order, so the text is the same whatever order they were added
// in: b=2 then a=1 gives "a=1, b=2".
std::string join_pairs(const std::map<std::string, std::string>& pairs) {
    std::string out;
    for (const auto& [k, v] : pairs) out += (out.empty() ? "" : ", ") + k + "=" + v;
    return out;
}

// ---- loads ----

uint64_t AdSim::request_load(LoadRequest request) {
    // The fields are copied first because the request is moved away as a whole below.
    Pending p;
    p.load.id = next_id_++;
    p.load.network = request.network;
    p.load.format = request.format;
    p.load.unit = request.unit;
    p.load.extras = request.extras;
    // A latency that is infinite or not a number counts as 0, which would otherwise leave the load
    // waiting forever. A negative one is kept and is simply due at once.
    p.load.due = now() + clamp_seconds(settings_.of(request.network, request.format).latency);
    p.request = std::move(request);
    pending_.push_back(std::move(p));
    return pending_.back().load.id;
}

// Drops the loads without calling done. A load already answered is no longer in the list, so its
// posted callback is not affected.
void AdSim::cancel_loads(const void* owner) {
    std::erase_if(pending_, [owner](const Pending& p) { return p.request.owner == owner; });
}

std::vector<PendingLoad> AdSim::pending() const {
    std::vector<PendingLoad> out;
    for (const auto& p : pending_)
        if (!p.request.life.expired()) out.push_back(p.load);
    return out;
}

std::vector<PendingLoad> AdSim::pending(Network n, Format f) const {
    std::vector<PendingLoad> out;
    for (const auto& p : pending())
        if (p.network == n && p.format == f) out.push_back(p);
    return out;
}

// Takes the entry out before anything else, so the callback finds the load no longer pending.
// Every later index moves down by one, and callers must look theirs up again.
void AdSim::answer(size_t index, const std::string* error) {
    Pending p = std::move(pending_[index]);
    pending_.erase(pending_.begin() + static_cast<long>(index));
    if (p.request.life.expired() || !p.request.done) return;
    // The error points at the caller's local string, which is gone by the time the queue runs, so
    // the text is copied into the task.
    std::optional<std::string> text;
    if (error) text = *error;
    // Carrying keep in the task holds a shared object alive until its callback has run.
    post([done = std::move(p.request.done), keep = std::move(p.request.keep), text] {
        done(text ? &*text : nullptr);
    });
}

// The caller holds a copy, so the load is found by id; a second call for the same load returns
// false.
bool AdSim::complete(const PendingLoad& load) {
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (pending_[i].load.id != load.id) continue;
        answer(i, nullptr);
        return true;
    }
    return false;
}

bool AdSim::fail(const PendingLoad& load, std::string text) {
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (pending_[i].load.id != load.id) continue;
        answer(i, &text);
        return true;
    }
    return false;
}

// The error is decided first and the fill applies to what remains: with error_rate 0.2 and fill
// 0.5, 20% fail, 40% find no ad and 40% succeed.
std::optional<std::string> AdSim::roll(const PendingLoad& load) {
    const FormatSettings& s = settings_.of(load.network, load.format);
    // Rolls only where the outcome is uncertain, so the default simulation leaves the game's random
    // sequence alone.
    engine::Random& rng = engine_.random();
    if (s.error_rate > 0 && rng.value() < s.error_rate) {
        if (s.errors.empty()) return std::string("Network error");
        // With a single text there is nothing to choose, so no random number is drawn.
        const int pick = s.errors.size() > 1 ? rng.range(0, static_cast<int>(s.errors.size())) : 0;
        return s.errors[static_cast<size_t>(pick)];
    }
    if (s.fill < 1 && (s.fill <= 0 || rng.value() >= s.fill)) return no_fill_text(load.network);
    return std::nullopt;
}

std::optional<ShownAd> AdSim::latest_shown(Network n, Format f) const {
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
        if (it->ad.network == n && it->ad.format == f) return it->ad;
    return std::nullopt;
}

bool AdSim::closes_early(const ShownAd& ad) {
    if (ad.format != Format::rewarded) return false;
    const double chance = settings_.of(ad.network, ad.format).closed_early;
    // Rolls only for a chance between the certainties, as the loads do.
    return chance >= 1 || (chance > 0 && engine_.random().value() < chance);
}

// Takes the front entry until none is left, ignoring due times and set_auto(). Callbacks are
// posted, not run here, so loads they ask for are not part of this loop.
void AdSim::complete_all() {
    while (!pending_.empty()) {
        const auto outcome = roll(pending_.front().load);
        answer(0, outcome ? &*outcome : nullptr);
    }
}

// ---- on screen ----

uint64_t AdSim::show(ShowRequest request) {
    Shown s;
    s.ad.id = next_id_++;
    s.ad.network = request.network;
    s.ad.format = request.format;
    s.ad.unit = request.unit;
    s.ad.position = request.position;
    s.ad.opened_at = now();
    const engine::Vec2 screen = screen_size();
    // A full-screen ad ignores the requested rectangle and takes the screen's size at this moment.
    s.ad.rect = s.ad.full_screen() ? ScreenRect{0, 0, screen.x, screen.y} : request.rect;
    s.request = std::move(request);
    shown_.push_back(std::move(s));
    return shown_.back().ad.id;
}

void AdSim::move(uint64_t shown_id, std::string position, ScreenRect rect) {
    for (auto& s : shown_) {
        if (s.ad.id != shown_id) continue;
        s.ad.position = std::move(position);
        s.ad.rect = rect;
    }
}

// Takes the ad away without calling finished; the same holds for remove_shown_of().
void AdSim::remove_shown(uint64_t shown_id) {
    std::erase_if(shown_, [shown_id](const Shown& s) { return s.ad.id == shown_id; });
}

void AdSim::remove_shown_of(const void* owner) {
    std::erase_if(shown_, [owner](const Shown& s) { return s.request.owner == owner; });
}

bool AdSim::is_shown(uint64_t shown_id) const {
    return std::any_of(shown_.begin(), shown_.end(), [shown_id](const Shown& s) {
        return s.ad.id == shown_id && !s.request.life.expired();
    });
}

std::vector<ShownAd> AdSim::shown() const {
    std::vector<ShownAd> out;
    for (const auto& s : shown_)
        if (!s.request.life.expired()) out.push_back(s.ad);
    return out;
}

// The counterpart of answer() for shown ads: the entry leaves the list first, so the ad is off
// screen when finished runs.
void AdSim::finish(size_t index, Outcome outcome, const std::string& text) {
    Shown s = std::move(shown_[index]);
    shown_.erase(shown_.begin() + static_cast<long>(index));
    if (s.request.life.expired() || !s.request.finished) return;
    post([finished = std::move(s.request.finished), keep = std::move(s.request.keep), outcome, text] {
        finished(outcome, text);
    });
}

void AdSim::finish_top(Outcome outcome, const std::string& text) {
    // Counts down so that the latest ad is found first; testing before the decrement keeps the
    // unsigned index from wrapping on an empty list.
    for (size_t i = shown_.size(); i-- > 0;) {
        if (!shown_[i].ad.full_screen() || shown_[i].request.life.expired()) continue;
        finish(i, outcome, text);
        return;
    }
}

namespace {
template <class List>
bool has_full_screen(const List& shown) {
    return std::any_of(shown.begin(), shown.end(), [](const ShownAd& a) { return a.full_screen(); });
}
}  // namespace

bool AdSim::close_shown() {
    // shown() leaves out dead objects just as finish_top() does, so when this passes there is an
    // ad to finish.
    if (!has_full_screen(shown())) return false;
    finish_top(Outcome::closed, {});
    return true;
}

bool AdSim::reward_shown() {
    if (!has_full_screen(shown())) return false;
    finish_top(Outcome::watched, {});
    return true;
}

bool AdSim::skip_shown() {
    if (!has_full_screen(shown())) return false;
    finish_top(Outcome::skipped, {});
    return true;
}

bool AdSim::fail_shown(std::string text) {
    if (!has_full_screen(shown())) return false;
    finish_top(Outcome::failed, text);
    return true;
}

// The ad stays on screen, so its callback is copied, not moved, and can fire again. An ad without
// a click handler still returns true.
bool AdSim::click(const ShownAd& ad) {
    for (const auto& s : shown_) {
        if (s.ad.id != ad.id || s.request.life.expired()) continue;
        if (s.request.clicked) post([clicked = s.request.clicked, keep = s.request.keep] { clicked(); });
        return true;
    }
    return false;
}

// ---- services for the SDKs ----

void AdSim::record(Network n, std::string operation, std::string unit, std::string detail) {
    // A long session keeps only its recent calls.
    if (calls_.size() >= kMaxCalls) calls_.erase(calls_.begin(), calls_.begin() + kMaxCalls / 2);
    // At 10000 calls the oldest 5000 have just gone, so this one becomes number 5001.
    calls_.push_back({n, std::move(operation), std::move(unit), std::move(detail)});
}

void AdSim::post(std::function<void()> task) {
    engine_.post(std::move(task));
}

double AdSim::screen_pixel_ratio() const {
    if (auto* ui = engine_.find_module<engine::UiSystem>()) return ui->screen().pixel_ratio;
    return 1;
}

// Without a UI module a fixed size stands in, so ads can still be placed.
engine::Vec2 AdSim::screen_size() const {
    if (auto* ui = engine_.find_module<engine::UiSystem>()) return ui->screen_size;
    return {1920, 1080};
}

double AdSim::now() const {
    return engine_.clock().unscaled_time;
}

// ---- the frame ----

void AdSim::purge() {
    std::erase_if(pending_, [](const Pending& p) { return p.request.life.expired(); });
    std::erase_if(shown_, [](const Shown& s) { return s.request.life.expired(); });
}

void AdSim::input() {
    // A held game (a phone turned upright) shows nothing new and takes no taps on what is shown.
    if (engine_.held()) return;
    purge();
    const double t = now();
    if (auto_) {
        // Ids are gathered first because answer() erases from the list that would be walked.
        std::vector<uint64_t> due;
        for (const auto& p : pending_)
            if (p.load.due <= t) due.push_back(p.load.id);
        for (uint64_t id : due) {
            for (size_t i = 0; i < pending_.size(); ++i) {
                if (pending_[i].load.id != id) continue;
                const auto outcome = roll(pending_[i].load);
                answer(i, outcome ? &*outcome : nullptr);
                break;
            }
        }
        // Headless, nobody clicks: a shown ad plays to its end by itself.
        if (engine_.headless() && settings_.auto_close > 0) {
            // Backwards, so that erasing an ad leaves the indexes still to visit unchanged. With
            // auto_close 1, an ad opened at 10.0 ends on the first frame at 11.0 or later.
            for (size_t i = shown_.size(); i-- > 0;) {
                if (i >= shown_.size()) continue;
                if (shown_[i].ad.full_screen() && t - shown_[i].ad.opened_at >= settings_.auto_close)
                    finish(i, closes_early(shown_[i].ad) ? Outcome::closed : Outcome::watched, {});
            }
        }
    }
    // Runs with set_auto(false) too: clicks in a window still end ads.
    if (!engine_.headless()) handle_pointer();
}

}  // namespace ad_sim
