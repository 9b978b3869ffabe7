/*
 * Plays the part of the AdMob SDK on top of the ad simulator: calls are recorded with AdSim, and
 * loads and shows are handed to it instead of a real ad network. Banners keep three flags and let
 * update_screen bring the screen in line with them. Interstitials and rewarded ads share
 * FullScreenAd, where a successful LoadAd allows one Show and the outcome comes back through
 * finished. Native ads are made by an AdLoader and appear when the game registers a scene object
 * for one of their assets. Without a running simulator the calls that need it do nothing, so no
 * load result or event follows.
 */
#include "platform/sdk/admob/admob.h"

#include <algorithm>
#include <iterator>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"
#include "platform/sdk/common/ad_sim.h"
#include "platform/sdk/common/sdk_plumbing.h"

namespace admob_sdk {

namespace {

using ad_sim::AdSim;
using ad_sim::Format;
using ad_sim::Network;
using ad_sim::Outcome;

constexpr Network kAdmob = Network::admob;

// Gives the text used in the record and as the position of a shown banner; a value outside the
// enumeration ends up as "Unknown".
const char* position_name(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return "Top";
        case AdPosition::Bottom:
            return "Bottom";
        case AdPosition::TopLeft:
            return "TopLeft";
        case AdPosition::TopRight:
            return "TopRight";
        case AdPosition::BottomLeft:
            return "BottomLeft";
        case AdPosition::BottomRight:
            return "BottomRight";
        case AdPosition::Center:
            return "Center";
    }
    return "Unknown";
}

// Starts with a comma because it is appended to the position text. A full-width size is tested
// first, since its width is not used for layout; a plain 300x250 gives ", size=300x250".
std::string size_text(const AdSize& size) {
    if (size.full_width) return ", size=SmartBanner";
    if (size == AdSize::Banner) return ", size=Banner";
    return ", size=" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Sizes are in CSS pixels (a phone's density-independent ones), so `css` screen pixels each.
ad_sim::ScreenRect banner_rect(const AdSize& size, AdPosition p, engine::Vec2 screen, double css) {
    using A = ad_sim::Anchor;
    // In the order of AdPosition: Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center.
    static constexpr A kPlaces[] = {{A::middle, A::start}, {A::middle, A::end}, {A::start, A::start},
                                    {A::end, A::start},    {A::start, A::end},  {A::end, A::end},
                                    {A::middle, A::middle}};
    // The enumeration's number is the table index, so reordering AdPosition means reordering
    // kPlaces too; a number past the end gets a default Anchor. A 320x50 size at 3 screen pixels
    // per CSS pixel becomes 960x150.
    const auto i = static_cast<size_t>(p);
    const double w = size.full_width ? screen.x : size.width * css, h = size.height * css;
    return ad_sim::placed(w, h, screen, i < std::size(kPlaces) ? kPlaces[i] : A{});
}

// The test creative's pictures: a framed square with a diagonal, so a texture shows which way is up.
std::shared_ptr<engine::Sprite> test_picture(int size, uint8_t r, uint8_t g, uint8_t b) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->width = sprite->height = size;
    sprite->rgba.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    // A sixteenth of the side: 8 pixels for a 128 picture, 2 for a 32 one, and at least 1 for very
    // small ones.
    const int border = std::max(1, size / 16);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool edge = x < border || y < border || x >= size - border || y >= size - border;
            const bool mark = std::abs(x - y) < border;
            // Rows follow each other with 4 bytes a pixel, so in a 128 picture x=3, y=2 starts at
            // byte (2 * 128 + 3) * 4 = 1036.
            uint8_t* px =
                &sprite->rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) *
                              4];
            px[0] = edge || mark ? 255 : r;
            px[1] = edge || mark ? 255 : g;
            px[2] = edge || mark ? 255 : b;
            px[3] = 255;
        }
    }
    sprite->asset_path = "ad_sim/admob_test_picture";
    return sprite;
}

}  // namespace

// ---- MobileAds, AdRequest ----

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> callback) {
    AdSim* sim = AdSim::running("MobileAds.Initialize");
    if (!sim) return;
    sim->record(kAdmob, "MobileAds.Initialize", "");
    ++sim->sdk_state().admob_initialize_calls;
    // The callback is posted to the simulator instead of being called from inside Initialize, and
    // it is moved into the closure because it has to outlive this call.
    if (callback) sim->post([callback = std::move(callback)] { callback(InitializationStatus{}); });
}

// Adding a key again replaces its earlier value.
AdRequest::Builder& AdRequest::Builder::AddExtra(const std::string& key, const std::string& value) {
    extras_[key] = value;
    return *this;
}

