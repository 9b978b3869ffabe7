/*
 * Reads the links, share texts and promotions from links.json into a BuildSettings that starts
 * with its default values. Each problem found on the way is logged with the file's path and load
 * still returns an object, holding whatever was read before or around the problem. Callers
 * therefore get no failure result, only fields left at their defaults.
 */
#include "menu/BuildSettings.h"

#include "engine/core/files.h"
#include "engine/core/json_read.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace menu {

namespace {

using json = nlohmann::json;

// A missing key is passed over silently and a wrong type is logged; either way out keeps its
// value. The contains test must come first, because reading an absent key with [] from a const
// json object is undefined behaviour.
void take_text(const json& doc, const char* key, std::string& out, const std::string& file) {
    if (!doc.contains(key)) return;
    if (doc[key].is_string())
        out = doc[key].get<std::string>();
    else
        engine::log_error(file + ": \"" + key + "\" must be a text");
}

}  // namespace

BuildSettings BuildSettings::load() {
    BuildSettings s;
    const auto path = engine::assets_dir() / "resources" / "links.json";
    const std::string file = path.string();
    const auto text = engine::read_file(path);
    if (!text) {
        engine::log_error(file + ": the build's link settings are missing");
        return s;
    }
    const engine::Result<json> parsed = engine::parse_json_file(*text, file);
    if (!parsed) {
        engine::log_error(parsed.message());
        return s;
    }
    const json& doc = *parsed;
    if (!doc.is_object()) {
        engine::log_error(file + ": the build's link settings are not a JSON object");
        return s;
    }
    take_text(doc, "more_games", s.more_games, file);
    take_text(doc, "rate_us", s.rate_us, file);
    take_text(doc, "privacy", s.privacy, file);
    if (doc.contains("share")) {
        if (doc["share"].is_object()) {
            take_text(doc["share"], "subject", s.share_subject, file);
            take_text(doc["share"], "body", s.share_body, file);
        } else {
            engine::log_error(file + ": \"share\" must be an object with \"subject\" and \"body\"");
        }
    }
    if (doc.contains("promotions")) {
        if (!doc["promotions"].is_array()) {
            engine::log_error(file + ": \"promotions\" must be a list");
            // The texts read above are kept. Promotions are the last section, so this return skips
            // nothing else; a section added below would be lost with it.
            return s;
        }
        for (const auto& entry : doc["promotions"]) {
            // A new Promotion for each entry keeps a missing key from inheriting the text of the
            // entry before.
            Promotion p;
            if (!entry.is_object()) {
                engine::log_error(file +
                                  ": every promotion is an object with \"icon\", \"name\" and \"link\"");
                // Only the bad entry is dropped: a list of object, number, object gives two
                // promotions. An object that lacks some keys is still added, with those fields at
                // their defaults.
                continue;
            }
            take_text(entry, "icon", p.icon, file);
            take_text(entry, "name", p.name, file);
            take_text(entry, "link", p.link, file);
            s.promotions.push_back(std::move(p));
        }
    }
    return s;
}

}  // namespace menu
