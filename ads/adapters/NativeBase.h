#pragma once
// The native-ad contract: the ad is drawn into the game's own layout.
#include <string>

#include "ads/adapters/AdReporting.h"
#include "ads/mediation/base/NetworkType.h"
#include "engine/core/registry.h"

namespace engine {
class RawImage;
class Text;
}  // namespace engine

namespace Quillon::Base {

class NativeBase : public engine::PlainClass, public AdReporting {
  public:
    static constexpr const char* ContractName = "NativeBase";

    virtual void Initialize(const std::string& id, const std::string& appId,
                            NetworkType::Consent consent) = 0;
    // Requests an ad, fills the four elements when it arrives, then activates registerObject.
    virtual void LoadAd(engine::SceneObject* registerObject, engine::RawImage* adIcon,
                        engine::RawImage* adChoices, engine::Text* adHeadline,
                        engine::Text* adCallToAction) = 0;
    // Deactivates the layout object of the last LoadAd.
    virtual void HideAd() = 0;
};

}  // namespace Quillon::Base
