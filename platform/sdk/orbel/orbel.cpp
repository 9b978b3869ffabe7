/*
 * Answers the Orbel Ads calls from one service state that the simulation creates on first use. A
 * call finds the running simulation, records itself and then reads or changes that state; without
 * a simulation it does nothing. Loads and shows go on as requests, whose answers update the state
 * and reach the registered listeners or, for banners, the callbacks in the options passed with the
 * call. Loading needs an initialised service, and showing needs a finished load of the same
 * placement. Queued work checks the service's life token first, so it is dropped once the service
 * is gone.
 */
#include "platform/sdk/orbel/orbel.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "engine/core/log.h"
#include "platform/sdk/common/ad_sim.h"
#include "platform/sdk/common/sdk_plumbing.h"

namespace ad_sim {

// The process-wide Orbel service, one per simulation.
struct OrbelService {
    bool initialized = false;
    std::string game_id;
    std::vector<OrbelMetadataRecord> metadata;
    std::vector<orbel_sdk::Listener*> listeners;
    // One flag per placement rather than a count: two loads finished before a show still allow one
    // show.
    std::map<std::string, bool> ready;  // placement id: an ad is loaded
    std::shared_ptr<int> life = std::make_shared<int>(0);

    orbel_sdk::BannerPosition banner_position = orbel_sdk::BannerPosition::BottomCenter;
    std::string banner_loaded;  // placement of the loaded banner, "" for none
    std::shared_ptr<orbel_sdk::BannerDisplayOptions> banner_display;
    uint64_t banner_shown = 0;
};

OrbelService& AdSim::orbel() {
    if (!orbel_) orbel_ = std::make_shared<OrbelService>();
    return *orbel_;
}

// This query and the three after it do not create a service. Without one they answer false, zero
// or a static empty object, which the functions returning references need because it outlives the
// call.
bool AdSim::orbel_initialized() const {
    return orbel_ && orbel_->initialized;
}

const std::string& AdSim::orbel_game_id() const {
    static const std::string none;
    return orbel_ ? orbel_->game_id : none;
}

const std::vector<OrbelMetadataRecord>& AdSim::orbel_metadata() const {
    static const std::vector<OrbelMetadataRecord> none;
    return orbel_ ? orbel_->metadata : none;
}

size_t AdSim::orbel_listener_count() const {
    return orbel_ ? orbel_->listeners.size() : 0;
}

// The settings decide first; otherwise the name does, ignoring case. An unlisted "RewardedVideo"
// becomes "rewardedvideo", contains "reward" and is rewarded, while "level_end" is an
// interstitial.
Format AdSim::orbel_format_of(const std::string& placement) const {
    if (auto it = settings_.orbel_placements.find(placement); it != settings_.orbel_placements.end())
        return it->second;
    std::string lower = placement;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower.find("reward") != std::string::npos ? Format::rewarded : Format::interstitial;
}

}  // namespace ad_sim

