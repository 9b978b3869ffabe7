#pragma once
// The ad-configuration asset: the whole configuration of the mediation, loaded from the resource
// "Ad Sequence" on first use. Every operation reads it through Instance() when it needs a value, so a
// consent change is seen by the next reader at once. Only `consent` changes at run time, and only in
// memory: every start begins with the stored value.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/mediation/base/AdIds.h"
#include "ads/mediation/base/NetworkType.h"
#include "engine/core/result.h"
#include "engine/ui/ui.h"

namespace Quillon::SO {

class AdSequence {
  public:
    using NetworkType = Base::NetworkType;

    NetworkType::Consent consent = NetworkType::Consent::Default;
    bool hideAds = false;
    NetworkType::InitializiationType Init = NetworkType::InitializiationType::Auto;
    NetworkType::LogLevel logType = NetworkType::LogLevel::None;
    std::string GameName;
    std::string PackageName;
    NetworkType::Platforms platform = NetworkType::Platforms::Google;
    // One entry per screen; a screen identifier is an index into this list.
    std::vector<NetworkType::SceneSequence> sequence;
    Base::AdIds adIds;
    std::shared_ptr<engine::Sprite> _icon;
    std::shared_ptr<engine::Sprite> _interstitial;  // kept for the in-house interstitial only
    std::string _url;                               // opened when the icon ad is clicked

    // Optional, all off by default: with none set the mediation behaves as it always has.
    NetworkType::LoadRetry loadRetry;
    double loadTimeout = 0;       // seconds after which an unanswered load counts as failed; 0: never
    bool bannerFailOver = false;  // a banner that fails to load passes to the next listed network
    NetworkType::InterstitialPacing interstitialPacing;
    bool testMode = false;  // every network gets its test ids, and shown ads are marked as tests
    // Interstitials and rewarded videos ask the listed networks in the order of their observed eCPM,
    // the best paying first (networks not shown yet count as paying nothing); off: the list's order.
    bool waterfallByEcpm = false;
    NetworkType::AppOpen appOpen;
    // This file's version: a fetched configuration is used only when its version is higher.
    int64_t version = 0;
    NetworkType::Remote remote;
    NetworkType::ConsentScreen consentScreen;

    // Whether any of the optional fields above asks for more than the plain behaviour.
    bool UsesWatchedLoads() const { return loadRetry.maxTries > 0 || loadTimeout > 0 || bannerFailOver; }

    // The loaded asset, or null when the resource is missing or broken. The first failed load logs one
    // error naming the resource and the reason; the mediation then acts as with hideAds.
    static AdSequence* Instance();
    // For tests and tools: use this asset from now on (null: as if the resource were missing), or
    // forget the cached one so that the next Instance() loads the resource again.
    static void SetInstance(std::shared_ptr<AdSequence> asset);
    static void ResetInstance();

    // Reads an asset from a file, from a file's text or from its JSON; an error naming the file and
    // what is wrong when it cannot be read ("FILE: not valid JSON: ..." for text that is not JSON).
    static engine::Result<std::shared_ptr<AdSequence>> Load(const std::filesystem::path& file);
    static engine::Result<std::shared_ptr<AdSequence>> Parse(const std::string& text,
                                                             const std::string& file);
    static engine::Result<std::shared_ptr<AdSequence>> FromJson(const nlohmann::json& data,
                                                                const std::string& file);
    nlohmann::json ToJson() const;

    // Numbers that are not of their list's format (a rewarded entry of 0, say), one text per entry with
    // the screen index, the format and the value. The mediation's initialisation stops at the first.
    std::vector<std::string> FormatProblems() const;

    // A screen's "name", or its sceneName label when it has none.
    static std::string ScreenName(const Base::NetworkType::SceneSequence& screen);
    static void OpenUrl(const std::string& url);
    void GoToDoc() const;
    // A copy of the resource "Prefabs/Interstitial" under Parent, or null (logged) when it is missing.
    engine::SceneObject* CreateInterstitial(engine::SceneObject* Parent) const;
    // Whether each network's interstitial adapter is built in.
    static bool ValidateAdmob();
    static bool ValidateAudienceNetwork();
    static bool ValidateOrbelAds();
    static bool ValidateQuillon();
    // Whether some screen lists the type in its interstitial sequence or has it as failOver.
    bool validateSequence(QuillonAdsData::InterstitialAdType interstitialAdType) const;
    // Whether there is a first screen and it has its icon ad enabled.
    bool validateIconAd() const;

    static constexpr const char* databaseName = "Ad Sequence";

  private:
    // A placeholder until the mediation's documentation has a home.
    static constexpr const char* docUrl = "https://www.example.com/quillon-mediation/docs";
};

}  // namespace Quillon::SO
