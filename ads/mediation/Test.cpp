/*
 * Drives a panel of ad controls: each operation looks up the QuillonAdsMediation instance at the
 * moment it is called and passes the request on, or does nothing more than log when there is none.
 * The show operations for interstitials, rewarded videos and banners share SequenceID, which
 * UpdateSequenceID sets, while the icon and native areas are only switched on and off here. In the
 * other direction, start() subscribes to the mediation's rewarded events, and those handlers alone
 * decide when the rewarded button reappears.
 */
#include "ads/mediation/Test.h"

#include "ads/mediation/MediationDebugger.h"
#include "ads/mediation/QuillonAdsMediation.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace Quillon {

namespace {
// An empty reference is skipped, so the panel works with some of its objects left unassigned.
void set_active(const engine::Ref<engine::SceneObject>& o, bool active) {
    if (o) o->set_active(active);
}
}  // namespace

// Looked up afresh on each call and not kept, so the callers must test the result for null every
// time.
QuillonAdsMediation* Test::mediation() const {
    auto* m = QuillonAdsMediation::Instance();
    if (!m) engine::log_warning("Test panel: there is no QuillonAdsMediation");
    return m;
}

void Test::start() {
    // Hidden before the handlers are added, so this line cannot undo a loaded event that they
    // receive.
    set_active(rewardedButton, false);
    if (auto* m = mediation()) {
        // The mediation outlives the panel; once the panel's scene is gone its handlers do nothing.
        engine::Ref<Test> self(this);
        // The handler holds a reference, not a bare this pointer, and tests it before each call.
        m->OnRewardedAdCompleted.add([self] {
            if (self) self->OnRewardedCompleted();
        });
        m->OnRewardedAdLoaded.add([self] {
            if (self) self->OnRewardedAdLoaded();
        });
    }
    // Outside the null test above: both areas start hidden even when there is no mediation.
    set_active(iconAd, false);
    set_active(nativeAd, false);
}

void Test::GrantConsent() {
    if (auto* m = mediation()) m->GrantConsent();
}
void Test::RevokeConsent() {
    if (auto* m = mediation()) m->RevokeConsent();
}
void Test::InitializeQuillon() {
    if (auto* m = mediation()) m->Initialize();
}

void Test::UpdateSequenceID(int index) {
    // Stored before the mediation is looked up, so the choice holds even when there is none. After
    // UpdateSequenceID(2), ShowAds, ShowRewardedAds and ShowBanner all pass 2.
    SequenceID = index;
    if (auto* m = mediation()) {
        // The banner on display was asked for with the earlier index, so it goes before the new
        // load.
        m->HideBanner();
        m->LoadAds();
    }
    set_active(iconAd, false);
    set_active(nativeAd, false);
}

void Test::ShowAds() {
    if (auto* m = mediation()) m->ShowInterstitialAd(SequenceID);
}
void Test::LoadAds() {
    if (auto* m = mediation()) m->LoadAds();
}
void Test::ShowRewardedAds() {
    if (auto* m = mediation()) m->ShowRewardedAd(SequenceID);
}
void Test::ShowBanner() {
    if (auto* m = mediation()) m->ShowBanner(SequenceID);
}
// The icon widget shows the icon of its own SequenceIndex, not of SequenceID.
void Test::ShowIconAd() {
    set_active(iconAd, true);
}
void Test::ShowNativeAd() {
    set_active(nativeAd, true);
}

void Test::OpenDebugger() {
    engine().module<MediationDebugger>().open = true;
}

void Test::HideBanner() {
    if (auto* m = mediation()) m->HideBanner();
}
void Test::HideIconAd() {
    set_active(iconAd, false);
}
void Test::HideNativeAd() {
    set_active(nativeAd, false);
}

void Test::OnRewardedAdLoaded() {
    set_active(rewardedButton, true);
}

// The button stays hidden from here until the next loaded event shows it again.
void Test::OnRewardedCompleted() {
    set_active(rewardedButton, false);
    engine::log_message("<color=green>Rewarded Completed Give Reward to user</color>");
}

// A member, so that the panel's buttons can also bind the private hide operations.
void Test::describe(engine::ComponentBuilder<Test>& t) {
    // The strings are the names under which the members are registered, so renaming a C++ member
    // leaves them as they are.
    t.field("rewardedButton", &Test::rewardedButton).doc("button shown while a rewarded video is ready");
    t.field("iconAd", &Test::iconAd).doc("object carrying the panel's IconAd widget");
    t.field("nativeAd", &Test::nativeAd).doc("the panel's native-ad area");
    t.method("GrantConsent", &Test::GrantConsent);
    t.method("RevokeConsent", &Test::RevokeConsent);
    t.method("InitializeQuillon", &Test::InitializeQuillon);
    t.method("UpdateSequenceID", &Test::UpdateSequenceID);
    t.method("ShowAds", &Test::ShowAds);
    t.method("LoadAds", &Test::LoadAds);
    t.method("ShowRewardedAds", &Test::ShowRewardedAds);
    t.method("ShowBanner", &Test::ShowBanner);
    t.method("ShowIconAd", &Test::ShowIconAd);
    t.method("ShowNativeAd", &Test::ShowNativeAd);
    t.method("OpenDebugger", &Test::OpenDebugger);
    t.method("HideBanner", &Test::HideBanner);
    t.method("HideIconAd", &Test::HideIconAd);
    t.method("HideNativeAd", &Test::HideNativeAd);
}

}  // namespace Quillon

ENGINE_COMPONENT(Quillon::Test, "Test") {
    Quillon::Test::describe(t);
}
