#pragma once
// Runs scenes headless frame by frame: fixed frame time, a seed, in-memory preferences, a log capture.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace engine {
class Button;
}

namespace testing_support {

struct WorldOptions {
    uint64_t seed = 1;
    double frame_time = 1.0 / 60.0;
    std::filesystem::path prefs_path;  // empty: in memory
    std::filesystem::path assets_dir;  // empty: the game's assets
    // Opens the audio device (the driver SDL_AUDIODRIVER names) as a window would; frames stay fixed.
    bool audio_device = false;
};

class World {
  public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    engine::Engine& engine() { return *engine_; }
    engine::CaptureSink& log() { return capture_; }
    engine::Prefs& prefs() { return engine_->prefs(); }

    engine::SceneObject& create(std::string name, engine::SceneObject* parent = nullptr);
    // A new object carrying one component of type T.
    template <class T, class... Args>
    T& add(std::string name, Args&&... args) {
        return create(std::move(name)).add_component<T>(std::forward<Args>(args)...);
    }

    void step(int frames = 1);
    void step_seconds(double seconds);

    // tests/fixtures/NAME.json; returns the loader's error, or "".
    std::string load_fixture(const std::string& name);
    // A prefab asset built from JSON text; the running test fails when it does not load.
    engine::Ref<engine::SceneObject> prefab_text(const std::string& name, const std::string& text);
    // A scene of the build index; returns the error, or "".
    std::string load_scene(const std::string& name);
    engine::SceneObject* find(std::string_view path) const { return engine_->find(path); }
    // Every object of that name, in the order the engine visits them.
    std::vector<engine::SceneObject*> named(std::string_view name) const;
    int count_named(std::string_view name) const { return static_cast<int>(named(name).size()); }
    // The button at `path`; the running test fails, and null comes back, when there is none.
    engine::Button* button(std::string_view path);
    // Presses the button at `path` as the pointer would (a locked button ignores it), then runs
    // `seconds` of frames; the running test fails when there is no such button.
    void click(std::string_view path, double seconds = 0);
    // The same for a button the test means to be usable: the running test fails when it is locked.
    void click_usable(std::string_view path, double seconds = 0);

    static std::filesystem::path fixture_path(const std::string& name);

  private:
    engine::CaptureSink capture_;
    std::unique_ptr<engine::Engine> engine_;
};

// Every log line written while it lives, apart from any World's own capture.
struct ScopedCapture {
    engine::CaptureSink sink;
    ScopedCapture() { engine::Log::instance().add_sink(&sink); }
    ~ScopedCapture() { engine::Log::instance().remove_sink(&sink); }
    ScopedCapture(const ScopedCapture&) = delete;
    ScopedCapture& operator=(const ScopedCapture&) = delete;
    // The texts of one severity, in order.
    std::vector<std::string> of(engine::Severity severity) const {
        std::vector<std::string> out;
        for (const auto& e : sink.entries)
            if (e.severity == severity) out.push_back(e.text);
        return out;
    }
};

// A fresh folder under the temp directory, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace testing_support
