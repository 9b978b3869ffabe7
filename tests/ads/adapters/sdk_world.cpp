/*
 * Gives each adapter test its own engine world with the simulated SDKs, and turns what the
 * simulation recorded into plain texts and counts. A test starts a load through an adapter, then
 * answers it with complete or fail, which look up the single pending load, hand over the result
 * and step the world so that the answer arrives. The rewarded hooks and the ad asset are static,
 * so they are reset before and after a test.
 */
#include "sdk_world.h"

#include "ads/adapters/RewardedBase.h"
#include "engine/ui/ui_system.h"

namespace adapters_test {

using Quillon::Base::RewardedBase;

void SdkWorld::SetUp() {
    RewardedBase::OnAdLoaded.clear();
    RewardedBase::OnAdCompleted.clear();
    asset = std::make_shared<Quillon::SO::AdSequence>();
    asset->logType = Quillon::Base::NetworkType::LogLevel::Full;
    Quillon::SO::AdSequence::SetInstance(asset);
    new_world();
    RewardedBase::OnAdLoaded.add([this] { ++loaded_hooks; });
    RewardedBase::OnAdCompleted.add([this] { ++completed_hooks; });
}

void SdkWorld::TearDown() {
    // The world goes first, so whatever its destruction runs still finds the hooks and the asset
    // in place.
    world.reset();
    RewardedBase::OnAdLoaded.clear();
    RewardedBase::OnAdCompleted.clear();
    Quillon::SO::AdSequence::ResetInstance();
}

void SdkWorld::new_world() {
    // Without this reset the assignment below would build the second world while the first one
    // still exists.
    world.reset();
    world = std::make_unique<testing_support::World>();
    sim().set_auto(false);
}

void SdkWorld::set_screen(float width, float height) {
    world->engine().module<engine::UiSystem>().screen_size = {width, height};
}

ad_sim::PendingLoad SdkWorld::pending_one(Network n, Format f) {
    const auto loads = sim().pending(n, f);
    EXPECT_EQ(loads.size(), 1u) << ad_sim::network_key(n) << " " << ad_sim::format_key(f);
    // EXPECT_EQ does not stop the test, and front() on an empty vector is undefined, hence the
    // default load.
    return loads.empty() ? ad_sim::PendingLoad{} : loads.front();
}

void SdkWorld::complete(Network n, Format f) {
    EXPECT_TRUE(sim().complete(pending_one(n, f)));
    settle();
}

void SdkWorld::fail(Network n, Format f, const std::string& text) {
    EXPECT_TRUE(sim().fail(pending_one(n, f), text));
    settle();
}

std::vector<std::string> SdkWorld::messages() const {
    std::vector<std::string> out;
    for (const auto& e : world->log().entries)
        if (e.severity == engine::Severity::message) out.push_back(e.text);
    return out;
}

std::vector<std::string> SdkWorld::calls(Network n) const {
    std::vector<std::string> out;
    for (const auto& c : world->engine().module<ad_sim::AdSim>().calls()) {
        if (c.network != n) continue;
        std::string text = c.operation;
        if (!c.unit.empty()) text += " " + c.unit;
        if (!c.detail.empty()) text += " " + c.detail;
        out.push_back(text);
    }
    return out;
}

size_t SdkWorld::count_calls(Network n, const std::string& operation) const {
    size_t count = 0;
    for (const auto& c : world->engine().module<ad_sim::AdSim>().calls())
        if (c.network == n && c.operation == operation) ++count;
    return count;
}

}  // namespace adapters_test
