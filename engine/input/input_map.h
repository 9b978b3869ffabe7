#pragma once
// The input map: named actions ("Fire", "Pause", "ToCar"...) and the keys, mouse buttons and
// game-controller buttons that press them. The game's defaults live in code and are written out in
// assets/resources/input_map.json; a map file replaces the bindings of the actions it names. A
// binding that names no known key, mouse button or controller button is reported and that action
// keeps its default.
//
// A binding is "key:NAME" (a key as Input::get_key() spells it: "space", "left ctrl", "escape", "f"),
// "mouse:left|middle|right" or "pad:a|b|x|y|back|start|leftshoulder|rightshoulder|dpup|dpdown|dpleft|
// dpright|leftstick|rightstick" or "touch:NAME" (held while a finger that landed on the game's on-screen
// touch button NAME stays on it; the game names its buttons: "jump", "climb", "sink").
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class InputMap {
  public:
    enum class Device { key, mouse, pad, touch };
    struct Binding {
        Device device = Device::key;
        std::string name;  // as written after the prefix
        int code = 0;      // mouse or controller button number (SDL's)
    };

    // The game's own map.
    InputMap();
    static const std::vector<std::pair<std::string, std::vector<std::string>>>& defaults();

    // Applies a map document ({"actions": {"Fire": ["key:left ctrl", ...]}}); returns one line per problem.
    std::vector<std::string> apply(const nlohmann::json& doc, const std::string& source);
    std::vector<std::string> load_file(const std::filesystem::path& file);
    // The same for a map file's text; `source` names it in the problems.
    std::vector<std::string> load_text(std::string_view text, const std::string& source);

    // Parses one binding; false for an unknown name.
    static bool parse(std::string_view text, Binding& out);

    const std::vector<Binding>& bindings(std::string_view action) const;
    std::vector<std::string> actions() const;
    // What a player reads on a button: the first key bound ("Ctrl", "Esc", "F"), else the first button.
    std::string label(std::string_view action) const;

  private:
    std::map<std::string, std::vector<Binding>, std::less<>> actions_;
};

}  // namespace engine
