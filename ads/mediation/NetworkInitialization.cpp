/*
 * Creates the ad network adapters and starts them one at a time. InitializeAdNetworks() goes
 * through a fixed table, makes an adapter for each row and stores it in a map keyed by ad type
 * number. InitializeAdNumber() looks up one adapter by number for the wanted format and passes it
 * its ids and the consent value. Adapters are held as pointers to a common base, so the format
 * decides which interface they are cast back to.
 */
#include "ads/mediation/NetworkInitialization.h"

#include <algorithm>
#include <string_view>

#include "ads/mediation/base/Logs.h"
#include "ads/mediation/base/Validator.h"

namespace Quillon::Base {

using Logger::Logs;
namespace Data = QuillonAdsData;

// The one map of adapters, built on the first call. It is returned by reference so that
// InitializeAdNetworks() fills it in place.
NetworkInitialization::Networks& NetworkInitialization::dictionaryNetworks() {
    static Networks networks;
    return networks;
}

void NetworkInitialization::ReportWrongContract(int32_t number, const char* contract) {
    Logs::ShowLog(
        fmt::format("Ad type {} has no {} adapter: its adapter is of another format", number, contract),
        engine::Severity::error);
}

// A call ends in one of three ways: started; failed, when the lookup reports a failure; or the
// default result, when the number is already listed, the uIdentifier is unknown or no adapter was
// found. Only a started adapter is added to initializedAds, so a number asked for twice with the
// same list is initialised once.
AdInitialization NetworkInitialization::InitializeAdNumber(int32_t number,
                                                           std::vector<int32_t>& initializedAds,
                                                           int uIdentifier, NetworkType::Consent consent) {
    Data::AdFormat format = Data::AdFormat::Interstitial;
    std::shared_ptr<engine::PlainClass> adapter;
    auto take = [&](auto found) {
        if (found.failed) return false;
        adapter = found.adapter;
        return true;
    };
    const bool listed =
        std::find(initializedAds.begin(), initializedAds.end(), number) != initializedAds.end();
    bool ok = true;
    switch (uIdentifier) {
        case interstitialID:
            format = Data::AdFormat::Interstitial;
            if (listed) return {};
            ok = take(Find<InterstitialBase>(number));
            break;
        case rewardedVideoID:
            format = Data::AdFormat::Rewarded;
            if (listed) return {};
            ok = take(Find<RewardedBase>(number));
            break;
        case bannerID:
            format = Data::AdFormat::Banner;
            if (listed) return {};
            ok = take(Find<BannerBase>(number));
            break;
        case nativeID:
            format = Data::AdFormat::Native;
            if (listed) return {};
            ok = take(Find<NativeBase>(number));
            break;
        default:
            return {};
    }
    if (!ok) return {.initialized = false, .failed = true};
    if (!adapter) return {};

    const std::string id = Data::getId(number);
    const std::string appId = Data::getAppId(number);
    const char* suffix = "";
    // These casts are not checked at run time. They hold because format was set in the same case
    // that chose the type for Find(), so a new format needs a case in both switches.
    switch (format) {
        case Data::AdFormat::Interstitial:
            std::static_pointer_cast<InterstitialBase>(adapter)->Initialize(id, appId, consent);
            suffix = " Interstitial Initialized";
            break;
        case Data::AdFormat::Rewarded:
            std::static_pointer_cast<RewardedBase>(adapter)->Initialize(id, appId, consent);
            suffix = " Rewarded Initialized";
            break;
        case Data::AdFormat::Banner:
            std::static_pointer_cast<BannerBase>(adapter)->Initialize(id, appId, consent);
            suffix = " Banner Initialized";
            break;
        case Data::AdFormat::Native:
            std::static_pointer_cast<NativeBase>(adapter)->Initialize(id, appId, consent);
            suffix = " Native Initialized";
            break;
    }
    Logs::ShowLog(std::string(Data::NetworkName(format, number)) + suffix, engine::Severity::message);
    initializedAds.push_back(number);
    return {.initialized = true, .failed = false};
}

}  // namespace Quillon::Base

