#pragma once
// What an adapter tells a watcher beyond readiness: its load requests and their outcomes, and what
// became of a shown ad. Reports change nothing in the adapter (no call, no log line); with no watcher
// set they go nowhere. The mediation watches every adapter it initialises, for its statistics, its
// retries and the events it passes on to the game.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Quillon::Base {

enum class AdEvent {
    LoadRequested,  // the adapter asked its SDK for an ad
    Loaded,         // an ad is ready
    LoadFailed,     // no ad: no fill or an error (the detail holds the SDK's text where it gives one)
    Shown,          // a full-screen ad opened, or a banner appeared
    ShowFailed,     // a show request found no ad or the SDK could not play it
    Clicked,
    Rewarded,  // the player earned the reward
    Closed,    // a full-screen ad left the screen
};

// What one impression earned, as the network tells it.
struct ImpressionValue {
    double value = 0;  // in `currency`
    std::string currency = "USD";
    std::string precision = "estimated";  // "estimated", "publisher_defined" or "precise"
    std::string placement;                // the ad unit or placement that was shown
};
// Where the networks' impression values come from; the adapters' layer sets it. `network` and `format`
// are as the mediation names them ("Admob", "interstitial").
using ImpressionValueSource =
    std::function<std::optional<ImpressionValue>(std::string_view network, std::string_view format)>;
void SetImpressionValueSource(ImpressionValueSource source);
std::optional<ImpressionValue> ImpressionValueOf(std::string_view network, std::string_view format);

class AdReporting {
  public:
    using Reporter = std::function<void(AdEvent event, const std::string& detail)>;

    virtual ~AdReporting() = default;
    void SetReporter(Reporter reporter) { reporter_ = std::move(reporter); }
    bool HasReporter() const { return static_cast<bool>(reporter_); }
    // Adapters whose SDK tells load outcomes only to registered listeners start listening here; the
    // mediation asks for it only where its configuration retries loads or times them out.
    virtual void WatchLoads() {}
    // The privacy signals changed (Base::Privacy()): the adapter hands them to its SDK where the SDK
    // takes them apart from requests, and forgets an ad loaded under the old ones.
    virtual void ApplyPrivacy() {}

  protected:
    void Report(AdEvent event, const std::string& detail = {}) const {
        if (reporter_) reporter_(event, detail);
    }

  private:
    Reporter reporter_;
};

}  // namespace Quillon::Base
