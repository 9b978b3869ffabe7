// The simulation's settings: the names of networks and formats, and the reader of the settings file.
#include "engine/core/files.h"
#include "engine/core/json_read.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <sstream>

#include "engine/core/log.h"
#include "platform/sdk/common/ad_sim.h"

namespace ad_sim {

namespace {

using json = nlohmann::json;

// Keys in the file are matched by walking these two lists, so an enumerator missing here has its
// key reported as unknown even though network_key or format_key can name it.
constexpr Network kNetworks[] = {Network::admob, Network::audience_network, Network::orbel};
constexpr Format kFormats[] = {Format::interstitial, Format::rewarded, Format::banner, Format::native};

// Quotes the value as JSON, so a string keeps its quotation marks and can be told from a number.
// Text of up to 40 bytes is given whole; 50 bytes become the first 37 plus three dots, 40 in all.
std::string shown_value(const json& v) {
    std::string text = v.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// One settings file's reader: each problem is reported with the file and the dotted key.
struct SettingsReader {
    const std::string& file;
    std::vector<std::string>& errors;

    void error(const std::string& key, const std::string& problem) {
        errors.push_back(file + ": " + key + ": " + problem);
    }

    bool object(const json& v, const std::string& key) {
        if (v.is_object()) return true;
        error(key, "expected an object, got " + shown_value(v));
        return false;
    }

    // The setting is written only when the value passes, so a rejected one leaves it as it was.
    void number(const json& v, const std::string& key, double lo, double hi, double& out) {
        // The type test has to come first, since reading a double from a JSON value that is not a
        // number throws. Both bounds are allowed: with 0 to 1, the values 0 and 1 pass and 1.5
        // does not.
        const bool ok =
            v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= lo && v.get<double>() <= hi;
        if (!ok) {
            std::ostringstream range;
            if (std::isinf(hi))
                range << "a number of at least " << lo;
            else
                range << "a number from " << lo << " to " << hi;
            error(key, "expected " + range.str() + ", got " + shown_value(v));
            return;
        }
        out = v.get<double>();
    }

    // Keys are judged one by one: a bad or unknown one is reported and the others still take
    // effect. closed_early is known only for the rewarded format, so under banner it is reported
    // as an unknown key.
    void format(const json& v, const std::string& key, FormatSettings& out, bool rewarded) {
        if (!object(v, key)) return;
        for (const auto& [name, value] : v.items()) {
            const std::string k = key + "." + name;
            if (name == "fill")
                number(value, k, 0, 1, out.fill);
            else if (name == "latency")
                number(value, k, 0, 3600, out.latency);
            else if (name == "error_rate")
                number(value, k, 0, 1, out.error_rate);
            else if (name == "ecpm")
                number(value, k, 0, 100000, out.ecpm);
            else if (name == "closed_early" && rewarded)
                number(value, k, 0, 1, out.closed_early);
            else if (name == "errors") {
                // One bad entry rejects the whole list: with ["Timeout", 5] the second entry turns
                // ok false and out.errors keeps its previous content. Each entry's type is tested
                // before its text is read, as reading a number as a string would throw.
                bool ok = value.is_array() && !value.empty();
                if (ok)
                    for (const auto& e : value) ok = ok && e.is_string() && !e.get<std::string>().empty();
                if (!ok) {
                    error(k, "expected a list of one or more error texts, got " + shown_value(value));
                    continue;
                }
                out.errors = value.get<std::vector<std::string>>();
            } else
                error(k, std::string("unknown key (known: fill, latency, error_rate, errors, ecpm") +
                             (rewarded ? ", closed_early)" : ")"));
        }
    }

    void placements(const json& v, const std::string& key, std::map<std::string, Format>& out) {
        if (!object(v, key)) return;
        for (const auto& [id, value] : v.items()) {
            const std::string k = key + "." + id;
            // Comparing JSON with a text is simply false for a number, list or object, so those
            // need no type test and end in the error branch, as does "banner".
            if (value == "interstitial")
                out[id] = Format::interstitial;
            else if (value == "rewarded")
                out[id] = Format::rewarded;
            else
                error(k, "expected \"interstitial\" or \"rewarded\", got " + shown_value(value));
        }
    }

    void network(const json& v, Network n, Settings& out) {
        const std::string key = network_key(n);
        if (!object(v, key)) return;
        for (const auto& [name, value] : v.items()) {
            // Must come before the format lookup, where "placements" matches no format key and
            // would be reported as unknown. Under another network it does end up there.
            if (n == Network::orbel && name == "placements") {
                placements(value, key + "." + name, out.orbel_placements);
                continue;
            }
            bool known = false;
            for (Format f : kFormats) {
                // The offers() test makes native an unknown key under a network without that
                // format, rather than an accepted setting.
                if (offers(n, f) && name == format_key(f)) {
                    format(value, key + "." + name, out.of(n, f), f == Format::rewarded);
                    known = true;
                }
            }
            if (!known) {
                std::string list;
                for (Format f : kFormats)
                    if (offers(n, f)) list += std::string(list.empty() ? "" : ", ") + format_key(f);
                if (n == Network::orbel) list += ", placements";
                error(key + "." + name, "unknown key (known: " + list + ")");
            }
        }
    }
};

}  // namespace

// These names are what the settings file must spell and what the keys in error messages begin
// with; changing one makes existing files fail to match. A value outside the enumerators gives an
// empty text.
const char* network_key(Network n) {
    switch (n) {
        case Network::admob:
            return "admob";
        case Network::audience_network:
            return "audience_network";
        case Network::orbel:
            return "orbel";
    }
    return "";
}

const char* network_title(Network n) {
    switch (n) {
        case Network::admob:
            return "AdMob";
        case Network::audience_network:
            return "Audience Network";
        case Network::orbel:
            return "Orbel Ads";
    }
    return "";
}

const char* format_key(Format f) {
    switch (f) {
        case Format::interstitial:
            return "interstitial";
        case Format::rewarded:
            return "rewarded";
        case Format::banner:
            return "banner";
        case Format::native:
            return "native";
    }
    return "";
}

const char* format_title(Format f) {
    switch (f) {
        case Format::interstitial:
            return "Interstitial";
        case Format::rewarded:
            return "Rewarded video";
        case Format::banner:
            return "Banner";
        case Format::native:
            return "Native ad";
    }
    return "";
}

bool offers(Network n, Format f) {
    return f != Format::native || n == Network::admob;
}

std::string no_fill_text(Network n) {
    return std::string("No fill: ") + network_title(n) + " has no ad for this request";
}

// Fails outright only when the text does not parse or its top level is not an object. Other
// trouble, such as an unknown key or a number out of range, goes to problems while the result
// still holds the settings that were read, so a caller must look at both.
engine::Result<Settings> parse_settings(const std::string& text, const std::string& file_name,
                                        std::vector<std::string>& problems) {
    const engine::Result<json> parsed = engine::parse_json_file(text, file_name);
    if (!parsed)
        return engine::Error(parsed.message() + "; using the default ad simulation", parsed.error().where());
    const json& doc = *parsed;
    if (!doc.is_object())
        return engine::Error(file_name + ": expected an object of networks, got " + shown_value(doc) +
                                 "; using the default ad simulation",
                             engine::in_file(file_name));
    Settings out;
    SettingsReader reader{file_name, problems};
    for (const auto& [name, value] : doc.items()) {
        bool known = false;
        for (Network n : kNetworks) {
            if (name == network_key(n)) {
                reader.network(value, n, out);
                known = true;
            }
        }
        if (known) continue;
        if (name == "auto_close")
            reader.number(value, name, 0, 3600, out.auto_close);
        else if (name == "rewarded_countdown")
            reader.number(value, name, 0, 3600, out.rewarded_countdown);
        else
            reader.error(
                name, "unknown key (known: admob, audience_network, orbel, auto_close, rewarded_countdown)");
    }
    return out;
}

// The settings are replaced either way: by the defaults when the file cannot be read or parsed,
// otherwise by the values that passed, with defaults for the rest. A returned error therefore does
// not mean the file was ignored; with one bad key the others are in force.
engine::Result<> AdSim::load_settings(const std::filesystem::path& file) {
    const std::string name = file.string();
    const engine::Result<std::string> text = engine::read_file(file, engine::file_limit::ad_simulation);
    if (!text) {
        const engine::Error unread(
            name + ": cannot read the ad simulation settings (it " + text.message() + "); using the defaults",
            engine::in_file(name));
        engine::log_error(unread.message());
        // Without this reset, values from an earlier load would stay in force after the message
        // announced the defaults.
        settings_ = Settings{};
        settings_file_.clear();
        return unread;
    }
    std::vector<std::string> problems;
    engine::Result<Settings> read = parse_settings(*text, name, problems);
    if (!read) problems.push_back(read.message());
    settings_ = read.value_or(Settings{});
    settings_file_ = name;
    std::string all;
    for (const auto& p : problems) {
        engine::log_error(p);
        all += (all.empty() ? "" : "\n") + p;
    }
    if (problems.empty()) return {};
    return engine::Error(all, engine::in_file(name));
}

}  // namespace ad_sim
