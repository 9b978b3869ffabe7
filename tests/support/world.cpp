/*
 * Wraps one engine instance for a test: it builds the configuration, captures the log, loads
 * content, advances frames and presses buttons. Loaders return the error text for the test to
 * compare, whereas the button helpers and prefab_text report a test failure themselves. The
 * temporary folders at the end are independent of the engine.
 */
#include "support/world.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <atomic>

#include "engine/nav/nav_cache.h"
#include "engine/ui/ui.h"

namespace testing_support {

World::World(WorldOptions options) {
    // Attached before the engine is built, so that messages from its construction are captured
    // too.
    engine::Log::instance().add_sink(&capture_);
    // Nav meshes are kept in memory only: a test leaves no files behind in the user's cache (a test
    // of the cache sets a folder of its own).
    engine::nav_cache::set_default_dir({});
    engine::EngineConfig config;
    config.headless = !options.audio_device;
    config.frame_time = options.frame_time;
    config.seed = options.seed;
    config.prefs_path = options.prefs_path;
    config.assets_dir =
        options.assets_dir.empty() ? std::filesystem::path(ROBOT_GAME_SOURCE_ASSETS) : options.assets_dir;
    engine_ = std::make_unique<engine::Engine>(config);
}

World::~World() {
    // The engine goes while the sink is still attached, so its shutdown messages are captured; the
    // sink must then be detached before capture_ is destroyed, or the log would keep a dangling
    // pointer.
    engine_.reset();
    engine::Log::instance().remove_sink(&capture_);
}

engine::SceneObject& World::create(std::string name, engine::SceneObject* parent) {
    return engine_->create_object(std::move(name), parent);
}

void World::step(int frames) {
    engine_->run_frames(frames);
}
void World::step_seconds(double seconds) {
    engine_->run_seconds(seconds);
}

std::filesystem::path World::fixture_path(const std::string& name) {
    return std::filesystem::path(ROBOT_GAME_TEST_FIXTURES) / (name + ".json");
}

std::string World::load_fixture(const std::string& name) {
    return engine_->load_scene_file(fixture_path(name), name).message();
}

engine::Ref<engine::SceneObject> World::prefab_text(const std::string& name, const std::string& text) {
    auto loaded = engine_->load_prefab_text(name, text);
    EXPECT_TRUE(loaded) << loaded.message();
    // A failed load is recorded without stopping the test, and the caller gets an empty reference.
    return loaded.value_or({});
}

std::string World::load_scene(const std::string& name) {
    return engine_->load_scene_now(name).message();
}

std::vector<engine::SceneObject*> World::named(std::string_view name) const {
    std::vector<engine::SceneObject*> out;
    engine_->visit_objects([&](engine::SceneObject& o) {
        if (o.name == name) out.push_back(&o);
        return true;
    });
    return out;
}

engine::Button* World::button(std::string_view path) {
    engine::SceneObject* o = find(path);
    if (!o) {
        ADD_FAILURE() << "no active object " << path;
        return nullptr;
    }
    auto* b = o->get_component<engine::Button>();
    if (!b) ADD_FAILURE() << path << " is not a button";
    return b;
}

void World::click(std::string_view path, double seconds) {
    engine::Button* b = button(path);
    // ASSERT leaves only this function; the calling test goes on unless it checks for fatal
    // failures itself.
    ASSERT_NE(b, nullptr);
    b->click();
    if (seconds > 0) step_seconds(seconds);
}

void World::click_usable(std::string_view path, double seconds) {
    engine::Button* b = button(path);
    ASSERT_NE(b, nullptr);
    // Checked here because a locked button ignores the press, and the test would otherwise fail
    // later with a less obvious cause.
    ASSERT_TRUE(b->interactable) << path << " is locked";
    b->click();
    if (seconds > 0) step_seconds(seconds);
}

TempDir::TempDir() {
    // The process id separates test programs running at once, and the counter separates folders
    // within one: the first ends in -0, the next in -1.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("robot-game-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a folder left by a killed run may already have this name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error code overload does not throw; an exception leaving a destructor would end the
    // program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testing_support