namespace orbel_sdk {

namespace {

using ad_sim::AdSim;
using ad_sim::Format;
using ad_sim::Network;
using ad_sim::OrbelService;
using ad_sim::Outcome;

constexpr Network kNetwork = Network::orbel;

const char* position_name(BannerPosition p) {
    switch (p) {
        case BannerPosition::TopLeft:
            return "top-left";
        case BannerPosition::TopCenter:
            return "top-centre";
        case BannerPosition::TopRight:
            return "top-right";
        case BannerPosition::BottomLeft:
            return "bottom-left";
        case BannerPosition::BottomCenter:
            return "bottom-centre";
        case BannerPosition::BottomRight:
            return "bottom-right";
        case BannerPosition::Center:
            return "centre";
    }
    return "unknown";
}

// In CSS pixels: at a pixel ratio of 2 the strip covers 640 by 100 screen pixels.
constexpr double kBannerWidth = 320, kBannerHeight = 50;

// The strip's size is in CSS pixels, `css` screen pixels each.
ad_sim::ScreenRect banner_rect(BannerPosition p, engine::Vec2 screen, double css) {
    using A = ad_sim::Anchor;
    // In the order of BannerPosition: the top's three, the bottom's three, the centre.
    static constexpr A kPlaces[] = {{A::start, A::start},  {A::middle, A::start}, {A::end, A::start},
                                    {A::start, A::end},    {A::middle, A::end},   {A::end, A::end},
                                    {A::middle, A::middle}};
    // A value past the table's seven entries, including a negative one that the cast turns into a
    // huge index, uses the default anchor instead of reading outside the array.
    const auto i = static_cast<size_t>(p);
    return ad_sim::placed(kBannerWidth * css, kBannerHeight * css, screen,
                          i < std::size(kPlaces) ? kPlaces[i] : A{});
}

// Tells every listener, from the engine's queue. A listener removed before then is skipped.
template <class Fn>
void notify(AdSim& sim, Fn fn) {
    std::weak_ptr<int> life = sim.orbel().life;
    OrbelService* service = &sim.orbel();
    sim.post([life, service, fn] {
        if (life.expired()) return;
        // Taken at delivery, so listeners added since the call are told too. A callback may add or
        // remove listeners: the copy keeps this loop valid, and the lookup before each call skips
        // one that an earlier callback removed.
        const auto snapshot = service->listeners;
        for (Listener* l : snapshot)
            if (std::find(service->listeners.begin(), service->listeners.end(), l) !=
                service->listeners.end())
                fn(*l);
    });
}

// Runs fn(service) from the engine's queue, while the service lives.
template <class Fn>
void later(AdSim& sim, Fn fn) {
    std::weak_ptr<int> life = sim.orbel().life;
    OrbelService* service = &sim.orbel();
    sim.post([life, service, fn] {
        if (!life.expired()) fn(*service);
    });
}

}  // namespace

bool OrbelAds::IsInitialized() {
    AdSim* sim = AdSim::running("OrbelAds.IsInitialized");
    if (!sim) return false;
    sim->record(kNetwork, "OrbelAds.IsInitialized", "");
    return sim->orbel().initialized;
}

// The first accepted id wins: a later call only logs a warning. An empty id leaves the service
// uninitialised, so Initialize can be called again with a real one.
void OrbelAds::Initialize(const std::string& gameId) {
    AdSim* sim = AdSim::running("OrbelAds.Initialize");
    if (!sim) return;
    sim->record(kNetwork, "OrbelAds.Initialize", "", "gameId=" + gameId);
    OrbelService& s = sim->orbel();
    if (s.initialized) {
        engine::log_warning("Orbel Ads is already initialised with game id '" + s.game_id + "'");
        return;
    }
    if (gameId.empty()) {
        notify(*sim, [](Listener& l) { l.OnOrbelAdsDidError("Orbel Ads cannot start without a game id"); });
        return;
    }
    s.initialized = true;
    s.game_id = gameId;
}

void OrbelAds::SetMetadata(const Metadata& metadata) {
    AdSim* sim = AdSim::running("OrbelAds.SetMetadata");
    if (!sim) return;
    sim->record(kNetwork, "OrbelAds.SetMetadata", "",
                metadata.Category() + ": " + ad_sim::join_pairs(metadata.Values()));
    sim->orbel().metadata.push_back({metadata.Category(), metadata.Values()});
}

// The list holds plain pointers it does not own, so a listener must be removed before it is
// destroyed. Adding the same one again is recorded but changes nothing, so it is not told of an
// event twice.
void OrbelAds::AddListener(Listener* listener) {
    AdSim* sim = AdSim::running("OrbelAds.AddListener");
    if (!sim || !listener) return;
    sim->record(kNetwork, "OrbelAds.AddListener", "");
    auto& list = sim->orbel().listeners;
    if (std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

void OrbelAds::RemoveListener(Listener* listener) {
    AdSim* sim = AdSim::running("OrbelAds.RemoveListener");
    if (!sim) return;
    sim->record(kNetwork, "OrbelAds.RemoveListener", "");
    std::erase(sim->orbel().listeners, listener);
}

void OrbelAds::Load(const std::string& placementId) {
    AdSim* sim = AdSim::running("OrbelAds.Load");
    if (!sim) return;
    sim->record(kNetwork, "OrbelAds.Load", placementId);
    OrbelService& s = sim->orbel();
    if (!s.initialized) {
        notify(*sim, [placementId](Listener& l) {
            l.OnOrbelAdsDidError("Orbel Ads is not initialised; cannot load '" + placementId + "'");
        });
        return;
    }
    AdSim::LoadRequest load;
    load.network = kNetwork;
    load.format = sim->orbel_format_of(placementId);
    load.unit = placementId;
    load.owner = &s;
    load.life = s.life;
    load.done = [sim, placementId](const std::string* error) {
        OrbelService& service = sim->orbel();
        if (error) {
            const std::string text = *error;
            // Callbacks may add or remove listeners, so the loop walks a copy; changing the vector
            // itself in mid-loop would invalidate its iterators.
            for (Listener* l : std::vector<Listener*>(service.listeners)) l->OnOrbelAdsDidError(text);
            return;
        }
        service.ready[placementId] = true;
        for (Listener* l : std::vector<Listener*>(service.listeners)) l->OnOrbelAdsReady(placementId);
    };
    sim->request_load(std::move(load));
}

bool OrbelAds::IsReady(const std::string& placementId) {
    AdSim* sim = AdSim::running("OrbelAds.IsReady");
    if (!sim) return false;
    sim->record(kNetwork, "OrbelAds.IsReady", placementId);
    const auto& ready = sim->orbel().ready;
    auto it = ready.find(placementId);
    return it != ready.end() && it->second;
}

void OrbelAds::Show(const std::string& placementId) {
    AdSim* sim = AdSim::running("OrbelAds.Show");
    if (!sim) return;
    sim->record(kNetwork, "OrbelAds.Show", placementId);
    OrbelService& s = sim->orbel();
    // Indexing adds a false entry for a placement not seen before, so an unknown one counts as not
    // ready. Listeners get the error and then a Failed finish, so code that waits for the end of a
    // show is still told.
    if (!s.ready[placementId]) {
        notify(*sim, [placementId](Listener& l) {
            l.OnOrbelAdsDidError("Placement '" + placementId + "' is not ready");
            l.OnOrbelAdsDidFinish(placementId, ShowResult::Failed);
        });
        return;
    }
    // Showing uses the ad up whatever the outcome, so another Show of this placement needs a new
    // Load.
    s.ready[placementId] = false;
    const Format format = sim->orbel_format_of(placementId);
    auto show = ad_sim::show_request(kNetwork, format, placementId, &s, s.life);
    show.finished = [sim, placementId, format](Outcome outcome, const std::string& text) {
        // Finished is the starting value and also covers an interstitial that was closed. The same
        // closed outcome on a rewarded ad becomes Skipped, so a listener can tell it from one
        // watched to the end.
        ShowResult result = ShowResult::Finished;
        if (outcome == Outcome::skipped || (outcome == Outcome::closed && format == Format::rewarded))
            result = ShowResult::Skipped;
        if (outcome == Outcome::failed) result = ShowResult::Failed;
        OrbelService& service = sim->orbel();
        for (Listener* l : std::vector<Listener*>(service.listeners)) {
            if (result == ShowResult::Failed) l->OnOrbelAdsDidError(text);
            l->OnOrbelAdsDidFinish(placementId, result);
        }
    };
    sim->show(std::move(show));
    notify(*sim, [placementId](Listener& l) { l.OnOrbelAdsDidStart(placementId); });
}

// ---- banners ----

void OrbelAds::Banner::SetPosition(BannerPosition position) {
    AdSim* sim = AdSim::running("OrbelAds.Banner.SetPosition");
    if (!sim) return;
    sim->record(kNetwork, "Banner.SetPosition", "", std::string("position=") + position_name(position));
    OrbelService& s = sim->orbel();
    // Kept even when no banner is on screen, as the next Banner::Show places its strip by it; a
    // banner already shown is moved at once.
    s.banner_position = position;
    if (s.banner_shown)
        sim->move(s.banner_shown, position_name(position),
                  banner_rect(position, sim->screen_size(), sim->screen_pixel_ratio()));
}

void OrbelAds::Banner::Load(const std::string& placementId, std::shared_ptr<BannerLoadOptions> options) {
    AdSim* sim = AdSim::running("OrbelAds.Banner.Load");
    if (!sim) return;
    sim->record(kNetwork, "Banner.Load", placementId);
    OrbelService& s = sim->orbel();
    // A null argument gets default options, so the paths below can invoke the callbacks without a
    // null test.
    if (!options) options = std::make_shared<BannerLoadOptions>();
    if (!s.initialized) {
        later(*sim, [options, placementId](OrbelService&) {
            options->ErrorCallback.invoke("Orbel Ads is not initialised; cannot load the banner '" +
                                          placementId + "'");
        });
        return;
    }
    AdSim::LoadRequest load;
    load.network = kNetwork;
    load.format = Format::banner;
    load.unit = placementId;
    load.owner = &s.banner_loaded;  // banner loads are cancelled apart from the full-screen ones
    load.life = s.life;
    load.done = [sim, placementId, options](const std::string* error) {
        if (error) {
            options->ErrorCallback.invoke(*error);
            return;
        }
        // One placement is remembered, so the latest finished load wins: after "a" and then "b",
        // showing "a" only logs a warning.
        sim->orbel().banner_loaded = placementId;
        options->LoadedCallback.invoke();
    };
    sim->request_load(std::move(load));
}

void OrbelAds::Banner::Show(const std::string& placementId, std::shared_ptr<BannerDisplayOptions> options) {
    AdSim* sim = AdSim::running("OrbelAds.Banner.Show");
    if (!sim) return;
    sim->record(kNetwork, "Banner.Show", placementId);
    OrbelService& s = sim->orbel();
    // The empty test stops an empty placementId from matching the state in which nothing is
    // loaded. Unlike a full-screen ad, a shown banner stays marked as loaded, so it can be shown
    // again after a plain hide.
    if (s.banner_loaded.empty() || s.banner_loaded != placementId) {
        engine::log_warning("Orbel Ads: no banner is loaded for '" + placementId + "'; nothing is shown");
        return;
    }
    if (!options) options = std::make_shared<BannerDisplayOptions>();
    s.banner_display = options;
    // The old banner has to go first: its id is overwritten below, after which Hide and
    // SetPosition could no longer reach it.
    if (s.banner_shown) sim->remove_shown(s.banner_shown);
    auto show = ad_sim::show_request(kNetwork, Format::banner, placementId, &s, s.life);
    show.position = position_name(s.banner_position);
    show.rect = banner_rect(s.banner_position, sim->screen_size(), sim->screen_pixel_ratio());
    show.clicked = [options] { options->ClickedCallback.invoke(); };
    s.banner_shown = sim->show(std::move(show));
    later(*sim, [options](OrbelService&) { options->ShownCallback.invoke(); });
}

void OrbelAds::Banner::Hide(bool destroy) {
    AdSim* sim = AdSim::running("OrbelAds.Banner.Hide");
    if (!sim) return;
    sim->record(kNetwork, "Banner.Hide", "", destroy ? "destroy=true" : "destroy=false");
    OrbelService& s = sim->orbel();
    if (s.banner_shown) {
        sim->remove_shown(s.banner_shown);
        s.banner_shown = 0;
        // The queued work takes its own share of the options, so HiddenCallback still runs when
        // destroy resets banner_display below.
        if (auto options = s.banner_display)
            later(*sim, [options](OrbelService&) { options->HiddenCallback.invoke(); });
    }
    if (destroy) {
        // A destroyed banner takes its pending load with it: nothing appears after the hide.
        sim->cancel_loads(&s.banner_loaded);
        // Once this is cleared, Banner::Show only warns until another Banner::Load has finished;
        // Hide(false) leaves it set.
        s.banner_loaded.clear();
        s.banner_display.reset();
    }
}

}  // namespace orbel_sdk
