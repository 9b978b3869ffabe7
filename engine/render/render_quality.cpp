/*
 * Decides how much a frame may cost and stores the player's choice. level() takes the name in the
 * desktop settings if it parses, else the device's default; profile() turns that level into
 * numbers and lets the settings override the render scale. choose() writes the setting that
 * level() reads back, so a choice holds from the next call.
 */
#include "engine/render/render_quality.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/core/desktop_settings.h"
#include "engine/core/engine.h"
#include "engine/core/platform.h"

namespace engine {

std::string_view quality_name(QualityLevel q) {
    switch (q) {
        case QualityLevel::low:
            return "low";
        case QualityLevel::medium:
            return "medium";
        case QualityLevel::high:
            return "high";
    }
    return "high";
}

std::optional<QualityLevel> parse_quality(std::string_view name) {
    for (QualityLevel q : {QualityLevel::low, QualityLevel::medium, QualityLevel::high})
        if (quality_name(q) == name) return q;
    return std::nullopt;
}

QualityProfile quality_profile(QualityLevel q) {
    switch (q) {
        case QualityLevel::low:
            // In field order: shadow size, per-pixel patterns, particle share, render scale. High
            // returns the struct's own defaults.
            return {0, false, 0.4f, 0.5f};
        case QualityLevel::medium:
            return {512, true, 0.7f, 0.75f};
        case QualityLevel::high:
            return {};
    }
    return {};
}

QualityLevel default_quality(const DeviceInfo& device) {
    return device.browser || device.software ? QualityLevel::medium : QualityLevel::high;
}

DeviceInfo describe_device(std::string_view gl_renderer) {
    std::string name(gl_renderer);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    DeviceInfo d;
    d.browser = platform::in_browser;
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software"})
        if (name.find(soft) != std::string::npos) d.software = true;
    return d;
}

QualityLevel RenderQuality::level() const {
    if (engine_)
        if (const auto* s = engine_->find_module<DesktopSettings>())
            if (auto q = parse_quality(s->values.quality)) return *q;
    return default_quality(device);
}

QualityProfile RenderQuality::profile() const {
    QualityProfile p = quality_profile(level());
    if (engine_)
        if (const auto* s = engine_->find_module<DesktopSettings>(); s && s->values.render_scale > 0)
            p.render_scale = std::clamp(s->values.render_scale, 0.25f, 1.0f);
    return p;
}

void RenderQuality::choose(QualityLevel q) {
    if (!engine_) return;
    DesktopSettings& s = engine_->module<DesktopSettings>();
    s.values.quality = std::string(quality_name(q));
    s.save();
}

void RenderQuality::cycle() {
    const QualityLevel q = level();
    // Adding 1 relies on the enum running from low to high without gaps.
    choose(q == QualityLevel::high ? QualityLevel::low : static_cast<QualityLevel>(static_cast<int>(q) + 1));
}

Vec2 scene_pixels(const Vec2& screen, float render_scale, float pixel_ratio) {
    // A 1200-pixel-wide screen at ratio 3 and scale 0.75 has a share of 0.25, so 300 pixels.
    // Ratios below 1 count as 1, and each side keeps at least one pixel.
    const float share = std::clamp(render_scale / std::max(1.0f, pixel_ratio), 0.0f, 1.0f);
    return {std::max(1.0f, std::round(screen.x * share)), std::max(1.0f, std::round(screen.y * share))};
}

float RenderQuality::particle_share(Engine& engine) {
    const RenderQuality* q = engine.find_module<RenderQuality>();
    return q && q->windowed ? q->profile().particle_share : 1.0f;
}

}  // namespace engine
