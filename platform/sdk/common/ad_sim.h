#pragma once
// The simulation behind the three advertising SDKs: how each network fills, how long it takes and
// how often it fails, what is pending and what is on screen. One AdSim lives in each engine
// (engine.module<ad_sim::AdSim>()), so every test world starts from a clean network.
//
// Loads complete after their latency in unscaled time, so a paused game still loads ads. Every
// outcome reaches the SDK object through Engine::post(), never inside the call that asked for it.
// Tests turn automatic completion off with set_auto(false) and decide every outcome through the
// control calls below; with it on, a shown full-screen ad closes by itself after
// Settings::auto_close seconds when headless (watched to the end), or on a click in the window.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/module.h"
#include "engine/core/result.h"
#include "engine/input/input_system.h"

namespace engine {
class Engine;
}  // namespace engine

namespace ad_sim {

enum class Network { admob, audience_network, orbel };
enum class Format { interstitial, rewarded, banner, native };

const char* network_key(Network n);    // "admob", "audience_network", "orbel": the settings keys
const char* network_title(Network n);  // as the overlay names it: "AdMob", "Audience Network", "Orbel Ads"
const char* format_key(Format f);      // "interstitial", "rewarded", "banner", "native"
const char* format_title(Format f);    // "Interstitial", "Rewarded video", "Banner", "Native ad"

struct FormatSettings {
    double fill = 1.0;        // chance that a load finds an ad, 0..1
    double latency = 0.2;     // seconds of unscaled time before a load answers
    double error_rate = 0.0;  // chance that a load fails with one of `errors`, 0..1
    std::vector<std::string> errors{"Network error: the request timed out"};
    // Rewarded videos closed headless: the chance that the player closes one before its end.
    double closed_early = 0.0;
    double ecpm = 0.0;  // what a thousand impressions pay, in US dollars
};

struct Settings {
    FormatSettings& of(Network n, Format f) { return formats[static_cast<int>(n)][static_cast<int>(f)]; }
    const FormatSettings& of(Network n, Format f) const {
        return formats[static_cast<int>(n)][static_cast<int>(f)];
    }
    FormatSettings formats[3][4];
    double auto_close = 1.0;          // headless: seconds before a shown ad closes itself; <= 0 never
    double rewarded_countdown = 5.0;  // window: seconds before a rewarded video may be closed
    // Orbel placements are untyped: this names their format; otherwise an id containing "reward"
    // (any case) is rewarded and any other id an interstitial.
    std::map<std::string, Format> orbel_placements;
};

// Reads settings JSON over the defaults. A bad value keeps its default and is one line in `problems`
// naming `file_name` and the key. Text that is not JSON, or not an object of networks, is an error
// whose message names the file and says that the defaults stay.
engine::Result<Settings> parse_settings(const std::string& text, const std::string& file_name,
                                        std::vector<std::string>& problems);

// Whether a network offers a format (AdMob has native ads; the other two do not).
bool offers(Network n, Format f);

// The no-fill text of a network's failed load.
std::string no_fill_text(Network n);

struct PendingLoad {
    uint64_t id = 0;
    Network network = Network::admob;
    Format format = Format::interstitial;
    std::string unit;  // ad-unit or placement id
    std::map<std::string, std::string> extras;
    double due = 0;  // unscaled time of the automatic answer
};

// A rectangle in screen pixels, origin top-left (as the overlay draws it).
struct ScreenRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool contains(double px, double py) const {
        return px >= x && px <= x + width && py >= y && py <= y + height;
    }
};

// Where a banner sits on the screen, across (left, centre, right) and down (top, middle, bottom).
struct Anchor {
    enum Side { start, middle, end };
    Side across = middle, down = end;
};
// A width by height rectangle at that place on a screen of `screen` pixels.
ScreenRect placed(double width, double height, engine::Vec2 screen, Anchor at);

