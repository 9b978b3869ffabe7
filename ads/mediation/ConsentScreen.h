#pragma once
// The game's own privacy screen: asks a first-time player for consent, their age and whether data may
// be sold (US), and hands the choices to the mediation, which starts the networks only then (start-up
// mode OnDemad with consentScreen.enable). The settings' "Privacy choices" button opens it again.
// Its look is the prefab assets/prefabs/ConsentScreen.json.
#include <cstdint>
#include <string>
#include <vector>

#include "ads/adapters/Privacy.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"

namespace Quillon {

// What a consent string says: the IAB TCF v2 core segment, base64url without padding.
struct ConsentStringFields {
    int64_t updated = 0;  // seconds since 1970 (UTC); written as its day
    int32_t cmpId = 0;
    int32_t cmpVersion = 1;
    int32_t vendorListVersion = 0;
    bool consented = false;        // every purpose and the vendors below, or none
    std::vector<int32_t> vendors;  // vendor ids consented to
};
std::string TcfConsentString(const ConsentStringFields& fields);

class ConsentScreen : public engine::Behaviour {
  public:
    enum class Age : int32_t { Adult = 0, Teen = 1, Child = 2 };  // 16 or over, 13 to 15, under 13

    engine::Ref<engine::Text> hint;       // "Click ..." or "Tap ...", by the input in use
    engine::Ref<engine::Text> ageLabel;   // the age choice
    engine::Ref<engine::Text> saleLabel;  // the US sale-of-data choice
    engine::Ref<engine::Text> note;       // why a young player's yes personalises nothing

    Age age = Age::Adult;
    bool saleRefused = false;

    // The buttons.
    void Accept();
    void Refuse();
    void CycleAge();
    void ToggleSale();

    // The signals the choices make, with `yes` the answer to personalised ads.
    Base::PrivacySignals Signals(bool yes) const;

    void awake() override;
    void update() override;

  private:
    void Choose(bool yes);
    void Show();
};

}  // namespace Quillon
