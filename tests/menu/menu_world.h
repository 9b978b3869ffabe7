#pragma once
// The menu tests' world: a headless engine with the stand-in ads, the shared audio values reset, and
// short-hands for what the tests look at.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio.h"
#include "engine/ui/ui.h"
#include "fake_ads.h"
#include "support/world.h"

namespace menu_test {

// The audio holder's statics outlive a world; every test starts from the program's start values.
void reset_audio_holder();

class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Replaces the world, e.g. with file-backed preferences; the old one is shut down first.
    void new_world(testing_support::WorldOptions options = {});

    // Loads a scene of the build index (or a fixture) and runs its first frame, so every start step has run.
    void open(const std::string& scene);
    void open_fixture(const std::string& fixture);

    bool active(std::string_view path) const;
    std::string text(std::string_view path) const;
    bool usable(std::string_view path) const;  // the button's usable flag
    // Clicks the button at `path`, as the pointer would (an unusable button ignores it).
    void click(std::string_view path);
    engine::SceneObject& object(std::string_view path) const;
    template <class T>
    T& component(std::string_view path) const {
        T* c = object(path).get_component<T>();
        if (!c) throw std::runtime_error("no such component on " + std::string(path));
        return *c;
    }
    // One-shots played on the source at `path` so far.
    int one_shots(std::string_view path) const;
    std::shared_ptr<engine::Sprite> sprite(const std::string& asset) const;

    std::unique_ptr<testing_support::World> world;
};

}  // namespace menu_test
