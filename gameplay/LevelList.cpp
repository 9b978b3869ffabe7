/*
 * Reads levels.json into a LevelList, checking the type of the values it uses before converting
 * them. read stops at the first mistake and returns an error with the file's path; load wraps it
 * for callers that can go on without a list. roots and goals grow together, one entry per level,
 * so one index serves both.
 */
#include "gameplay/LevelList.h"

#include "engine/core/files.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"

engine::Result<LevelList> LevelList::read() {
    const auto path = engine::assets_dir() / "resources" / "levels.json";
    const std::string file = path.string();
    auto fail = [&](const std::string& what) {
        return engine::Error(file + ": " + what, engine::in_file(file));
    };
    const auto text = engine::read_file(path);
    if (!text) return fail("the level list is missing (scripts/make_levels.py writes it)");
    const engine::Result<nlohmann::json> doc = engine::parse_json_file(*text, file);
    if (!doc) return doc.error();
    if (!doc->is_object() || !doc->contains("levels") || !(*doc)["levels"].is_array())
        return fail("expected an object with a list \"levels\"");
    LevelList list;
    if (doc->contains("scene")) {
        if (!(*doc)["scene"].is_string()) return fail("\"scene\" is the name of the gameplay scene");
        list.scene = (*doc)["scene"].get<std::string>();
    }
    const nlohmann::json& levels = (*doc)["levels"];
    for (size_t i = 0; i < levels.size(); ++i) {
        const nlohmann::json& l = levels[i];
        if (!l.is_object() || !l.contains("root") || !l["root"].is_string())
            return fail("level " + std::to_string(i) +
                        " is not an object with a \"root\" (its root object's name)");
        list.roots.push_back(l["root"].get<std::string>());
        // Optional: a level without them only has its completion star to win.
        LevelGoals g;
        // Pairs each key with the field it fills, so both go through the same checks; an absent
        // key leaves 0, which means no such star.
        for (auto [key, into] :
             {std::pair{"par_seconds", &g.par_seconds}, std::pair{"health_star", &g.health}}) {
            if (!l.contains(key)) continue;
            // 90 passes; 90.5, -1 and 100001 are refused. The upper limit also keeps the value
            // within int32_t.
            if (!l[key].is_number_integer() || l[key].get<int64_t>() < 0 || l[key].get<int64_t>() > 100000)
                return fail("level " + std::to_string(i) + ": \"" + key + "\" is a whole number from 0");
            *into = l[key].get<int32_t>();
        }
        list.goals.push_back(g);
    }
    // An empty list is an error, since last() would be -1.
    if (list.roots.empty()) return fail("the list has no level");
    return list;
}

std::optional<LevelList> LevelList::load() {
    engine::Result<LevelList> list = read();
    if (!list) {
        engine::log_error(list.message());
        return std::nullopt;
    }
    return std::move(*list);
}
