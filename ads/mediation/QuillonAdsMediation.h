#pragma once
// The mediation's facade: the one component game screens talk to. Reach it through
// QuillonAdsMediation::Instance(), which is null until a mediation exists.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "ads/adapters/BannerBase.h"
#include "ads/adapters/NativeBase.h"
#include "ads/adapters/Privacy.h"
#include "ads/adapters/RewardedBase.h"
#include "ads/mediation/AdWatch.h"
#include "ads/mediation/RemoteAdConfiguration.h"
#include "ads/mediation/base/NetworkType.h"
#include "engine/core/object.h"
#include "engine/core/result.h"
#include "engine/core/scene_object.h"

namespace engine {
class Button;
class RawImage;
struct SceneInfo;
class Text;
}  // namespace engine

namespace Quillon {

class QuillonAdsMediation : public engine::Behaviour {
  public:
    // The class-wide Instance is a function rather than a field: it is kept as a Ref, so a
    // mediation whose object has been destroyed reads as null, never as a dangling pointer.
    static QuillonAdsMediation* Instance();

    // Raised when any rewarded adapter reports a loaded ad, and when a reward has been earned.
    Base::RewardedBase::AdLoaded OnRewardedAdLoaded;
    Base::RewardedBase::AdCompleted OnRewardedAdCompleted;

    // The player's privacy choices, at any time: every network receives them (see docs/ADS.md), the
    // saves keep them for the next start, and ads loaded under the old ones are loaded again.
    void SetPrivacy(const Base::PrivacySignals& signals);
    const Base::PrivacySignals& Privacy() const { return Base::Privacy().signals; }

    // The game's privacy screen (consentScreen in the configuration, with Init OnDemad): at start-up it
    // asks a player who has not chosen yet and the networks wait; with saved choices they start at
    // once. Open shows it again (the settings' "Privacy choices" button); StartAfterConsent is the
    // screen's answer, which starts the networks the first time and shows the banner asked for meanwhile.
    void OpenConsentScreen();
    void StartAfterConsent();
    bool AwaitingConsent() const { return awaitingConsent; }
    // Whether the saves hold the player's privacy choices in a file that reads well.
    bool HasSavedPrivacy() const;

    // Consent is read only when adapters are initialised; a later change reaches none of them.
    void GrantConsent();
    void RevokeConsent();
    void Initialize();
    // Asks every initialised interstitial, then rewarded adapter for an ad.
    void LoadAds();

    int SceneId() const { return sceneId; }
    bool ShowingBanner() const { return isShowingBanner; }
    bool IsInitialized() const { return isInitialized; }

    // The identifier of the screen called `name` (its "name", else its sceneName label), the first
    // such; -1 with an error logged when none is.
    int ScreenId(std::string_view name) const;

    // Screen identifiers are positions in the ad configuration's screen list.
    void ShowInterstitialAd(int sceneId);
    void ShowRewardedAd(int sceneId);
    void ShowBanner(int sceneId);
    void HideBanner();
    void ShowIconAd(engine::SceneObject* _icon, int sceneId);
    void HideIconAd(engine::SceneObject* _icon);
    void ShowNativeAd(int sceneId, engine::SceneObject* registerObject, engine::RawImage* adIcon,
                      engine::RawImage* adChoices, engine::Text* adHeadline, engine::Text* adCallToAction);
    void HideNativeAd();

    // Whether ShowInterstitialAd or ShowRewardedAd would show an ad on this screen now: a network of
    // the screen has one ready (and, for interstitials, pacing allows one). Logs nothing of its own.
    bool IsInterstitialReady(int sceneId);
    bool IsRewardedReady(int sceneId);

    // The screen's rewarded interstitial (its rewardedInterstitial record, when enabled): a rewarded
    // video shown at a break without the player asking, paced and counted like an interstitial. Its
    // reward reaches the reward listeners with the record's type and amount.
    void ShowRewardedInterstitialAd(int sceneId);
    bool IsRewardedInterstitialReady(int sceneId);