namespace Quillon::QuillonAdsData {

namespace {

using Base::BannerBase;
using Base::InterstitialBase;
using Base::NativeBase;
using Base::RewardedBase;

enum class Contract { Interstitial, Rewarded, Banner, Native };
// The key is the ad type number, grouped in tens by format: 0 to 3 interstitial, 10 to 12
// rewarded, 20 to 22 banner, 30 native. The contract must agree with the named class, since it
// selects the base type the instance is created as.
struct Row {
    int32_t key;
    std::string_view network;
    std::string_view className;
    Contract contract;
};

// In the order they are added.
const Row kRows[] = {
    {0, _namespaceAdaptersAdmob, _admobInterstitialClassName, Contract::Interstitial},
    {1, _namespaceAdaptersOrbelAds, _orbelInterstitialClassName, Contract::Interstitial},
    {2, _namespaceAdaptersAudienceNetwork, _audienceNetworkInterstitialClassName, Contract::Interstitial},
    {3, _namespaceAdaptersQuillonAds, _quillonAdsInterstitialClassName, Contract::Interstitial},
    {10, _namespaceAdaptersAdmob, _admobRewardedClassName, Contract::Rewarded},
    {12, _namespaceAdaptersAudienceNetwork, _audienceNetworkRewardedClassName, Contract::Rewarded},
    {11, _namespaceAdaptersOrbelAds, _orbelAdsRewardedClassName, Contract::Rewarded},
    {20, _namespaceAdaptersAdmob, _admobBannerClassName, Contract::Banner},
    {22, _namespaceAdaptersAudienceNetwork, _audienceNetworkBannerClassName, Contract::Banner},
    {21, _namespaceAdaptersOrbelAds, _orbelBannerClassName, Contract::Banner},
    {30, _namespaceAdaptersAdmob, _admobNativeAdClassName, Contract::Native},
};

// Makes the row's class by name as a T and hands it over as the common base. A failure leaves out
// untouched. Only the failed flag is tested, not whether there is an instance.
template <class T>
bool create(const Row& row, std::shared_ptr<engine::PlainClass>& out) {
    auto made = Base::Validator::validateScript<T>(AdapterNamespace(row.network), row.className);
    if (made.failed) return false;
    out = std::shared_ptr<T>(std::move(made.instance));
    return true;
}

}  // namespace

// Goes by the class name and does not use the adapter map, so it can be asked before
// InitializeAdNetworks() has run. A number with no row gives false.
bool AdapterBuiltIn(int32_t adType) {
    for (const Row& row : kRows)
        if (row.key == adType)
            return Base::Validator::validateScript(AdapterNamespace(row.network), row.className);
    return false;
}

// Meant to succeed once: a further call finds key 0 in the map, logs an error and returns false
// without calling OnComplete.
bool InitializeAdNetworks(const std::function<void()>& OnComplete) {
    auto& networks = Base::NetworkInitialization::dictionaryNetworks();
    for (const Row& row : kRows) {
        if (networks.count(row.key)) {
            Logger::Logs::ShowLog(
                fmt::format("InitializeAdNetworks: the adapter registry already holds ad type {}", row.key),
                engine::Severity::error);
            return false;
        }
        std::shared_ptr<engine::PlainClass> adapter;
        bool ok = false;
        switch (row.contract) {
            case Contract::Interstitial:
                ok = create<InterstitialBase>(row, adapter);
                break;
            case Contract::Rewarded:
                ok = create<RewardedBase>(row, adapter);
                break;
            case Contract::Banner:
                ok = create<BannerBase>(row, adapter);
                break;
            case Contract::Native:
                ok = create<NativeBase>(row, adapter);
                break;
        }
        if (!ok) return false;
        networks.emplace(row.key, std::move(adapter));
    }
    Logger::Logs::ShowLog("InitializeAdNetworks Initialized", engine::Severity::message);
    // Runs within this call and only after the last row is stored, so the handler can count on a
    // full map. An empty function is skipped.
    if (OnComplete) OnComplete();
    return true;
}

}  // namespace Quillon::QuillonAdsData
