#include "fuzz/entries.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string_view>

#include "ads/mediation/AdConfigurationCheck.h"
#include "ads/mediation/RemoteAdConfiguration.h"
#include "ads/mediation/base/AdSequence.h"
#include "app/driver/options.h"
#include "app/driver/register_types.h"
#include "app/driver/script.h"
#include "app/register_layers.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/desktop_settings.h"
#include "engine/core/json_read.h"
#include "engine/core/scene_loader.h"
#include "engine/engine.h"
#include "engine/input/input_map.h"
#include "engine/nav/nav_mesh.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/rich_text.h"
#include "engine/ui/ui.h"
#include "platform/sdk/common/ad_sim.h"

namespace fuzz {

namespace {

// One headless engine on the shipped assets, so scenes and prefabs can name the game's prefabs.
engine::Engine& world() {
    static engine::Engine* e = [] {
        // Every layer, in layer order, as the game's own main does.
        robot_game::register_game_layers();
        robot_game::register_types();
        engine::EngineConfig config;
        config.headless = true;
        config.assets_dir = ROBOT_GAME_SOURCE_ASSETS;
        return new engine::Engine(config);  // lives for the whole run
    }();
    return *e;
}

// A loader that only reads files gets its input through one scratch file per process.
std::filesystem::path scratch_file(std::string_view bytes) {
    // The process id keeps fuzzers running side by side from overwriting each other's input.
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("robot-game-fuzz-" + std::to_string(::getpid()) + ".json");
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before a loader opens the path. Truncation drops the tail of a longer earlier input.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void build(bool prefab, const std::string& text) {
    const auto doc = engine::parse_json(text);
    if (!doc) return;
    engine::Engine& e = world();
    try {
        engine::SceneBuilder builder(e, "fuzz.json");
        engine::StagedTree tree = prefab ? builder.build_prefab(*doc) : builder.build_scene(*doc);
    } catch (const engine::LoadError&) {
    }
}

// A nav mesh tile as the cache holds it: refused, or searched without a fault, around its middle
// and beyond its edges. A whole cache file (the baked ones are the seeds) is read past its own
// header, whose checksum no mutation would keep.
void nav_tile(const std::string& input) {
    constexpr std::string_view kCacheMagic = "RGNAVMSH";
    constexpr size_t kCacheHeader = 40;
    std::string_view t = input;
    if (t.substr(0, kCacheMagic.size()) == kCacheMagic && t.size() >= kCacheHeader)
        t.remove_prefix(kCacheHeader);
    std::string error;
    auto mesh = engine::NavMesh::from_data(std::vector<unsigned char>(t.begin(), t.end()),
                                           engine::NavMeshSettings{}, error);
    if (!mesh) return;
    for (const engine::Vec3& p : {engine::Vec3{0, 0, 0}, engine::Vec3{5, 0, 5}, engine::Vec3{-40, 2, 40}})
        mesh->nearest_point(p);
    mesh->find_path({0, 0, -5}, {0, 0, 5});
    mesh->find_path({-12, 0, -12}, {40, 0, 40});
}

// The command line as the page builds it from its address: one argument a line.
void options(const std::string& input) {
    std::vector<std::string> args{"robot-game"};
    std::istringstream lines(input);
    for (std::string line; std::getline(lines, line);) args.push_back(line);
    std::ostringstream out, err;
    robot_game::parse_options(args, out, err);
}

// A fetched ad configuration: its signature's hex on the first line, the file after it. Nothing of
// the file may be read before the signature holds, so hostile signatures are what reaches code here.
void remote_ad_config(const std::string& input) {
    const size_t cut = input.find('\n');
    const std::string signature = input.substr(0, cut);
    const std::string body = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    Quillon::RemoteAdConfiguration::Setup setup;
    setup.remote.publicKey = std::string(64, 'a');
    (void)Quillon::RemoteAdConfiguration::Verify(body, signature, setup);
}

using Entry = std::function<void(const std::string&)>;

const std::map<std::string, Entry>& entries() {
    static const std::map<std::string, Entry> all = {
        {"scene", [](const std::string& t) { build(false, t); }},
        {"prefab", [](const std::string& t) { build(true, t); }},
        {"prefs",
         [](const std::string& t) {
             std::vector<std::string> problems;
             if (auto values = engine::Prefs::parse_keeping_good(t, problems)) {
                 // What is kept must read back as it was written.
                 if (!engine::Prefs::parse(engine::Prefs::serialize(*values))) __builtin_trap();
             }
         }},
        {"ad_config", [](const std::string& t) { (void)Quillon::SO::AdSequence::Parse(t, "fuzz.json"); }},
        {"ad_check", [](const std::string& t) { Quillon::CheckAdConfiguration(scratch_file(t)); }},
        {"ad_sim",
         [](const std::string& t) {
             std::vector<std::string> problems;
             (void)ad_sim::parse_settings(t, "fuzz.json", problems);
         }},
        {"script",
         [](const std::string& t) {
             if (auto doc = engine::parse_json(t)) (void)robot_game::Script().parse(*doc);
         }},
        {"material", [](const std::string& t) { (void)engine::Material::parse(t, "fuzz.json"); }},
        {"animator", [](const std::string& t) { (void)engine::AnimatorController::parse(t); }},
        {"rich_text",
         [](const std::string& t) {
             engine::parse_rich_text(t, engine::Color{1, 1, 1, 1});
             engine::strip_rich_text(t);
         }},
        {"mesh", [](const std::string& t) { (void)engine::Mesh::parse_obj(t, "fuzz.obj"); }},
        {"nav_cache", nav_tile},
        {"options", options},
        {"remote_ad_config", remote_ad_config},
        {"input_map", [](const std::string& t) { engine::InputMap().load_text(t, "fuzz.json"); }},
        {"desktop_settings",
         [](const std::string& t) {
             engine::DesktopSettings s;
             s.load(scratch_file(t));
             s.fit_to({{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}});
         }},
        {"sprite", [](const std::string& t) { (void)engine::Sprite::decode(t, "fuzz.png"); }},
        {"wav",
         [](const std::string& t) {
             (void)engine::AudioClip::from_bytes(std::vector<uint8_t>(t.begin(), t.end()), "fuzz.wav");
         }},
    };
    return all;
}

}  // namespace

const std::vector<std::string>& targets() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        // The map iterates in key order, so the names come out sorted, "ad_check" before
        // "ad_config".
        for (const auto& [name, entry] : entries()) out.push_back(name);
        return out;
    }();
    return names;
}

bool run(const std::string& target, const uint8_t* data, size_t size) {
    const auto it = entries().find(target);
    if (it == entries().end()) return false;
    // The length is passed explicitly, so a zero byte inside the input does not cut it short.
    it->second(std::string(reinterpret_cast<const char*>(data), size));
    return true;
}

}  // namespace fuzz
