/*
 * Reads materials from JSON and looks up their properties by name. load() reads the file and hands
 * its text to parse(), which fills a new Material key by key and returns either that or an Error
 * naming the source. Colours, vectors and floats live in three separate maps, so one property name
 * may exist in each.
 */
#include "engine/render/material.h"

#include "engine/core/files.h"
#include "engine/core/json_read.h"

#include <fstream>
#include <sstream>

namespace engine {

// Asset() starts fresh instead of being copied from other. The members are listed by hand, so a
// new one has to be added here or copies will lose it.
Material::Material(const Material& other)
    : Asset(),
      name(other.name),
      shader(other.shader),
      colors_(other.colors_),
      vectors_(other.vectors_),
      floats_(other.floats_) {}

Color Material::get_color(const std::string& property) const {
    // Uses find() rather than operator[], because a read must not insert an entry: that would
    // change has_color() and draws_like().
    if (auto it = colors_.find(property); it != colors_.end()) return it->second;
    return property == "_EmissionColor" ? Color::black() : Color::white();
}

Vec4 Material::get_vector(const std::string& property) const {
    auto it = vectors_.find(property);
    return it == vectors_.end() ? Vec4{0, 0, 0, 0} : it->second;
}

float Material::get_float(const std::string& property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

Result<std::shared_ptr<Material>> Material::parse(const std::string& text, const std::string& source) {
    const Result<json> parsed = parse_json_file(text, source);
    if (!parsed) return parsed.error();
    const json& doc = *parsed;
    ReadContext ctx;
    ctx.file = source;
    auto m = std::make_shared<Material>();
    // Failures in the loop arrive as LoadError and leave as a returned Error; the half-filled
    // material is dropped with them.
    try {
        if (!doc.is_object()) ctx.fail("a material is an object");
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            const std::string& key = it.key();
            // Kept up to date before each read so that a failure can name its place, such as
            // colors then _Color.
            ctx.fields = {key};
            if (key == "shader") {
                FieldCodec<std::string>::read(*it, m->shader, ctx);
            } else if (key == "name") {
                FieldCodec<std::string>::read(*it, m->name, ctx);
            } else if (key == "color") {
                Color c;
                FieldCodec<Color>::read(*it, c, ctx);
                // Writes the same "_Color" entry that "colors" can set; if a file has both, the
                // key visited later wins.
                m->set_color(c);
            } else if (key == "colors" || key == "vectors" || key == "floats") {
                if (!it->is_object()) ctx.fail("expected an object of property values");
                for (auto p = it->begin(); p != it->end(); ++p) {
                    ctx.fields = {key, p.key()};
                    if (key == "colors") {
                        FieldCodec<Color>::read(*p, m->colors_[p.key()], ctx);
                    } else if (key == "vectors") {
                        // Shorter vectors are padded with zeros.
                        if (!p->is_array() || p->empty() || p->size() > 4)
                            ctx.fail("expected a list of 1 to 4 numbers");
                        // A fresh zero vector for each property, so [1, 2] becomes (1, 2, 0, 0).
                        // The size check above keeps the index within its four components.
                        Vec4 v{0, 0, 0, 0};
                        for (size_t i = 0; i < p->size(); ++i) {
                            if (!(*p)[i].is_number()) ctx.fail("expected a list of 1 to 4 numbers");
                            FieldCodec<float>::read((*p)[i], v[static_cast<int>(i)], ctx);
                        }
                        m->vectors_[p.key()] = v;
                    } else {
                        FieldCodec<float>::read(*p, m->floats_[p.key()], ctx);
                    }
                }
            } else {
                ctx.fail("unknown key (shader, name, color, colors, vectors, floats)");
            }
        }
    } catch (const LoadError& e) {
        return e.error();
    }
    return m;
}

Result<std::shared_ptr<Material>> Material::load(const std::string& full_path) {
    const auto text = read_file(full_path);
    if (!text) return Error("cannot read " + full_path, in_file(full_path));
    return parse(*text, full_path);
}

}  // namespace engine
