#include "ads/mediation/ConsentScreen.h"

#include <algorithm>

#include "ads/mediation/QuillonAdsMediation.h"
#include "ads/mediation/base/AdSequence.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"

namespace Quillon {

namespace {

using NetworkType = Base::NetworkType;

// The core segment's fields, most significant bit first.
class Bits {
  public:
    void put(uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i) bits_.push_back(((value >> i) & 1) != 0);
    }
    void put_letters(const char* two) {
        for (int i = 0; i < 2; ++i) put(static_cast<uint64_t>(two[i] - 'A'), 6);
    }
    // base64url of the bits, padded with zero bits to whole bytes, without '='.
    std::string text() const {
        static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        std::vector<bool> b = bits_;
        while (b.size() % 8 != 0) b.push_back(false);
        while (b.size() % 6 != 0) b.push_back(false);
        std::string out;
        for (size_t i = 0; i < b.size(); i += 6) {
            int v = 0;
            for (size_t k = 0; k < 6; ++k) v = (v << 1) | (b[i + k] ? 1 : 0);
            out += alphabet[v];
        }
        // Zero bits added only to fill the last character are not a byte of the string.
        const size_t bytes = (bits_.size() + 7) / 8;
        out.resize((bytes * 8 + 5) / 6);
        return out;
    }

  private:
    std::vector<bool> bits_;
};

constexpr int kPurposes = 11;  // the purposes of the policy version written
constexpr int kPolicyVersion = 4;

}  // namespace

std::string TcfConsentString(const ConsentStringFields& f) {
    // The day only, as the policy asks, so the string does not tell when exactly the player chose.
    const uint64_t deciseconds = static_cast<uint64_t>(std::max<int64_t>(0, f.updated / 86400 * 86400)) * 10;
    Bits b;
    b.put(2, 6);             // version
    b.put(deciseconds, 36);  // created
    b.put(deciseconds, 36);  // last updated
    b.put(static_cast<uint64_t>(f.cmpId), 12);
    b.put(static_cast<uint64_t>(f.cmpVersion), 12);
    b.put(1, 6);  // the consent screen the choice was made on
    b.put_letters("EN");
    b.put(static_cast<uint64_t>(f.vendorListVersion), 12);
    b.put(kPolicyVersion, 6);
    b.put(1, 1);   // service-specific: this game's own choices
    b.put(0, 1);   // standard texts
    b.put(0, 12);  // no special feature
    uint64_t purposes = 0;
    if (f.consented)
        for (int p = 0; p < kPurposes; ++p) purposes |= uint64_t{1} << (23 - p);
    b.put(purposes, 24);
    b.put(0, 24);  // no legitimate interest is claimed
    b.put(0, 1);   // purpose one treated as usual
    b.put_letters("AA");
    // Vendor consents as a bit field up to the highest vendor consented to.
    int32_t most = 0;
    if (f.consented)
        for (int32_t v : f.vendors) most = std::max(most, v);
    b.put(static_cast<uint64_t>(most), 16);
    b.put(0, 1);
    for (int32_t v = 1; v <= most; ++v)
        b.put(std::find(f.vendors.begin(), f.vendors.end(), v) != f.vendors.end() ? 1 : 0, 1);
    b.put(0, 16);  // no vendor legitimate interests
    b.put(0, 1);
    b.put(0, 12);  // no publisher restrictions
    return b.text();
}

Base::PrivacySignals ConsentScreen::Signals(bool yes) const {
    const SO::AdSequence* asset = SO::AdSequence::Instance();
    const NetworkType::ConsentScreen settings = asset ? asset->consentScreen : NetworkType::ConsentScreen{};
    Base::PrivacySignals p;
    // Under 16 a player cannot consent alone: no ad is personalised whatever they answer.
    const bool consented = yes && age == Age::Adult && !settings.childDirected;
    p.gdpr = consented ? NetworkType::Consent::Granted : NetworkType::Consent::Revoked;
    ConsentStringFields fields;
    fields.updated = QuillonAdsMediation::WallClockNow();
    fields.cmpId = settings.cmpId;
    fields.vendorListVersion = settings.vendorListVersion;
    fields.consented = consented;
    fields.vendors = settings.vendors;
    p.tcfString = TcfConsentString(fields);
    // Notice given; sale refused by the player, or for anyone under 16; not under the LSPA.
    p.usPrivacy = std::string("1Y") + (saleRefused || age != Age::Adult ? 'Y' : 'N') + "N";
    p.childDirected = settings.childDirected || age == Age::Child;
    p.underAgeOfConsent = age != Age::Adult;
    return p;
}