    // Full-screen ads shown, closed, failed to show, clicked and rewarded, with the network and format
    // that served them. Adding a handler makes every adapter report its events (see AdReporting).
    int AddAdEventListener(AdEventList::Handler handler);
    void RemoveAdEventListener(int handle);
    // One Paid event per ad shown, of every format: network, format, screen, placement and what it
    // earned (value, currency, precision).
    int AddImpressionListener(AdEventList::Handler handler);
    void RemoveImpressionListener(int handle);

    // The wall clock the daily caps count by, in seconds since 1970 (UTC); tests set their own.
    // Null: the system clock.
    static void SetWallClock(std::function<int64_t()> clock);
    static int64_t WallClockNow();

    // The rewards the player earns from rewarded videos, with the type and amount the screen
    // configures. Show a video with ShowRewardedAd(screen); IsRewardedReady(screen) tells whether one
    // would play. The handle is for RemoveRewardListener.
    int AddRewardListener(std::function<void(const Reward&)> handler);
    void RemoveRewardListener(int handle);
    // The rewards earned this session, the latest last.
    const std::vector<Reward>& Rewards() const { return rewards; }

    // Makes every adapter report all it can from now on (the debugger does while it is open).
    void WatchAdapters();

    // Each screen's show requests, fills, shows and revenue, by screen identifier.
    ScreenStatistics ScreenStats(int sceneId) const {
        return sceneId >= 0 && static_cast<size_t>(sceneId) < screenStats.size()
                   ? screenStats[static_cast<size_t>(sceneId)]
                   : ScreenStatistics{};
    }

    // Every initialised adapter with its state and statistics, in the order of initialisation.
    const std::vector<WatchedAdapter>& Watched() const { return watched; }
    // The debugger's read-out, also the "ads" section of the state dump.
    nlohmann::json DebugState() const;
    // The debugger's buttons: load or show one adapter's ad, whatever the screens say (a banner shows
    // with the first screen's size and position).
    void DebugLoad(int32_t adType);
    void DebugShow(int32_t adType);

    void awake() override;
    void update() override;

