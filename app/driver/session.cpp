#include "app/driver/session.h"

#include "app/driver/window_runner.h"

#include <cstdlib>
#include <ostream>

#include "app/driver/window_runner.h"
#include "engine/core/desktop_settings.h"
#include "engine/core/files.h"
#include "engine/core/json_read.h"
#include "engine/engine.h"
#include "platform/sdk/common/ad_sim.h"

namespace robot_game {

namespace {

constexpr size_t kCaptureLines = 5000;

// Where the build's store links open where no store app does: "store_web" of its link settings (the
// menu reads the rest of that file; a missing or wrong value leaves store links unopened there).
std::string store_web_address() {
    const auto text =
        engine::read_file(engine::assets_dir() / "resources" / "links.json", engine::file_limit::settings);
    const auto doc = text ? engine::parse_json(*text) : engine::Result<engine::json>(text.error());
    if (!doc || !doc->is_object() || !doc->contains("store_web") || !(*doc)["store_web"].is_string())
        return "";
    return (*doc)["store_web"].get<std::string>();
}

// The demo run the game plays by itself where there is no display.
std::filesystem::path demo_script(const std::string& assets) {
    return (assets.empty() ? engine::assets_dir() : std::filesystem::path(assets)) / "scripts" / "demo.json";
}

}  // namespace

GameSession::GameSession(Options options, std::ostream& out, std::ostream& err)
    : opt_(std::move(options)),
      out_(out),
      err_(err),
      terminal_guard_(opt_.log_file.empty() ? static_cast<engine::LogSink*>(&terminal_) : &terminal_share_),
      file_sink_(engine::FileSink::for_run(opt_.log_file)),
      file_guard_(&file_sink_),
      capture_(kCaptureLines),
      capture_guard_(&capture_) {}

GameSession::~GameSession() = default;

bool GameSession::fail(int status, const std::string& reason) {
    err_ << "robot-game: " << reason << "\n";
    status_ = status;
    return false;
}

bool GameSession::start() {
    if (!opt_.window_size.empty() && !parse_window_size(opt_.window_size, window_width_, window_height_))
        return fail(2, "--window: '" + opt_.window_size +
                           "' is not a window size such as 1280x720 (320x240 up to 16384x16384)");

    headless_ = opt_.headless;
    if (!headless_ && (!display_available() || !(window_runner() || browser_frame_loop()))) {
        headless_ = true;
        engine::log_message(display_available() ? "this build has no window; running headless"
                                                : "no display found; running headless");
    }

    // Headless and without limits, the game plays its demo run when it has one: a run that nothing
    // stops would never end.
    std::string script_path = opt_.script;
    demo_ = headless_ && opt_.script.empty() && opt_.frames < 0 && opt_.seconds < 0 && opt_.scene.empty() &&
            std::filesystem::exists(demo_script(opt_.assets));
    if (demo_) script_path = demo_script(opt_.assets).string();
    script_.set_log(&capture_);
    if (!script_path.empty() && !read_script(script_path)) return false;

    if (!opt_.bot.empty() && !start_bot()) return false;
    if (!open_engine() || !load_first_scene()) return false;
    if (bot_) {
        bot_->coins_before = engine_->prefs().get_int("TotalEarnings");
        bot_->bot.act(*engine_);
    }

    // Without limits or a demo, a headless run plays a short stretch and stops.
    before_ = progress();
    seconds_ = opt_.seconds;
    if (headless_ && opt_.frames < 0 && seconds_ < 0 && !have_script_) seconds_ = 10;
    if (have_script_) failure_ = script_.run_due(*engine_, out_);
    return keep_going();
}

bool GameSession::read_script(const std::string& path) {
    const auto text = engine::read_file(path, engine::file_limit::script);
    if (!text) return fail(2, path + ": cannot read the script: it " + text.message());
    const engine::Result<engine::json> doc = engine::parse_json(*text);
    if (!doc) return fail(2, path + ": " + doc.message());
    if (const engine::Result<> parsed = script_.parse(*doc); !parsed)
        return fail(2, path + ": " + parsed.message());
    have_script_ = true;
    return true;
}

bool GameSession::open_engine() {
    engine::EngineConfig config;
    config.headless = headless_;
    config.seed = opt_.seed;
    config.prefs_path = opt_.prefs.empty() ? engine::default_prefs_path() : std::filesystem::path(opt_.prefs);
    // The demo starts from a first run and must not spend the player's own saves: in memory, unless a
    // file is named or the player's own are asked for.
    if (demo_ && opt_.prefs.empty() && !opt_.own_saves) config.prefs_path.clear();
    // The bot plays from a fresh save with its level open, kept in memory, as its headless runs do.
    if (bot_) config.prefs_path.clear();
    if (!opt_.assets.empty()) config.assets_dir = opt_.assets;
    engine_ = std::make_unique<engine::Engine>(config);
    engine_->app().store_web_address = store_web_address();
    if (!engine_->prefs().load_error().empty()) return fail(1, engine_->prefs().load_error());
    if (bot_) {
        engine_->prefs().set_int("FirstTime", 1);
        engine_->prefs().set_int("Level", bot_->level);
        engine_->prefs().set_int("UnlockedLevels", bot_->level);
    }
    // Before the first scene: its ads are requested as it loads. A broken file is logged and the
    // defaults are used.
    if (!opt_.ad_sim.empty()) (void)engine_->module<ad_sim::AdSim>().load_settings(opt_.ad_sim);
    if (!headless_) apply_window_options();
    return true;
}

void GameSession::apply_window_options() {
    // The window's own settings, apart from the saves; the command line overrides them for one run.
    auto& desktop = engine_->module<engine::DesktopSettings>();
    desktop.load(engine::DesktopSettings::default_path());
    if (window_width_ > 0) {
        desktop.values.width = window_width_;
        desktop.values.height = window_height_;
        desktop.values.x = desktop.values.y = engine::DesktopValues::kCentred;
        desktop.values.fullscreen = false;
        desktop.window_overridden = true;
    }
    if (opt_.fullscreen) {
        desktop.values.fullscreen = true;
        desktop.window_overridden = true;
    }
}

bool GameSession::load_first_scene() {
    std::string scene = opt_.scene.empty() && bot_ ? "gameplay_new" : opt_.scene;
    if (scene.empty()) {
        if (engine_->build_scenes().empty())
            return fail(1, "the build index lists no scenes (" +
                               (engine::assets_dir() / "scenes/build.json").string() + ")");
        scene = engine_->build_scenes().front();
    }
    if (engine_->build_index_of(scene) < 0) return fail(1, engine_->unknown_scene_message(scene));
    if (const engine::Result<> loaded = engine_->load_scene_now(scene); !loaded)
        return fail(1, loaded.message());
    return true;
}

bool GameSession::keep_going() const {
    if (status_ >= 0 || !failure_.empty() || engine_->app().quit_requested()) return false;
    if (opt_.frames >= 0 && engine_->clock().frame >= opt_.frames) return false;
    if (seconds_ >= 0 && engine_->clock().unscaled_time + 1e-9 >= seconds_) return false;
    return true;
}

void GameSession::after_frame() {
    if (have_script_) failure_ = script_.run_due(*engine_, out_);
    if (bot_) bot_frame();
}

bool GameSession::start_bot() {
    const engine::Result<std::vector<int>> parsed = parse_levels(opt_.bot);
    if (!parsed) return fail(2, parsed.message());
    const std::vector<int>& levels = *parsed;
    if (levels.size() != 1)
        return fail(2, "--bot: in a window the bot plays one level (got '" + opt_.bot + "')");
    bot_.emplace(WindowBot{Bot(parse_style(opt_.bot_style).value_or(BotStyle::play),
                               opt_.seed + static_cast<uint64_t>(levels.front()),
                               parse_input(opt_.bot_input).value_or(BotInput::touch)),
                           levels.front()});
    return true;
}

// As the headless runs: the level ends, and half a second later the saved progress tells.
void GameSession::bot_frame() {
    Bot& bot = bot_->bot;
    const double now = engine_->clock().time;
    if (bot.level_over(*engine_) && bot_->over_at < 0) bot_->over_at = now;
    const bool over = bot_->over_at >= 0 && now - bot_->over_at > 0.5;
    if (!over && bot.play_seconds(*engine_) <= 300) {
        bot.act(*engine_);
        return;
    }
    bot.release_all(*engine_);
    std::string line;
    bot_->completed = bot.report(*engine_, bot_->level, bot_->coins_before, line);
    out_ << line << "\n"
         << touch_line(bot.touches()) << "\n"
         << bot_summary(bot_->completed ? 1 : 0, 1, bot.play_seconds(*engine_), opt_.seed,
                        parse_style(opt_.bot_style).value_or(BotStyle::play))
         << "\n";
    out_.flush();
    if (!bot_->completed) failure_ = "the bot did not complete level " + std::to_string(bot_->level);
    engine_->app().quit();
    bot_.reset();
}

bool GameSession::frame(double dt) {
    engine_->step(dt);
    after_frame();
    // A headless script without limits ends with its last step.
    if (headless_ && have_script_ && script_.finished() && opt_.frames < 0 && seconds_ < 0) return false;
    return keep_going();
}

bool GameSession::frame() {
    return frame(engine_->config().frame_time);
}

GameSession::Progress GameSession::progress() const {
    return {engine_->prefs().get_int("TotalEarnings"), engine_->prefs().get_int("UnlockedLevels")};
}

void GameSession::report_demo() {
    // Beside a dump, stdout holds the one JSON document.
    std::ostream& report = opt_.dump || opt_.dump_full ? err_ : out_;
    const Progress after = progress();
    const int32_t level = engine_->prefs().get_int("Level");
    // Completed is what the save says: coins paid and the next level open.
    const bool completed = after.coins > before_.coins && after.unlocked > before_.unlocked;
    const std::string coins = "coins " + std::to_string(before_.coins) + " -> " + std::to_string(after.coins);
    const std::string unlocked =
        "unlocked levels " + std::to_string(before_.unlocked) + " -> " + std::to_string(after.unlocked);
    if (failure_.empty() && !completed)
        failure_ = "level " + std::to_string(level) + " was not completed (" + coins + ", " + unlocked + ")";
    if (failure_.empty())
        report << "demo: level " << level << " completed, " << coins << ", " << unlocked << "\n";
    else
        report << "demo: failed: " << failure_ << "\n";
}

int GameSession::finish() {
    if (status_ >= 0) return status_;
    if (opt_.dump || opt_.dump_full) out_ << engine_->dump_state(opt_.dump_full).dump(2) << "\n";
    if (demo_) report_demo();
    if (!failure_.empty()) {
        err_ << "robot-game: " << failure_ << "\n";
        return 1;
    }
    return 0;
}

}  // namespace robot_game