void ConsentScreen::awake() {
    // Opened again from the settings: the choices in force.
    const auto& privacy = Base::Privacy();
    if (privacy.set) {
        const SO::AdSequence* asset = SO::AdSequence::Instance();
        const bool appForChildren = asset && asset->consentScreen.childDirected;
        age = privacy.signals.childDirected && !appForChildren ? Age::Child
              : privacy.signals.underAgeOfConsent              ? Age::Teen
                                                               : Age::Adult;
        saleRefused = privacy.signals.OptedOutOfSale() && age == Age::Adult;
    }
    Show();
}

void ConsentScreen::update() {
    Show();
}

void ConsentScreen::Show() {
    if (hint)
        hint->text = std::string(engine::Input::touch_in_use() ? "Tap" : "Click") +
                     " Accept or Refuse. You can change your choice at any time in Settings.";
    if (ageLabel)
        ageLabel->text = age == Age::Adult  ? "Age: 16 or over"
                         : age == Age::Teen ? "Age: 13 to 15"
                                            : "Age: under 13";
    if (saleLabel)
        saleLabel->text = age != Age::Adult ? "Sale of my data (US): refused (under 16)"
                          : saleRefused     ? "Sale of my data (US): refused"
                                            : "Sale of my data (US): allowed";
    if (note)
        note->text =
            age == Age::Adult ? "" : "Under 16, no ad is chosen from your data, whichever you choose.";
}

void ConsentScreen::CycleAge() {
    age = age == Age::Adult ? Age::Teen : age == Age::Teen ? Age::Child : Age::Adult;
    Show();
}

void ConsentScreen::ToggleSale() {
    saleRefused = !saleRefused;
    Show();
}

void ConsentScreen::Accept() {
    Choose(true);
}

void ConsentScreen::Refuse() {
    Choose(false);
}

void ConsentScreen::Choose(bool yes) {
    auto* mediation = QuillonAdsMediation::Instance();
    if (!mediation) {
        engine::log_warning("ConsentScreen on '" + object().path() + "': there is no QuillonAdsMediation");
        return;
    }
    mediation->SetPrivacy(Signals(yes));
    engine().destroy(object());
    // The first time, the networks start now, with these choices.
    mediation->StartAfterConsent();
}

}  // namespace Quillon

ENGINE_ENUM(Quillon::ConsentScreen::Age, "Quillon.ConsentScreen.Age",
            {{"Adult", Quillon::ConsentScreen::Age::Adult},
             {"Teen", Quillon::ConsentScreen::Age::Teen},
             {"Child", Quillon::ConsentScreen::Age::Child}});

ENGINE_COMPONENT(Quillon::ConsentScreen, "ConsentScreen") {
    using Quillon::ConsentScreen;
    t.field("hint", &ConsentScreen::hint).doc("text saying how to answer, Click or Tap by the input in use");
    t.field("ageLabel", &ConsentScreen::ageLabel).doc("text of the age choice");
    t.field("saleLabel", &ConsentScreen::saleLabel).doc("text of the US sale-of-data choice");
    t.field("note", &ConsentScreen::note).doc("text telling a young player that no ad is personalised");
    t.field("age", &ConsentScreen::age)
        .doc("the player's age group: Adult (16 or over), Teen (13 to 15), Child");
    t.field("saleRefused", &ConsentScreen::saleRefused).doc("the player refuses the sale of their data (US)");
    t.method("Accept", &ConsentScreen::Accept);
    t.method("Refuse", &ConsentScreen::Refuse);
    t.method("CycleAge", &ConsentScreen::CycleAge);
    t.method("ToggleSale", &ConsentScreen::ToggleSale);
}