struct ShownAd {
    uint64_t id = 0;
    Network network = Network::admob;
    Format format = Format::interstitial;
    std::string unit;
    std::string position;  // banners: the SDK's own name of the position ("BottomRight", "TOP"...)
    ScreenRect rect;       // banners: where the strip is; full-screen ads: the whole screen
    double opened_at = 0;  // unscaled time
    bool full_screen() const { return format == Format::interstitial || format == Format::rewarded; }
};

// How a shown full-screen ad ended.
enum class Outcome {
    watched,  // seen to the end (rewarded: the reward is earned)
    closed,   // closed by the player; a rewarded video closed before its end earns nothing
    skipped,  // skipped before the end
    failed,   // could not be played; see the text
};

// One operation an adapter asked of an SDK, for tests that check what was requested.
struct SdkCall {
    Network network = Network::admob;
    std::string operation;  // "InterstitialAd.LoadAd", "OrbelAds.IsReady"...
    std::string unit;
    std::string detail;  // extras, positions, metadata as "key=value" pairs
};

struct OrbelMetadataRecord {
    std::string category;
    std::map<std::string, std::string> values;
};

// "key=value" pairs joined by ", ", for SdkCall::detail.
std::string join_pairs(const std::map<std::string, std::string>& pairs);

// How an SDK object is held by the simulation: its life token, and the object itself when it is
// owned by a shared_ptr (null otherwise). Work for a dead object is dropped.
template <class T>
struct Hold {
    std::weak_ptr<void> life;
    std::shared_ptr<void> keep;
    T* self = nullptr;
    // Runs fn(*self) if the object is still alive.
    template <class Fn>
    void operator()(Fn&& fn) const {
        if (!life.expired()) fn(*self);
    }
};
template <class T>
Hold<T> hold(T* self, const std::shared_ptr<int>& life) {
    return Hold<T>{life, self->weak_from_this().lock(), self};
}

struct OrbelService;

class AdSim : public engine::EngineModule {
  public:
    explicit AdSim(engine::Engine& engine);
    ~AdSim() override;
    // The running engine's simulation (made on first use).
    static AdSim& current();
    // The same, or null with an error naming `caller` when no engine runs (an SDK call at exit).
    static AdSim* running(const char* caller);

    // ---- settings ----
    // Replaces the settings by a file's over the defaults. Every problem is logged as an error naming
    // the file and the key, and the result is an error with those lines when there was any; a file
    // that cannot be read or is not settings at all leaves the defaults.
    engine::Result<> load_settings(const std::filesystem::path& file);
    void set_settings(Settings settings) { settings_ = std::move(settings); }
    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    // The file the settings came from ("" for the built-in defaults).
    const std::string& settings_file() const { return settings_file_; }

    // ---- control (tests, scripts) ----
    // Off: loads wait for complete()/fail() and shown ads for the close calls.
    void set_auto(bool on) { auto_ = on; }
    bool automatic() const { return auto_; }

    std::vector<PendingLoad> pending() const;
    std::vector<PendingLoad> pending(Network n, Format f) const;
    // False when the load is no longer pending.
    bool complete(const PendingLoad& load);
    bool fail(const PendingLoad& load, std::string text);
    // Answers every pending load by the settings, as if its latency had passed.
    void complete_all();

    // What is on screen, oldest first.
    std::vector<ShownAd> shown() const;
    // These act on the topmost full-screen ad; false when there is none.
    bool close_shown();
    bool reward_shown();
    bool skip_shown();
    bool fail_shown(std::string text);
    // A click on any shown ad (banner, native or full-screen); false when it is gone.
    bool click(const ShownAd& ad);

    // The latest ad of this network and format on screen, if any.
    std::optional<ShownAd> latest_shown(Network n, Format f) const;

    // Where a full-screen ad has its one button (Skip during a rewarded video's countdown, Close
    // otherwise): the top-right corner of the screen's safe area, a thumb's size in CSS pixels.
    ScreenRect corner_button() const;

