#include "platform/sdk/common/ad_sim.h"

#include "engine/core/files.h"

#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/ui_system.h"

namespace ad_sim {

namespace {

using json = nlohmann::json;

constexpr Network kNetworks[] = {Network::admob, Network::audience_network, Network::orbel};
constexpr Format kFormats[] = {Format::interstitial, Format::rewarded, Format::banner, Format::native};

std::string shown_value(const json& v) {
    std::string text = v.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// One settings file's reader: each problem is reported with the file and the dotted key.
struct SettingsReader {
    const std::string& file;
    std::vector<std::string>& errors;

    void error(const std::string& key, const std::string& problem) {
        errors.push_back(file + ": " + key + ": " + problem);
    }

    bool object(const json& v, const std::string& key) {
        if (v.is_object()) return true;
        error(key, "expected an object, got " + shown_value(v));
        return false;
    }

    void number(const json& v, const std::string& key, double lo, double hi, double& out) {
        const bool ok =
            v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= lo && v.get<double>() <= hi;
        if (!ok) {
            std::ostringstream range;
            if (std::isinf(hi))
                range << "a number of at least " << lo;
            else
                range << "a number from " << lo << " to " << hi;
            error(key, "expected " + range.str() + ", got " + shown_value(v));
            return;
        }
        out = v.get<double>();
    }

    void format(const json& v, const std::string& key, FormatSettings& out) {
        if (!object(v, key)) return;
        for (const auto& [name, value] : v.items()) {
            const std::string k = key + "." + name;
            if (name == "fill")
                number(value, k, 0, 1, out.fill);
            else if (name == "latency")
                number(value, k, 0, 3600, out.latency);
            else if (name == "error_rate")
                number(value, k, 0, 1, out.error_rate);
            else if (name == "errors") {
                bool ok = value.is_array() && !value.empty();
                if (ok)
                    for (const auto& e : value) ok = ok && e.is_string() && !e.get<std::string>().empty();
                if (!ok) {
                    error(k, "expected a list of one or more error texts, got " + shown_value(value));
                    continue;
                }
                out.errors = value.get<std::vector<std::string>>();
            } else
                error(k, "unknown key (known: fill, latency, error_rate, errors)");
        }
    }

    void placements(const json& v, const std::string& key, std::map<std::string, Format>& out) {
        if (!object(v, key)) return;
        for (const auto& [id, value] : v.items()) {
            const std::string k = key + "." + id;
            if (value == "interstitial")
                out[id] = Format::interstitial;
            else if (value == "rewarded")
                out[id] = Format::rewarded;
            else
                error(k, "expected \"interstitial\" or \"rewarded\", got " + shown_value(value));
        }
    }

    void network(const json& v, Network n, Settings& out) {
        const std::string key = network_key(n);
        if (!object(v, key)) return;
        for (const auto& [name, value] : v.items()) {
            if (n == Network::orbel && name == "placements") {
                placements(value, key + "." + name, out.orbel_placements);
                continue;
            }
            bool known = false;
            for (Format f : kFormats) {
                if (offers(n, f) && name == format_key(f)) {
                    format(value, key + "." + name, out.of(n, f));
                    known = true;
                }
            }
            if (!known) {
                std::string list;
                for (Format f : kFormats)
                    if (offers(n, f)) list += std::string(list.empty() ? "" : ", ") + format_key(f);
                if (n == Network::orbel) list += ", placements";
                error(key + "." + name, "unknown key (known: " + list + ")");
            }
        }
    }
};

double clamp_seconds(double s) {
    return std::isfinite(s) ? s : 0;
}

}  // namespace

const char* network_key(Network n) {
    switch (n) {
        case Network::admob:
            return "admob";
        case Network::audience_network:
            return "audience_network";
        case Network::orbel:
            return "orbel";
    }
    return "";
}

const char* network_title(Network n) {
    switch (n) {
        case Network::admob:
            return "AdMob";
        case Network::audience_network:
            return "Audience Network";
        case Network::orbel:
            return "Orbel Ads";
    }
    return "";
}

const char* format_key(Format f) {
    switch (f) {
        case Format::interstitial:
            return "interstitial";
        case Format::rewarded:
            return "rewarded";
        case Format::banner:
            return "banner";
        case Format::native:
            return "native";
    }
    return "";
}

const char* format_title(Format f) {
    switch (f) {
        case Format::interstitial:
            return "Interstitial";
        case Format::rewarded:
            return "Rewarded video";
        case Format::banner:
            return "Banner";
        case Format::native:
            return "Native ad";
    }
    return "";
}

bool offers(Network n, Format f) {
    return f != Format::native || n == Network::admob;
}

std::string no_fill_text(Network n) {
    return std::string("No fill: ") + network_title(n) + " has no ad for this request";
}

Settings parse_settings(const std::string& text, const std::string& file_name,
                        std::vector<std::string>& errors) {
    Settings out;
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        // The parser's own message needs exceptions; parse again only to word the error.
        std::string why = "not valid JSON";
        try {
            json ignored = json::parse(text);
        } catch (const json::exception& e) {  // a number out of range (1e309) is not a parse error
            why += std::string(" (") + e.what() + ")";
        }
        errors.push_back(file_name + ": " + why + "; using the default ad simulation");
        return out;
    }
    SettingsReader reader{file_name, errors};
    if (!doc.is_object()) {
        errors.push_back(file_name + ": expected an object of networks, got " + shown_value(doc) +
                         "; using the default ad simulation");
        return out;
    }
    for (const auto& [name, value] : doc.items()) {
        bool known = false;
        for (Network n : kNetworks) {
            if (name == network_key(n)) {
                reader.network(value, n, out);
                known = true;
            }
        }
        if (known) continue;
        if (name == "auto_close")
            reader.number(value, name, 0, 3600, out.auto_close);
        else if (name == "rewarded_countdown")
            reader.number(value, name, 0, 3600, out.rewarded_countdown);
        else
            errors.push_back(file_name + ": " + name +
                             ": unknown key (known: admob, audience_network, orbel, auto_close, "
                             "rewarded_countdown)");
    }
    return out;
}

// ---- the module ----

AdSim::AdSim(engine::Engine& engine) : engine_(engine) {
    const std::filesystem::path defaults = engine::assets_dir() / "resources" / "ad_sim.json";
    std::error_code ec;
    if (std::filesystem::exists(defaults, ec)) load_settings(defaults);

    // Presses on a shown ad's overlay belong to the ad, not to the game's UI underneath.
    if (!engine_.headless()) {
        // Modules draw in the order they were made: the renderer first, the ads over its frame.
        engine_.module<engine::Renderer>();
        std::weak_ptr<int> alive = alive_;
        engine_.module<engine::UiSystem>().pointer_claimed = [this, alive](const engine::Vec2& p) {
            if (alive.expired()) return false;
            return ad_at(p.x, screen_size().y - p.y) != 0;
        };
    }
}

AdSim::~AdSim() {
    alive_.reset();
    // The SDK objects held here may be the last owners; let them go before the rest of this object.
    auto pending = std::move(pending_);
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

std::string join_pairs(const std::map<std::string, std::string>& pairs) {
    std::string out;
    for (const auto& [k, v] : pairs) out += (out.empty() ? "" : ", ") + k + "=" + v;
    return out;
}

bool AdSim::load_settings(const std::filesystem::path& file) {
    const std::string name = file.string();
    const auto text = engine::read_file(file);
    if (!text) {
        engine::log_error(name + ": cannot read the ad simulation settings; using the defaults");
        settings_ = Settings{};
        settings_file_.clear();
        return false;
    }
    std::vector<std::string> errors;
    settings_ = parse_settings(*text, name, errors);
    settings_file_ = name;
    for (const auto& e : errors) engine::log_error(e);
    return errors.empty();
}

// ---- loads ----

uint64_t AdSim::request_load(LoadRequest request) {
    Pending p;
    p.load.id = next_id_++;
    p.load.network = request.network;
    p.load.format = request.format;
    p.load.unit = request.unit;
    p.load.extras = request.extras;
    p.load.due = now() + clamp_seconds(settings_.of(request.network, request.format).latency);
    p.request = std::move(request);
    pending_.push_back(std::move(p));
    return pending_.back().load.id;
}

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

void AdSim::answer(size_t index, const std::string* error) {
    Pending p = std::move(pending_[index]);
    pending_.erase(pending_.begin() + static_cast<long>(index));
    if (p.request.life.expired() || !p.request.done) return;
    std::optional<std::string> text;
    if (error) text = *error;
    post([done = std::move(p.request.done), keep = std::move(p.request.keep), text] {
        done(text ? &*text : nullptr);
    });
}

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

std::optional<std::string> AdSim::roll(const PendingLoad& load) {
    const FormatSettings& s = settings_.of(load.network, load.format);
    // Rolls only where the outcome is uncertain, so the default simulation leaves the game's random
    // sequence alone.
    engine::Random& rng = engine_.random();
    if (s.error_rate > 0 && rng.value() < s.error_rate) {
        if (s.errors.empty()) return std::string("Network error");
        const int pick = s.errors.size() > 1 ? rng.range(0, static_cast<int>(s.errors.size())) : 0;
        return s.errors[static_cast<size_t>(pick)];
    }
    if (s.fill < 1 && (s.fill <= 0 || rng.value() >= s.fill)) return no_fill_text(load.network);
    return std::nullopt;
}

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

void AdSim::finish(size_t index, Outcome outcome, const std::string& text) {
    Shown s = std::move(shown_[index]);
    shown_.erase(shown_.begin() + static_cast<long>(index));
    if (s.request.life.expired() || !s.request.finished) return;
    post([finished = std::move(s.request.finished), keep = std::move(s.request.keep), outcome, text] {
        finished(outcome, text);
    });
}

void AdSim::finish_top(Outcome outcome, const std::string& text) {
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
    calls_.push_back({n, std::move(operation), std::move(unit), std::move(detail)});
}

void AdSim::post(std::function<void()> task) {
    engine_.post(std::move(task));
}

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
    purge();
    const double t = now();
    if (auto_) {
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
            for (size_t i = shown_.size(); i-- > 0;) {
                if (i >= shown_.size()) continue;
                if (shown_[i].ad.full_screen() && t - shown_[i].ad.opened_at >= settings_.auto_close)
                    finish(i, Outcome::watched, {});
            }
        }
    }
    if (!engine_.headless()) handle_pointer();
}

