/*
 * Prepares a headless world for each navigation test and drives it the way a player would. Set-up
 * clears the static game state, registers journaling ad adapters and installs a two-screen ad
 * configuration before the world exists; tear-down drops the world first and the ad state after
 * it. A test then enters the gameplay scene, starts the level and switches forms or kills the
 * quota, in that order, since the later helpers act on a level that is running. Ad requests end up
 * in one shared journal that tests compare and clear.
 */
#include "navigation_scene.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "ads/adapters/BannerBase.h"
#include "ads/adapters/InterstitialBase.h"
#include "ads/adapters/RewardedBase.h"
#include "ads/mediation/NetworkInitialization.h"
#include "ads/mediation/base/AdSequence.h"
#include "combat/enemies/AI_Contoller.h"
#include "engine/audio/audio.h"
#include "engine/ui/ui.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameManager_1.h"
#include "support/mediation.h"

namespace navigation_test {

using Quillon::Base::NetworkType;

// Built on first use and shared by the adapters and the tests. It outlives every test, so it has
// to be emptied between them.
std::vector<std::string>& ad_journal() {
    static std::vector<std::string> journal;
    return journal;
}

namespace {

// Screen 0 is served by the first network of each format, screen 1 by the second.
constexpr const char* kTwoScreens = R"({
  "sequence": [
    { "sceneName": "MainMenu",
      "interstitial": { "sequence": ["Admob"], "failOver": "Admob" },
      "rewarded": { "sequence": [], "failOver": "Admob" },
      "banner": { "sequence": ["Admob"], "failOver": "Admob" } },
    { "sceneName": "LevelSelection",
      "interstitial": { "sequence": ["Orbel"], "failOver": "Orbel" },
      "rewarded": { "sequence": [], "failOver": "Admob" },
      "banner": { "sequence": ["Orbel"], "failOver": "Orbel" } }
  ]
})";

// The screen number is part of the type because the class factory is given a type and a name, with
// no place for a constructor argument. Each screen therefore needs a class of its own.
template <int Screen>
class JournalInterstitial : public Quillon::Base::InterstitialBase {
  public:
    void Initialize(const std::string&, const std::string&, NetworkType::Consent) override {}
    void LoadAd() override {}
    void ShowAd() override { ad_journal().push_back("ShowInterstitial " + std::to_string(Screen)); }
    // Loading does nothing here, so an ad is reported as ready from the start and a request to
    // show one isn't dropped for want of it.
    bool isAdLoaded() override { return true; }
};

template <int Screen>
class JournalBanner : public Quillon::Base::BannerBase {
  public:
    void Initialize(const std::string&, const std::string&, NetworkType::Consent) override {}
    void LoadAd(NetworkType::BannerSize, NetworkType::BannerPosition) override {
        // Loading is the call that carries size and position, so this is where a banner request is
        // journaled. Hiding is journaled without a screen number.
        ad_journal().push_back("ShowBanner " + std::to_string(Screen));
    }
    void HideAd() override { ad_journal().push_back("HideBanner"); }
};

void reset_ads() {
    testing_support::reset_mediation();
    ad_journal().clear();
}

// Each name must match character for character, "Adpater" included, since it is the key a class is
// registered under.
void install_journal_adapters() {
    auto& classes = engine::ClassFactory::instance();
    classes.add<JournalInterstitial<0>>("Quillon.Adpater.Admob.AdmobInterstitial");
    classes.add<JournalInterstitial<1>>("Quillon.Adpater.OrbelAds.OrbelInterstitial");
    classes.add<JournalBanner<0>>("Quillon.Adpater.Admob.AdmobBanner");
    classes.add<JournalBanner<1>>("Quillon.Adpater.OrbelAds.OrbelBanner");
    // The rewarded fail-over the configuration must name has no adapter here: it is passed over.
    classes.remove("Quillon.Adpater.Admob.AdmobRewarded");
}

}  // namespace

