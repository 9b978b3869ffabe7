#pragma once
// The banner contract. LoadAd both requests the banner and puts it on screen once it has loaded;
// there is no separate show.
#include <string>

#include "ads/adapters/AdReporting.h"
#include "ads/mediation/base/NetworkType.h"
#include "engine/core/registry.h"

namespace Quillon::Base {

class BannerBase : public engine::PlainClass, public AdReporting {
  public:
    static constexpr const char* ContractName = "BannerBase";

    virtual void Initialize(const std::string& id, const std::string& appId,
                            NetworkType::Consent consent) = 0;
    virtual void LoadAd(NetworkType::BannerSize bannerSize, NetworkType::BannerPosition bannerPosition) = 0;
    virtual void HideAd() = 0;
};

// The size and position mappings return each network's own types, so an adapter derives from this
// with its network's result types (the tables are in BannerMappings.h). The mediation never calls them.
template <class T, class T1>
class BannerBaseOf : public BannerBase {
  public:
    using SizeType = T;
    using PositionType = T1;
    virtual T GetAdSize(NetworkType::BannerSize bannerSize) = 0;
    virtual T1 GetAdPosition(NetworkType::BannerPosition bannerPosition) = 0;
};

}  // namespace Quillon::Base