// The extras are copied, so the builder can be changed and used again without touching requests
// already built.
AdRequest AdRequest::Builder::Build() const {
    AdRequest r;
    r.extras_ = extras_;
    return r;
}

// ---- BannerView ----

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : unit_(std::move(adUnitId)), size_(size), position_(position) {
    if (AdSim* sim = AdSim::running("BannerView"))
        sim->record(kAdmob, "BannerView.Create", unit_,
                    std::string("position=") + position_name(position_) + size_text(size_));
}

BannerView::~BannerView() = default;

void BannerView::LoadAd(const AdRequest& request) {
    AdSim* sim = AdSim::running("BannerView.LoadAd");
    if (!sim) return;
    // Recorded before the destroyed check, so an ignored call shows up in the record as well.
    sim->record(kAdmob, "BannerView.LoadAd", unit_, ad_sim::join_pairs(request.Extras()));
    if (destroyed_) {
        engine::log_warning("AdMob: LoadAd on the destroyed banner view of '" + unit_ + "' is ignored");
        return;
    }
    ad_sim::load_for(*sim, this, life_, kAdmob, Format::banner, unit_, request.Extras(),
                     [](BannerView& v, const std::string* error) {
                         // The view may have been destroyed between the request and its result;
                         // such a result changes nothing and raises no event.
                         if (v.destroyed_) return;
                         // A null error means success. A failure leaves loaded_ as it was, so a
                         // banner from an earlier load stays on screen.
                         if (error) {
                             v.OnAdFailedToLoad.invoke({*error});
                             return;
                         }
                         // update_screen reads loaded_, so the flag comes first. The listeners run
                         // last and find the banner already placed, so a Hide from one of them
                         // takes it down again.
                         v.loaded_ = true;
                         v.update_screen();
                         v.OnAdLoaded.invoke();
                     });
}

// Only clears the flag when nothing is loaded yet; the banner then appears from the load's
// callback. After a load it appears even without this call, unless hidden_ is set.
void BannerView::Show() {
    if (AdSim* sim = AdSim::running("BannerView.Show")) sim->record(kAdmob, "BannerView.Show", unit_);
    hidden_ = false;
    update_screen();
}

void BannerView::Hide() {
    if (AdSim* sim = AdSim::running("BannerView.Hide")) sim->record(kAdmob, "BannerView.Hide", unit_);
    hidden_ = true;
    update_screen();
}

void BannerView::Destroy() {
    AdSim* sim = AdSim::running("BannerView.Destroy");
    if (!sim) return;
    sim->record(kAdmob, "BannerView.Destroy", unit_);
    // The flag has to be set before update_screen, which takes the banner down because of it.
    // Pending loads are cancelled by owner, which is this view.
    destroyed_ = true;
    sim->cancel_loads(this);
    update_screen();
}

// Compares what the flags ask for with what is shown, then removes, moves or shows the banner.
// Callers change their flag first and then call this, and repeated calls do not stack banners.
void BannerView::update_screen() {
    AdSim* sim = AdSim::running("BannerView");
    if (!sim) return;
    const bool visible = loaded_ && !hidden_ && !destroyed_;
    if (!visible) {
        // An id of 0 stands for no banner on screen, so it is reset after the removal.
        if (shown_id_) sim->remove_shown(shown_id_);
        shown_id_ = 0;
        return;
    }
    const ad_sim::ScreenRect rect =
        banner_rect(size_, position_, sim->screen_size(), sim->screen_pixel_ratio());
    // The id alone is not enough, as the simulator may no longer be showing it; in that case a new
    // show is started below. A banner still up is only moved, to a place worked out from the
    // current screen size.
    if (shown_id_ && sim->is_shown(shown_id_)) {
        sim->move(shown_id_, position_name(position_), rect);
        return;
    }
    auto show = ad_sim::show_for(this, life_, kAdmob, Format::banner, unit_);
    show.position = position_name(position_);
    show.rect = rect;
    // A click opens the advertiser's page outside the game; coming back closes it.
    show.clicked = ad_sim::on_clicked(this, life_, [](BannerView& v) {
        v.OnAdOpening.invoke();
        v.OnAdLeavingApplication.invoke();
        v.OnAdClosed.invoke();
    });
    shown_id_ = sim->show(std::move(show));
}

// ---- interstitials and rewarded ads ----

