#include "gameplay/LevelList.h"

#include "engine/core/files.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"

std::optional<LevelList> LevelList::read(std::string& error) {
    const auto path = engine::assets_dir() / "resources" / "levels.json";
    const std::string file = path.string();
    const auto text = engine::read_file(path);
    if (!text) {
        error = file + ": the level list is missing (scripts/make_levels.py writes it)";
        return std::nullopt;
    }
    std::string parse_error;
    const std::optional<nlohmann::json> doc = engine::parse_json(*text, parse_error);
    if (!doc) {
        error = file + ": " + parse_error;
        return std::nullopt;
    }
    if (!doc->is_object() || !doc->contains("levels") || !(*doc)["levels"].is_array()) {
        error = file + ": expected an object with a list \"levels\"";
        return std::nullopt;
    }
    LevelList list;
    if (doc->contains("scene")) {
        if (!(*doc)["scene"].is_string()) {
            error = file + ": \"scene\" is the name of the gameplay scene";
            return std::nullopt;
        }
        list.scene = (*doc)["scene"].get<std::string>();
    }
    const nlohmann::json& levels = (*doc)["levels"];
    for (size_t i = 0; i < levels.size(); ++i) {
        const nlohmann::json& l = levels[i];
        if (!l.is_object() || !l.contains("root") || !l["root"].is_string()) {
            error = file + ": level " + std::to_string(i) +
                    " is not an object with a \"root\" (its root object's name)";
            return std::nullopt;
        }
        list.roots.push_back(l["root"].get<std::string>());
        // Optional: a level without them only has its completion star to win.
        LevelGoals g;
        for (auto [key, into] :
             {std::pair{"par_seconds", &g.par_seconds}, std::pair{"health_star", &g.health}}) {
            if (!l.contains(key)) continue;
            if (!l[key].is_number_integer() || l[key].get<int64_t>() < 0 || l[key].get<int64_t>() > 100000) {
                error = file + ": level " + std::to_string(i) + ": \"" + key + "\" is a whole number from 0";
                return std::nullopt;
            }
            *into = l[key].get<int32_t>();
        }
        list.goals.push_back(g);
    }
    if (list.roots.empty()) {
        error = file + ": the list has no level";
        return std::nullopt;
    }
    return list;
}

std::optional<LevelList> LevelList::load() {
    std::string error;
    std::optional<LevelList> list = read(error);
    if (!list) engine::log_error(error);
    return list;
}
