/*
 * Implements banners, interstitials and rewarded videos as thin front ends to one running ad
 * simulator. Public calls fetch that simulator first, record themselves with it, and do nothing
 * more when none is running. A load ends in a callback that marks the ad loaded and raises its
 * event; a show needs that mark and hands the simulator a description with callbacks for clicks
 * and, for full-screen ads, the finish. A banner keeps its loaded mark and can be shown or moved
 * repeatedly, while a full-screen ad spends it on each show.
 */
#include "platform/sdk/audience_network/audience_network.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "platform/sdk/common/ad_sim.h"
#include "platform/sdk/common/sdk_plumbing.h"

namespace audience_network_sdk {

namespace {

using ad_sim::AdSim;
using ad_sim::Format;
using ad_sim::Network;
using ad_sim::Outcome;

constexpr Network kNetwork = Network::audience_network;

// Gives the text used both in the call record and as the position passed to the simulator. The
// return after the switch covers a value outside the enumerators, such as one cast from an
// integer.
const char* position_name(AdPosition p) {
    switch (p) {
        case AdPosition::CUSTOM:
            return "CUSTOM";
        case AdPosition::TOP:
            return "TOP";
        case AdPosition::BOTTOM:
            return "BOTTOM";
    }
    return "UNKNOWN";
}

const char* size_name(AdSize s) {
    switch (s) {
        case AdSize::BANNER_HEIGHT_50:
            return "BANNER_HEIGHT_50";
        case AdSize::BANNER_HEIGHT_90:
            return "BANNER_HEIGHT_90";
        case AdSize::RECTANGLE_HEIGHT_250:
            return "RECTANGLE_HEIGHT_250";
    }
    return "UNKNOWN";
}

// Accepts null, so registering no object is recorded as "(none)" instead of dereferencing the
// pointer.
std::string object_name(engine::SceneObject* object) {
    return object ? object->name : std::string("(none)");
}

}  // namespace

bool AudienceNetworkAds::IsInitialized() {
    AdSim* sim = AdSim::running("AudienceNetworkAds.IsInitialized");
    if (!sim) return false;
    sim->record(kNetwork, "AudienceNetworkAds.IsInitialized", "");
    return sim->sdk_state().audience_network_initialized;
}

// The flag lives in the simulator's state, not in a static here, so IsInitialized() answers for
// whichever simulator is running. Calling this twice just sets it again.
void AudienceNetworkAds::Initialize() {
    AdSim* sim = AdSim::running("AudienceNetworkAds.Initialize");
    if (!sim) return;
    sim->record(kNetwork, "AudienceNetworkAds.Initialize", "");
    sim->sdk_state().audience_network_initialized = true;
}

void AdSettings::SetMixedAudience(bool mixedAudience) {
    if (AdSim* sim = AdSim::running("AdSettings.SetMixedAudience"))
        sim->record(kNetwork, "AdSettings.SetMixedAudience", "", mixedAudience ? "true" : "false");
}

void AdSettings::SetDataProcessingOptions(const std::vector<std::string>& options) {
    std::string joined;
    // The comma is added only once something has been joined: {"A", "B"} gives "A,B", {"LDU"}
    // gives "LDU", and an empty list gives an empty string.
    for (const auto& o : options) joined += (joined.empty() ? "" : ",") + o;
    if (AdSim* sim = AdSim::running("AdSettings.SetDataProcessingOptions"))
        sim->record(kNetwork, "AdSettings.SetDataProcessingOptions", "", joined);
}

void AdSettings::SetConsentString(const std::string& tcfString) {
    if (AdSim* sim = AdSim::running("AdSettings.SetConsentString"))
        sim->record(kNetwork, "AdSettings.SetConsentString", "", tcfString);
}

double AdUtility::Width() {
    AdSim* sim = AdSim::running("AdUtility.Width");
    // Zero when no simulator is running, so callers that divide by or scale from the width must
    // allow for it.
    return sim ? sim->screen_size().x : 0;
}

double height_of(AdSize size) {
    switch (size) {
        case AdSize::BANNER_HEIGHT_50:
            return 50;
        case AdSize::BANNER_HEIGHT_90:
            return 90;
        case AdSize::RECTANGLE_HEIGHT_250:
            return 250;
    }
    return 50;
}

// ---- AdView ----

AdView::AdView(std::string placementId, AdSize size) : placement_(std::move(placementId)), size_(size) {
    if (AdSim* sim = AdSim::running("AdView"))
        sim->record(kNetwork, "AdView.Create", placement_, std::string("size=") + size_name(size_));
}

AdView::~AdView() = default;

void AdView::Register(engine::SceneObject* object) {
    if (AdSim* sim = AdSim::running("AdView.Register"))
        sim->record(kNetwork, "AdView.Register", placement_, object_name(object));
}

void AdView::LoadAd() {
    AdSim* sim = AdSim::running("AdView.LoadAd");
    if (!sim) return;
    sim->record(kNetwork, "AdView.LoadAd", placement_);
    if (disposed_) {
        engine::log_warning("Audience Network: LoadAd on the disposed banner of '" + placement_ +
                            "' is ignored");
        return;
    }
    // The callback gets a null error on success. A failure leaves loaded_ as it was, so a banner
    // loaded earlier can still be shown after a failed reload.
    ad_sim::load_for(*sim, this, life_, kNetwork, Format::banner, placement_, {},
                     [](AdView& v, const std::string* error) {
                         // Keeps a disposed view silent and stops a late result from setting
                         // loaded_ again after Dispose() cleared it.
                         if (v.disposed_) return;
                         if (error) {
                             v.AdViewDidFailWithError.invoke(*error);
                             return;
                         }
                         v.loaded_ = true;
                         v.AdViewDidLoad.invoke();
                     });
}

bool AdView::ShowAd(AdPosition position, double width, double xposition) {
    AdSim* sim = AdSim::running("AdView.ShowAd");
    if (!sim) return false;
    sim->record(kNetwork, "AdView.ShowAd", placement_,
                std::string("position=") + position_name(position) + ", width=" + std::to_string(width) +
                    ", xposition=" + std::to_string(xposition));
    if (disposed_ || !loaded_) {
        engine::log_warning("Audience Network: the banner of '" + placement_ +
                            "' is not loaded; nothing is shown");
        return false;
    }
    // Scales the nominal height to screen pixels, the unit of the rectangle below. With a pixel
    // ratio of 2, a 50-high banner is 100 tall, and on a screen 1920 high BOTTOM puts its top edge
    // at 1820. Width and x come from the caller and are not scaled.
    const double height = height_of(size_) * sim->screen_pixel_ratio();  // CSS pixels high
    double y = 0;
    if (position == AdPosition::BOTTOM)
        y = sim->screen_size().y - height;
    else if (position == AdPosition::CUSTOM)
        engine::log_warning("Use Show(double y) instead");
    const ad_sim::ScreenRect rect{xposition, y, width, height};
    // A banner still on screen is moved under its existing id, so repeated calls never stack a
    // second one. Zero means no id is held; an id the simulator no longer shows falls through to a
    // fresh show.
    if (shown_id_ && sim->is_shown(shown_id_)) {
        sim->move(shown_id_, position_name(position), rect);
        return true;
    }
    auto show = ad_sim::show_for(this, life_, kNetwork, Format::banner, placement_);
    show.position = position_name(position);
    show.rect = rect;
    show.clicked = ad_sim::on_clicked(this, life_, [](AdView& v) { v.AdViewDidClick.invoke(); });
    shown_id_ = sim->show(std::move(show));
    // The impression is reported once in the view's lifetime: neither moving the banner, reloading
    // it nor showing it anew raises the event again.
    if (!impression_logged_) {
        impression_logged_ = true;
        ad_sim::post_to(*sim, this, life_, [](AdView& v) { v.AdViewWillLogImpression.invoke(); });
    }
    return true;
}

void AdView::Dispose() {
    AdSim* sim = AdSim::running("AdView.Dispose");
    if (!sim) return;
    sim->record(kNetwork, "AdView.Dispose", placement_);
    // Disposal is permanent, since nothing resets this flag: later loads and shows are refused
    // with a warning. Pending loads are cancelled and the banner leaves the screen, and clearing
    // the id drops the reference to it.
    disposed_ = true;
    loaded_ = false;
    sim->cancel_loads(this);
    sim->remove_shown_of(this);
    shown_id_ = 0;
}

// ---- interstitials and rewarded videos ----

namespace detail {

FullScreenAd::FullScreenAd(const char* kind, const char* what, bool rewarded, std::string placementId)
    : FullScreenObject(kNetwork, kind, what, rewarded, std::move(placementId)) {}

void FullScreenAd::Register(engine::SceneObject* object) {
    call("Register", object_name(object));
}

void FullScreenAd::LoadAd() {
    AdSim* sim = call("LoadAd");
    if (!sim) return;
    ad_sim::load_for(*sim, this, life_, kNetwork, format(), unit_, {},
                     [](FullScreenAd& ad, const std::string* error) {
                         if (error) {
                             ad.failed(*error);
                             return;
                         }
                         ad.loaded_ = true;
                         ad.loaded();
                     });
}

bool FullScreenAd::Show() {
    AdSim* sim = call("Show");
    if (!sim) return false;
    if (!loaded_) {
        engine::log_warning(std::string("Audience Network: the ") + what_ + " of '" + unit_ +
                            "' is not loaded");
        return false;
    }
    // Spends the load before the ad goes up, so a second Show() returns false until another
    // LoadAd() succeeds.
    loaded_ = false;
    auto show = ad_sim::show_for(this, life_, kNetwork, format(), unit_);
    // The outcome's text is dropped here; the subclasses receive only the outcome and turn it into
    // their own events.
    show.finished = ad_sim::on_finished(
        this, life_, [](FullScreenAd& ad, Outcome outcome, const std::string&) { ad.finished(outcome); });
    show.clicked = ad_sim::on_clicked(this, life_, [](FullScreenAd& ad) { ad.clicked(); });
    sim->show(std::move(show));
    // Queued on every show, unlike the banner's impression, because each show uses a newly loaded
    // ad.
    ad_sim::post_to(*sim, this, life_, [](FullScreenAd& ad) { ad.impression(); });
    return true;
}

}  // namespace detail

InterstitialAd::InterstitialAd(std::string placementId)
    : FullScreenAd("InterstitialAd", "interstitial", false, std::move(placementId)) {}

RewardedVideoAd::RewardedVideoAd(std::string placementId)
    : FullScreenAd("RewardedVideoAd", "rewarded video", true, std::move(placementId)) {}

void RewardedVideoAd::finished(Outcome outcome) {
    // The server-side notice comes before the close: success for a video seen to its end.
    if (outcome == Outcome::watched) RewardedVideoAdDidSucceed.invoke();
    // A failed video raises DidFail and then DidClose, so listeners can rely on the close as the
    // last event of every outcome.
    if (outcome == Outcome::failed) RewardedVideoAdDidFail.invoke();
    RewardedVideoAdDidClose.invoke();
}

}  // namespace audience_network_sdk