  private:
    void DefaultConsent();
    // These two return false when a failure has ended the initialisation.
    bool InitQuillon();
    bool InitializeAds(const std::function<void()>& OnCompleteInitialization);
    // The hideAds check, the initialisation check and the screen bounds, in that order.
    const Base::NetworkType::SceneSequence* EntryChecks(int sceneId) const;
    // The ad type that was shown, if any.
    // The list in the order networks are asked: as written, or by observed eCPM.
    template <class E>
    std::vector<int32_t> Waterfall(const std::vector<E>& list) const {
        std::vector<int32_t> numbers;
        for (E e : list) numbers.push_back(static_cast<int32_t>(e));
        return Order(std::move(numbers));
    }
    std::vector<int32_t> Order(std::vector<int32_t> list) const;
    template <class Contract, class Record>
    std::optional<int32_t> ShowFirstReady(const Record& record);
    // True, with a log line naming `what` was refused, while a full-screen ad is on screen: a second
    // over it (an app-open ad on return over the pause's interstitial) would have the player close two.
    bool FullScreenOnScreen(std::string_view what) const;
    template <class Contract, class Record>
    std::optional<int32_t> FirstReady(const Record& record) const;
    const Base::NetworkType::SceneSequence* QuietChecks(int sceneId) const;
    // Why an interstitial may not be shown now, or nothing.
    std::optional<std::string> PacedOut() const;
    // Why the screen's cap refuses one more ad of this format ("interstitial", "rewarded"), or nothing.
    std::optional<std::string> CappedOut(int sceneId, const char* format,
                                         const Base::NetworkType::FrequencyCap& cap) const;
    void CountShown(int sceneId, const char* format);
    void StartWatching();
    void WatchLoads();
    WatchedAdapter* FindWatched(int32_t adType);
    static Base::AdReporting* ReportingOf(int32_t adType, QuillonAdsData::AdFormat format);
    void OnAdapterReport(int32_t adType, Base::AdEvent event, const std::string& detail);
    void LoadFailed(WatchedAdapter& w, const std::string& detail, bool timedOut);
    void ScheduleRetry(WatchedAdapter& w);
    void NextBanner();
    // The player came back from the background.
    void ShowAppOpen();
    void AskBanner(const std::shared_ptr<Base::BannerBase>& banner, Base::NetworkType::BannerSize size,
                   Base::NetworkType::BannerPosition position);
    void EarnReward(const WatchedAdapter& w);
    void Paid(WatchedAdapter& w);
    ScreenStatistics* StatsOf(int sceneId);
    void Emit(AdEventType type, const WatchedAdapter& w, const std::string& detail);
    double Now() const;
    void OnSceneLoaded(const engine::SceneInfo& arg0);
    // The file beside the saves that holds the privacy choices; empty when the saves are in memory.
    std::filesystem::path PrivacyFile() const;
    // The remote configuration: the cached one at start, a newer one fetched and applied at a scene load.
    RemoteAdConfiguration::Setup RemoteSetup() const;
    void UseCachedRemote();
    void TakeRemote();
    RemoteAdConfiguration remoteConfiguration;
    int64_t bundledVersion = 0;
    // The choices SetPrivacy saved: none when there is no file, an error when it cannot be read.
    engine::Result<std::optional<Base::PrivacySignals>> SavedPrivacy() const;
    void LoadSavedPrivacy();
    // Puts the "Privacy choices" button into the configured settings panel of a scene just loaded.
    void AddConsentSettingsEntry();
    bool awaitingConsent = false;
    int pendingBanner = -1;  // the banner asked for while the consent screen waits
    engine::Ref<engine::SceneObject> consentScreen;
    void OnAdLoaded();
    void OnAdCompleted();

    std::vector<int32_t> initializedInterstitialAds;
    std::vector<int32_t> initializedRewardedAds;
    std::vector<int32_t> initializedBannerAds;
    std::vector<int32_t> initializedNativeAds;
    int32_t sceneId = 0;
    bool isInitialized = false;
    // The registry owns the adapters; these only watch them.
    std::weak_ptr<Base::BannerBase> bannerAdNetwork;
    bool isShowingBanner = false;
    bool bannerOut = false;  // a banner was asked of bannerAdNetwork and not hidden since
    std::weak_ptr<Base::NativeBase> nativeAdNetwork;
    // Buttons that already open the icon ad's link, so a click opens it once however often it is shown.
    std::vector<engine::Ref<engine::Button>> iconButtons;

    std::vector<WatchedAdapter> watched;
    std::vector<Reward> rewards;
    std::vector<ScreenStatistics> screenStats;    // by screen identifier, grown on first use
    std::map<std::string, int> shownThisSession;  // by screen name and format, for the caps
    bool watchingLoads = false;
    AdEventList OnAdEvent;
    AdEventList OnImpression;
    double startedAt = 0;  // unscaled seconds at initialisation
    double lastInterstitialAt = -1;
    double lastAppOpenAt = -1;  // unscaled seconds
    bool wasFocused = true;
    int interstitialsShown = 0;
    nlohmann::json lastPacedOut;  // the last interstitial request pacing refused; null before any
    // Banner fail-over: the networks left to try for the banner asked last.
    std::vector<int32_t> bannerCandidates;
    size_t bannerIndex = 0;
    Base::NetworkType::BannerSize bannerSize = Base::NetworkType::BannerSize::Banner;
    Base::NetworkType::BannerPosition bannerPosition = Base::NetworkType::BannerPosition::Top_Center;
    std::mt19937 jitterSource{20261224};  // its own, so retries leave the game's random sequence alone
};

}  // namespace Quillon