void NavigationScene::SetUp() {
    // The counters and audio flags are static and outlive every scene; each test starts from the
    // program's first state.
    GameManager::Total_Level_Enemy = GameManager::EnemyDied = 0;
    GameManager::killed_machine_rebort = GameManager::killed_normal_rebort = GameManager::killed_boss_rebort =
        0;
    GameManager::killed_zindel = GameManager::killed_heli = 0;
    GameManager_1::is_player_sound = true;
    GameManager_1::is_level = false;

    // The order matters: old ad state goes first, then the adapters and the configuration are put
    // in place, and the world comes last because the mediation lives in the scene it loads.
    reset_ads();
    install_journal_adapters();
    auto asset = Quillon::SO::AdSequence::FromJson(nlohmann::json::parse(kTwoScreens), "<test>");
    // Returns from set-up on a bad configuration, before the next line dereferences the result.
    ASSERT_TRUE(asset) << asset.message();
    Quillon::SO::AdSequence::SetInstance(*asset);
    world.emplace();
}

void NavigationScene::TearDown() {
    // The world goes first, so that its objects are destroyed while the ad state they may still
    // use exists.
    world.reset();
    reset_ads();
}

void NavigationScene::enter_gameplay(std::optional<int32_t> saved_level) {
    if (saved_level)
        world->prefs().set_int("Level", *saved_level);
    else
        world->prefs().delete_key("Level");
    // The loader reports failure as text, so an empty string means the scene was loaded.
    ASSERT_EQ(world->load_scene("gameplay_new"), "");
    world->step();
    ASSERT_TRUE(GamePlayManager::GM);
}

void NavigationScene::start() {
    click("UICamera/MenuCanvas/PlayBtn");
    world->step();
}

void NavigationScene::click(std::string_view path) {
    world->click_usable(path);
}

void NavigationScene::switch_form(void (GamePlayManager::*press)()) {
    (gm().*press)();
    // The transformation is over when AnimationParent switches off. The limit of 600 frames turns
    // one that never ends into a failed test instead of a hang.
    for (int frame = 0; frame < 600 && active("AnimationParent"); ++frame) world->step();
    ASSERT_FALSE(active("AnimationParent")) << "the transformation never ended";
    world->step();
}

// Needs a started level in which nothing has died yet: the final check compares the total number
// of deaths with the quota. Only Health is set here, and the frame that follows lets the enemies
// count their own deaths.
void NavigationScene::kill_quota() {
    const int32_t quota = GameManager::Total_Level_Enemy;
    std::vector<AI_Contoller*> units = world->engine().find_objects_of_type<AI_Contoller>();
    // Also keeps the index in the loop below within the list.
    ASSERT_GE(static_cast<int32_t>(units.size()), quota) << "the level has fewer enemies than its quota";
    for (int32_t i = 0; i < quota; ++i) units[static_cast<size_t>(i)]->Health = 0;
    world->step();
    ASSERT_EQ(GameManager::EnemyDied, quota);
}

// The first part of the path names a root and the rest is searched below it: "Car/Body" looks for
// "Body" under "Car". If one root of that name lacks the child, the next root with the same name
// is tried.
engine::SceneObject& NavigationScene::at(std::string_view path) {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (engine::SceneObject* root : world->engine().roots())
        if (root->name == head) {
            if (slash == std::string_view::npos) return *root;
            if (engine::Transform* t = root->transform().find(path.substr(slash + 1))) return t->object();
        }
    // The failure puts the path in the test's output; the throw is needed because there is no
    // object to return a reference to.
    ADD_FAILURE() << "the scene has no object " << path;
    throw std::runtime_error("missing scene object");
}

float NavigationScene::effect_volume() {
    return at("Shoot_Audio_Source").get_component<engine::AudioSource>()->effective_volume();
}

GamePlayManager& NavigationScene::gm() {
    // GM holds a Ref, which becomes empty once the controller is destroyed, for instance when
    // another scene replaces this one.
    GamePlayManager* g = GamePlayManager::GM.get();
    if (!g) throw std::runtime_error("no gameplay controller");
    return *g;
}

}  // namespace navigation_test
