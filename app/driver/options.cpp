/*
 * Turns command-line arguments into an Options value, or into an exit status when the run should
 * end at once. The parser library fills most fields directly, while the numeric options first land
 * in text that is converted after the parse. The window size stays text in the result; its own
 * parser is a separate call.
 */
#include "app/driver/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <tuple>

#include "engine/core/compat.h"

namespace robot_game {

namespace {

// A whole number from 0 to the type's maximum, digits only; "" or the reason it is not one.
template <typename T>
std::string read_count(const std::string& text, T& value) {
    const auto [end, ec] = engine::from_chars(text.data(), text.data() + text.size(), value);
    // Form is judged before range, so only text read to its end can be called out of range: "12x"
    // stops at the x and is not a whole number, while twenty nines for --frames give the range
    // message with 9223372036854775807. The test for '-' matters for a signed type, which could
    // otherwise read a negative number.
    if (text.empty() || text[0] == '-' || text[0] == '+' || ec == std::errc::invalid_argument ||
        end != text.data() + text.size())
        return "'" + text + "' is not a whole number of 0 or more";
    if (ec == std::errc::result_out_of_range)
        return text + " is out of range (at most " + std::to_string(std::numeric_limits<T>::max()) + ")";
    return "";
}

std::string read_seconds(const std::string& text, double& value) {
    const auto [end, ec] = engine::from_chars(text.data(), text.data() + text.size(), value);
    // A partial read such as "5s" is refused, and so is a number too large for a double.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return "'" + text + "' is not a number of seconds";
    // NaN compares false with every clock value, so the run would never reach it.
    if (!std::isfinite(value) || value < 0) return "'" + text + "' is not a finite number of 0 or more";
    return "";
}

// Read as text and checked here: the option parser wraps -1 and clamps huge numbers without a word.
struct NumberTexts {
    // Empty stands for an option that was not given.
    std::string frames, seconds, seed;
};

// The parser keeps references to these fields and writes them during the parse, so both structures
// must outlive it and stay in place.
void add_run_options(CLI::App& cli, Options& opt, NumberTexts& numbers) {
    cli.add_flag("--headless", opt.headless,
                 "Run without a window, audio or GPU, with a fixed frame time; without --script, --frames, "
                 "--seconds or --scene it plays the demo run (or 10 seconds) and stops");
    cli.add_option("--scene", opt.scene, "Start in this scene instead of build index 0");
    // Kept in a variable so that --seconds can exclude it. The type name is set by hand because
    // the target is a string and the help would show it as text.
    auto* frames =
        cli.add_option("--frames", numbers.frames, "Stop after this many frames")->type_name("UINT");
    cli.add_option("--seconds", numbers.seconds,
                   "Stop after this many seconds of real (headless: simulated) time")
        ->type_name("FLOAT")
        ->excludes(frames);
    cli.add_option("--prefs", opt.prefs, "Preferences file (default: the user's data folder)");
    cli.add_flag("--own-saves", opt.own_saves,
                 "The demo run plays on the player's saves (the default preferences file) instead of a "
                 "fresh save in memory");
    cli.add_option("--seed", numbers.seed, "Seed of the random source, 0 to 18446744073709551615 (default 1)")
        ->type_name("UINT");
    cli.add_option("--script", opt.script, "Run the timed steps of this JSON script")
        ->check(CLI::ExistingFile);
    cli.add_flag("--dump", opt.dump, "Print the scene, clocks, preferences and objects as JSON at exit");
    cli.add_flag(
        "--dump-full", opt.dump_full,
        "Like --dump, with each object's world position, rotation and scale and its components' fields");
}

void add_tool_options(CLI::App& cli, Options& opt, CLI::Option*& list) {
    // The value is optional, so the bare flag and an absent option both leave list_type empty; the
    // option is handed back for the caller to count its uses.
    list =
        cli.add_option("--list-components", opt.list_type,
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
    cli.add_option("--bake-nav", opt.bake_nav,
                   "Bake the shipped levels' nav meshes into this folder (a build step) and exit");
    cli.add_option("--ad-sim", opt.ad_sim,
                   "Ad network simulation settings (default: assets/resources/ad_sim.json)")
        ->check(CLI::ExistingFile);
    cli.add_option("--window", opt.window_size, "Window size WxH for this run (default: the saved one)");
    cli.add_flag("--fullscreen", opt.fullscreen, "Open the window fullscreen for this run");

    cli.add_option("--bot", opt.bot, "Let the bot play these levels (0, 0-9, 2,5) headless and report each");
    cli.add_option("--bot-style", opt.bot_style,
                   "How the bot plays: play, idle (stands still, never fires), novice (slow to react and "
                   "aim, no tactics), expert, or circler (circles in the Zindle with fire held)")
        ->check(CLI::IsMember({"play", "idle", "novice", "expert", "circler"}));
    cli.add_option("--bot-input", opt.bot_input,
                   "What the bot plays with: keys, or touch (fingers on the touch screen only; with a "
                   "window and no --headless it plays one level in the window)")
        ->check(CLI::IsMember({"keys", "touch"}));
}

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options opt;
    NumberTexts numbers;
    CLI::Option* list = nullptr;
    CLI::App cli{"robot-game: a 3D robot action game", "robot-game"};
    add_run_options(cli, opt, numbers);
    add_tool_options(cli, opt, list);

    // The library's vector overload takes the arguments in reverse order and without the program
    // name: "robot-game --seed 7" is passed as {"7", "--seed"}. An empty argument list has no name
    // to skip.
    std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    std::reverse(rest.begin(), rest.end());
    try {
        // CallForHelp derives from ParseError, so its handler must come first, or --help would end
        // with status 2.
        cli.parse(rest);
    } catch (const CLI::CallForHelp&) {
        out << cli.help();
        return {std::nullopt, 0};
    } catch (const CLI::ParseError& e) {
        err << "robot-game: " << e.what() << "\n";
        return {std::nullopt, 2};
    }
    // All three readers run before the loop starts, even for options not given. Their empty text
    // yields a problem that the check below skips, and the defaults stand only as long as reading
    // empty text leaves the value alone.
    for (const auto& [name, text, problem] :
         {std::tuple{"--frames", &numbers.frames, read_count(numbers.frames, opt.frames)},
          std::tuple{"--seconds", &numbers.seconds, read_seconds(numbers.seconds, opt.seconds)},
          std::tuple{"--seed", &numbers.seed, read_count(numbers.seed, opt.seed)}}) {
        if (!text->empty() && !problem.empty()) {
            err << "robot-game: " << name << ": " << problem << "\n";
            return {std::nullopt, 2};
        }
    }
    opt.list_components = list->count() > 0;
    return {std::move(opt), 0};
}

bool parse_window_size(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    try {
        // stoi stops quietly at the first character it cannot use, so each half must be used up in
        // full. In "1600x900" the x is at 4, so 4 and then 8 - 4 - 1 = 3 characters must be used;
        // "16a0x900" uses 2 and fails.
        size_t used = 0;
        width = std::stoi(text.substr(0, x), &used);
        if (used != x) return false;
        height = std::stoi(text.substr(x + 1), &used);
        if (used != text.size() - x - 1) return false;
    } catch (const std::exception&) {
        // stoi throws for text without digits and for numbers too large for an int.
        return false;
    }
    // The limits are inclusive. On false the outputs may already hold a parsed number, so a caller
    // must not use them.
    return width >= 320 && height >= 240 && width <= 16384 && height <= 16384;
}

}  // namespace robot_game