namespace detail {

// kind_ names the ad when looking up the simulator, while what_ is the wording put into messages
// for the game.
FullScreenAd::FullScreenAd(const char* kind, const char* what, bool rewarded, std::string adUnitId)
    : FullScreenObject(kAdmob, kind, what, rewarded, std::move(adUnitId)) {}

// Posts an event to this ad through the simulator, so that the game's listeners are not called
// from inside its own LoadAd or Show. With no simulator running the event is dropped.
void FullScreenAd::later(std::function<void(FullScreenAd&)> fn) {
    if (AdSim* sim = AdSim::running(kind_)) ad_sim::post_to(*sim, this, life_, std::move(fn));
}

void FullScreenAd::LoadAd(const AdRequest& request) {
    AdSim* sim = call("LoadAd", ad_sim::join_pairs(request.Extras()));
    if (!sim) return;
    if (destroyed_) {
        // A destroyed ad object cannot load again; the game makes a new one.
        const std::string text = std::string("The ") + what_ + " has been destroyed; make a new one to load";
        // The text is captured by value because the closure runs after this function's locals are
        // gone.
        later([text](FullScreenAd& ad) { ad.failed_to_load(text); });
        return;
    }
    ad_sim::load_for(*sim, this, life_, kAdmob, format(), unit_, request.Extras(),
                     [](FullScreenAd& ad, const std::string* error) {
                         // The same late-result check as for banners: after destroy() neither
                         // success nor failure is reported.
                         if (ad.destroyed_) return;
                         if (error) {
                             ad.failed_to_load(*error);
                             return;
                         }
                         ad.loaded_ = true;
                         ad.loaded();
                     });
}

void FullScreenAd::Show() {
    AdSim* sim = call("Show");
    if (!sim) return;
    // Each kind answers this in its own not_ready: the interstitial only logs a warning, the
    // rewarded ad raises OnAdFailedToShow.
    if (destroyed_ || !loaded_) {
        not_ready();
        return;
    }
    // One load pays for one show. It is cleared before the ad goes up, so a second Show ends in
    // not_ready until another load succeeds.
    loaded_ = false;
    auto show = ad_sim::show_for(this, life_, kAdmob, format(), unit_);
    show.finished = ad_sim::on_finished(
        this, life_,
        [](FullScreenAd& ad, Outcome outcome, const std::string& text) { ad.finished(outcome, text); });
    // Only ads without a reward get a click handler; for a rewarded ad no click is passed on to
    // the game.
    if (!rewarded_) show.clicked = ad_sim::on_clicked(this, life_, [](FullScreenAd& ad) { ad.clicked(); });
    sim->show(std::move(show));
    later([](FullScreenAd& ad) { ad.opening(); });
}

// Clears loaded_ as well as setting destroyed_, then drops both the loads still pending and
// whatever this object has on screen.
void FullScreenAd::destroy() {
    AdSim* sim = call("Destroy");
    if (!sim) return;
    destroyed_ = true;
    loaded_ = false;
    sim->cancel_loads(this);
    sim->remove_shown_of(this);
}

}  // namespace detail

InterstitialAd::InterstitialAd(std::string adUnitId)
    : FullScreenAd("InterstitialAd", "interstitial", false, std::move(adUnitId)) {}

void InterstitialAd::Destroy() {
    destroy();
}

void InterstitialAd::not_ready() {
    engine::log_warning("AdMob: the interstitial of '" + unit() + "' is not loaded; nothing is shown");
}

RewardedAd::RewardedAd(std::string adUnitId)
    : FullScreenAd("RewardedAd", "rewarded ad", true, std::move(adUnitId)) {}

// The reward or the failure is told before OnAdClosed, which follows for every outcome; a listener
// on closing can therefore rely on the reward having been raised. An ad that was neither watched
// nor failed raises OnAdClosed alone.
void RewardedAd::finished(Outcome outcome, const std::string& text) {
    if (outcome == Outcome::watched) OnUserEarnedReward.invoke(Reward{"reward", 1});
    if (outcome == Outcome::failed) OnAdFailedToShow.invoke({text});
    OnAdClosed.invoke();
}

void RewardedAd::not_ready() {
    later([](FullScreenAd& ad) {
        // The cast holds because this closure is posted only from RewardedAd's own method, for
        // that same object.
        static_cast<RewardedAd&>(ad).OnAdFailedToShow.invoke({"The rewarded ad is not loaded"});
    });
}

// ---- native ads ----

UnifiedNativeAd::UnifiedNativeAd(std::weak_ptr<AdLoader> loader, std::string unit)
    : loader_(std::move(loader)),
      unit_(std::move(unit)),
      icon_(test_picture(128, 40, 110, 200)),
      choices_(test_picture(32, 90, 170, 230)) {}

