#include "gameplay_scene.h"

#include <fstream>
#include <sstream>

#include "gameplay/GameManager.h"
#include "gameplay/GameManager_1.h"

GameplayScene::GameplayScene() {
    engine::register_type<EnemyStandIn>();
    engine::register_type<WeaponStandIn>();
    // The counters and audio flags are static and outlive every scene; each test starts from the
    // program's first state.
    GameManager::Total_Level_Enemy = GameManager::EnemyDied = GameManager::HealthKitToPic = 0;
    GameManager::healthKitPicked = 0;
    GameManager::total_machine_rebort = GameManager::total_normal_rebort = GameManager::total_boss_rebort = 0;
    GameManager::total_zindel = GameManager::total_heli = 0;
    GameManager::killed_machine_rebort = GameManager::killed_normal_rebort = GameManager::killed_boss_rebort =
        0;
    GameManager::killed_zindel = GameManager::killed_heli = 0;
    GameManager_1::is_player_sound = true;
    GameManager_1::is_level = false;

    std::ifstream in(testing_support::World::fixture_path("gameplay_health_kit"));
    std::stringstream kit;
    kit << in.rdbuf();
    const auto loaded = world.engine().load_prefab_text("gameplay_health_kit", kit.str());
    // EXPECT and not ASSERT: a fatal assertion returns from its function, which gtest does not
    // allow in a constructor.
    EXPECT_TRUE(loaded && *loaded) << loaded.message();
}

// Saved values outlast a load within one world, so an absent level has to be deleted, not just
// left unset. The assertions return from this method only; callers wrap it in
// ASSERT_NO_FATAL_FAILURE so that they do not go on with a null `gm`.
void GameplayScene::load(std::optional<int32_t> saved_level) {
    if (saved_level)
        world.prefs().set_int("Level", *saved_level);
    else
        world.prefs().delete_key("Level");
    const std::string error = world.load_fixture("gameplay_level");
    ASSERT_EQ(error, "");
    world.step();
    gm = world.engine().find_object_of_type<GamePlayManager>();
    ASSERT_NE(gm, nullptr);
}

void GameplayScene::start(GamePlayManager::first_start_player form) {
    gm->my_start_player = form;
    gm->start_game();
    world.step();
}

// Splits off the root's name and looks the rest up below it: "Canvas/TimeText" finds root
// "Canvas", then its child "TimeText". Without a slash the root itself is the answer. A root of
// the right name that lacks the child does not end the search, as another root may share the name.
// The result is a reference, so a miss can only throw.
engine::SceneObject& GameplayScene::at(std::string_view path) {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (engine::SceneObject* root : world.engine().roots())
        if (root->name == head) {
            if (slash == std::string_view::npos) return *root;
            if (engine::Transform* t = root->transform().find(path.substr(slash + 1))) return t->object();
        }
    ADD_FAILURE() << "the fixture has no object " << path;
    throw std::runtime_error("missing fixture object");
}

std::string GameplayScene::text(std::string_view path) {
    auto* t = at(path).get_component<engine::Text>();
    return t ? t->text : "<no text element>";
}

engine::Animator& GameplayScene::animator(std::string_view path) {
    return *at(path).get_component<engine::Animator>();
}

std::vector<EnemyStandIn*> GameplayScene::enemies(std::string_view level) {
    return at(level).get_components_in_children<EnemyStandIn>(true);
}

std::vector<engine::SceneObject*> GameplayScene::kits() {
    std::vector<engine::SceneObject*> out;
    world.engine().visit_objects([&](engine::SceneObject& o) {
        if (o.name == "HealthKit") out.push_back(&o);
        return true;
    });
    return out;
}

// Pass one of GameManager's killed counters. It and the total rise before the manager is called,
// so that the read-outs and the level-end test already count this death.
void GameplayScene::kill(int32_t& kind_counter) {
    ++kind_counter;
    ++GameManager::EnemyDied;
    GamePlayManager::GM->Update_EnmyKilledCOunter();
    GamePlayManager::GM->CheckLevel_Progression();
}

// Looks before it steps, so it returns true at once when nothing is running; 600 frames bound the
// wait.
bool GameplayScene::finish_animation() {
    for (int frame = 0; frame < 600; ++frame) {
        if (!active("AnimationParent")) return true;
        world.step();
    }
    return false;
}

void GameplayScene::place(std::string_view path, engine::Vec3 position, float yaw) {
    at(path).transform().set_position(position);
    at(path).transform().set_rotation(engine::euler(0, yaw, 0));
}

// Being active is not enough: both parts must also stand at full scale, with the form's controls
// on screen.
bool GameplayScene::humanoid_out() {
    return at("Humanoid").transform().local_scale == engine::Vec3{1, 1, 1} &&
           at("HumanoidBody").transform().local_scale == engine::Vec3{1, 1, 1} && active("Humanoid/Rig") &&
           active("Canvas/Cons");
}

void expect_near(const engine::Vec3& actual, const engine::Vec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}
