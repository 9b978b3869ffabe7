/*
 * Turns a JSON settings file into checked values, fits the window to the displays present, and
 * writes the values back. load() comes first: it records where save() may write, or the reason it
 * may not, and keeps a copy of what it read. save() draws on that copy when the window was
 * overridden for one run. fit_to() corrects the window's values in memory without touching the
 * copy. Bad input never stops a load: the key concerned falls back, and each warning is both
 * logged and returned.
 */
#include "engine/core/desktop_settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "engine/core/files.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Limits for width and height in pixels. Four times the upper one also bounds x and y, so a
// position read from the file lies within -65536..65536 and cannot equal kCentred, which is
// INT_MIN.
constexpr int kMinSize = 320;
constexpr int kMaxSize = 16384;
constexpr float kMinRenderScale = 0.25f;  // below it the scene is a blur

// Reads one key; a value of the wrong kind or out of range leaves `out` as it is, with a warning.
template <class T>
void read_key(const json& doc, const char* key, T& out, T low, T high, const std::string& file,
              std::vector<std::string>& warnings) {
    // An absent key is normal and gives no warning; `out` keeps what it held.
    if (!doc.contains(key)) return;
    const json& v = doc[key];
    bool ok = false;
    T got{};
    // The kind is tested before get(), which throws on a mismatch such as a string. For a bool,
    // `low` and `high` play no part.
    if constexpr (std::is_same_v<T, bool>) {
        ok = v.is_boolean();
        if (ok) got = v.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        // Only a JSON integer passes: 1280 is taken, 1280.0 is refused. The range is checked in 64
        // bits, before the cast could cut a large number down to one that looks valid.
        ok = v.is_number_integer() && v.get<int64_t>() >= low && v.get<int64_t>() <= high;
        if (ok) got = static_cast<T>(v.get<int64_t>());
    } else {
        ok = v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= low &&
             v.get<double>() <= high;
        if (ok) got = static_cast<T>(v.get<double>());
    }
    if (ok) {
        out = got;
        return;
    }
    warnings.push_back(file + ": \"" + key + "\" is " + v.dump() +
                       ", which cannot be used; keeping the default");
}

}  // namespace

std::filesystem::path DesktopSettings::default_path() {
    return user_config_dir() / "settings.json";
}

std::vector<std::string> DesktopSettings::load(const std::filesystem::path& path) {
    path_ = path;
    // A reason left from an earlier load() would otherwise block save() for the new path.
    unusable_.clear();
    std::vector<std::string> warnings;
    const std::string file = path.string();
    // A link is followed, so saving writes its target; a pipe or a device is never read or written,
    // as reading one could wait for ever or without end, and replacing it would destroy it.
    const Result<std::filesystem::path> followed = follow_links(path);
    // When the link cannot be followed, `target_` is only a placeholder, since `unusable_` then
    // keeps save() from writing.
    target_ = followed.value_or(path);
    if (!followed) {
        unusable_ = followed.message();
    } else if (const std::string kind = kind_of_special_file(target_); !kind.empty()) {
        unusable_ = "it is " + kind + ", not a settings file";
    }
    if (!unusable_.empty()) {
        warnings.push_back(file + ": " + unusable_ + "; using the default settings, which are not saved");
        for (const auto& w : warnings) log_warning(w);
        return warnings;
    }
    std::error_code ec;
    // No file yet is not an error. `path_` and `target_` are already set, so a later save() can
    // create it.
    if (!std::filesystem::exists(target_, ec)) return warnings;
    const Result<std::string> text = read_file(target_, file_limit::settings);
    const Result<json> parsed =
        text ? parse_json_file(*text, file)
             : Result<json>(Error(file + ": cannot read the file: it " + text.message()));
    // A failed parse leaves `doc` null; the branches below then report the parser's message rather
    // than the one about a missing object.
    const json doc = parsed ? *parsed : json();
    if (!parsed) {
        warnings.push_back(parsed.message() + "; using the default settings");
    } else if (!doc.is_object()) {
        warnings.push_back(file + ": not a settings file (a JSON object); using the default settings");
    } else {
        DesktopValues& v = values;
        read_key(doc, "width", v.width, kMinSize, kMaxSize, file, warnings);
        read_key(doc, "height", v.height, kMinSize, kMaxSize, file, warnings);
        read_key(doc, "x", v.x, -kMaxSize * 4, kMaxSize * 4, file, warnings);
        read_key(doc, "y", v.y, -kMaxSize * 4, kMaxSize * 4, file, warnings);
        read_key(doc, "display", v.display, 0, 63, file, warnings);
        read_key(doc, "fullscreen", v.fullscreen, false, true, file, warnings);
        read_key(doc, "vsync", v.vsync, false, true, file, warnings);
        read_key(doc, "frame_rate_cap", v.frame_rate_cap, 0, 1000, file, warnings);
        read_key(doc, "master_volume", v.master_volume, 0.0f, 1.0f, file, warnings);
        read_key(doc, "music_volume", v.music_volume, 0.0f, 1.0f, file, warnings);
        read_key(doc, "effects_volume", v.effects_volume, 0.0f, 1.0f, file, warnings);
        read_key(doc, "render_scale", v.render_scale, 0.0f, 1.0f, file, warnings);
        // read_key admits 0..1 because 0 means "left to the quality", so the gap between 0 and the
        // minimum is closed here: 0.1 becomes 0, while 0.25 stays.
        if (v.render_scale > 0 && v.render_scale < kMinRenderScale) {
            warnings.push_back(file + ": \"render_scale\" " + json(v.render_scale).dump() + " is below " +
                               json(kMinRenderScale).dump() + "; the quality's own scale is used");
            v.render_scale = 0;
        }
        if (doc.contains("quality")) {
            const json& q = doc["quality"];
            if (q.is_string() && (q == "low" || q == "medium" || q == "high"))
                v.quality = q.get<std::string>();
            else
                warnings.push_back(file + ": \"quality\" is " + q.dump() +
                                   ", not \"low\", \"medium\" or \"high\"; the device decides");
        }
        // The same kind of gap: 0 means no cap, 10 is turned into 0, and 15 is kept.
        if (v.frame_rate_cap > 0 && v.frame_rate_cap < 15) {
            warnings.push_back(file + ": \"frame_rate_cap\" " + std::to_string(v.frame_rate_cap) +
                               " is below 15 frames a second; no cap");
            v.frame_rate_cap = 0;
        }
    }
    // The values as read and corrected, which save() puts back for an overridden window.
    loaded_ = values;
    for (const auto& w : warnings) log_warning(w);
    return warnings;
}