ScreenRect AdSim::skip_button(const ScreenRect& screen) {
    const double w = std::max(120.0, screen.width * 0.1), h = std::max(48.0, screen.height * 0.07);
    return {screen.x + screen.width - w - 24, screen.y + 24, w, h};
}

uint64_t AdSim::ad_at(double x, double y) const {
    // A full-screen ad covers everything; the latest one is on top.
    for (size_t i = shown_.size(); i-- > 0;)
        if (shown_[i].ad.full_screen() && !shown_[i].request.life.expired()) return shown_[i].ad.id;
    for (size_t i = shown_.size(); i-- > 0;) {
        const ShownAd& a = shown_[i].ad;
        if (a.format == Format::banner && !shown_[i].request.life.expired() && a.rect.contains(x, y))
            return a.id;
    }
    return 0;
}

void AdSim::handle_pointer() {
    const bool down = engine::Input::pointer_down(), up = engine::Input::pointer_up();
    if (!down && !up) return;
    const engine::Vec2 p = engine::Input::pointer_position();
    const double x = p.x, y = screen_size().y - p.y;
    const uint64_t hit = ad_at(x, y);
    auto find = [this](uint64_t id) -> Shown* {
        for (auto& s : shown_)
            if (s.ad.id == id) return &s;
        return nullptr;
    };
    if (down) {
        pressed_ = hit;
        const Shown* s = find(hit);
        pressed_skip_ = s && s->ad.format == Format::rewarded && skip_button(s->ad.rect).contains(x, y);
    }
    if (!up) return;
    // A click is a press and a release on the same ad.
    const uint64_t pressed = std::exchange(pressed_, 0);
    if (!hit || hit != pressed) return;
    Shown* s = find(hit);
    if (!s) return;
    const bool on_skip = skip_button(s->ad.rect).contains(x, y);
    const auto index = static_cast<size_t>(s - shown_.data());
    switch (s->ad.format) {
        case Format::interstitial:
            finish(index, Outcome::closed, {});
            break;
        case Format::rewarded:
            if (pressed_skip_ && on_skip)
                finish(index, Outcome::skipped, {});
            else if (now() - s->ad.opened_at >= settings_.rewarded_countdown)
                finish(index, Outcome::watched, {});
            break;
        case Format::banner:
        case Format::native:
            click(s->ad);
            break;
    }
}

