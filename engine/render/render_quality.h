#pragma once
// Render quality: what a frame spends its pixels on. High is the full look; medium and low give up
// shadow detail, per-pixel fog and patterns, particles and resolution, for the cheap phones and
// software drivers where every shaded pixel counts. Kept in the desktop settings ("quality",
// "render_scale"); until the player picks one, the device decides (see default_quality()).
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/module.h"

namespace engine {

class Engine;

enum class QualityLevel { low, medium, high };

std::string_view quality_name(QualityLevel q);
std::optional<QualityLevel> parse_quality(std::string_view name);

// What a level changes.
struct QualityProfile {
    int shadow_size = 1024;          // texels a side of the sun's shadow map; 0: no shadows
    bool per_pixel_patterns = true;  // surface patterns per pixel, else their average tone per vertex
    float particle_share = 1;        // of the particles an effect emits
    float render_scale = 1;          // of the window's width and height the scene is drawn at
};

QualityProfile quality_profile(QualityLevel q);

// What the device tells about itself when the drawing context opens.
struct DeviceInfo {
    bool browser = false;
    bool software = false;  // a software rasteriser draws every pixel on the CPU
};

// The level a device starts at before the player chooses: the browser (phones first) and software
// drivers at medium, a desktop GPU at high.
QualityLevel default_quality(const DeviceInfo& device);

// The device's answer for the current GL context, from its renderer's name.
DeviceInfo describe_device(std::string_view gl_renderer);

// The level in force, with the render scale the settings ask for. Made by the window; a headless run
// has none, and everything reads as high.
class RenderQuality : public EngineModule {
  public:
    RenderQuality() = default;
    explicit RenderQuality(Engine& engine) : engine_(&engine) {}

    // The settings' level, else the device's default.
    QualityLevel level() const;
    QualityProfile profile() const;
    // Stores the player's choice in the desktop settings and saves them.
    void choose(QualityLevel q);
    // The next level up, wrapping from high to low: the settings screen's button.
    void cycle();

    DeviceInfo device;
    bool windowed = false;  // set while a window's renderer draws with it

    // The share of particles to emit in this engine: 1 without a window.
    static float particle_share(Engine& engine);

  private:
    Engine* engine_ = nullptr;
};

// The scene's pixels on a screen of `screen` pixels, `pixel_ratio` of them a CSS pixel: the render
// scale counts in CSS pixels, so a dense phone screen draws the scene at the size a screen of one pixel
// per CSS pixel would (and the UI alone uses the density); never more than the screen has.
Vec2 scene_pixels(const Vec2& screen, float render_scale, float pixel_ratio);

}  // namespace engine
