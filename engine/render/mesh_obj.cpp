// Wavefront OBJ meshes, read by tinyobjloader. The library accepts what it cannot read (a word for a
// number reads as 0, unknown statements are skipped), so a first pass refuses that, naming the line.
#include <tiny_obj_loader.h>

#include "engine/core/compat.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/render/mesh.h"

namespace engine {

namespace {

bool is_number(std::string_view s) {
    float out = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = engine::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

std::vector<std::string_view> split_ws(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// An OBJ index names an element defined so far: 1-based, or negative counting back from the latest.
// Empty means absent.
bool names_defined(std::string_view s, size_t count) {
    if (s.empty()) return true;
    long v = 0;
    auto [p, ec] = engine::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v == 0) return false;
    const long n = static_cast<long>(count);
    const long i = v > 0 ? v - 1 : n + v;
    return i >= 0 && i < n;
}

// "" when every line is one the reader takes as meant, else "LINE: what".
std::string check_lines(const std::string& text) {
    size_t v = 0, vt = 0, vn = 0;
    std::istringstream in(text);
    std::string raw;
    int line_no = 0;
    auto at = [&](const std::string& what) { return std::to_string(line_no) + ": " + what; };
    while (std::getline(in, raw)) {
        ++line_no;
        std::string_view line(raw);
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        const auto words = split_ws(line);
        if (words.empty()) continue;
        const std::string_view kw = words[0];
        if (kw == "v" || kw == "vn" || kw == "vt") {
            // A fourth (w) component of a position is allowed and ignored.
            const size_t least = kw == "vt" ? 2 : 4, most = kw == "vn" ? 4 : 5;
            if (words.size() < least || words.size() > most)
                return at(kw == "vt" ? "'vt' needs 1 to 3 numbers"
                                     : "'" + std::string(kw) + "' needs 3 numbers");
            for (size_t i = 1; i < words.size(); ++i)
                if (!is_number(words[i])) return at("'" + std::string(words[i]) + "' is not a number");
            ++(kw == "v" ? v : kw == "vt" ? vt : vn);
        } else if (kw == "f") {
            if (words.size() < 4) return at("a face needs at least 3 corners");
            for (size_t i = 1; i < words.size(); ++i) {
                const std::string_view w = words[i];
                const size_t s1 = w.find('/');
                const size_t s2 = s1 == std::string_view::npos ? s1 : w.find('/', s1 + 1);
                const std::string_view pv = w.substr(0, s1);
                const std::string_view tv =
                    s1 == std::string_view::npos ? std::string_view() : w.substr(s1 + 1, s2 - s1 - 1);
                const std::string_view nv =
                    s2 == std::string_view::npos ? std::string_view() : w.substr(s2 + 1);
                const std::string corner = "face corner '" + std::string(w) + "' names no defined ";
                if (pv.empty() || !names_defined(pv, v)) return at(corner + "position");
                if (!names_defined(tv, vt)) return at(corner + "texture coordinate");
                if (!names_defined(nv, vn)) return at(corner + "normal");
            }
        } else if (kw != "o" && kw != "g" && kw != "s" && kw != "usemtl" && kw != "mtllib" && kw != "l" &&
                   kw != "p") {
            // Grouping, smoothing, materials and points/lines do not change the triangles.
            return at("unknown statement '" + std::string(kw) + "'");
        }
    }
    return "";
}

}  // namespace

Result<std::shared_ptr<Mesh>> Mesh::parse_obj(const std::string& text, const std::string& source) {
    if (std::string bad = check_lines(text); !bad.empty()) return Error(source + ":" + bad, in_file(source));
    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    // No material text: materials come from the scene, never from a .mtl the file names.
    if (!reader.ParseFromString(text, "", config)) {
        std::string error = source + ": " + reader.Error();
        while (!error.empty() && (error.back() == '\n' || error.back() == '.')) error.pop_back();
        return Error(error, in_file(source));
    }
    const tinyobj::attrib_t& a = reader.GetAttrib();
    auto mesh = std::make_shared<Mesh>();
    std::map<std::tuple<int, int, int>, uint32_t> corners;  // corners named the same way are one vertex
    bool any_normal_missing = false;
    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        for (const tinyobj::index_t& i : shape.mesh.indices) {
            const auto key = std::make_tuple(i.vertex_index, i.texcoord_index, i.normal_index);
            auto it = corners.find(key);
            if (it == corners.end()) {
                // The library passes on indices it could not match to a vertex; reading them would run
                // past its arrays.
                const auto fits = [](int index, size_t width, size_t size) {
                    return index >= 0 && (static_cast<size_t>(index) + 1) * width <= size;
                };
                if (!fits(i.vertex_index, 3, a.vertices.size()) ||
                    (i.normal_index >= 0 && !fits(i.normal_index, 3, a.normals.size())) ||
                    (i.texcoord_index >= 0 && !fits(i.texcoord_index, 2, a.texcoords.size())))
                    return Error(
                        source + ": a face names a vertex, normal or texture coordinate that is not there",
                        in_file(source));
                const size_t p = static_cast<size_t>(i.vertex_index) * 3;
                mesh->positions.push_back({a.vertices[p], a.vertices[p + 1], a.vertices[p + 2]});
                if (i.normal_index >= 0) {
                    const size_t n = static_cast<size_t>(i.normal_index) * 3;
                    mesh->normals.push_back({a.normals[n], a.normals[n + 1], a.normals[n + 2]});
                } else {
                    mesh->normals.push_back({0, 0, 0});
                    any_normal_missing = true;
                }
                if (i.texcoord_index >= 0) {
                    const size_t t = static_cast<size_t>(i.texcoord_index) * 2;
                    mesh->uvs.push_back({a.texcoords[t], a.texcoords[t + 1]});
                } else {
                    mesh->uvs.push_back({0, 0});
                }
                it = corners.emplace(key, static_cast<uint32_t>(mesh->positions.size() - 1)).first;
            }
            mesh->indices.push_back(it->second);
        }
    }
    if (mesh->indices.empty()) return Error(source + ": no faces", in_file(source));
    if (any_normal_missing) {
        // Faces without normals get smooth ones; faces that had their own keep them.
        std::vector<Vec3> given = mesh->normals;
        mesh->recalculate_normals();
        for (size_t i = 0; i < given.size(); ++i)
            if (glm::length(given[i]) > 0) mesh->normals[i] = given[i];
    }
    for (Vec3& n : mesh->normals) {
        const float len = glm::length(n);
        n = len > 1e-12f ? n / len : Vec3{0, 1, 0};
    }
    mesh->name = std::filesystem::path(source).stem().string();
    return mesh;
}

}  // namespace engine