bool DesktopSettings::save() {
    if (path_.empty() || !unusable_.empty()) return false;
    DesktopValues v = values;
    // With 1280x720 in the file and 800x600 chosen for this run, 1280x720 is written again. Only
    // the copy `v` changes, so the running window's values stay as they are.
    if (window_overridden) {
        v.width = loaded_.width;
        v.height = loaded_.height;
        v.x = loaded_.x;
        v.y = loaded_.y;
        v.display = loaded_.display;
        v.fullscreen = loaded_.fullscreen;
    }
    // Hides the member of the same name, so everything written below comes from the adjusted copy.
    const DesktopValues& values = v;
    json doc = {{"width", values.width},
                {"height", values.height},
                {"display", values.display},
                {"fullscreen", values.fullscreen},
                {"vsync", values.vsync},
                {"frame_rate_cap", values.frame_rate_cap},
                {"master_volume", values.master_volume},
                {"music_volume", values.music_volume},
                {"effects_volume", values.effects_volume}};
    // These four keys are left out while unset. An empty quality or a kCentred position would be
    // refused with a warning at the next load.
    if (!values.quality.empty()) doc["quality"] = values.quality;
    if (values.render_scale > 0) doc["render_scale"] = values.render_scale;
    if (values.x != DesktopValues::kCentred) doc["x"] = values.x;
    if (values.y != DesktopValues::kCentred) doc["y"] = values.y;
    std::error_code ec;
    // A failure here is not checked, because opening the temporary file then fails and is caught
    // at the flush.
    std::filesystem::create_directories(target_.parent_path(), ec);
    // The temporary file sits beside the target, so the rename stays within one folder and the old
    // settings remain whole until the new ones are fully written.
    const std::filesystem::path temp = target_.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << doc.dump(2) << '\n';
        // Also catches a file that could not be opened, as the stream's error state persists. The
        // block's end closes the stream before the rename.
        if (!out.flush()) {
            log_warning("could not save the settings to " + path_.string());
            return false;
        }
    }
    std::filesystem::rename(temp, target_, ec);
    if (ec) {
        log_warning("could not save the settings to " + path_.string() + ": " + ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    file_saved(target_);
    return true;
}

std::vector<std::string> DesktopSettings::fit_to(const std::vector<DisplayArea>& displays) {
    std::vector<std::string> warnings;
    if (displays.empty()) return warnings;
    DesktopValues& v = values;
    // Settled first, as the display number is used as an index further down. The position is
    // dropped too, since it was meant for the display that is gone.
    if (v.display < 0 || static_cast<size_t>(v.display) >= displays.size()) {
        warnings.push_back("display " + std::to_string(v.display) +
                           " is gone; the window opens on display 0");
        v.display = 0;
        v.x = v.y = DesktopValues::kCentred;
    }
    // Width and height must both fit on the same display, though it need not be the chosen one.
    const bool fits_some = std::any_of(displays.begin(), displays.end(), [&](const DisplayArea& d) {
        return v.width <= d.width && v.height <= d.height;
    });
    if (!fits_some) {
        warnings.push_back("a " + std::to_string(v.width) + "x" + std::to_string(v.height) +
                           " window is larger than every display; using the default size");
        // The default is cut to the chosen display: on one of 1024x768, 1280x720 becomes 1024x720.
        const DesktopValues defaults;
        const DisplayArea& d = displays[static_cast<size_t>(v.display)];
        v.width = std::min(defaults.width, d.width);
        v.height = std::min(defaults.height, d.height);
        v.x = v.y = DesktopValues::kCentred;
    }
    if (v.x != DesktopValues::kCentred && v.y != DesktopValues::kCentred) {
        // Some of the title bar must stay on a display, or the player cannot drag the window back.
        const bool reachable = std::any_of(displays.begin(), displays.end(), [&](const DisplayArea& d) {
            // On a 1920x1080 display at 0,0, a window 1280 wide passes with x from -1239 to 1879
            // and y from 0 to 1039.
            return v.x + v.width > d.x + 40 && v.x < d.x + d.width - 40 && v.y >= d.y &&
                   v.y < d.y + d.height - 40;
        });
        if (!reachable) {
            warnings.push_back("the window's place " + std::to_string(v.x) + "," + std::to_string(v.y) +
                               " is off every display; centring it");
            v.x = v.y = DesktopValues::kCentred;
        }
    }
    for (const auto& w : warnings) log_warning(w);
    return warnings;
}

void DesktopSettings::set_fullscreen(bool on) {
    // The value is stored even when no window has set the callback, so it is still there to be
    // saved.
    values.fullscreen = on;
    if (apply_fullscreen) apply_fullscreen(on);
}

void DesktopSettings::set_volume(float DesktopValues::*which, float v) {
    // An infinite value gives 0 like NaN does, not the nearer end of the range; 1.5 gives 1.
    values.*which = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

}  // namespace engine
