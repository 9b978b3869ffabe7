/*
 * Turns text such as "key:left ctrl" into bindings and keeps a list of them per action name. The
 * map starts from a built-in table; a JSON document then replaces lists one action at a time.
 * Loading runs from reading the file, through parsing the JSON, to applying it, and each stage
 * reports failure as lines of text and leaves the bindings it could not replace as they were.
 * Lookups and player-facing labels read that same map, so they reflect whatever was applied last.
 */
#include "engine/input/input_map.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/core/files.h"
#include "engine/core/json_read.h"

namespace engine {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for the negative values a plain
// char can hold.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Key names as the window reports them (SDL's, in lower case).
bool known_key(const std::string& k) {
    // Expects a lower-case name, which parse() provides.
    if (k.size() == 1)
        return std::isalnum(static_cast<unsigned char>(k[0])) ||
               std::string_view(",./;'[]-=`\\").find(k[0]) != std::string_view::npos;
    // Keep the size in step with the list: with fewer than 40 names the rest would be null
    // pointers, which the comparison with k must not read, and with more it does not compile.
    static const std::array<const char*, 40> named = {
        "space",        "return",    "escape",     "tab",        "backspace",   "delete",   "insert",
        "home",         "end",       "pageup",     "pagedown",   "up",          "down",     "left",
        "right",        "left ctrl", "right ctrl", "left shift", "right shift", "left alt", "right alt",
        "keypad enter", "keypad 0",  "keypad 1",   "keypad 2",   "keypad 3",    "keypad 4", "keypad 5",
        "keypad 6",     "keypad 7",  "keypad 8",   "keypad 9",   "keypad +",    "keypad -", "caps lock",
        "f10",          "f11",       "f12",        "left gui",   "right gui"};
    if (std::find(named.begin(), named.end(), k) != named.end()) return true;
    // Covers "f1" to "f9" by pattern; "f10" to "f12" are in the table above, and "f0" is refused.
    return k.size() == 2 && k[0] == 'f' && k[1] >= '1' && k[1] <= '9';
}

const std::map<std::string, int, std::less<>>& mouse_buttons() {
    static const std::map<std::string, int, std::less<>> m = {{"left", 1}, {"middle", 2}, {"right", 3}};
    return m;
}

// SDL's game-controller button numbers.
const std::map<std::string, int, std::less<>>& pad_buttons() {
    static const std::map<std::string, int, std::less<>> m = {{"a", 0},
                                                              {"b", 1},
                                                              {"x", 2},
                                                              {"y", 3},
                                                              {"back", 4},
                                                              {"guide", 5},
                                                              {"start", 6},
                                                              {"leftstick", 7},
                                                              {"rightstick", 8},
                                                              {"leftshoulder", 9},
                                                              {"rightshoulder", 10},
                                                              {"dpup", 11},
                                                              {"dpdown", 12},
                                                              {"dpleft", 13},
                                                              {"dpright", 14}};
    return m;
}

// Left and right variants read the same to the player. Names without a case of their own get a
// capital on each word, so "keypad enter" becomes "Keypad Enter" and "f3" becomes "F3".
std::string shown_key(const std::string& k) {
    if (k == "left ctrl" || k == "right ctrl") return "Ctrl";
    if (k == "left shift" || k == "right shift") return "Shift";
    if (k == "escape") return "Esc";
    if (k == "return") return "Enter";
    if (k == "space") return "Space";
    std::string s = k;
    for (size_t i = 0; i < s.size(); ++i)
        if (i == 0 || s[i - 1] == ' ')
            s[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    return s;
}

// A bad binding as a problem line shows it: a list or an object is only named, never dumped whole.
std::string shown(const nlohmann::json& item) {
    if (item.is_array()) return "(a list)";
    if (item.is_object()) return "(an object)";
    // Without the replace handler, dump() throws on invalid UTF-8, and a bad map file would end in
    // an exception instead of a problem line.
    return item.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

const std::vector<std::pair<std::string, std::vector<std::string>>>& InputMap::defaults() {
    // Order matters within a list: label() shows the first key, so "Pause" reads "Esc" and not
    // "P". One input may serve several actions, as "pad:a" does for "Fire" and "Confirm".
    static const std::vector<std::pair<std::string, std::vector<std::string>>> d = {
        {"Fire", {"key:left ctrl", "mouse:left", "pad:rightshoulder", "pad:a"}},
        {"Missile", {"key:f", "mouse:middle", "pad:b"}},
        {"ToHumanoid", {"key:1", "pad:x"}},
        {"ToCar", {"key:2", "pad:y"}},
        {"ToZindle", {"key:3", "pad:leftshoulder"}},
        {"Pause", {"key:escape", "key:p", "pad:start"}},
        {"Confirm", {"key:return", "key:keypad enter", "pad:a"}},
        {"Back", {"key:escape", "pad:b"}},
        {"Restart", {"key:r", "pad:back"}},
        {"Home", {"key:h"}},
        {"Jump", {"key:space", "touch:jump"}},
        {"Climb", {"key:space", "touch:climb"}},
        {"Sink", {"key:left shift", "touch:sink"}},
        {"Skip", {"key:tab"}},
    };
    return d;
}

// Defaults go through the same parse() as a map file. An entry it refuses is skipped without a
// message, so a new default must use a name the tables above know.
InputMap::InputMap() {
    for (const auto& [action, list] : defaults())
        for (const std::string& text : list) {
            Binding b;
            if (parse(text, b)) actions_[action].push_back(b);
        }
}

// Splits at the first colon and ignores case: "mouse:Right" gives device mouse, name "right", code
// 3. Spaces are not trimmed, so "key: f" is refused. `out` may be partly filled when the result is
// false, so callers pass a fresh Binding and drop it on failure.
bool InputMap::parse(std::string_view text, Binding& out) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string device = lower(text.substr(0, colon));
    const std::string name = lower(text.substr(colon + 1));
    out.name = name;
    if (device == "key") {
        out.device = Device::key;
        return known_key(name);
    }
    // The game chooses its touch button names, so only their form is checked: lower-case letters
    // and underscores. "jump" passes, "jump2" does not.
    if (device == "touch") {
        out.device = Device::touch;
        return !name.empty() && std::all_of(name.begin(), name.end(),
                                            [](unsigned char c) { return std::islower(c) || c == '_'; });
    }
    // An unknown device gets the controller table here, but the next line returns before it is
    // searched.
    const auto& table = device == "mouse" ? mouse_buttons() : pad_buttons();
    if (device != "mouse" && device != "pad") return false;
    out.device = device == "mouse" ? Device::mouse : Device::pad;
    auto it = table.find(name);
    if (it == table.end()) return false;
    out.code = it->second;
    return true;
}

// Actions the document leaves out keep their bindings, and names outside the defaults are added.
// An empty list is valid and leaves the action with no binding.
std::vector<std::string> InputMap::apply(const nlohmann::json& doc, const std::string& source) {
    std::vector<std::string> problems;
    // contains() has to come before the lookup: operator[] on a const json object requires the key
    // to exist.
    if (!doc.is_object() || !doc.contains("actions") || !doc["actions"].is_object()) {
        problems.push_back(source + ": no \"actions\" object; the default controls are kept");
        return problems;
    }
    for (const auto& [action, list] : doc["actions"].items()) {
        if (!list.is_array()) {
            problems.push_back(source + ": action '" + action + "' is not a list; its default is kept");
            continue;
        }
        std::vector<Binding> parsed;
        bool ok = true;
        for (const auto& item : list) {
            Binding b;
            // The type is tested first because get<std::string>() throws for a number or an
            // object. Only the first bad binding of an action is reported.
            if (!item.is_string() || !parse(item.get<std::string>(), b)) {
                problems.push_back(source + ": action '" + action + "': unknown binding " + shown(item) +
                                   "; its default is kept");
                ok = false;
                break;
            }
            parsed.push_back(b);
        }
        // The list is stored only when every entry parsed, so an action never ends up with half of
        // its new bindings.
        if (ok) actions_[action] = std::move(parsed);
    }
    return problems;
}

std::vector<std::string> InputMap::load_file(const std::filesystem::path& file) {
    const Result<std::string> text = read_file(file, file_limit::input_map);
    if (!text)
        return {file.string() + ": cannot be read (it " + text.message() +
                "); the default controls are kept"};
    return load_text(*text, file.string());
}

std::vector<std::string> InputMap::load_text(std::string_view text, const std::string& source) {
    const Result<nlohmann::json> doc = parse_json_file(text, source);
    if (!doc) return {doc.message() + "; the default controls are kept"};
    return apply(*doc, source);
}

const std::vector<InputMap::Binding>& InputMap::bindings(std::string_view action) const {
    // Gives an unknown action an empty list that outlives the call, since the result is a
    // reference. Don't hold iterators into a returned list across apply(), which may replace its
    // contents.
    static const std::vector<Binding> none;
    auto it = actions_.find(action);
    return it == actions_.end() ? none : it->second;
}

// The names come out sorted, as the map keeps them, not in the order of defaults().
std::vector<std::string> InputMap::actions() const {
    std::vector<std::string> out;
    for (const auto& [name, list] : actions_) out.push_back(name);
    return out;
}

// Two passes, so a key wins even when it is listed after a button. With only "mouse:left" and
// "pad:a" bound the label is "Mouse Left"; with touch bindings alone it is empty.
std::string InputMap::label(std::string_view action) const {
    const auto& list = bindings(action);
    for (const Binding& b : list)
        if (b.device == Device::key) return shown_key(b.name);
    for (const Binding& b : list)
        if (b.device != Device::touch)
            return (b.device == Device::mouse ? "Mouse " : "Pad ") + shown_key(b.name);
    return "";
}

}  // namespace engine
