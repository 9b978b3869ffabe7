#include "app/driver/driver.h"

#include "engine/core/files.h"
#include "engine/core/json_read.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <tuple>

#include "ads/mediation/AdConfigurationCheck.h"
#include "app/bot/bot.h"
#include "app/driver/component_list.h"
#include "app/driver/scene_check.h"
#include "app/driver/script.h"
#include "app/driver/window_runner.h"
#include "engine/core/desktop_settings.h"
#include "engine/engine.h"
#include "platform/sdk/common/ad_sim.h"

namespace robot_game {

namespace {

struct Options {
    bool headless = false;
    std::string scene;
    int64_t frames = -1;
    double seconds = -1;
    std::string prefs;
    uint64_t seed = 1;
    // Read as text and checked here: the option parser wraps -1 and clamps huge numbers without a word.
    std::string frames_text, seconds_text, seed_text;
    std::string script;
    bool dump = false;
    std::string assets;
    std::string log_file;
    std::string check_ads;
    std::string ad_sim;
    std::string window_size;  // "WxH"
    bool fullscreen = false;
    std::string bot;
    std::string bot_style = "play";
    bool dump_full = false;
    std::string check_scene, check_prefab;
    bool strict = false;
};

// "1600x900" into its two numbers; false for anything else.
bool parse_window_size(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    try {
        size_t used = 0;
        width = std::stoi(text.substr(0, x), &used);
        if (used != x) return false;
        height = std::stoi(text.substr(x + 1), &used);
        if (used != text.size() - x - 1) return false;
    } catch (const std::exception&) {
        return false;
    }
    return width >= 320 && height >= 240 && width <= 16384 && height <= 16384;
}

bool have_display() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// The demo run the game plays by itself where there is no display.
std::filesystem::path demo_script(const std::string& assets) {
    return (assets.empty() ? engine::assets_dir() : std::filesystem::path(assets)) / "scripts" / "demo.json";
}

constexpr size_t kCaptureLines = 5000;

struct Progress {
    int32_t coins = 0, unlocked = 0;
};

Progress progress(engine::Prefs& prefs) {
    return {prefs.get_int("TotalEarnings"), prefs.get_int("UnlockedLevels")};
}

// A whole number from 0 to the type's maximum, digits only; "" or the reason it is not one.
template <typename T>
std::string read_count(const std::string& text, T& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text[0] == '-' || text[0] == '+' || ec == std::errc::invalid_argument ||
        end != text.data() + text.size())
        return "'" + text + "' is not a whole number of 0 or more";
    if (ec == std::errc::result_out_of_range)
        return text + " is out of range (at most " + std::to_string(std::numeric_limits<T>::max()) + ")";
    return "";
}

std::string read_seconds(const std::string& text, double& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return "'" + text + "' is not a number of seconds";
    // NaN compares false with every clock value, so the run would never reach it.
    if (!std::isfinite(value) || value < 0) return "'" + text + "' is not a finite number of 0 or more";
    return "";
}

struct SinkGuard {
    engine::LogSink* sink;
    explicit SinkGuard(engine::LogSink* s) : sink(s) { engine::Log::instance().add_sink(s); }
    ~SinkGuard() { engine::Log::instance().remove_sink(sink); }
};

}  // namespace

