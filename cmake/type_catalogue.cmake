# Writes the table of component type and named class -> layer from the describe blocks of every
# layer's sources. MANIFEST lists "layer|source" lines; OUTPUT is rewritten only when it changes.
file(STRINGS ${MANIFEST} _lines)
set(_entries "")
foreach(_line ${_lines})
  string(REPLACE "|" ";" _parts "${_line}")
  list(GET _parts 0 _layer)
  list(GET _parts 1 _source)
  file(READ ${_source} _text)
  string(REGEX MATCHALL "ENGINE_(COMPONENT|CLASS)\\([^,\"]+,[ \t\r\n]*\"[^\"]+\"" _found "${_text}")
  foreach(_match ${_found})
    string(REGEX REPLACE ".*\"([^\"]+)\"$" "\\1" _name "${_match}")
    string(APPEND _entries "    {\"${_name}\", \"${_layer}\"},\n")
  endforeach()
endforeach()
set(_text "// Generated from the layers' sources by cmake/type_catalogue.cmake.
#include <string_view>

#include \"engine/core/registry.h\"

namespace engine {
namespace {
struct CatalogueEntry {
    std::string_view type;
    const char* layer;
};
constexpr CatalogueEntry kCatalogue[] = {
${_entries}    {\"\", nullptr},
};
}  // namespace

const char* catalogued_layer(std::string_view type_name) {
    for (const auto& e : kCatalogue)
        if (e.layer && e.type == type_name) return e.layer;
    return nullptr;
}
}  // namespace engine
")
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${_text}" @ONLY)