UnifiedNativeAd::~UnifiedNativeAd() = default;

std::shared_ptr<engine::Sprite> UnifiedNativeAd::GetIconTexture() const {
    return icon_;
}
std::shared_ptr<engine::Sprite> UnifiedNativeAd::GetAdChoicesLogoTexture() const {
    return choices_;
}
std::string UnifiedNativeAd::GetHeadlineText() const {
    return "AdMob test ad: Robot Builder";
}
std::string UnifiedNativeAd::GetCallToActionText() const {
    return "Install";
}

bool UnifiedNativeAd::RegisterIconImageObject(engine::SceneObject* object) {
    return register_object("icon", object);
}
bool UnifiedNativeAd::RegisterAdChoicesLogoObject(engine::SceneObject* object) {
    return register_object("ad_choices", object);
}
bool UnifiedNativeAd::RegisterHeadlineTextObject(engine::SceneObject* object) {
    return register_object("headline", object);
}
bool UnifiedNativeAd::RegisterCallToActionObject(engine::SceneObject* object) {
    return register_object("call_to_action", object);
}

// Shared by the four Register calls. A null object is recorded as "(none)" and refused; the first
// real object shows the ad, and later ones return true without a second show or impression.
bool UnifiedNativeAd::register_object(const char* asset, engine::SceneObject* object) {
    AdSim* sim = AdSim::running("UnifiedNativeAd.Register");
    if (!sim) return false;
    sim->record(kAdmob, std::string("UnifiedNativeAd.Register.") + asset, unit_,
                object ? object->name : std::string("(none)"));
    if (!object) return false;
    if (shown_id_) return true;
    // The first registered asset puts the ad in front of the player: that is the impression.
    ad_sim::AdSim::ShowRequest show;
    show.network = kAdmob;
    show.format = Format::native;
    show.unit = unit_;
    show.owner = this;
    show.life = life_;
    // A weak reference, so the ad does not keep its loader alive. The click and impression events
    // belong to the loader, and both are dropped once it is gone.
    std::weak_ptr<AdLoader> loader = loader_;
    show.clicked = [loader] {
        if (auto l = loader.lock()) l->OnNativeAdClicked.invoke();
    };
    shown_id_ = sim->show(std::move(show));
    sim->post([loader] {
        if (auto l = loader.lock()) l->OnNativeAdImpression.invoke();
    });
    return true;
}

AdLoader::Builder::Builder(std::string adUnitId) : unit_(std::move(adUnitId)) {}

// Sets the flag AdLoader::LoadAd checks; a loader built without it fails every load.
AdLoader::Builder& AdLoader::Builder::ForUnifiedNativeAd() {
    unified_ = true;
    return *this;
}

std::shared_ptr<AdLoader> AdLoader::Builder::Build() const {
    // The loader has to be owned by a shared_ptr, because LoadAd's callback calls weak_from_this;
    // otherwise its ads would get an empty reference and their events would go nowhere.
    return std::make_shared<AdLoader>(unit_, unified_);
}

AdLoader::AdLoader(std::string adUnitId, bool unifiedNative)
    : unit_(std::move(adUnitId)), unified_(unifiedNative) {
    if (AdSim* sim = AdSim::running("AdLoader")) sim->record(kAdmob, "AdLoader.Create", unit_);
}

AdLoader::~AdLoader() = default;

void AdLoader::LoadAd(const AdRequest& request) {
    AdSim* sim = AdSim::running("AdLoader.LoadAd");
    if (!sim) return;
    sim->record(kAdmob, "AdLoader.LoadAd", unit_, ad_sim::join_pairs(request.Extras()));
    // The failure is posted, like a real load result, so listeners hear of it in the same way.
    if (!unified_) {
        ad_sim::post_to(*sim, this, life_, [](AdLoader& l) {
            l.OnAdFailedToLoad.invoke({"The ad loader was built for no native ad format"});
        });
        return;
    }
    ad_sim::load_for(*sim, this, life_, kAdmob, Format::native, unit_, request.Extras(),
                     [](AdLoader& l, const std::string* error) {
                         if (error) {
                             l.OnAdFailedToLoad.invoke({*error});
                             return;
                         }
                         // Each successful load makes a new ad. This callback keeps no reference
                         // to it afterwards, so a listener that wants to use the ad must store the
                         // shared pointer.
                         auto ad = std::make_shared<UnifiedNativeAd>(l.weak_from_this(), l.unit_);
                         l.OnUnifiedNativeAdLoaded.invoke({ad});
                     });
}

}  // namespace admob_sdk
