// The mediation's additions for game developers, all driven by the adapters' reports: retries with
// back-off and jitter, load time-outs, banner fail-over, interstitial pacing, readiness queries,
// events to the game, statistics and the debugger's read-out. Each acts only when its field of the
// ad configuration is set; the reports themselves change nothing.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "ads/mediation/NetworkInitialization.h"
#include "ads/mediation/QuillonAdsMediation.h"
#include "ads/mediation/base/AdSequence.h"
#include "ads/mediation/base/Logs.h"
#include "engine/core/engine.h"
#include "engine/core/prefs.h"

namespace Quillon {

namespace {

using Base::AdEvent;
using Base::NetworkInitialization;
using Base::NetworkType;
using Logger::Logs;
using QuillonAdsData::AdFormat;
using SO::AdSequence;

// A missing asset counts as ads switched off. Code that has passed this test may therefore use
// AdSequence::Instance() without a null check, as QuietChecks and DebugShow do.
bool ads_off() {
    const AdSequence* asset = AdSequence::Instance();
    return !asset || asset->hideAds;
}

// Splits the formats by how their reports are handled: these two get retries and show events,
// while banner and native ads do not.
bool full_screen(AdFormat f) {
    return f == AdFormat::Interstitial || f == AdFormat::Rewarded;
}

// The SDKs word a no-fill as such; anything else is an error.
bool is_no_fill(const std::string& text) {
    std::string lower = text;
    // The search below is case-sensitive, so it runs on a lower-case copy. The lambda takes an
    // unsigned char because std::tolower is undefined for negative char values, which UTF-8 text
    // can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // Both are substring matches, so "No ads available" counts as a no-fill as well as "No fill".
    return lower.find("no fill") != std::string::npos || lower.find("no ad") != std::string::npos;
}

// The adapter of a number as its own format's contract, for the calls every contract has.
Base::AdReporting* reporting_of(int32_t adType, AdFormat format) {
    // Each case asks for the contract that belongs to the format and returns null if there is no
    // adapter. The raw pointer comes from a temporary result and does not keep the adapter alive,
    // so use it at once and do not store it.
    switch (format) {
        case AdFormat::Interstitial:
            return NetworkInitialization::GetAdNetwork<Base::InterstitialBase>(adType).adapter.get();
        case AdFormat::Rewarded:
            return NetworkInitialization::GetAdNetwork<Base::RewardedBase>(adType).adapter.get();
        case AdFormat::Banner:
            return NetworkInitialization::GetAdNetwork<Base::BannerBase>(adType).adapter.get();
        case AdFormat::Native:
            return NetworkInitialization::GetAdNetwork<Base::NativeBase>(adType).adapter.get();
    }
    return nullptr;
}

}  // namespace

const char* StateName(AdState state) {
    switch (state) {
        case AdState::Initialised:
            return "initialised";
        case AdState::Loading:
            return "loading";
        case AdState::Ready:
            return "ready";
        case AdState::Showing:
            return "showing";
        case AdState::Failed:
            return "failed";
    }
    // Reached only by a value outside the enumeration. Without a default label, the compiler can
    // warn when a new state is not handled here.
    return "";
}

const char* EventName(AdEventType type) {
    switch (type) {
        case AdEventType::Shown:
            return "shown";
        case AdEventType::Closed:
            return "closed";
        case AdEventType::ShowFailed:
            return "failed to show";
        case AdEventType::Clicked:
            return "clicked";
        case AdEventType::Rewarded:
            return "rewarded";
        case AdEventType::Paid:
            return "paid";
    }
    return "";
}

double QuillonAdsMediation::Now() const {
    // Time-outs, latency and pacing run on the unscaled clock, so pausing or slowing the game does
    // not stretch them. Retries are the exception: they are timed on clock().time, and the two
    // must not be compared with each other.
    return engine().clock().unscaled_time;
}

void QuillonAdsMediation::StartWatching() {
    // This is the origin from which PacedOut measures its start delay. Clearing the list also
    // drops the statistics and pending retries of earlier entries.
    startedAt = Now();
    watched.clear();
    engine::Ref<QuillonAdsMediation> self(this);
    auto watch = [&](const std::vector<int32_t>& list, AdFormat format) {
        for (int32_t n : list) {
            Base::AdReporting* adapter = reporting_of(n, format);
            // A number without an adapter gets no entry, and OnAdapterReport ignores numbers that
            // have none.
            if (!adapter) continue;
            WatchedAdapter w;
            w.adType = n;
            w.format = format;
            w.network = std::string(QuillonAdsData::NetworkName(format, n));
            watched.push_back(w);
            // The reporter outlives this call, so it captures the number and not a reference to
            // the entry: a later push_back may move the entries. It also tests the Ref before each
            // report.
            adapter->SetReporter([self, n](AdEvent event, const std::string& detail) {
                if (self) self->OnAdapterReport(n, event, detail);
            });
        }
    };
    // These lists must be filled before this point, as an adapter missing from them is never given
    // a reporter here.
    watch(initializedInterstitialAds, AdFormat::Interstitial);
    watch(initializedRewardedAds, AdFormat::Rewarded);
    watch(initializedBannerAds, AdFormat::Banner);
    watch(initializedNativeAds, AdFormat::Native);
    const AdSequence* asset = AdSequence::Instance();
    // The flag may have been set by a listener added before initialisation, when there were no
    // adapters to tell. This is where that request is carried out.
    if (watchingLoads || (asset && asset->UsesWatchedLoads())) WatchLoads();
}

void QuillonAdsMediation::WatchLoads() {
    watchingLoads = true;
    for (const auto& w : watched)
        if (auto* adapter = reporting_of(w.adType, w.format)) adapter->WatchLoads();
}

Base::AdReporting* QuillonAdsMediation::ReportingOf(int32_t adType, AdFormat format) {
    return reporting_of(adType, format);
}

WatchedAdapter* QuillonAdsMediation::FindWatched(int32_t adType) {
    // The match is by number alone, so a number must stand for one adapter across all formats;
    // with a duplicate, the first entry would take the reports of both.
    for (auto& w : watched)
        if (w.adType == adType) return &w;
    return nullptr;
}

int QuillonAdsMediation::AddAdEventListener(AdEventList::Handler handler) {
    // A handle of 0 means that no listener was added, and then the adapters are left as they are.
    const int handle = OnAdEvent.Add(std::move(handler));
    // Some adapters hear of a closed ad only as listeners of their SDK.
    if (handle && isInitialized && !watchingLoads) WatchLoads();
    // Before initialisation only the flag is set, and StartWatching acts on it later. Afterwards
    // WatchLoads has already run, and the flag keeps the next listener from repeating it.
    if (handle) watchingLoads = true;
    return handle;
}

int QuillonAdsMediation::AddImpressionListener(AdEventList::Handler handler) {
    const int handle = OnImpression.Add(std::move(handler));
    if (handle) WatchAdapters();  // some networks tell of a shown ad only to listeners
    return handle;
}

void QuillonAdsMediation::RemoveImpressionListener(int handle) {
    OnImpression.Remove(handle);
}

void QuillonAdsMediation::WatchAdapters() {
    // The order matters: WatchLoads runs only while the flag is still clear. Before initialisation
    // this only leaves the flag for StartWatching.
    if (isInitialized && !watchingLoads) WatchLoads();
    watchingLoads = true;
}

void QuillonAdsMediation::RemoveAdEventListener(int handle) {
    // Only the handler goes; watchingLoads stays set, so the adapters keep being watched.
    OnAdEvent.Remove(handle);
}

int QuillonAdsMediation::AddRewardListener(std::function<void(const Reward&)> handler) {
    // An empty handler has to be refused here, because the lambda wrapped around it below would
    // look like a valid one to AddAdEventListener and fail when called.
    if (!handler) return 0;
    // A reward listener is an ordinary event listener with a filter, so its handle belongs to
    // OnAdEvent and RemoveRewardListener can pass it straight on. The type and amount are those
    // that Emit took from the screen's record.
    return AddAdEventListener([handler = std::move(handler)](const AdEventInfo& e) {
        if (e.type != AdEventType::Rewarded) return;
        handler(Reward{e.rewardType, e.rewardAmount, e.sceneId, e.network});
    });
}

void QuillonAdsMediation::RemoveRewardListener(int handle) {
    RemoveAdEventListener(handle);
}

// Runs on each Shown report, for banner and native ads too. The screen's show is counted even when
// the network gives no value; revenue and the impression event need one. The same value is added
// to the screen and to the adapter, so the two totals are two views of one income and must not be
// summed.
void QuillonAdsMediation::Paid(WatchedAdapter& w) {
    const auto value = Base::ImpressionValueOf(w.network, QuillonAdsData::FormatName(w.format));
    if (ScreenStatistics* s = StatsOf(w.sceneId)) {
        ++s->shows;
        if (value) s->revenue += value->value;
    }
    if (!value) return;
    w.stats.revenue += value->value;
    if (OnImpression.empty()) return;
    AdEventInfo info;
    info.type = AdEventType::Paid;
    info.network = w.network;
    info.format = std::string(QuillonAdsData::FormatName(w.format));
    info.adType = w.adType;
    info.sceneId = w.sceneId;
    info.placement = value->placement;
    info.value = value->value;
    info.currency = value->currency;
    info.precision = value->precision;
    if (const AdSequence* asset = AdSequence::Instance()) info.test = asset->testMode;
    OnImpression(info);
}

// Returns null for an id outside the sequence, such as -1 for no screen, and callers then count
// nothing. The list grows to the number of screens on first use. A later resize may move the
// entries, so the pointer is for immediate use only.
ScreenStatistics* QuillonAdsMediation::StatsOf(int id) {
    const AdSequence* asset = AdSequence::Instance();
    if (!asset || id < 0 || static_cast<size_t>(id) >= asset->sequence.size()) return nullptr;
    if (screenStats.size() < asset->sequence.size()) screenStats.resize(asset->sequence.size());
    return &screenStats[static_cast<size_t>(id)];
}

// The same adapters serve rewarded ads and rewarded interstitials, so asRewardedInterstitial
// decides which record of the screen names the reward. If the screen is unknown, the reward is
// still recorded, with an empty type and amount 0.
void QuillonAdsMediation::EarnReward(const WatchedAdapter& w) {
    Reward r{"", 0, w.sceneId, w.network};
    const AdSequence* asset = AdSequence::Instance();
    if (asset && w.sceneId >= 0 && static_cast<size_t>(w.sceneId) < asset->sequence.size()) {
        const auto& screen = asset->sequence[static_cast<size_t>(w.sceneId)];
        r.type =
            w.asRewardedInterstitial ? screen.rewardedInterstitial.rewardType : screen.rewarded.rewardType;
        r.amount = w.asRewardedInterstitial ? screen.rewardedInterstitial.rewardAmount
                                            : screen.rewarded.rewardAmount;
    }
    Logs::ShowLog(fmt::format("Reward earned: {:g} {} (screen {}, {})", r.amount,
                              r.type.empty() ? "(no type)" : r.type, r.sceneId, r.network),
                  engine::Severity::message);
    rewards.push_back(std::move(r));
}

// Turns an adapter's reports into state, statistics and events. State and flags are changed before
// Emit is called, so a handler that queries the mediation from inside an event sees the new
// situation.
void QuillonAdsMediation::OnAdapterReport(int32_t adType, AdEvent event, const std::string& detail) {
    WatchedAdapter* found = FindWatched(adType);
    if (!found) return;
    WatchedAdapter& w = *found;
    const double now = Now();
    switch (event) {
        case AdEvent::LoadRequested: {
            ++w.stats.requests;
            w.state = AdState::Loading;
            w.loadStartedAt = now;
            w.timedOut = false;
            const AdSequence* asset = AdSequence::Instance();
            // Throughout these fields, -1 means not set. With a loadTimeout of 10, a request at
            // 100 s falls due at 110 s; with 0 or less there is no deadline.
            w.timeoutAt = asset && asset->loadTimeout > 0 ? now + asset->loadTimeout : -1;
            w.retryAt = -1;  // this request is the retry
            return;
        }
        case AdEvent::Loaded:
            // A load that timed out was counted as an error already; its answer only tells the latency.
            if (!w.timedOut) ++w.stats.fills;
            // A fill reported late (with a reason) says nothing of the network's latency.
            if (w.loadStartedAt >= 0 && detail.empty()) {
                w.stats.latencyTotal += now - w.loadStartedAt;
                ++w.stats.latencyCount;
            }
            // Clearing retryAt also cancels the retry that a time-out had scheduled, since the ad
            // has arrived after all.
            w.loadStartedAt = w.timeoutAt = w.retryAt = -1;
            w.timedOut = false;
            // A banner or native ad that loads is a filled request of its screen.
            if (!full_screen(w.format))
                if (ScreenStatistics* s = StatsOf(w.sceneId)) ++s->fills;
            // The next failure starts again from the first delay with the full number of tries.
            w.retries = 0;
            // Banner and native ads have no separate show step here, so a loaded one counts as
            // showing at once.
            w.state = w.format == AdFormat::Banner || w.format == AdFormat::Native ? AdState::Showing
                                                                                   : AdState::Ready;
            return;
        case AdEvent::LoadFailed:
            LoadFailed(w, detail, false);
            return;
        case AdEvent::Shown:
            ++w.stats.shows;
            w.state = AdState::Showing;
            w.onScreen = full_screen(w.format);
            if (full_screen(w.format)) Emit(AdEventType::Shown, w, detail);
            // Called for all formats, unlike the event above it. For a full-screen ad, listeners
            // hear of the show before they hear of its value.
            Paid(w);
            return;
        case AdEvent::ShowFailed:
            w.onScreen = false;
            w.lastError = detail.empty() ? "the ad could not be shown" : detail;
            w.lastErrorAt = now;
            if (full_screen(w.format)) Emit(AdEventType::ShowFailed, w, detail);
            return;
        case AdEvent::Clicked:
            if (full_screen(w.format)) Emit(AdEventType::Clicked, w, detail);
            return;
        case AdEvent::Rewarded:
            // The reward is stored before the event goes out, so it is already in the list when a
            // handler runs.
            EarnReward(w);
            Emit(AdEventType::Rewarded, w, detail);
            return;
        case AdEvent::Closed:
            w.onScreen = false;
            // The adapter may have begun or finished its next load before it reports the close.
            // Loading or Ready must then stand, so only Showing is reset.
            if (w.state == AdState::Showing) w.state = AdState::Initialised;
            if (full_screen(w.format)) Emit(AdEventType::Closed, w, detail);
            return;
    }
}

// Reached in two ways: from an adapter's report, and from update() with timedOut set when a
// deadline passes. It counts the failure once, then schedules a retry for a full-screen ad or
// moves on to the next network for a banner. A native ad gets neither.
void QuillonAdsMediation::LoadFailed(WatchedAdapter& w, const std::string& detail, bool timedOut) {
    const double now = Now();
    if (w.timedOut) {
        // The late failure of a load already counted at its time-out: only its latency is news.
        if (w.loadStartedAt >= 0) {
            w.stats.latencyTotal += now - w.loadStartedAt;
            ++w.stats.latencyCount;
        }
        w.loadStartedAt = -1;
        w.timedOut = false;
        // Leaving here keeps one request to one error and one retry, even though it fails twice:
        // first by time-out, then by the network's own answer.
        return;
    }
    // A time-out is counted as an error whatever its text says.
    if (!timedOut && is_no_fill(detail))
        ++w.stats.noFills;
    else
        ++w.stats.errors;
    if (timedOut) {
        // The latency is the network's, known when its answer comes, not the time-out.
        w.timedOut = true;
        w.timeoutAt = -1;
    } else {
        if (w.loadStartedAt >= 0) {
            w.stats.latencyTotal += now - w.loadStartedAt;
            ++w.stats.latencyCount;
        }
        w.loadStartedAt = w.timeoutAt = -1;
    }
    w.state = AdState::Failed;
    w.lastError = detail.empty() ? "no ad" : detail;
    w.lastErrorAt = now;
    // The banner code below is for formats whose failure is answered by another network, not by
    // asking the same one again.
    if (full_screen(w.format)) {
        ScheduleRetry(w);
        return;
    }
    if (w.format != AdFormat::Banner) return;
    // A banner that timed out must never appear when its load arrives after all.
    if (timedOut)
        if (auto banner = NetworkInitialization::GetAdNetwork<Base::BannerBase>(w.adType).adapter) {
            banner->HideAd();
            // Only the banner asked for last owns this flag. If the late one has since been
            // replaced, its successor is still out and must stay marked so.
            if (bannerAdNetwork.lock() == banner) bannerOut = false;
        }
    // bannerIndex stands one past the network asked last, and only that network's failure moves
    // the fail-over on. With candidates 4, 7, 9 and an index of 2, a failure of 7 asks 9, while a
    // late failure of 4 changes nothing.
    if (!bannerCandidates.empty() && bannerIndex > 0 && bannerCandidates[bannerIndex - 1] == w.adType)
        NextBanner();
}

// Only sets the time; update() starts the load. The field retries holds the tries begun since the
// last fill and is raised there, not here, so the first failure computes with 0.
void QuillonAdsMediation::ScheduleRetry(WatchedAdapter& w) {
    const AdSequence* asset = AdSequence::Instance();
    if (!asset || ads_off()) return;
    const NetworkType::LoadRetry& r = asset->loadRetry;
    if (r.maxTries <= 0 || w.retries >= r.maxTries) return;
    // With firstDelay 2, factor 2 and maxDelay 30, the delays are 2, 4, 8, 16 and then 30 s for
    // each later try.
    double delay = std::min(r.maxDelay, r.firstDelay * std::pow(r.factor, w.retries));
    // The clamp keeps the multiplier from going below 0. A jitter of 0.2 turns 8 s into something
    // between 6.4 and 9.6 s. It is applied after the upper limit, so a delay at maxDelay can come
    // out somewhat longer.
    const double jitter = std::clamp(r.jitter, 0.0, 1.0);
    if (jitter > 0) {
        std::uniform_real_distribution<double> spread(-jitter, jitter);
        delay *= 1 + spread(jitterSource);
    }
    delay = std::max(0.0, delay);
    w.lastRetryDelay = delay;
    // Set on clock().time, so update() has to compare it with the same clock and not with Now().
    w.retryAt = engine().clock().time + delay;
    Logs::ShowLog(fmt::format("{} {} load failed; retry {} of {} in {:.2f} s", w.network,
                              QuillonAdsData::FormatName(w.format), w.retries + 1, r.maxTries, delay),
                  engine::Severity::message);
}

void QuillonAdsMediation::update() {
    if (!isInitialized || watched.empty()) return;
    const bool focused = engine().app().focused;
    // True only in the frame in which focus returns. wasFocused must be updated after this test,
    // or the change would never be seen.
    if (focused && !wasFocused) ShowAppOpen();
    wasFocused = focused;
    const double now = Now(), scaled = engine().clock().time;
    for (size_t i = 0; i < watched.size(); ++i) {
        WatchedAdapter& w = watched[i];
        // The state is tested as well, so a deadline left over from a load that is no longer
        // running does nothing.
        if (w.timeoutAt >= 0 && now >= w.timeoutAt && w.state == AdState::Loading) {
            const double after = AdSequence::Instance() ? AdSequence::Instance()->loadTimeout : 0;
            // This may set retryAt for the same entry. With a delay of 0, the test below is
            // already met and the retry starts in this same pass.
            LoadFailed(w, fmt::format("the load timed out after {:g} s", after), true);
        }
        // A due retry waits while the player is away from the window.
        if (w.retryAt >= 0 && scaled >= w.retryAt && engine().app().focused) {
            // Must be cleared before the load: an adapter that fails at once reports from inside
            // LoadAd, and the new time ScheduleRetry then sets has to survive. It also stops the
            // request from being repeated in each frame.
            w.retryAt = -1;
            // Ads may have been switched off since the retry was scheduled; it is then dropped,
            // not postponed.
            if (ads_off()) continue;
            // Raised before the load, so that a failure reported during the call already computes
            // the next, longer delay.
            ++w.retries;
            const int32_t n = w.adType;  // the load may add to `watched` no more, but keep no reference
            // Only full-screen formats are ever given a retryAt, so whatever is not an
            // interstitial is a rewarded ad.
            if (w.format == AdFormat::Interstitial) {
                if (auto found = NetworkInitialization::GetAdNetwork<Base::InterstitialBase>(n);
                    found.adapter)
                    found.adapter->LoadAd();
            } else if (auto found = NetworkInitialization::GetAdNetwork<Base::RewardedBase>(n);
                       found.adapter) {
                found.adapter->LoadAd();
            }
        }
    }
}

// Asks one network and returns; if that one fails, LoadFailed calls this again for the next. When
// the candidates run out, nothing more is asked.
void QuillonAdsMediation::NextBanner() {
    while (bannerIndex < bannerCandidates.size()) {
        // The index moves on before the load is asked for, because LoadFailed finds the current
        // network at bannerIndex - 1, possibly while LoadAd is still running.
        const int32_t n = bannerCandidates[bannerIndex++];
        auto found = NetworkInitialization::GetAdNetwork<Base::BannerBase>(n);
        // A failed lookup ends the whole fail-over, whereas a network that merely has no adapter
        // is skipped below.
        if (found.failed) {
            bannerCandidates.clear();
            return;
        }
        if (!found.adapter) continue;
        if (bannerIndex > 1)
            Logs::ShowLog(
                fmt::format("Banner fail-over: asking {}", QuillonAdsData::NetworkName(AdFormat::Banner, n)),
                engine::Severity::message);
        if (bannerIndex == bannerCandidates.size()) isShowingBanner = true;  // the failOver network
        AskBanner(found.adapter, bannerSize, bannerPosition);
        return;
    }
}

void QuillonAdsMediation::AskBanner(const std::shared_ptr<Base::BannerBase>& banner,
                                    NetworkType::BannerSize size, NetworkType::BannerPosition position) {
    // One banner on screen: another network's banner that was not hidden goes first.
    if (auto old = bannerAdNetwork.lock(); old && old != banner && bannerOut) old->HideAd();
    bannerAdNetwork = banner;
    bannerOut = true;
    // Stamps the current screen on the banner's entry before the load, so that the fill and show
    // it reports are credited to that screen. The entry is found by adapter because the caller
    // passes no number.
    for (auto& w : watched)
        if (w.format == AdFormat::Banner && reporting_of(w.adType, AdFormat::Banner) == banner.get())
            w.sceneId = sceneId;
    // The load comes last because it may report a failure at once, which can lead through
    // NextBanner back into this method. Anything set after it would overwrite the state of the
    // successor.
    banner->LoadAd(size, position);
}

void QuillonAdsMediation::Emit(AdEventType type, const WatchedAdapter& w, const std::string& detail) {
    // Spares the work of filling the record when nobody listens.
    if (OnAdEvent.empty()) return;
    AdEventInfo info;
    info.type = type;
    info.network = w.network;
    info.format = std::string(QuillonAdsData::FormatName(w.format));
    info.adType = w.adType;
    info.sceneId = w.sceneId;
    info.detail = detail;
    if (const AdSequence* asset = AdSequence::Instance()) {
        info.test = asset->testMode;
        // The reward is filled in for each event of a rewarded ad, not only for Rewarded, so a
        // handler of Shown can already tell what is at stake. It keeps its defaults if the screen
        // is unknown.
        if (w.format == AdFormat::Rewarded && w.sceneId >= 0 &&
            static_cast<size_t>(w.sceneId) < asset->sequence.size()) {
            const auto& screen = asset->sequence[static_cast<size_t>(w.sceneId)];
            info.rewardType = w.asRewardedInterstitial ? screen.rewardedInterstitial.rewardType
                                                       : screen.rewarded.rewardType;
            info.rewardAmount = w.asRewardedInterstitial ? screen.rewardedInterstitial.rewardAmount
                                                         : screen.rewarded.rewardAmount;
        }
    }
    OnAdEvent(info);
}

// ---- pacing and readiness ----

std::vector<int32_t> QuillonAdsMediation::Order(std::vector<int32_t> list) const {
    const AdSequence* asset = AdSequence::Instance();
    if (!asset || !asset->waterfallByEcpm) return list;
    // A network without an observed eCPM, or without an entry, ranks as 0.
    auto ecpm = [this](int32_t n) {
        for (const auto& w : watched)
            if (w.adType == n) return w.stats.ObservedEcpm().value_or(0);
        return 0.0;
    };
    // The stable sort leaves equal networks in their configured order: for 1, 2, 3 with values 0,
    // 4.5 and 0 the result is 2, 1, 3. Until something has been earned, the list stays as
    // configured.
    std::stable_sort(list.begin(), list.end(), [&](int32_t a, int32_t b) { return ecpm(a) > ecpm(b); });
    return list;
}

// Gives the reason why an interstitial may not be shown now, or nothing if it may. The first rule
// that applies supplies the text, and a setting of 0 turns its rule off.
std::optional<std::string> QuillonAdsMediation::PacedOut() const {
    const AdSequence* asset = AdSequence::Instance();
    if (!asset) return std::nullopt;
    const auto& p = asset->interstitialPacing;
    const double now = Now();
    if (p.startDelay > 0 && now - startedAt < p.startDelay)
        return fmt::format("none in the first {:g} s after start-up", p.startDelay);
    if (p.maxPerSession > 0 && interstitialsShown >= p.maxPerSession)
        return fmt::format("{} shown this session, the most allowed", interstitialsShown);
    // lastInterstitialAt is negative until one has been shown, so the first is never held back by
    // the interval. With a minInterval of 60, one shown at 100 s blocks a request at 130 s and
    // allows one at 160 s.
    if (p.minInterval > 0 && lastInterstitialAt >= 0 && now - lastInterstitialAt < p.minInterval)
        return fmt::format("{:.1f} s since the last one, less than {:g} s", now - lastInterstitialAt,
                           p.minInterval);
    return std::nullopt;
}

namespace {

std::function<int64_t()>& wall_clock() {
    // Created on first use, so it does not depend on the order in which the program's static
    // objects are set up. It is empty until SetWallClock fills it.
    static std::function<int64_t()> clock;
    return clock;
}

int32_t today() {
    // A whole number of days: 172799 s gives day 1 and 172800 s gives day 2. With the system
    // clock, the day therefore turns at midnight UTC, not at the player's local midnight.
    return static_cast<int32_t>(QuillonAdsMediation::WallClockNow() / 86400);
}

// The saves hold each screen's count of the day it was counted on, so a new day starts from 0.
std::string day_key(const std::string& screen, const char* format) {
    return "QuillonCap." + screen + "." + format + ".day";
}
// Changing the wording of either key, or the name of a screen, leaves the players' saved counts
// behind and starts them from 0.
std::string count_key(const std::string& screen, const char* format) {
    return "QuillonCap." + screen + "." + format + ".count";
}

}  // namespace

void QuillonAdsMediation::SetWallClock(std::function<int64_t()> clock) {
    // Passing an empty function goes back to the system clock.
    wall_clock() = std::move(clock);
}

int64_t QuillonAdsMediation::WallClockNow() {
    return wall_clock() ? wall_clock()()
                        : std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
}

// Compares the counts kept by CountShown with the limits, and gives the reason when one is
// reached. The id is used as an index without a check, so the caller must have validated it, as
// QuietChecks does. Both methods must build the same keys from screen and format.
std::optional<std::string> QuillonAdsMediation::CappedOut(int id, const char* format,
                                                          const NetworkType::FrequencyCap& cap) const {
    if (cap.perSession <= 0 && cap.perDay <= 0) return std::nullopt;
    const AdSequence* asset = AdSequence::Instance();
    if (!asset) return std::nullopt;
    const std::string screen = AdSequence::ScreenName(asset->sequence[static_cast<size_t>(id)]);
    if (cap.perSession > 0) {
        const auto it = shownThisSession.find(screen + "." + format);
        const int shown = it == shownThisSession.end() ? 0 : it->second;
        if (shown >= cap.perSession) return fmt::format("{} shown this session, the most allowed", shown);
    }
    if (cap.perDay > 0) {
        const engine::Prefs& prefs = engine().prefs();
        // A count is valid only together with its day. If the saved day is another one, or is
        // absent and reads as -1, the count is taken as 0 without being rewritten.
        const int shown = prefs.get_int(day_key(screen, format), -1) == today()
                              ? prefs.get_int(count_key(screen, format))
                              : 0;
        if (shown >= cap.perDay) return fmt::format("{} shown today, the most allowed", shown);
    }
    return std::nullopt;
}

void QuillonAdsMediation::CountShown(int id, const char* format) {
    const AdSequence* asset = AdSequence::Instance();
    if (!asset) return;
    const auto& screen = asset->sequence[static_cast<size_t>(id)];
    const std::string name = AdSequence::ScreenName(screen);
    // The session count is kept even for screens without a cap, unlike the saved one below.
    ++shownThisSession[name + "." + format];
    // Any text other than exactly "interstitial" selects the rewarded cap.
    const auto& cap =
        std::string_view(format) == "interstitial" ? screen.interstitial.cap : screen.rewarded.cap;
    if (cap.perDay <= 0) return;  // nothing saved for a screen without a daily cap
    engine::Prefs& prefs = engine().prefs();
    // The day is read once, so the comparison and the saved value agree even if midnight passes in
    // between. With day 19999 and count 4 saved, a show on day 20000 saves day 20000 and count 1.
    const int32_t day = today();
    const int32_t before =
        prefs.get_int(day_key(name, format), -1) == day ? prefs.get_int(count_key(name, format)) : 0;
    prefs.set_int(day_key(name, format), day);
    prefs.set_int(count_key(name, format), before + 1);
}

const NetworkType::SceneSequence* QuillonAdsMediation::QuietChecks(int id) const {
    // Testing ads_off() first is what allows the next line to use the asset without a null check.
    // The pointer returned refers into the asset's own list, so it must not outlive a change to
    // it.
    if (ads_off() || !isInitialized) return nullptr;
    const auto& screens = AdSequence::Instance()->sequence;
    if (id < 0 || id >= static_cast<int>(screens.size())) return nullptr;
    return &screens[static_cast<size_t>(id)];
}

// Walks the screen's networks in waterfall order and asks the failOver network last. Contract
// selects the adapter interface, and Record is the part of the screen that holds sequence and
// failOver. A failed lookup in the sequence ends the search with nothing ready.
template <class Contract, class Record>
std::optional<int32_t> QuillonAdsMediation::FirstReady(const Record& record) const {
    for (int32_t t : Waterfall(record.sequence)) {
        auto found = NetworkInitialization::GetAdNetwork<Contract>(t);
        if (found.failed) return std::nullopt;
        if (found.adapter && found.adapter->isAdLoaded()) return t;
    }
    auto found = NetworkInitialization::GetAdNetwork<Contract>(record.failOver);
    if (found.adapter && found.adapter->isAdLoaded()) return static_cast<int32_t>(record.failOver);
    return std::nullopt;
}

bool QuillonAdsMediation::IsInterstitialReady(int id) {
    const auto* screen = QuietChecks(id);
    // Pacing and cap are tested before any adapter is asked, so a blocked request reads as not
    // ready even when an ad is loaded.
    if (!screen || PacedOut() || CappedOut(id, "interstitial", screen->interstitial.cap)) return false;
    return FirstReady<Base::InterstitialBase>(screen->interstitial).has_value();
}

bool QuillonAdsMediation::IsRewardedInterstitialReady(int id) {
    const auto* screen = QuietChecks(id);
    // A rewarded interstitial obeys the interstitial pacing but has no frequency cap tested here;
    // an ordinary rewarded ad is the reverse.
    if (!screen || !screen->rewardedInterstitial.enable || PacedOut()) return false;
    return FirstReady<Base::RewardedBase>(screen->rewardedInterstitial).has_value();
}

bool QuillonAdsMediation::IsRewardedReady(int id) {
    const auto* screen = QuietChecks(id);
    return screen && !CappedOut(id, "rewarded", screen->rewarded.cap) &&
           FirstReady<Base::RewardedBase>(screen->rewarded).has_value();
}

// ---- the debugger ----

nlohmann::json QuillonAdsMediation::DebugState() const {
    using nlohmann::json;
    // Builds a snapshot and changes nothing. Without an asset, the screens are an empty list and
    // the pacing entry is left out.
    const AdSequence* asset = AdSequence::Instance();
    json out;
    out["initialized"] = isInitialized;
    out["hideAds"] = !asset || asset->hideAds;
    out["testMode"] = asset && asset->testMode;
    json adapters = json::array();
    for (const auto& w : watched) {
        json a = {{"adType", w.adType},
                  {"network", w.network},
                  {"format", QuillonAdsData::FormatName(w.format)},
                  {"state", StateName(w.state)},
                  {"stats",
                   {{"requests", w.stats.requests},
                    {"fills", w.stats.fills},
                    {"noFills", w.stats.noFills},
                    {"errors", w.stats.errors},
                    {"meanLatency", w.stats.MeanLatency()},
                    {"shows", w.stats.shows},
                    {"revenue", w.stats.revenue}}}};
        if (!w.lastError.empty()) a["lastError"] = {{"text", w.lastError}, {"at", w.lastErrorAt}};
        // The try number is one ahead because update() raises retries only when the load starts.
        // The remaining time uses clock().time, like retryAt itself, and turns negative when a due
        // retry is waiting for the window's focus.
        if (w.retryAt >= 0) a["retry"] = {{"try", w.retries + 1}, {"in", w.retryAt - engine().clock().time}};
        adapters.push_back(a);
    }
    out["adapters"] = adapters;
    // The entry that would serve next: the first with a ready ad by the adapters' reports (asking the
    // adapters would make some of them log).
    auto ready = [this](int32_t n) {
        for (const auto& w : watched)
            if (w.adType == n) return w.state == AdState::Ready;
        return false;
    };
    auto names = [](AdFormat f, const auto& list) {
        json a = json::array();
        for (auto t : list) a.push_back(QuillonAdsData::NetworkName(f, static_cast<int32_t>(t)));
        return a;
    };
    const auto paced = PacedOut();
    // With firstReady false, the next network is simply the first one built in. Banners use this
    // because they are loaded when asked for and never reach the Ready state.
    auto record = [&](AdFormat f, const auto& r, bool firstReady) {
        json j = {{"sequence", names(f, r.sequence)},
                  {"failOver", QuillonAdsData::NetworkName(f, static_cast<int32_t>(r.failOver))}};
        json next = nullptr;
        std::vector<int32_t> order;
        for (auto t : r.sequence) order.push_back(static_cast<int32_t>(t));
        order.push_back(static_cast<int32_t>(r.failOver));
        for (int32_t n : order) {
            if (!QuillonAdsData::AdapterBuiltIn(n)) continue;
            if (!firstReady || ready(n)) {
                next = QuillonAdsData::NetworkName(f, n);
                break;
            }
        }
        // A paced-out interstitial request would show nothing.
        if (f == AdFormat::Interstitial && paced) {
            next = nullptr;
            j["paced"] = true;
        }
        j["next"] = next;
        return j;
    };
    json screens = json::array();
    if (asset) {
        for (size_t i = 0; i < asset->sequence.size(); ++i) {
            const auto& s = asset->sequence[i];
            screens.push_back({{"index", i},
                               {"sceneName", engine::FieldCodec<NetworkType::SceneName>::write(s.sceneName)},
                               {"interstitial", record(AdFormat::Interstitial, s.interstitial, true)},
                               {"rewarded", record(AdFormat::Rewarded, s.rewarded, true)},
                               {"banner", record(AdFormat::Banner, s.banner, false)}});
            if (!s.name.empty()) screens.back()["name"] = s.name;
            // The list grows only when StatsOf is called, so it may be shorter than the sequence;
            // screens without an entry are shown with zeros.
            const ScreenStatistics st = i < screenStats.size() ? screenStats[i] : ScreenStatistics{};
            screens.back()["stats"] = {
                {"requests", st.requests}, {"fills", st.fills}, {"shows", st.shows}, {"revenue", st.revenue}};
        }
        const auto& p = asset->interstitialPacing;
        out["pacing"] = {
            {"minInterval", p.minInterval},     {"startDelay", p.startDelay},
            {"maxPerSession", p.maxPerSession}, {"shown", interstitialsShown},
            {"pacedOut", lastPacedOut},         {"pacedNow", paced ? json(*paced) : json(nullptr)}};
    }
    out["screens"] = screens;
    json earned = json::array();
    for (const auto& r : rewards)
        earned.push_back(
            {{"type", r.type}, {"amount", r.amount}, {"sceneId", r.sceneId}, {"network", r.network}});
    out["rewards"] = earned;
    return out;
}

// Loads from one chosen adapter directly, past the waterfall and the pacing. A banner goes to
// DebugShow because loading it already puts it on screen.
void QuillonAdsMediation::DebugLoad(int32_t adType) {
    if (ads_off() || !isInitialized) return;
    WatchedAdapter* w = FindWatched(adType);
    if (!w) return;
    switch (w->format) {
        case AdFormat::Interstitial:
            if (auto a = NetworkInitialization::GetAdNetwork<Base::InterstitialBase>(adType).adapter)
                a->LoadAd();
            break;
        case AdFormat::Rewarded:
            if (auto a = NetworkInitialization::GetAdNetwork<Base::RewardedBase>(adType).adapter) a->LoadAd();
            break;
        case AdFormat::Banner:
            DebugShow(adType);
            break;
        case AdFormat::Native:
            break;  // it needs the game's layout
    }
}

void QuillonAdsMediation::DebugShow(int32_t adType) {
    if (ads_off() || !isInitialized) return;
    WatchedAdapter* w = FindWatched(adType);
    if (!w) return;
    switch (w->format) {
        case AdFormat::Interstitial:
            if (auto a = NetworkInitialization::GetAdNetwork<Base::InterstitialBase>(adType).adapter)
                if (a->isAdLoaded()) a->ShowAd();
            break;
        case AdFormat::Rewarded:
            if (auto a = NetworkInitialization::GetAdNetwork<Base::RewardedBase>(adType).adapter)
                if (a->isAdLoaded()) a->ShowAd();
            break;
        case AdFormat::Banner:
            if (auto a = NetworkInitialization::GetAdNetwork<Base::BannerBase>(adType).adapter) {
                // The old banner is hidden here whatever bannerOut says, and clearing that flag
                // keeps AskBanner from hiding it a second time.
                if (auto old = bannerAdNetwork.lock(); old && old != a) old->HideAd();
                // With no candidates left, a failure of this banner does not move on to another
                // network, so the result is that of the one asked for.
                bannerCandidates.clear();
                bannerOut = false;
                const auto* asset = AdSequence::Instance();
                const auto& screens = asset->sequence;
                // There is no current request to take the layout from, so the first screen's
                // settings serve, with fixed defaults if there are no screens.
                AskBanner(a, screens.empty() ? NetworkType::BannerSize::Banner : screens[0].banner.BannerSize,
                          screens.empty() ? NetworkType::BannerPosition::Bottom_Center
                                          : screens[0].banner.bannerPosition);
            }
            break;
        case AdFormat::Native:
            break;
    }
}

}  // namespace Quillon
