#pragma once
// Plays the game's own gameplay scene ("gameplay_new") headless, with the menu it returns to, and
// journals what the gameplay asks of the ad mediation: stand-in interstitial and banner adapters sit
// under the networks' names, and the screens of the ad configuration use different networks, so each
// journal entry tells which screen identifier was asked for.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gameplay/GamePlayManager.h"
#include "support/world.h"

namespace navigation_test {

// "ShowBanner 0", "HideBanner", "ShowInterstitial 1" ..., in call order: the screen identifier is read
// back from the network the configuration gives that screen.
std::vector<std::string>& ad_journal();

class NavigationScene : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    // Loads the gameplay scene with "Level" saved (or absent) and runs its first frame.
    void enter_gameplay(std::optional<int32_t> saved_level = 0);
    // The start button, as the player presses it.
    void start();
    // Clicks the button at `path`; it must be active and usable.
    void click(std::string_view path);
    // Runs one of the form switches and the frames until its transformation has played.
    void switch_form(void (GamePlayManager::*press)());
    // The whole quota of the level dies through the enemies' own death sequence.
    void kill_quota();

    engine::SceneObject& at(std::string_view path);
    bool active(std::string_view path) { return at(path).active_in_hierarchy(); }
    engine::Vec3 scale(std::string_view path) { return at(path).transform().local_scale; }
    float effect_volume();
    GamePlayManager& gm();

    std::optional<testing_support::World> world;
};

}  // namespace navigation_test
