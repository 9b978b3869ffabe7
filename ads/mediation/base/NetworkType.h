#pragma once
// The mediation's shared vocabulary: screen identifiers, consent, banner layout, log level, start-up
// mode and the per-screen records of the ad-configuration asset.
#include <cstdint>
#include <string>
#include <vector>

#include "ads/mediation/base/AdTypes.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace Quillon::Base {

// Holds no state of its own, only the nested types.
struct NetworkType {
    enum class SceneName : int32_t {
        MainMenu = 0,
        LevelSelection = 1,
        PlayerSelection = 2,
        Gameplay = 3,
        Store = 4,
        Paused = 5,
        LevelComplete = 6,
        LevelFail = 7,
        MidScene1 = 8,
        MidScene2 = 9,
        MidScene3 = 10,
    };
    enum class Consent : int32_t { Granted = 0, Revoked = 1, Default = 2 };
    enum class BannerPosition : int32_t {
        Top_Center = 0,
        Top_Right = 1,
        Top_Left = 2,
        Bottom_Center = 3,
        Bottom_Right = 4,
        Bottom_Left = 5,
    };
    // MREC: the 300x250 medium rectangle; Adaptive: as wide as the screen, its height fitted to that width.
    enum class BannerSize : int32_t { Banner = 0, SmartBanner = 1, MREC = 2, Adaptive = 3 };
    enum class Platforms : int32_t { Google = 0, Apple = 1 };
    enum class LogLevel : int32_t { None = 0, Full = 1 };
    enum class InitializiationType : int32_t { Auto = 0, OnDemad = 1 };

    // Lists are in order of preference; failOver is tried after the whole list and always holds a
    // value (zero when the file gives none).
    // The most ads of one format a screen shows in a session and in a day (UTC); 0 sets no cap.
    struct FrequencyCap {
        int32_t perSession = 0;
        int32_t perDay = 0;
    };
    struct Interstitial {
        std::vector<QuillonAdsData::InterstitialAdType> sequence;
        QuillonAdsData::InterstitialAdType failOver{};
        FrequencyCap cap;
    };
    struct Rewarded {
        std::vector<QuillonAdsData::RewardedAdType> sequence;
        QuillonAdsData::RewardedAdType failOver{};
        // What the game is told a video of this screen earns (events only; the networks know nothing of it).
        std::string rewardType;
        double rewardAmount = 0;
        FrequencyCap cap;
    };
    // A rewarded video offered at a natural break without the player asking, paced like interstitials.
    struct RewardedInterstitial {
        bool enable = false;
        std::vector<QuillonAdsData::RewardedAdType> sequence;
        QuillonAdsData::RewardedAdType failOver = QuillonAdsData::RewardedAdType::Admob;
        std::string rewardType;
        double rewardAmount = 0;
    };
    struct Banner {
        bool Enable = false;  // stored only: showing a banner does not consult it
        NetworkType::BannerSize BannerSize = NetworkType::BannerSize::Banner;
        BannerPosition bannerPosition = BannerPosition::Top_Center;
        std::vector<QuillonAdsData::BannerAdType> sequence;
        QuillonAdsData::BannerAdType failOver{};
    };
    struct NativeAd {
        bool _enable = false;
        QuillonAdsData::NativeAdType sequence{};  // one network, not a list
    };
    struct IconAd {
        bool _enable = false;
        engine::Vec2 _size{0, 0};  // width, height in the UI's layout units
    };
    // The settings of one screen; its position in the asset's list is the screen identifier.
    struct SceneSequence {
        SceneName sceneName = SceneName::MainMenu;  // a label only
        // The game's own name of the screen, any text; ScreenId finds a screen by it (or, with none, by
        // its sceneName label), so that inserting a screen leaves the game's calls as they were.
        std::string name;
        NetworkType::Interstitial interstitial;
        NetworkType::Rewarded rewarded;
        NetworkType::RewardedInterstitial rewardedInterstitial;
        NetworkType::Banner banner;
        NetworkType::NativeAd nativeAd;
        NetworkType::IconAd iconAd;
    };
    // Retrying a failed interstitial or rewarded load: the first retry after firstDelay seconds, each
    // later one `factor` times longer, at most maxDelay, each varied by up to +-jitter of itself; at most
    // maxTries retries per round (a scene load starts a new round). Off while maxTries is 0.
    struct LoadRetry {
        double firstDelay = 2;
        double factor = 2;
        double maxDelay = 60;
        int32_t maxTries = 0;
        double jitter = 0.2;
    };
    // Interstitials shown no closer than minInterval seconds apart, none in the first startDelay seconds
    // after the mediation has started, at most maxPerSession per run (0: no cap).
    struct InterstitialPacing {
        double minInterval = 0;
        double startDelay = 0;
        int32_t maxPerSession = 0;
    };
    // An ad shown when the player comes back to the game from the background, served by the listed
    // networks' interstitials; at most one every minInterval seconds.
    struct AppOpen {
        bool enable = false;
        std::vector<QuillonAdsData::InterstitialAdType> sequence;
        QuillonAdsData::InterstitialAdType failOver{};
        double minInterval = 0;
    };
    // Where a newer, signed configuration may be fetched from; empty url: none is.
    struct Remote {
        std::string url;        // https; the detached signature is at url + ".sig"
        double timeout = 5;     // seconds before a fetch gives up
        std::string publicKey;  // the Ed25519 public key, 64 hex digits
    };
    // The game's own first-run privacy screen, shown before the mediation starts (with Init OnDemad): it
    // asks for consent, the player's age and the US sale of data, and passes the choices on. The
    // settings panel named here gets a "Privacy choices" button that opens it again.
    struct ConsentScreen {
        bool enable = false;
        std::string settingsPanel;   // path of the game's settings panel; empty: no button
        bool childDirected = false;  // the game is made for children (COPPA), whatever the answers
        int32_t cmpId = 0;           // the consent string's CMP id and vendor list version
        int32_t vendorListVersion = 0;
        std::vector<int32_t> vendors;  // the networks' vendor ids, consented to with the player's yes
    };
    // Kept for the in-house interstitial, which this build does not have.
    struct Quillon {
        engine::Ref<engine::SceneObject> Interstitial;
        bool isLoaded = false;
    };
};

}  // namespace Quillon::Base