int run(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return run(args, std::cout, std::cerr);
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options opt;
    CLI::App cli{"robot-game: a 3D robot action game", "robot-game"};
    cli.add_flag("--headless", opt.headless,
                 "Run without a window, audio or GPU, with a fixed frame time; without --script, --frames, "
                 "--seconds or --scene it plays the demo run (or 10 seconds) and stops");
    cli.add_option("--scene", opt.scene, "Start in this scene instead of build index 0");
    auto* frames =
        cli.add_option("--frames", opt.frames_text, "Stop after this many frames")->type_name("UINT");
    cli.add_option("--seconds", opt.seconds_text,
                   "Stop after this many seconds of real (headless: simulated) time")
        ->type_name("FLOAT")
        ->excludes(frames);
    cli.add_option("--prefs", opt.prefs, "Preferences file (default: the user's data folder)");
    cli.add_option("--seed", opt.seed_text,
                   "Seed of the random source, 0 to 18446744073709551615 (default 1)")
        ->type_name("UINT");
    cli.add_option("--script", opt.script, "Run the timed steps of this JSON script")
        ->check(CLI::ExistingFile);
    cli.add_flag("--dump", opt.dump, "Print the scene, clocks, preferences and objects as JSON at exit");
    cli.add_flag(
        "--dump-full", opt.dump_full,
        "Like --dump, with each object's world position, rotation and scale and its components' fields");
    std::string list_type;
    auto* list =
        cli.add_option("--list-components", list_type,
                       "Print every component type (or the one named) with its fields and methods, and exit")
            ->expected(0, 1);
    cli.add_option("--check-scene", opt.check_scene,
                   "Check a scene (name or file): print every problem, errors first, and exit");
    cli.add_option("--check-prefab", opt.check_prefab,
                   "Check a prefab (name or file): print every problem, errors first, and exit");
    cli.add_flag("--strict", opt.strict, "With --check-scene or --check-prefab: warnings fail the check too");
    cli.add_option("--assets", opt.assets, "Assets folder (default: the game's own)")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--log", opt.log_file, "Log file (default: the user's state folder)");
    cli.add_option("--check-ads", opt.check_ads,
                   "Check an ad-configuration file, print its problems and exit");
    cli.add_option("--ad-sim", opt.ad_sim,
                   "Ad network simulation settings (default: assets/resources/ad_sim.json)")
        ->check(CLI::ExistingFile);
    cli.add_option("--window", opt.window_size, "Window size WxH for this run (default: the saved one)");
    cli.add_flag("--fullscreen", opt.fullscreen, "Open the window fullscreen for this run");

    cli.add_option("--bot", opt.bot, "Let the bot play these levels (0, 0-9, 2,5) headless and report each");
    cli.add_option("--bot-style", opt.bot_style,
                   "How the bot plays: play, or idle (stands still, never fires)")
        ->check(CLI::IsMember({"play", "idle"}));

    std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    std::reverse(rest.begin(), rest.end());
    try {
        cli.parse(rest);
    } catch (const CLI::CallForHelp&) {
        out << cli.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "robot-game: " << e.what() << "\n";
        return 2;
    }
    for (const auto& [name, text, problem] :
         {std::tuple{"--frames", &opt.frames_text, read_count(opt.frames_text, opt.frames)},
          std::tuple{"--seconds", &opt.seconds_text, read_seconds(opt.seconds_text, opt.seconds)},
          std::tuple{"--seed", &opt.seed_text, read_count(opt.seed_text, opt.seed)}}) {
        if (!text->empty() && !problem.empty()) {
            err << "robot-game: " << name << ": " << problem << "\n";
            return 2;
        }
    }
    if (list->count() > 0 || !opt.check_scene.empty() || !opt.check_prefab.empty()) {
        engine::EngineConfig config;
        config.headless = true;
        if (!opt.assets.empty()) config.assets_dir = opt.assets;
        if (list->count() > 0) {
            engine::Engine engine(config);  // some types' defaults come from the running engine
            return list_components(list_type, out, err);
        }
        CheckOptions check;
        check.target = opt.check_scene.empty() ? opt.check_prefab : opt.check_scene;
        check.prefab = opt.check_scene.empty();
        check.strict = opt.strict;
        check.assets = opt.assets;
        return check_file(check, out, err);
    }
    if (!opt.check_ads.empty()) {
        // The menu and the levels ask for screens 0 and 1.
        return Quillon::RunAdConfigurationCheck(opt.check_ads, out, {opt.assets, 2});
    }

    if (!opt.bot.empty()) {
        std::string error;
        const std::vector<int> levels = parse_levels(opt.bot, error);
        if (!error.empty()) {
            err << "robot-game: " << error << "\n";
            return 2;
        }
        // The bot's report is the output; the game's log goes to the log file only.
        engine::FileSink bot_log(opt.log_file.empty() ? engine::default_log_path().string() : opt.log_file);
        SinkGuard bot_log_guard(&bot_log);
        engine::EngineConfig config;
        if (!opt.assets.empty()) config.assets_dir = opt.assets;
        return run_bot(levels, opt.bot_style == "idle" ? BotStyle::idle : BotStyle::play, opt.seed, config,
                       out, err);
    }

    engine::TerminalSink terminal;
    SinkGuard terminal_guard(&terminal);
    engine::FileSink file_sink(opt.log_file.empty() ? engine::default_log_path().string() : opt.log_file);
    SinkGuard file_guard(&file_sink);
    // What "expect_log" steps look through: the latest lines only, or a long run's memory would grow
    // with every line it logs.
    engine::CaptureSink capture(kCaptureLines);
    SinkGuard capture_guard(&capture);

    int window_width = 0, window_height = 0;
    if (!opt.window_size.empty() && !parse_window_size(opt.window_size, window_width, window_height)) {
        err << "robot-game: --window: '" << opt.window_size
            << "' is not a window size such as 1280x720 (320x240 up to 16384x16384)\n";
        return 2;
    }

    bool headless = opt.headless;
    if (!headless && (!have_display() || !window_runner())) {
        headless = true;
        engine::log_message(have_display() ? "this build has no window; running headless"
                                           : "no display found; running headless");
    }

    // Headless and without limits, the game plays its demo run when it has one: a run that nothing
    // stops would never end.
    std::string script_path = opt.script;
    const bool demo = headless && opt.script.empty() && opt.frames < 0 && opt.seconds < 0 &&
                      opt.scene.empty() && std::filesystem::exists(demo_script(opt.assets));
    if (demo) script_path = demo_script(opt.assets).string();

    Script script;
    script.set_log(&capture);
    bool have_script = false;
    if (!script_path.empty()) {
        std::string parse_error;
        const auto text = engine::read_file(script_path, engine::file_limit::script, parse_error);
        if (!text) {
            err << "robot-game: " << script_path << ": cannot read the script: it " << parse_error << "\n";
            return 2;
        }
        const auto doc = engine::parse_json(*text, parse_error);
        if (!doc) {
            err << "robot-game: " << script_path << ": " << parse_error << "\n";
            return 2;
        }
        const std::string error = script.parse(*doc);
        if (!error.empty()) {
            err << "robot-game: " << script_path << ": " << error << "\n";
            return 2;
        }
        have_script = true;
    }

    engine::EngineConfig config;
    config.headless = headless;
    config.seed = opt.seed;
    config.prefs_path = opt.prefs.empty() ? engine::default_prefs_path() : std::filesystem::path(opt.prefs);
    // The demo starts from a first run and must not spend the player's own saves: in memory, unless a
    // file is named.
    if (demo && opt.prefs.empty()) config.prefs_path.clear();
    if (!opt.assets.empty()) config.assets_dir = opt.assets;
    engine::Engine engine(config);
    if (!engine.prefs().load_error().empty()) {
        err << "robot-game: " << engine.prefs().load_error() << "\n";
        return 1;
    }
    // Before the first scene: its ads are requested as it loads. A broken file is logged and the
    // defaults are used.
    if (!opt.ad_sim.empty()) engine.module<ad_sim::AdSim>().load_settings(opt.ad_sim);
    if (!headless) {
        // The window's own settings, apart from the saves; the command line overrides them for one run.
        auto& desktop = engine.module<engine::DesktopSettings>();
        desktop.load(engine::DesktopSettings::default_path());
        if (window_width > 0) {
            desktop.values.width = window_width;
            desktop.values.height = window_height;
            desktop.values.x = desktop.values.y = engine::DesktopValues::kCentred;
            desktop.values.fullscreen = false;
            desktop.window_overridden = true;
        }
        if (opt.fullscreen) {
            desktop.values.fullscreen = true;
            desktop.window_overridden = true;
        }
    }

    std::string scene = opt.scene;
    if (scene.empty()) {
        if (engine.build_scenes().empty()) {
            err << "robot-game: the build index lists no scenes ("
                << (engine::assets_dir() / "scenes/build.json").string() << ")\n";
            return 1;
        }
        scene = engine.build_scenes().front();
    }
    if (engine.build_index_of(scene) < 0) {
        err << "robot-game: " << engine.unknown_scene_message(scene) << "\n";
        return 1;
    }
    if (const std::string error = engine.load_scene_now(scene); !error.empty()) {
        err << "robot-game: " << error << "\n";
        return 1;
    }

    // Without limits or a demo, a headless run plays a short stretch and stops.
    const Progress before = progress(engine.prefs());
    double seconds = opt.seconds;
    if (headless && opt.frames < 0 && seconds < 0 && !have_script) seconds = 10;

    std::string failure;
    auto keep_going = [&]() {
        if (!failure.empty() || engine.app().quit_requested()) return false;
        if (opt.frames >= 0 && engine.clock().frame >= opt.frames) return false;
        if (seconds >= 0 && engine.clock().unscaled_time + 1e-9 >= seconds) return false;
        return true;
    };
    auto after_frame = [&]() {
        if (have_script) failure = script.run_due(engine, out);
    };
    if (have_script) failure = script.run_due(engine, out);
    if (headless) {
        while (keep_going()) {
            engine.step();
            after_frame();
            if (have_script && script.finished() && opt.frames < 0 && seconds < 0) break;
        }
    } else {
        window_runner()(engine, keep_going, after_frame);
    }

    if (opt.dump || opt.dump_full) out << engine.dump_state(opt.dump_full).dump(2) << "\n";
    if (demo) {
        // Beside a dump, stdout holds the one JSON document.
        std::ostream& report = opt.dump || opt.dump_full ? err : out;
        const Progress after = progress(engine.prefs());
        // Completed is what the save says: coins paid and the next level open.
        const bool completed = after.coins > before.coins && after.unlocked > before.unlocked;
        if (failure.empty() && !completed)
            failure = "level " + std::to_string(engine.prefs().get_int("Level")) +
                      " was not completed (coins " + std::to_string(before.coins) + " -> " +
                      std::to_string(after.coins) + ", unlocked levels " + std::to_string(before.unlocked) +
                      " -> " + std::to_string(after.unlocked) + ")";
        if (failure.empty())
            report << "demo: level " << engine.prefs().get_int("Level") << " completed, coins "
                   << before.coins << " -> " << after.coins << ", unlocked levels " << before.unlocked
                   << " -> " << after.unlocked << "\n";
        else
            report << "demo: failed: " << failure << "\n";
    }
    if (!failure.empty()) {
        err << "robot-game: " << failure << "\n";
        return 1;
    }
    return 0;
}

}  // namespace robot_game