void AdSim::draw() {
    engine::Window* window = engine::Window::current();
    if (!window || shown_.empty()) return;
    // The renderer has closed its immediate-mode frame by now; a frame of our own lays the ads over
    // everything it drew.
    window->begin_ui_frame();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    ImFont* font = window->ui_font() ? window->ui_font() : ImGui::GetFont();
    const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
    const float sx = scale.x > 0 ? scale.x : 1, sy = scale.y > 0 ? scale.y : 1;
    auto pt = [&](double x, double y) {
        return ImVec2(static_cast<float>(x) / sx, static_cast<float>(y) / sy);
    };
    auto centred = [&](const std::string& text, float size, double cx, double cy, ImU32 colour) {
        const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, text.c_str());
        const ImVec2 at = pt(cx, cy);
        list->AddText(font, size, ImVec2(at.x - extent.x / 2, at.y - extent.y / 2), colour, text.c_str());
    };
    const ImU32 white = IM_COL32(255, 255, 255, 255);
    const ImU32 grey = IM_COL32(200, 200, 210, 255);
    auto accent = [](Network n) {
        switch (n) {
            case Network::admob:
                return IM_COL32(52, 120, 220, 255);
            case Network::audience_network:
                return IM_COL32(40, 90, 170, 255);
            case Network::orbel:
                return IM_COL32(150, 60, 190, 255);
        }
        return IM_COL32(90, 90, 90, 255);
    };
    const double t = now();
    for (const auto& s : shown_) {
        if (s.request.life.expired()) continue;
        const ShownAd& a = s.ad;
        const ScreenRect& r = a.rect;
        const std::string network = network_title(a.network);
        if (a.format == Format::banner) {
            list->AddRectFilled(pt(r.x, r.y), pt(r.x + r.width, r.y + r.height), accent(a.network));
            list->AddRect(pt(r.x, r.y), pt(r.x + r.width, r.y + r.height), white);
            const float size = static_cast<float>(std::clamp(r.height * 0.4, 10.0, 32.0)) / sy;
            centred(network + " test banner", size, r.x + r.width / 2, r.y + r.height / 2, white);
            continue;
        }
        if (!a.full_screen()) continue;
        list->AddRectFilled(pt(r.x, r.y), pt(r.x + r.width, r.y + r.height), IM_COL32(12, 14, 22, 240));
        const double band = r.height * 0.18;
        list->AddRectFilled(pt(r.x, r.y + r.height / 2 - band), pt(r.x + r.width, r.y + r.height / 2 + band),
                            accent(a.network));
        const float big = static_cast<float>(std::max(24.0, r.height * 0.07)) / sy;
        const float small = static_cast<float>(std::max(16.0, r.height * 0.035)) / sy;
        centred(network, big, r.x + r.width / 2, r.y + r.height / 2 - band * 0.45, white);
        centred(std::string("Test ") + format_title(a.format), small, r.x + r.width / 2,
                r.y + r.height / 2 + band * 0.35, white);
        std::string hint = "Click anywhere to close";
        if (a.format == Format::rewarded) {
            const double left = settings_.rewarded_countdown - (t - a.opened_at);
            if (left > 0) {
                hint = "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
                const ScreenRect b = skip_button(r);
                list->AddRectFilled(pt(b.x, b.y), pt(b.x + b.width, b.y + b.height),
                                    IM_COL32(60, 60, 70, 255));
                list->AddRect(pt(b.x, b.y), pt(b.x + b.width, b.y + b.height), grey);
                centred("Skip", small, b.x + b.width / 2, b.y + b.height / 2, white);
            } else {
                hint = "Reward earned - click to close";
            }
        }
        centred(hint, small, r.x + r.width / 2, r.y + r.height * 0.85, grey);
    }
    window->end_ui_frame();
}

}  // namespace ad_sim
