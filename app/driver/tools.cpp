#include "app/driver/tools.h"

#include <ostream>

#include "ads/mediation/AdConfigurationCheck.h"
#include "app/bake/nav_bake.h"
#include "app/bot/bot.h"
#include "app/driver/component_list.h"
#include "app/driver/log_sinks.h"
#include "app/driver/scene_check.h"
#include "app/driver/window_runner.h"
#include "engine/core/files.h"
#include "engine/engine.h"

namespace robot_game {

namespace {

int list_or_check(const Options& opt, std::ostream& out, std::ostream& err) {
    engine::EngineConfig config;
    config.headless = true;
    if (!opt.assets.empty()) config.assets_dir = opt.assets;
    if (opt.list_components) {
        engine::Engine engine(config);  // some types' defaults come from the running engine
        return list_components(opt.list_type, out, err);
    }
    CheckOptions check;
    check.target = opt.check_scene.empty() ? opt.check_prefab : opt.check_scene;
    check.prefab = opt.check_scene.empty();
    check.strict = opt.strict;
    check.assets = opt.assets;
    return check_file(check, out, err);
}

int play_bot(const Options& opt, std::ostream& out, std::ostream& err) {
    const engine::Result<std::vector<int>> parsed = parse_levels(opt.bot);
    if (!parsed) {
        err << "robot-game: " << parsed.message() << "\n";
        return 2;
    }
    const std::vector<int>& levels = *parsed;
    // The bot's report is the output; the game's log goes to the log file only.
    engine::FileSink bot_log = engine::FileSink::for_run(opt.log_file);
    SinkGuard bot_log_guard(&bot_log);
    engine::EngineConfig config;
    if (!opt.assets.empty()) config.assets_dir = opt.assets;
    return run_bot(levels, parse_style(opt.bot_style).value_or(BotStyle::play), opt.seed, config, out, err,
                   opt.scene, parse_input(opt.bot_input).value_or(BotInput::keys));
}

}  // namespace

bool bot_plays_in_window(const Options& opt) {
    return !opt.bot.empty() && opt.bot_input == "touch" && !opt.headless && display_available() &&
           (window_runner() || browser_frame_loop());
}

std::optional<int> run_tool(const Options& opt, std::ostream& out, std::ostream& err) {
    if (opt.list_components || !opt.check_scene.empty() || !opt.check_prefab.empty())
        return list_or_check(opt, out, err);
    if (!opt.bake_nav.empty()) return bake_nav_meshes(opt.bake_nav, out, err);
    if (!opt.check_ads.empty()) {
        // The menu and the levels ask for screens 0 and 1.
        return Quillon::RunAdConfigurationCheck(opt.check_ads, out, {opt.assets, 2});
    }
    // A touch bot with a screen to touch plays in the window, as a game session.
    if (!opt.bot.empty() && !bot_plays_in_window(opt)) return play_bot(opt, out, err);
    return std::nullopt;
}

}  // namespace robot_game
