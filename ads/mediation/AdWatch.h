#pragma once
// What the mediation knows of each adapter it has initialised, from the adapters' reports: its
// state, its last error and its statistics; and the events it passes on to the game.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ads/mediation/base/AdTypes.h"

namespace Quillon {

enum class AdState { Initialised, Loading, Ready, Showing, Failed };
// "initialised", "loading", "ready", "showing", "failed".
const char* StateName(AdState state);

struct AdStatistics {
    int requests = 0;
    int fills = 0;
    int noFills = 0;
    int errors = 0;  // load errors, time-outs included
    int shows = 0;
    double revenue = 0;       // what the shown ads earned, in the networks' currency
    double latencyTotal = 0;  // seconds, over the answered loads
    int latencyCount = 0;
    double MeanLatency() const { return latencyCount ? latencyTotal / latencyCount : 0; }
    // What a thousand shows earned; nothing before the first show.
    std::optional<double> ObservedEcpm() const {
        if (shows == 0) return std::nullopt;
        return revenue * 1000 / shows;
    }
};

// One screen's share: the show requests it made, those that found an ad, the ads shown and what they
// earned.
struct ScreenStatistics {
    int requests = 0;
    int fills = 0;
    int shows = 0;
    double revenue = 0;
};

struct WatchedAdapter {
    int32_t adType = 0;
    QuillonAdsData::AdFormat format = QuillonAdsData::AdFormat::Interstitial;
    std::string network;  // "Admob", "Orbel", "AudienceNetwork"
    AdState state = AdState::Initialised;
    std::string lastError;
    double lastErrorAt = -1;  // unscaled seconds
    AdStatistics stats;

    double loadStartedAt = -1;  // unscaled seconds; -1 when no load is pending
    double timeoutAt = -1;      // unscaled seconds
    bool timedOut = false;  // the pending load was counted as failed; its late answer is not counted again
    int retries = 0;        // retries made in this round of loads
    double retryAt = -1;    // scaled seconds, so a paused game retries nothing
    double lastRetryDelay = 0;
    int sceneId = -1;                     // the screen that last showed this adapter's ad
    bool asRewardedInterstitial = false;  // that ad was the screen's rewarded interstitial
    // Its full-screen ad was shown and has neither closed nor failed (the adapter may already be
    // loading the next one meanwhile).
    bool onScreen = false;
};

// Paid: an impression of any format (banners and native ads included) with what it earned.
enum class AdEventType { Shown, Closed, ShowFailed, Clicked, Rewarded, Paid };
// "shown", "closed", "failed to show", "clicked", "rewarded", "paid".
const char* EventName(AdEventType type);

// One event of a full-screen ad (interstitial or rewarded video).
struct AdEventInfo {
    AdEventType type = AdEventType::Shown;
    std::string network;  // "Admob", "Orbel", "AudienceNetwork"
    std::string format;   // "interstitial" or "rewarded"
    int32_t adType = 0;
    int sceneId = -1;  // the screen the ad was shown for
    // Rewarded videos: the screen's configured reward.
    std::string rewardType;
    double rewardAmount = 0;
    bool test = false;   // shown in test mode
    std::string detail;  // the SDK's text of a failure, where it gives one
    // Paid events: the ad unit or placement shown, and its value.
    std::string placement;
    double value = 0;
    std::string currency;
    std::string precision;
};

// What a rewarded video earned the player: the screen's configured reward.
struct Reward {
    std::string type;  // the screen's rewardType ("" when none is set)
    double amount = 0;
    int sceneId = -1;
    std::string network;
};

// Handlers of the game, called in the order they were added.
class AdEventList {
  public:
    using Handler = std::function<void(const AdEventInfo&)>;
    // A handle for Remove(); 0 for an empty function.
    int Add(Handler fn) {
        if (!fn) return 0;
        handlers_.emplace_back(++next_, std::move(fn));
        return next_;
    }
    void Remove(int handle) {
        std::erase_if(handlers_, [handle](const auto& h) { return h.first == handle; });
    }
    bool empty() const { return handlers_.empty(); }
    size_t size() const { return handlers_.size(); }
    void operator()(const AdEventInfo& event) const {
        const auto snapshot = handlers_;
        for (const auto& h : snapshot) h.second(event);
    }

  private:
    std::vector<std::pair<int, Handler>> handlers_;
    int next_ = 0;
};

}  // namespace Quillon
