#pragma once
// What a desktop player sets once and expects to find again: the window's size, place, display,
// fullscreen and vsync, a frame-rate cap, the render quality, and the master, music and effects volumes. They
// live in a settings file of their own in the user's config folder, apart from the game's saves; headless
// runs keep them in memory only.
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/module.h"

namespace engine {

struct DesktopValues {
    static constexpr int kCentred = INT_MIN;  // x or y not given: centred on the display
    int width = 1280;
    int height = 720;
    int x = kCentred;
    int y = kCentred;
    int display = 0;
    bool fullscreen = false;
    bool vsync = true;
    int frame_rate_cap = 0;  // frames per second; 0 means no cap
    float master_volume = 1.0f;
    float music_volume = 1.0f;
    float effects_volume = 1.0f;
    // The render quality, "low", "medium" or "high"; empty until chosen, when the device decides.
    std::string quality;
    // The share of the window's width and height the scene is drawn at; 0 leaves it to the quality.
    float render_scale = 0;
    bool operator==(const DesktopValues&) const = default;
};

// A display's usable area in screen coordinates.
struct DisplayArea {
    int x = 0, y = 0, width = 0, height = 0;
};

class DesktopSettings : public EngineModule {
  public:
    DesktopSettings() = default;
    explicit DesktopSettings(class Engine&) {}

    static std::filesystem::path default_path();  // user_config_dir()/settings.json

    // Reads the file; a missing file keeps the defaults quietly. A damaged file or a bad value keeps
    // the default of what could not be read, with one warning each (returned and logged). The path
    // is where save() writes from then on; a symbolic link there is followed and its target written.
    // A pipe or a device is neither read nor ever written: the defaults are used, with a warning.
    std::vector<std::string> load(const std::filesystem::path& path);
    // Writes the values (temporary file, then rename). Nothing happens without a path.
    bool save();
    const std::filesystem::path& path() const { return path_; }

    // Checks the window's values against the displays there are now: a display that is gone is the
    // first one, a size larger than every display is the default size, a place off every display is
    // centred. Returns one warning per change.
    std::vector<std::string> fit_to(const std::vector<DisplayArea>& displays);

    DesktopValues values;
    // Set when the command line chose the window's size or fullscreen for one run: save() then keeps
    // the window's values that the file had.
    bool window_overridden = false;

    // Set by the window: switches borderless fullscreen on or off at once.
    std::function<void(bool)> apply_fullscreen;
    void set_fullscreen(bool on);
    void toggle_fullscreen() { set_fullscreen(!values.fullscreen); }

    // Volumes are clamped to 0..1; NaN reads as 0.
    void set_volume(float DesktopValues::*which, float v);

  private:
    std::filesystem::path path_;
    std::filesystem::path target_;  // path_ with its links followed
    std::string unusable_;          // why nothing is read or saved at path_, if so
    DesktopValues loaded_;
};

}  // namespace engine
