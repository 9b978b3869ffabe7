/*
 * Starts the ad networks and decides which of them serves each request. awake settles on one live
 * instance and starts it at once, from saved privacy choices or after the consent screen.
 * Initialize then fills the adapter registry, initialises the networks named in AdSequence and has
 * ads loaded on scene loads. A Show method validates its request, applies the limits of its format
 * and hands over to an adapter; the watched records and per-screen statistics follow the result.
 * The AdSequence asset is shared by all of this and can be replaced on a scene load, so it is
 * fetched afresh in each method.
 */
#include "ads/mediation/QuillonAdsMediation.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>

#include "ads/mediation/MediationDebugger.h"
#include "ads/mediation/NetworkInitialization.h"
#include "ads/mediation/base/AdSequence.h"
#include "ads/mediation/base/Logs.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/prefs.h"
#include "engine/core/registry.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"

namespace Quillon {

namespace {

using Base::NetworkInitialization;
using Base::NetworkType;
using Logger::Logs;
using SO::AdSequence;

// The reference goes empty when the component is destroyed, so a mediation in a later scene can
// then take its place.
engine::Ref<QuillonAdsMediation>& live_instance() {
    static engine::Ref<QuillonAdsMediation> instance;
    return instance;
}

// This one error goes straight to the engine's log, whatever the log level.
void not_initialised() {
    engine::log_error("Quillon is not Initialize. Call Initialize Method first");
}

// A missing or broken configuration acts like hideAds: nothing is initialised, shown or hidden.
bool ads_off() {
    const AdSequence* asset = AdSequence::Instance();
    return !asset || asset->hideAds;
}

// Changes the asset's value only: nothing is saved and running adapters are not told, which is
// SetPrivacy's work. InitQuillon replaces this value with the saved consent if there is one.
void set_consent(NetworkType::Consent consent, const char* line) {
    AdSequence* asset = AdSequence::Instance();
    if (!asset) return;
    asset->consent = consent;
    Logs::ShowLog(line, engine::Severity::message);
}

}  // namespace

QuillonAdsMediation* QuillonAdsMediation::Instance() {
    return live_instance().get();
}

void QuillonAdsMediation::awake() {
    // The first object becomes the live one and survives scene changes. A later one asks to be
    // destroyed but still runs the rest of this method, so the consent branch tests for the live
    // instance again and Initialize turns a second object away.
    if (!live_instance()) {
        live_instance() = this;
        engine().keep_across_loads(object());
        // The debugger panel draws over the renderer's frame, so the renderer comes first.
        if (!engine().headless()) {
            engine().module<engine::Renderer>();
            engine().module<MediationDebugger>();
        }
    } else {
        engine().destroy(object());
    }
    // Comes before the asset is read, because a cached remote configuration may replace it and
    // with it the start mode and consent settings tested below.
    if (live_instance() == this) UseCachedRemote();
    const AdSequence* asset = AdSequence::Instance();
    if (asset && asset->Init == NetworkType::InitializiationType::Auto) {
        DefaultConsent();
        Initialize();
    }
    // On-demand start without the consent screen does nothing here; the networks then wait for a
    // call to Initialize.
    if (asset && asset->Init == NetworkType::InitializiationType::OnDemad && asset->consentScreen.enable &&
        !asset->hideAds && live_instance() == this) {
        engine::Ref<QuillonAdsMediation> self(this);
        // Every scene load, this one included, gets the settings' button.
        engine().add_scene_loaded_listener(
            [self](const engine::SceneInfo&) {
                if (self) self->AddConsentSettingsEntry();
            },
            this);
        const auto saved = SavedPrivacy();
        // A damaged file is no answer: the player is asked again before any network starts.
        if (!saved) engine::log_warning(saved.message());
        // Saved choices start the networks at once. With none, awaitingConsent makes ShowBanner
        // remember its screen and keeps LoadAds from logging an error until StartAfterConsent.
        if (saved && saved->has_value()) {
            Initialize();
        } else {
            awaitingConsent = true;
            OpenConsentScreen();
        }
    }
}

bool QuillonAdsMediation::HasSavedPrivacy() const {
    const auto saved = SavedPrivacy();
    return saved && saved->has_value();
}

void QuillonAdsMediation::OpenConsentScreen() {
    // One screen at a time: a second click on the settings button while it is up changes nothing.
    if (consentScreen) return;
    auto prefab = engine().load_prefab("ConsentScreen");
    if (!prefab) {
        engine::log_error("The privacy screen cannot be shown: " + prefab.message());
        return;
    }
    engine::SceneObject* screen = engine().instantiate(**prefab);
    if (!screen) return;
    // It stays up over a scene change until the player has chosen.
    engine().keep_across_loads(*screen);
    consentScreen = screen;
}

// ConsentScreen calls this after every choice, but only the first awaited one starts anything.
// When the screen is opened again later, SetPrivacy has already informed the adapters and reloaded
// the ads.
void QuillonAdsMediation::StartAfterConsent() {
    if (!awaitingConsent) return;
    // Cleared before the work below, since ShowBanner would otherwise just store the screen again
    // and show nothing.
    awaitingConsent = false;
    Initialize();
    // Initialize can turn back, for example with hideAds set or an adapter of the wrong format,
    // and then there is nothing to load.
    if (!isInitialized) return;
    // The scene loaded before the choice: its ads are asked for now.
    LoadAds();
    // Only the last banner asked for during the wait is kept, and -1 means none. The value is
    // copied and reset before the call that shows it.
    if (pendingBanner >= 0) {
        const int id = pendingBanner;
        pendingBanner = -1;
        ShowBanner(id);
    }
}

void QuillonAdsMediation::AddConsentSettingsEntry() {
    const AdSequence* asset = AdSequence::Instance();
    if (!asset || asset->consentScreen.settingsPanel.empty()) return;
    // The panel may be closed (inactive) when the scene loads.
    const std::string& path = asset->consentScreen.settingsPanel;
    // For "Canvas/Settings" the slash is at 6, so the root must be named "Canvas" and "Settings"
    // is looked up below it. Without a slash the root itself is the panel; that case is tested
    // first because npos + 1 would wrap to 0.
    const auto slash = path.find('/');
    engine::SceneObject* panel = nullptr;
    for (engine::SceneObject* root : engine().roots()) {
        if (root->name != path.substr(0, slash)) continue;
        if (slash == std::string::npos) {
            panel = root;
        } else if (engine::Transform* t = root->transform().find(path.substr(slash + 1))) {
            panel = &t->object();
        }
        // Several roots may share the name, so the search goes on until one of them contains the
        // rest of the path.
        if (panel) break;
    }
    // The name given to the button below is what this test finds next time, so a panel that
    // already has its entry gets no second one.
    if (!panel || panel->transform().find("PrivacyChoices")) return;
    auto prefab = engine().load_prefab("ConsentSettingsButton");
    if (!prefab) {
        engine::log_error("The Privacy choices button cannot be added: " + prefab.message());
        return;
    }
    engine::SceneObject* entry = engine().instantiate(**prefab, panel);
    if (!entry) return;
    entry->name = "PrivacyChoices";
    // The listener looks up the live mediation at each click and holds no pointer to this one,
    // which the button may outlive.
    if (auto* button = entry->get_component<engine::Button>())
        button->on_click.add_listener([] {
            if (auto* m = Instance()) m->OpenConsentScreen();
        });
}

// Sits beside the preferences file: "save/prefs.json" gives "save/ad_privacy.json". An empty path
// means there is no place to save, and callers then neither read nor write.
std::filesystem::path QuillonAdsMediation::PrivacyFile() const {
    const auto& prefs = engine().prefs().path();
    return prefs.empty() ? std::filesystem::path() : prefs.parent_path() / "ad_privacy.json";
}

// Three outcomes: an error for a file that cannot be used, an empty optional where no choice was
// saved, or the saved signals. Callers need to tell the first two apart, as only the error is
// worth a warning.
engine::Result<std::optional<Base::PrivacySignals>> QuillonAdsMediation::SavedPrivacy() const {
    const auto file = PrivacyFile();
    std::error_code ec;
    // The overload with an error code does not throw; a check that fails counts as no file.
    if (file.empty() || !std::filesystem::exists(file, ec)) return std::optional<Base::PrivacySignals>();
    const engine::Error unreadable(
        "Ad privacy choices in " + file.string() + " cannot be read; they are asked again",
        engine::in_file(file.string()));
    const auto text = engine::read_file(file);
    const auto data = text ? engine::parse_json(*text) : engine::Result<nlohmann::json>(unreadable);
    if (!data || !data->is_object()) return unreadable;
    Base::PrivacySignals p;
    // A missing key takes its default, but a key of the wrong type throws: "childDirected": "yes"
    // makes the whole file unreadable, so no half-read choices are used. An unknown gdpr text
    // reads as Default.
    try {
        const auto consent = data->value("gdpr", std::string("Default"));
        p.gdpr = consent == "Granted"   ? NetworkType::Consent::Granted
                 : consent == "Revoked" ? NetworkType::Consent::Revoked
                                        : NetworkType::Consent::Default;
        p.tcfString = data->value("tcfString", std::string());
        p.usPrivacy = data->value("usPrivacy", std::string());
        p.childDirected = data->value("childDirected", false);
        p.underAgeOfConsent = data->value("underAgeOfConsent", false);
    } catch (const std::exception&) {
        return unreadable;
    }
    return std::optional<Base::PrivacySignals>(p);
}

void QuillonAdsMediation::LoadSavedPrivacy() {
    const auto saved = SavedPrivacy();
    if (!saved) {
        engine::log_warning(saved.message());
        return;
    }
    // Nothing saved leaves the asset's consent as it was, for instance the Default set by awake.
    if (!saved->has_value()) return;
    const Base::PrivacySignals& p = **saved;
    Base::SetPrivacy(p);
    // The adapters about to be initialised take the saved consent.
    if (AdSequence* asset = AdSequence::Instance()) asset->consent = p.gdpr;
}

// Works before and after the networks have started. The signals always go to the shared privacy
// state, the asset and the file; running adapters are informed only once initialised.
void QuillonAdsMediation::SetPrivacy(const Base::PrivacySignals& signals) {
    Base::SetPrivacy(signals);
    if (AdSequence* asset = AdSequence::Instance()) asset->consent = signals.gdpr;
    const char* consent = signals.gdpr == NetworkType::Consent::Granted   ? "Granted"
                          : signals.gdpr == NetworkType::Consent::Revoked ? "Revoked"
                                                                          : "Default";
    if (const auto file = PrivacyFile(); !file.empty()) {
        const nlohmann::json data = {{"gdpr", consent},
                                     {"tcfString", signals.tcfString},
                                     {"usPrivacy", signals.usPrivacy},
                                     {"childDirected", signals.childDirected},
                                     {"underAgeOfConsent", signals.underAgeOfConsent}};
        const auto temp = file.string() + ".new";
        // The stream is a temporary that closes at the end of this statement, so the text has left
        // its buffer before the rename. The old file stays in place until then, and a run cut off
        // while writing still has the earlier choices.
        std::ofstream(temp, std::ios::binary | std::ios::trunc) << data.dump(2) << "\n";
        std::error_code ec;
        std::filesystem::rename(temp, file, ec);
        if (ec)
            engine::log_error("Ad privacy choices could not be saved to " + file.string() + ": " +
                              ec.message());
    }
    Logs::ShowLog(
        fmt::format("Privacy: consent {}, TCF string {}, US privacy '{}', child-directed {}, under the "
                    "age of consent {}",
                    consent, signals.tcfString.empty() ? "none" : "set", signals.usPrivacy,
                    signals.childDirected ? "yes" : "no", signals.underAgeOfConsent ? "yes" : "no"),
        engine::Severity::message);
    // Before the first start, storing is enough: the adapters receive the consent when
    // InitializeAds runs.
    if (ads_off() || !isInitialized) return;
    for (const auto& w : watched)
        if (auto* adapter = ReportingOf(w.adType, w.format)) adapter->ApplyPrivacy();
    // Ads loaded under the old choices are replaced by ones loaded under the new.
    LoadAds();
}

void QuillonAdsMediation::GrantConsent() {
    set_consent(NetworkType::Consent::Granted, "Consent Granted");
}

void QuillonAdsMediation::RevokeConsent() {
    set_consent(NetworkType::Consent::Revoked, "Consent Revoked");
}

void QuillonAdsMediation::DefaultConsent() {
    set_consent(NetworkType::Consent::Default, "Consent Default");
}

void QuillonAdsMediation::Initialize() {
    const AdSequence* asset = AdSequence::Instance();
    if (!asset) return;
    if (asset->hideAds) {
        Logs::ShowLog("Hide Ads are true. So, not initialization Quillon.", engine::Severity::message);
        return;
    }
    // A second mediation object (its scene loaded again) stands down while the kept one lives: the
    // registry is filled already, and trying again would only log its error.
    if (Instance() && Instance() != this) return;
    // A repeated call on the live object ends here, because the registry refuses to be filled
    // twice. The scene listener below is thus added only once.
    if (!InitQuillon()) return;
    // The answer is not applied when it arrives; it waits until TakeRemote collects it on a scene
    // load.
    if (!asset->remote.url.empty() && !remoteConfiguration.Started())
        remoteConfiguration.Start(engine().app(), RemoteSetup());
    engine::Ref<QuillonAdsMediation> self(this);
    // Ads are loaded from here for each scene. After a delayed consent the current scene's load is
    // already past, which is why StartAfterConsent calls LoadAds itself.
    engine().add_scene_loaded_listener(
        [self](const engine::SceneInfo& scene) {
            if (self) self->OnSceneLoaded(scene);
        },
        this);
}

// The saved privacy has to be in place first, as the adapters are given their consent while they
// are initialised.
bool QuillonAdsMediation::InitQuillon() {
    LoadSavedPrivacy();
    bool completed = false;
    engine::Ref<QuillonAdsMediation> self(this);
    // The callback runs before InitializeAdNetworks returns, so capturing the local flag by
    // reference holds.
    const bool registered = QuillonAdsData::InitializeAdNetworks([&] {
        completed = InitializeAds([self] {
            if (!self) return;
            // The hooks are class-wide and outlive this component: forward only while it exists.
            Base::RewardedBase::OnAdLoaded.add([self] {
                if (self) self->OnAdLoaded();
            });
            Base::RewardedBase::OnAdCompleted.add([self] {
                if (self) self->OnAdCompleted();
            });
            // Set only after all configured adapters have been gone through without a failure.
            // LoadAds and EntryChecks refuse to work until then.
            self->isInitialized = true;
            self->StartWatching();
        });
    });
    // The two can differ: the registry may be filled and an adapter in the configuration still
    // turn out to be of another format, which leaves completed false.
    if (!registered || !completed) return false;
    Logs::ShowLog("Quillon Initialized", engine::Severity::message);
    return true;
}

// Walks every list and failOver of every screen. A network named on five screens is initialised
// once per format list, because InitializeAd skips numbers the list already holds; this also lets
// TakeRemote run the walk again. An adapter that is not built in is passed over, while one of
// another format stops the whole walk with false.
bool QuillonAdsMediation::InitializeAds(const std::function<void()>& OnCompleteInitialization) {
    const AdSequence* asset = AdSequence::Instance();
    if (!asset) return false;
    // Consent is read at every call: the asset's value of this moment.
    auto init = [&](auto adType, std::vector<int32_t>& list, int format) {
        return !NetworkInitialization::InitializeAd(adType, list, format, AdSequence::Instance()->consent)
                    .failed;
    };
    for (const auto& screen : asset->sequence) {
        for (auto t : screen.interstitial.sequence)
            if (!init(t, initializedInterstitialAds, NetworkInitialization::interstitialID)) return false;
        if (!init(screen.interstitial.failOver, initializedInterstitialAds,
                  NetworkInitialization::interstitialID))
            return false;
        for (auto t : screen.rewarded.sequence)
            if (!init(t, initializedRewardedAds, NetworkInitialization::rewardedVideoID)) return false;
        if (!init(screen.rewarded.failOver, initializedRewardedAds, NetworkInitialization::rewardedVideoID))
            return false;
        for (auto t : screen.banner.sequence)
            if (!init(t, initializedBannerAds, NetworkInitialization::bannerID)) return false;
        if (!init(screen.banner.failOver, initializedBannerAds, NetworkInitialization::bannerID))
            return false;
        // Rewarded adapters serve this format, so it shares their list and a network named for
        // both is initialised once.
        if (screen.rewardedInterstitial.enable) {
            for (auto t : screen.rewardedInterstitial.sequence)
                if (!init(t, initializedRewardedAds, NetworkInitialization::rewardedVideoID)) return false;
            if (!init(screen.rewardedInterstitial.failOver, initializedRewardedAds,
                      NetworkInitialization::rewardedVideoID))
                return false;
        }
        if (screen.nativeAd._enable &&
            !init(screen.nativeAd.sequence, initializedNativeAds, NetworkInitialization::nativeID))
            return false;
    }
    // App-open ads are served by interstitial adapters and share that list in the same way.
    if (asset->appOpen.enable) {
        for (auto t : asset->appOpen.sequence)
            if (!init(t, initializedInterstitialAds, NetworkInitialization::interstitialID)) return false;
        if (!init(asset->appOpen.failOver, initializedInterstitialAds, NetworkInitialization::interstitialID))
            return false;
    }
    Logs::ShowLog("InitializeAds Initialized", engine::Severity::message);
    // TakeRemote passes no callback: the rewarded hooks are in place by then, and adding them
    // again would raise each event twice.
    if (OnCompleteInitialization) OnCompleteInitialization();
    return true;
}

void QuillonAdsMediation::OnSceneLoaded(const engine::SceneInfo&) {
    // The configuration changes before the loads, so networks it names for the first time are
    // loaded in this same round.
    TakeRemote();
    LoadAds();
}

RemoteAdConfiguration::Setup QuillonAdsMediation::RemoteSetup() const {
    RemoteAdConfiguration::Setup setup;
    if (const AdSequence* asset = AdSequence::Instance()) {
        setup.remote = asset->remote;
        setup.versionInUse = asset->version;
        setup.screensInUse = asset->sequence.size();
    }
    // The cache shares the privacy file's folder; without a preferences path this is empty too.
    setup.cacheDir = PrivacyFile().parent_path();
    setup.assets = engine::assets_dir();
    return setup;
}

void QuillonAdsMediation::UseCachedRemote() {
    const AdSequence* asset = AdSequence::Instance();
    if (!asset || asset->remote.url.empty()) return;
    // Noted before SetInstance replaces the asset, so that TakeRemote can tell the bundled
    // configuration from a cached one.
    bundledVersion = asset->version;
    // The bundled file's key and version judge the cache; what is wrong with it is told with the fetch.
    if (auto cached = RemoteAdConfiguration::LoadCached(RemoteSetup())) AdSequence::SetInstance(*cached);
}

void QuillonAdsMediation::TakeRemote() {
    auto answer = remoteConfiguration.Take();
    // No answer yet is not an error; the next scene load looks again.
    if (!answer) return;
    if (answer->ok()) {
        const int64_t version = answer->value()->version;
        AdSequence::SetInstance(answer->value());
        // Networks the new file names for the first time start now; those started already stay.
        InitializeAds(nullptr);
        engine::log_message(fmt::format("Remote ad configuration version {} applied", version));
        return;
    }
    const AdSequence* asset = AdSequence::Instance();
    // With bundled version 3 and version 5 in use, the warning says "cached"; with 3 in use it
    // says "bundled".
    const int64_t inUse = asset ? asset->version : bundledVersion;
    engine::log_warning(fmt::format("Remote ad configuration not used ({}); using the {} one, version {}",
                                    answer->message(), inUse == bundledVersion ? "bundled" : "cached",
                                    inUse));
}

void QuillonAdsMediation::LoadAds() {
    if (ads_off()) return;
    if (!isInitialized) {
        // Waiting for the player's privacy choices is no fault: the loads follow the choice.
        if (!awaitingConsent) not_initialised();
        return;
    }
    // A new round of loads: retries start again from the first delay.
    for (auto& w : watched) {
        w.retries = 0;
        w.retryAt = -1;
    }
    // Only interstitial and rewarded ads are loaded ahead. Banner and native networks are asked
    // when the ad is to be shown.
    for (int32_t n : initializedInterstitialAds)
        if (auto found = NetworkInitialization::GetAdNetwork<Base::InterstitialBase>(n); found.adapter)
            found.adapter->LoadAd();
    for (int32_t n : initializedRewardedAds)
        if (auto found = NetworkInitialization::GetAdNetwork<Base::RewardedBase>(n); found.adapter)
            found.adapter->LoadAd();
}

void QuillonAdsMediation::OnAdLoaded() {
    if (!OnRewardedAdLoaded.empty()) OnRewardedAdLoaded();
}

void QuillonAdsMediation::OnAdCompleted() {
    if (!OnRewardedAdCompleted.empty()) OnRewardedAdCompleted();
}

// Common gate of the Show methods that take a screen. Null means the request ends. The pointer
// leads into the current configuration, so it is for use within the call and must not be stored.
const NetworkType::SceneSequence* QuillonAdsMediation::EntryChecks(int id) const {
    if (ads_off()) return nullptr;
    if (!isInitialized) {
        if (!awaitingConsent) not_initialised();
        return nullptr;
    }
    const auto& screens = AdSequence::Instance()->sequence;
    // Three screens accept 0 to 2. The size is cast before subtracting, so an empty configuration
    // gives -1 and refuses every id; unsigned arithmetic would wrap to a huge limit.
    if (id < 0 || id > static_cast<int>(screens.size()) - 1) {
        Logs::ShowLog(fmt::format("Scene Id is out of range: {} (the configuration has {} screens)", id,
                                  screens.size()),
                      engine::Severity::error);
        return nullptr;
    }
    return &screens[static_cast<size_t>(id)];
}

// The first screen with the name wins. The -1 for an unknown name is an id that EntryChecks
// refuses.
int QuillonAdsMediation::ScreenId(std::string_view name) const {
    const AdSequence* asset = AdSequence::Instance();
    if (asset) {
        for (size_t i = 0; i < asset->sequence.size(); ++i)
            if (AdSequence::ScreenName(asset->sequence[i]) == name) return static_cast<int>(i);
    }
    Logs::ShowLog(fmt::format("No screen is named '{}'", name), engine::Severity::error);
    return -1;
}

// The first network of the list with an ad ready, else the failOver network if it has one ready.
// Numbers without an adapter are passed over.
template <class Contract, class Record>
std::optional<int32_t> QuillonAdsMediation::ShowFirstReady(const Record& record) {
    // Some adapters hear of their ad's close only as listeners of their SDK, and the ad on screen
    // holds back the next until it closes (FullScreenOnScreen).
    WatchAdapters();
    // Books the ad on sceneId, the screen set by the latest Show call. A fill counted here means
    // that an ad was ready when asked for, not that a load succeeded.
    auto shown = [this](int32_t adType) {
        if (auto* w = FindWatched(adType)) w->sceneId = sceneId;
        if (ScreenStatistics* s = StatsOf(sceneId)) ++s->fills;
        return adType;
    };
    // If A has nothing ready and B has, B is shown, its number is returned and failOver is not
    // looked at. An adapter of the wrong format ends the request at once, without trying failOver.
    for (int32_t t : Waterfall(record.sequence)) {
        auto found = NetworkInitialization::GetAdNetwork<Contract>(t);
        if (found.failed) return std::nullopt;
        if (found.adapter && found.adapter->isAdLoaded()) {
            found.adapter->ShowAd();
            return shown(t);
        }
    }
    auto found = NetworkInitialization::GetAdNetwork<Contract>(record.failOver);
    if (found.adapter && found.adapter->isAdLoaded()) {
        found.adapter->ShowAd();
        return shown(static_cast<int32_t>(record.failOver));
    }
    return std::nullopt;
}

// Looks at watched adapters whatever their format, so an open rewarded video holds back an
// interstitial as well.
bool QuillonAdsMediation::FullScreenOnScreen(std::string_view what) const {
    const auto open =
        std::find_if(watched.begin(), watched.end(), [](const WatchedAdapter& w) { return w.onScreen; });
    if (open == watched.end()) return false;
    Logs::ShowLog(fmt::format("{} not shown: the {} {} is on screen", what, open->network,
                              QuillonAdsData::FormatName(open->format)),
                  engine::Severity::message);
    return true;
}

void QuillonAdsMediation::ShowAppOpen() {
    const AdSequence* asset = AdSequence::Instance();
    // ads_off has to be tested first, because it is also what catches a missing asset before it is
    // dereferenced.
    if (ads_off() || !asset->appOpen.enable || FullScreenOnScreen("App-open ad")) return;
    const auto& a = asset->appOpen;
    const double now = Now();
    // With an interval of 30 and the last ad at 100 s, a call at 120 s is refused and one at 130 s
    // passes. An interval of 0 turns pacing off, and a negative lastAppOpenAt means none has been
    // shown.
    if (a.minInterval > 0 && lastAppOpenAt >= 0 && now - lastAppOpenAt < a.minInterval) {
        Logs::ShowLog(fmt::format("App-open ad paced out: {:.1f} s since the last one, less than {:g} s",
                                  now - lastAppOpenAt, a.minInterval),
                      engine::Severity::message);
        return;
    }
    if (const auto shown = ShowFirstReady<Base::InterstitialBase>(a)) {
        // Moved only when an ad was shown, so an attempt with none ready does not start a new
        // interval.
        lastAppOpenAt = now;
        Logs::ShowLog(
            fmt::format("App-open ad shown by {}",
                        QuillonAdsData::NetworkName(QuillonAdsData::AdFormat::Interstitial, *shown)),
            engine::Severity::message);
    } else {
        Logs::ShowLog("App-open ad: none ready", engine::Severity::message);
    }
}

void QuillonAdsMediation::ShowInterstitialAd(int id) {
    const auto* screen = EntryChecks(id);
    if (!screen) return;
    sceneId = id;
    // Counted ahead of the checks below, so requests that are paced out or capped are included in
    // the statistics.
    if (ScreenStatistics* s = StatsOf(id)) ++s->requests;
    if (FullScreenOnScreen(fmt::format("Interstitial of screen {}", id))) return;
    if (const auto why = PacedOut()) {
        Logs::ShowLog(fmt::format("Interstitial of screen {} paced out: {}", id, *why),
                      engine::Severity::message);
        lastPacedOut = {{"screen", id}, {"reason", *why}, {"at", Now()}};
        return;
    }
    if (const auto why = CappedOut(id, "interstitial", screen->interstitial.cap)) {
        Logs::ShowLog(fmt::format("Interstitial of screen {} capped: {}", id, *why),
                      engine::Severity::message);
        return;
    }
    // The pacing clock and the cap count advance only for an ad that was shown; a call that finds
    // nothing ready uses up neither.
    if (ShowFirstReady<Base::InterstitialBase>(screen->interstitial)) {
        lastInterstitialAt = Now();
        ++interstitialsShown;
        CountShown(id, "interstitial");
    }
}

// Shares the pacing of ordinary interstitials: an ad shown here delays the next interstitial, and
// the other way round. No cap is looked up or counted.
void QuillonAdsMediation::ShowRewardedInterstitialAd(int id) {
    const auto* screen = EntryChecks(id);
    if (!screen || !screen->rewardedInterstitial.enable) return;
    sceneId = id;
    if (ScreenStatistics* s = StatsOf(id)) ++s->requests;
    if (FullScreenOnScreen(fmt::format("Rewarded interstitial of screen {}", id))) return;
    if (const auto why = PacedOut()) {
        Logs::ShowLog(fmt::format("Rewarded interstitial of screen {} paced out: {}", id, *why),
                      engine::Severity::message);
        lastPacedOut = {{"screen", id}, {"reason", *why}, {"at", Now()}};
        return;
    }
    if (const auto shown = ShowFirstReady<Base::RewardedBase>(screen->rewardedInterstitial)) {
        // The same adapter can serve plain rewarded videos, so the record notes which kind is on
        // screen; ShowRewardedAd sets it back to false.
        if (auto* w = FindWatched(*shown)) w->asRewardedInterstitial = true;
        lastInterstitialAt = Now();
        ++interstitialsShown;
    }
}

void QuillonAdsMediation::ShowRewardedAd(int id) {
    const auto* screen = EntryChecks(id);
    if (!screen) return;
    sceneId = id;
    if (ScreenStatistics* s = StatsOf(id)) ++s->requests;
    if (FullScreenOnScreen(fmt::format("Rewarded video of screen {}", id))) return;
    // Rewarded videos are limited by their cap alone; interstitial pacing does not apply to them.
    if (const auto why = CappedOut(id, "rewarded", screen->rewarded.cap)) {
        Logs::ShowLog(fmt::format("Rewarded video of screen {} capped: {}", id, *why),
                      engine::Severity::message);
        return;
    }
    if (const auto shown = ShowFirstReady<Base::RewardedBase>(screen->rewarded)) {
        if (auto* w = FindWatched(*shown)) w->asRewardedInterstitial = false;
        CountShown(id, "rewarded");
    }
}

void QuillonAdsMediation::ShowBanner(int id) {
    if (awaitingConsent && !ads_off()) {
        pendingBanner = id;
        return;
    }
    const auto* screen = EntryChecks(id);
    if (!screen) return;
    sceneId = id;
    if (ScreenStatistics* s = StatsOf(id)) ++s->requests;
    const auto& banner = screen->banner;
    // Emptied ahead of both ways below, so the candidates of an earlier banner cannot carry on
    // under the new request.
    bannerCandidates.clear();
    bannerIndex = 0;
    if (AdSequence::Instance()->bannerFailOver) {
        // Fail-over: the listed networks in order, then the failOver one; the next is asked when one
        // reports a failed load (NextBanner).
        for (auto t : banner.sequence) bannerCandidates.push_back(static_cast<int32_t>(t));
        const auto last = static_cast<int32_t>(banner.failOver);
        // The failOver network is added only if it is not listed: [4, 7] with failOver 7 stays as
        // it is, with 9 it becomes [4, 7, 9]. No network is asked twice in a round.
        if (std::find(bannerCandidates.begin(), bannerCandidates.end(), last) == bannerCandidates.end())
            bannerCandidates.push_back(last);
        // Kept in members because a later candidate is asked after a failed load, when this call
        // has long returned.
        bannerSize = banner.BannerSize;
        bannerPosition = banner.bannerPosition;
        NextBanner();
        return;
    }
    // Only the first listed network is asked (a banner request needs no ready ad); failOver serves
    // screens without a list.
    for (auto t : banner.sequence) {
        auto found = NetworkInitialization::GetAdNetwork<Base::BannerBase>(t);
        if (found.failed) return;
        if (!found.adapter) continue;
        AskBanner(found.adapter, banner.BannerSize, banner.bannerPosition);
        return;
    }
    auto found = NetworkInitialization::GetAdNetwork<Base::BannerBase>(banner.failOver);
    if (!found.adapter) return;
    AskBanner(found.adapter, banner.BannerSize, banner.bannerPosition);
    isShowingBanner = true;
}

void QuillonAdsMediation::HideBanner() {
    if (ads_off()) return;
    pendingBanner = -1;
    // With no candidates left, a load that fails after the hide cannot bring up the next network's
    // banner.
    bannerCandidates.clear();
    bannerOut = false;
    if (auto banner = bannerAdNetwork.lock()) {
        banner->HideAd();
        for (auto& w : watched)
            if (w.format == QuillonAdsData::AdFormat::Banner && w.state == AdState::Showing)
                w.state = AdState::Initialised;
    }
}

void QuillonAdsMediation::ShowIconAd(engine::SceneObject* _icon, int id) {
    const auto* screen = EntryChecks(id);
    if (!screen) return;
    sceneId = id;
    if (!_icon) return;
    const AdSequence* asset = AdSequence::Instance();
    // A screen without an icon ad, or a configuration without an icon, switches the object off.
    if (!screen->iconAd._enable || !asset->_icon) {
        _icon->set_active(false);
        return;
    }
    _icon->set_active(true);
    if (auto* image = _icon->get_component<engine::Image>()) image->sprite = asset->_icon;
    if (auto* rect = _icon->get_component<engine::UIRect>()) rect->size = screen->iconAd._size;
    engine::Button* button = _icon->get_component<engine::Button>();
    if (!button) button = &_icon->add_component<engine::Button>();
    // The list holds the buttons that already have the listener. Without it each new showing of an
    // icon would add another, and one click would open the link several times. Entries of
    // destroyed buttons are dropped first.
    std::erase_if(iconButtons, [](const engine::Ref<engine::Button>& b) { return !b; });
    if (std::find(iconButtons.begin(), iconButtons.end(), button) != iconButtons.end()) return;
    iconButtons.emplace_back(button);
    // The link is read when the icon is clicked, not when it is shown.
    button->on_click.add_listener([] {
        if (const AdSequence* a = AdSequence::Instance()) AdSequence::OpenUrl(a->_url);
    });
}

void QuillonAdsMediation::HideIconAd(engine::SceneObject* _icon) {
    if (ads_off() || !_icon) return;
    _icon->set_active(false);
}

void QuillonAdsMediation::ShowNativeAd(int id, engine::SceneObject* registerObject, engine::RawImage* adIcon,
                                       engine::RawImage* adChoices, engine::Text* adHeadline,
                                       engine::Text* adCallToAction) {
    const auto* screen = EntryChecks(id);
    if (!screen || !screen->nativeAd._enable) return;
    sceneId = id;
    if (ScreenStatistics* s = StatsOf(id)) ++s->requests;
    auto found = NetworkInitialization::GetAdNetwork<Base::NativeBase>(screen->nativeAd.sequence);
    if (!found.adapter) return;
    if (auto* w = FindWatched(static_cast<int32_t>(screen->nativeAd.sequence))) w->sceneId = id;
    // Remembered for HideNativeAd, which is given no screen. It is held weakly, since the registry
    // owns the adapters.
    nativeAdNetwork = found.adapter;
    found.adapter->LoadAd(registerObject, adIcon, adChoices, adHeadline, adCallToAction);
}

void QuillonAdsMediation::HideNativeAd() {
    if (ads_off()) return;
    if (auto native = nativeAdNetwork.lock()) native->HideAd();
}

}  // namespace Quillon

// The strings are the names the methods are registered under, apart from their C++ names, so
// renaming a method does not require changing its string.
ENGINE_COMPONENT(Quillon::QuillonAdsMediation, "QuillonAdsMediation") {
    using Quillon::QuillonAdsMediation;
    t.method("GrantConsent", &QuillonAdsMediation::GrantConsent);
    t.method("RevokeConsent", &QuillonAdsMediation::RevokeConsent);
    t.method("Initialize", &QuillonAdsMediation::Initialize);
    t.method("LoadAds", &QuillonAdsMediation::LoadAds);
    t.method("ShowInterstitialAd", &QuillonAdsMediation::ShowInterstitialAd);
    t.method("ShowRewardedAd", &QuillonAdsMediation::ShowRewardedAd);
    t.method("ShowBanner", &QuillonAdsMediation::ShowBanner);
    t.method("HideBanner", &QuillonAdsMediation::HideBanner);
    t.method("HideNativeAd", &QuillonAdsMediation::HideNativeAd);
    t.method("OpenConsentScreen", &QuillonAdsMediation::OpenConsentScreen);
}
