/*
 * Builds the nav meshes by starting each level in an engine of its own, with the process-wide nav
 * cache pointed at a scratch folder, then brings the target folder in line with what landed there.
 * The target is touched only after every level has started, so a failed start leaves it as it was.
 * The cache settings are saved first and put back before either outcome is handled.
 */
#include "app/bake/nav_bake.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "engine/engine.h"
#include "engine/nav/nav_baked.h"
#include "engine/nav/nav_cache.h"
#include "engine/nav/nav_world.h"
#include "engine/ui/ui.h"
#include "gameplay/GamePlayManager.h"

namespace robot_game {

namespace fs = std::filesystem;

namespace {

constexpr const char* kScene = "gameplay_new";

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts level `level` as a player does: the scene's level count, or what went wrong.
engine::Result<size_t> start_level(int level) {
    engine::Engine e;
    // Set before the load, so the scene's own start-up code can already read which level to open.
    e.prefs().set_int("Level", level);
    if (const engine::Result<> loaded = e.load_scene_now(kScene); !loaded) return loaded.error();
    e.run_seconds(0.5);  // the objective panel is up
    auto* gm = e.find_object_of_type<GamePlayManager>();
    engine::SceneObject* play = e.find("UICamera/MenuCanvas/PlayBtn");
    auto* button = play ? play->get_component<engine::Button>() : nullptr;
    if (!gm || !button) return engine::Error("no level controller or Play button in the scene");
    button->click();
    // Gives the click a frame to take effect before the mesh is looked for.
    e.step();
    const auto* nav = e.find_module<engine::NavWorld>();
    if (!nav || !nav->mesh())
        return engine::Error("level " + std::to_string(level) + " started without a nav mesh");
    return gm->Levels.size();
}

}  // namespace

int bake_nav_meshes(const fs::path& dir, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    // The process id keeps bakes running side by side out of each other's folder; the removal
    // below clears what an earlier process with the same id left.
    const fs::path work = fs::temp_directory_path(ec) / ("robot-game-nav-bake-" + std::to_string(getpid()));
    fs::remove_all(work, ec);
    // Every mesh built afresh into the work folder: no memory, no baked files, no user cache. The
    // caller's settings come back afterwards.
    const fs::path user_dir = engine::nav_cache::dir();
    const bool baked = engine::nav_cache::uses_baked();
    // A mesh served from memory or a baked file would leave nothing in the work folder, and the
    // sweep at the end would delete its file as stale.
    engine::nav_cache::clear_memory();
    engine::nav_cache::use_baked(false);
    engine::nav_cache::set_dir(work);
    engine::CaptureSink quiet;
    engine::Log::instance().add_sink(&quiet);
    engine::Result<> started;
    // One is enough to enter the loop; level 0 then reports the real count. With 10 levels the
    // loop goes on through level 9.
    size_t levels = 1;
    for (size_t level = 0; level < levels && started; ++level) {
        const engine::Result<size_t> count = start_level(static_cast<int>(level));
        if (count)
            levels = *count;
        else
            started = count.error();
    }
    // The sink is a local the log holds by pointer, so it has to come off before this function
    // returns.
    engine::Log::instance().remove_sink(&quiet);
    engine::nav_cache::set_dir(user_dir);
    engine::nav_cache::use_baked(baked);
    engine::nav_cache::clear_memory();
    if (!started) {
        err << "robot-game --bake-nav: " << started.message() << "\n";
        fs::remove_all(work, ec);
        return 1;
    }

    fs::create_directories(dir, ec);
    std::set<std::string> made;
    int written = 0, removed = 0;
    for (const auto& f : fs::directory_iterator(work, ec)) {
        if (f.path().extension() != ".navmesh") continue;
        const std::string name = f.path().filename().string();
        made.insert(name);
        const std::string bytes = read_all(f.path());
        if (fs::exists(dir / name) && read_all(dir / name) == bytes) continue;
        std::ofstream o(dir / name, std::ios::binary | std::ios::trunc);
        if (!o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            err << "robot-game --bake-nav: cannot write " << (dir / name).string() << "\n";
            fs::remove_all(work, ec);
            return 1;
        }
        ++written;
    }
    // Gathered first and deleted afterwards, because whether a directory iterator notices removals
    // made during its walk is unspecified.
    std::vector<fs::path> stale;
    for (const auto& f : fs::directory_iterator(dir, ec))
        if (f.path().extension() == ".navmesh" && !made.count(f.path().filename().string()))
            stale.push_back(f.path());
    for (const fs::path& p : stale) removed += fs::remove(p, ec) ? 1 : 0;
    fs::remove_all(work, ec);
    out << "robot-game --bake-nav: " << made.size() << " meshes for " << levels << " levels in "
        << dir.string() << " (" << written << " written, " << removed << " removed)\n";
    return 0;
}

}  // namespace robot_game
