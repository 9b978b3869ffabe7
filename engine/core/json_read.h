#pragma once
// The one JSON parse step of every loader: a depth limit, and syntax errors by line and column.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/result.h"

namespace engine {

// Deeper documents are refused before anything is built from them: the object builder, copies and
// dumps of a document all recurse once per level. No file the game ships comes near it.
inline constexpr int kMaxJsonDepth = 256;

// The document, or the error "not valid JSON: parse error at line L, column C: ..." or "nested deeper
// than N levels (line L, column C)" with its line and column. The error does not name the file;
// callers add it.
Result<nlohmann::json> parse_json(std::string_view text, int max_depth = kMaxJsonDepth);
// The parse step of a file's loader: the same, the message starting "FILE: " and the file in its context.
Result<nlohmann::json> parse_json_file(std::string_view text, const std::string& file,
                                       int max_depth = kMaxJsonDepth);

// Line and column (both from 1) of the byte at `offset`.
struct TextPlace {
    int line = 1, column = 1;
};
TextPlace place_in(std::string_view text, size_t offset);
std::string line_and_column(std::string_view text, size_t offset);

}  // namespace engine
