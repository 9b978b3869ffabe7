#pragma once
// Stand-ins for the network adapters, registered under the real adapters' dotted names. Each keeps
// its state by ad-type number and writes its calls to one journal, so tests can check call order.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/mediation/QuillonAdsMediation.h"
#include "ads/mediation/base/AdSequence.h"
#include "ads/mediation/base/NetworkType.h"
#include "support/world.h"

namespace ads_test {

using Quillon::Base::NetworkType;

struct FakeState {
    bool ready = false;
    int initializations = 0;
    std::string id, appId;
    NetworkType::Consent consent = NetworkType::Consent::Default;
    int loads = 0, shows = 0, hides = 0;
    NetworkType::BannerSize size = NetworkType::BannerSize::Banner;
    NetworkType::BannerPosition position = NetworkType::BannerPosition::Top_Center;
    engine::SceneObject* registerObject = nullptr;
};

// By ad-type number; cleared by Reset().
std::map<int, FakeState>& states();
// "Initialize 0", "LoadAd 10", "isAdLoaded 2", "ShowAd 2", "HideAd 20", in call order.
std::vector<std::string>& journal();
// Journal entries that start with `prefix`.
std::vector<std::string> calls(const std::string& prefix);

// The ten network adapters' ad-type numbers.
inline const std::vector<int> kAllNetworks = {0, 1, 2, 10, 11, 12, 20, 21, 22, 30};
// The dotted name the registry looks the number up by.
std::string dotted_name(int adType);

// Registers fakes for `adTypes` under their dotted names and removes every other adapter name.
void install_fakes(const std::vector<int>& adTypes = kAllNetworks);
// Forgets the registry, the rewarded hooks, the asset, the fakes' states and the journal.
void reset_ads();

// An asset read from JSON text; fails the test when it does not read.
std::shared_ptr<Quillon::SO::AdSequence> asset_from(const std::string& json_text);

// A fresh world with fakes installed and `asset` in use; the mediation is not created yet.
class AdsTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Sets the asset, then creates a mediation component on an object of its own.
    Quillon::QuillonAdsMediation& create_mediation(const std::string& json_text);
    Quillon::QuillonAdsMediation& create_mediation(std::shared_ptr<Quillon::SO::AdSequence> asset);
    // The log texts that contain `part`, in order.
    std::vector<std::string> lines_with(const std::string& part) const;
    std::vector<std::string> lines() const { return world->log().texts(); }

    std::unique_ptr<testing_support::World> world;
};

}  // namespace ads_test
