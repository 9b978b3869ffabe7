#pragma once
// A headless world for the network adapters on the simulated SDKs: loads and shown ads wait for the
// test to answer them, the ad configuration logs at level Full, and the rewarded hooks are counted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/mediation/base/AdSequence.h"
#include "platform/sdk/common/ad_sim.h"
#include "support/world.h"

namespace adapters_test {

using ad_sim::Format;
using ad_sim::Network;

class SdkWorld : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    ad_sim::AdSim& sim() { return world->engine().module<ad_sim::AdSim>(); }
    // Runs the engine's queue, where every SDK answer arrives.
    void settle(int frames = 2) { world->step(frames); }
    void set_screen(float width, float height);

    // The one pending load of a network and format; fails the test when there is not exactly one.
    ad_sim::PendingLoad pending_one(Network n, Format f);
    void complete(Network n, Format f);
    void fail(Network n, Format f, const std::string& text);

    // Log lines of severity message (the adapters' own), in order.
    std::vector<std::string> messages() const;
    void clear_log() { world->log().clear(); }
    // SDK operations recorded so far, as "Operation unit detail" texts with empty parts left out.
    std::vector<std::string> calls(Network n) const;
    size_t count_calls(Network n, const std::string& operation) const;

    // A fresh world, as a new run of the game would have (the SDK state goes with it).
    void new_world();

    std::shared_ptr<Quillon::SO::AdSequence> asset;
    std::unique_ptr<testing_support::World> world;
    int loaded_hooks = 0;
    int completed_hooks = 0;
};

}  // namespace adapters_test
