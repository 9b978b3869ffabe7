#include "menu_world.h"

#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "gameplay/GameManager_1.h"

namespace menu_test {

void reset_audio_holder() {
    GameManager_1::Music_value = 0.0f;
    GameManager_1::Sound_value = 0.0f;
    GameManager_1::is_player_sound = true;
    GameManager_1::is_level = false;
}

void MenuTest::SetUp() {
    reset_audio_holder();
    install_fake_ads();
    world = std::make_unique<testing_support::World>();
}

void MenuTest::TearDown() {
    world.reset();
    remove_fake_ads();
    reset_audio_holder();
}

// Unlike SetUp, this leaves the audio statics as the earlier world left them.
void MenuTest::new_world(testing_support::WorldOptions options) {
    world.reset();
    install_fake_ads();
    world = std::make_unique<testing_support::World>(options);
}

void MenuTest::open(const std::string& scene) {
    // A failed assertion leaves only this helper; the calling test carries on with its next line.
    ASSERT_EQ(world->load_scene(scene), "");
    world->step();
}

void MenuTest::open_fixture(const std::string& fixture) {
    ASSERT_EQ(world->load_fixture(fixture), "");
    world->step();
}

engine::SceneObject& MenuTest::object(std::string_view path) const {
    engine::SceneObject* found = nullptr;
    world->engine().visit_objects([&](engine::SceneObject& o) {
        if (o.path() == path) found = &o;
        // False ends the walk at the first match, so of two objects with the same path the earlier
        // one counts.
        return found == nullptr;
    });
    if (!found) throw std::runtime_error("no object " + std::string(path));
    return *found;
}

bool MenuTest::active(std::string_view path) const {
    return object(path).active_in_hierarchy();
}

std::string MenuTest::text(std::string_view path) const {
    return component<engine::Text>(path).text;
}

bool MenuTest::usable(std::string_view path) const {
    return component<engine::Button>(path).interactable;
}

void MenuTest::click(std::string_view path) {
    component<engine::Button>(path).click();
}

int MenuTest::one_shots(std::string_view path) const {
    int n = 0;
    for (const auto& e : engine::AudioRecorder::of(world->engine()).events())
        if (e.kind == engine::AudioEvent::Kind::one_shot && e.source == path) ++n;
    return n;
}

std::shared_ptr<engine::Sprite> MenuTest::sprite(const std::string& asset) const {
    auto s = engine::load_asset<engine::Sprite>(asset);
    if (!s) throw std::runtime_error(s.message());
    return *s;
}

}  // namespace menu_test