    // The SDK calls made so far, oldest first (at most kMaxCalls; the oldest half goes when full).
    static constexpr size_t kMaxCalls = 10000;
    const std::vector<SdkCall>& calls() const { return calls_; }
    void clear_calls() { calls_.clear(); }

    // Orbel's process-wide state.
    bool orbel_initialized() const;
    const std::string& orbel_game_id() const;
    const std::vector<OrbelMetadataRecord>& orbel_metadata() const;
    size_t orbel_listener_count() const;
    Format orbel_format_of(const std::string& placement) const;

    // ---- for the SDKs ----
    struct LoadRequest {
        Network network = Network::admob;
        Format format = Format::interstitial;
        std::string unit;
        std::map<std::string, std::string> extras;
        const void* owner = nullptr;  // for cancel_loads()
        // The asking object's life token: a load of a destroyed object is dropped unanswered.
        std::weak_ptr<void> life;
        // Held while pending, as a real network holds the objects it is loading for. May be null.
        std::shared_ptr<void> keep;
        // Called from the engine's queue: error null on success.
        std::function<void(const std::string* error)> done;
    };
    uint64_t request_load(LoadRequest request);
    void cancel_loads(const void* owner);

    struct ShowRequest {
        Network network = Network::admob;
        Format format = Format::interstitial;
        std::string unit;
        std::string position;
        ScreenRect rect;  // banners
        const void* owner = nullptr;
        std::weak_ptr<void> life;    // an ad whose object is gone leaves the screen
        std::shared_ptr<void> keep;  // held while on screen; may be null
        // Full-screen ads: how it ended, from the engine's queue; the ad is off screen by then.
        std::function<void(Outcome, const std::string& text)> finished;
        std::function<void()> clicked;  // from the engine's queue
    };
    uint64_t show(ShowRequest request);
    void move(uint64_t shown_id, std::string position, ScreenRect rect);
    void remove_shown(uint64_t shown_id);
    bool is_shown(uint64_t shown_id) const;
    void remove_shown_of(const void* owner);

    // Start-up state of the SDKs that have one.
    struct SdkState {
        int admob_initialize_calls = 0;
        bool audience_network_initialized = false;
    };
    SdkState& sdk_state() { return sdk_state_; }

    void record(Network n, std::string operation, std::string unit, std::string detail = {});
    void post(std::function<void()> task);
    // The screen in pixels (the UI's screen size).
    engine::Vec2 screen_size() const;
    // Screen pixels per CSS pixel (a banner's size is in CSS pixels, as a phone's is in its own).
    double screen_pixel_ratio() const;
    double now() const;  // unscaled seconds
    engine::Engine& engine() const { return engine_; }
    OrbelService& orbel();

    void input() override;
    void draw() override;

  private:
    struct Pending {
        PendingLoad load;
        LoadRequest request;
    };
    struct Shown {
        ShownAd ad;
        ShowRequest request;
    };
    void answer(size_t index, const std::string* error);
    void finish_top(Outcome outcome, const std::string& text);
    void finish(size_t index, Outcome outcome, const std::string& text);
    // The automatic answer of a load by its settings: null for an ad, else the failure text.
    std::optional<std::string> roll(const PendingLoad& load);
    bool closes_early(const ShownAd& ad);
    void purge();
    void handle_pointer();
    void handle_pointer(const engine::InputState::Pointer& pointer);
    // The ad a window pointer at `p` (pixels, origin top-left) lands on, topmost first; 0 for none.
    uint64_t ad_at(double x, double y) const;

    engine::Engine& engine_;
    Settings settings_;
    std::string settings_file_;
    bool auto_ = true;
    uint64_t next_id_ = 1;
    std::vector<Pending> pending_;
    std::vector<Shown> shown_;
    std::vector<SdkCall> calls_;
    std::shared_ptr<OrbelService> orbel_;
    SdkState sdk_state_;
    struct Press {
        uint64_t ad = 0;  // the ad it landed on
        bool corner = false;
    };
    std::map<int, Press> pressed_;  // the window's presses, by pointer
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ad_sim
