#pragma once
// Where the parts of a scene or prefab file stand in its text, so the checker's messages can give a
// line and column as the parse errors do.
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace robot_game {

class JsonPositions {
  public:
    // `text` has already parsed as `doc` (through the bounded parse step).
    JsonPositions(std::string_view text, const nlohmann::json& doc, bool prefab);

    // "line L, column C" of the part a message names ("object 'A/B', component 'C', field 'F'"): the
    // field, else the component, else the deepest object of the path the file holds; "" when none.
    std::string locate(const std::string& message) const;

  private:
    std::optional<size_t> offset_of(const std::string& path, const std::string& component,
                                    const std::string& field) const;
    std::string_view text_;
    const nlohmann::json& doc_;
    bool prefab_;
    std::map<std::string, size_t> starts_;  // JSON pointer -> offset where its value starts
};

}  // namespace robot_game
