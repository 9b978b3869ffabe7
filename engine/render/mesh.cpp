#include "engine/render/mesh.h"

#include "engine/core/files.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
    Mesh& m;
    uint32_t vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back(uv);
        return static_cast<uint32_t>(m.positions.size() - 1);
    }
    // Keeps every triangle wound the same way relative to its normals, whatever order the
    // generator visits the corners in.
    void triangle(uint32_t a, uint32_t b, uint32_t c) {
        const Vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        if (glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // A grid of rings, each of `columns + 1` vertices (the seam is doubled for the texture
    // coordinates). A ring that collapses to a point gets one triangle per column, not two.
    void connect_rings(uint32_t first, int rings, int columns, const std::vector<bool>& pole) {
        for (int r = 0; r + 1 < rings; ++r)
            for (int c = 0; c < columns; ++c) {
                const uint32_t a = first + r * (columns + 1) + c, b = a + 1;
                const uint32_t d = a + columns + 1, e = d + 1;
                if (!pole[r]) triangle(a, b, d);
                if (!pole[r + 1]) triangle(b, e, d);
            }
    }
};

void build_cube(Builder& b) {
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        const Vec3 u = std::abs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const Vec3 v = glm::cross(n, u);
        const uint32_t base = b.vertex(0.5f * (n - u - v), n, {0, 0});
        b.vertex(0.5f * (n + u - v), n, {1, 0});
        b.vertex(0.5f * (n + u + v), n, {1, 1});
        b.vertex(0.5f * (n - u + v), n, {0, 1});
        b.triangle(base, base + 1, base + 2);
        b.triangle(base, base + 2, base + 3);
    }
}

// Latitude rings from the top pole down; `offset_of(ring)` lifts a ring (the capsule's halves).
void build_round(Builder& b, const std::vector<float>& latitudes, const std::vector<float>& offsets,
                 int columns, float radius, float height) {
    const uint32_t first = static_cast<uint32_t>(b.m.positions.size());
    std::vector<bool> pole;
    for (size_t r = 0; r < latitudes.size(); ++r) {
        const float phi = latitudes[r];
        pole.push_back(std::abs(std::sin(phi)) < 1e-6f);
        for (int c = 0; c <= columns; ++c) {
            const float theta = 2 * kPi * static_cast<float>(c) / static_cast<float>(columns);
            const Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            const Vec3 p = n * radius + Vec3{0, offsets[r], 0};
            b.vertex(p, n, {static_cast<float>(c) / static_cast<float>(columns), p.y / height + 0.5f});
        }
    }
    b.connect_rings(first, static_cast<int>(latitudes.size()), columns, pole);
}

void build_sphere(Builder& b) {
    const int rings = 16;
    std::vector<float> lat, off;
    for (int r = 0; r <= rings; ++r) {
        lat.push_back(kPi * static_cast<float>(r) / rings);
        off.push_back(0);
    }
    build_round(b, lat, off, 24, 0.5f, 1.0f);
}

void build_capsule(Builder& b) {
    const int half = 8;
    std::vector<float> lat, off;
    for (int r = 0; r <= half; ++r) {
        lat.push_back(0.5f * kPi * static_cast<float>(r) / half);
        off.push_back(0.5f);
    }
    for (int r = 0; r <= half; ++r) {
        lat.push_back(0.5f * kPi + 0.5f * kPi * static_cast<float>(r) / half);
        off.push_back(-0.5f);
    }
    build_round(b, lat, off, 24, 0.5f, 2.0f);
}

void build_cylinder(Builder& b) {
    const int columns = 24;
    const float radius = 0.5f;
    const uint32_t side = static_cast<uint32_t>(b.m.positions.size());
    for (float y : {1.0f, -1.0f})
        for (int c = 0; c <= columns; ++c) {
            const float theta = 2 * kPi * static_cast<float>(c) / columns;
            const Vec3 n{std::cos(theta), 0, std::sin(theta)};
            b.vertex(n * radius + Vec3{0, y, 0}, n, {static_cast<float>(c) / columns, y > 0 ? 1.0f : 0.0f});
        }
    b.connect_rings(side, 2, columns, {false, false});
    for (float y : {1.0f, -1.0f}) {
        const Vec3 n{0, y, 0};
        const uint32_t centre = b.vertex({0, y, 0}, n, {0.5f, 0.5f});
        for (int c = 0; c <= columns; ++c) {
            const float theta = 2 * kPi * static_cast<float>(c) / columns;
            const float x = std::cos(theta), z = std::sin(theta);
            b.vertex({x * radius, y, z * radius}, n, {0.5f + 0.5f * x, 0.5f + 0.5f * z});
        }
        for (int c = 0; c < columns; ++c) b.triangle(centre, centre + 1 + c, centre + 2 + c);
    }
}

void build_plane(Builder& b) {
    const int cells = 10;
    const uint32_t first = static_cast<uint32_t>(b.m.positions.size());
    for (int r = 0; r <= cells; ++r)
        for (int c = 0; c <= cells; ++c) {
            const float u = static_cast<float>(c) / cells, v = static_cast<float>(r) / cells;
            b.vertex({(u - 0.5f) * 10, 0, (v - 0.5f) * 10}, {0, 1, 0}, {u, v});
        }
    b.connect_rings(first, cells + 1, cells, std::vector<bool>(cells + 1, false));
}

void build_quad(Builder& b) {
    const Vec3 n{0, 0, -1};
    const uint32_t a = b.vertex({-0.5f, -0.5f, 0}, n, {0, 0});
    b.vertex({0.5f, -0.5f, 0}, n, {1, 0});
    b.vertex({0.5f, 0.5f, 0}, n, {1, 1});
    b.vertex({-0.5f, 0.5f, 0}, n, {0, 1});
    b.triangle(a, a + 1, a + 2);
    b.triangle(a, a + 2, a + 3);
}

const char* primitive_name(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::cube:
            return "cube";
        case PrimitiveType::sphere:
            return "sphere";
        case PrimitiveType::capsule:
            return "capsule";
        case PrimitiveType::plane:
            return "plane";
        case PrimitiveType::cylinder:
            return "cylinder";
        case PrimitiveType::quad:
            return "quad";
    }
    return "?";
}

// ---- OBJ ----

bool read_float(std::string_view s, float& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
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

// An OBJ index: 1-based, or negative counting back from the latest element. 0 means "absent".
bool resolve_index(std::string_view s, size_t count, int& out) {
    if (s.empty()) {
        out = -1;
        return true;
    }
    long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v == 0) return false;
    const long n = static_cast<long>(count);
    const long i = v > 0 ? v - 1 : n + v;
    if (i < 0 || i >= n) return false;
    out = static_cast<int>(i);
    return true;
}

}  // namespace

Bounds Mesh::bounds() const {
    Bounds b;
    if (positions.empty()) return b;
    b.min = b.max = positions.front();
    for (const Vec3& p : positions) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

void Mesh::recalculate_normals() {
    normals.assign(positions.size(), Vec3{0, 0, 0});
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // Area-weighted: the cross product's length is twice the triangle's area.
        const Vec3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vec3& n : normals) {
        const float len = glm::length(n);
        n = len > 1e-12f ? n / len : Vec3{0, 1, 0};
    }
    mark_changed();
}

std::string Mesh::validate() const {
    if (normals.size() != positions.size()) return "the mesh has a different number of normals and positions";
    if (uvs.size() != positions.size())
        return "the mesh has a different number of texture coordinates and positions";
    if (indices.size() % 3 != 0) return "the triangle list's length is not a multiple of 3";
    for (uint32_t i : indices)
        if (i >= positions.size())
            return "a triangle names vertex " + std::to_string(i) + " of " + std::to_string(positions.size());
    return "";
}

std::optional<PrimitiveType> Mesh::primitive_type(std::string_view name) {
    for (PrimitiveType t : {PrimitiveType::cube, PrimitiveType::sphere, PrimitiveType::capsule,
                            PrimitiveType::plane, PrimitiveType::cylinder, PrimitiveType::quad})
        if (name == primitive_name(t)) return t;
    return std::nullopt;
}

std::shared_ptr<Mesh> Mesh::primitive(PrimitiveType type) {
    auto m = std::make_shared<Mesh>();
    m->name = primitive_name(type);
    m->asset_path = std::string("primitive:") + m->name;
    Builder b{*m};
    switch (type) {
        case PrimitiveType::cube:
            build_cube(b);
            break;
        case PrimitiveType::sphere:
            build_sphere(b);
            break;
        case PrimitiveType::capsule:
            build_capsule(b);
            break;
        case PrimitiveType::plane:
            build_plane(b);
            break;
        case PrimitiveType::cylinder:
            build_cylinder(b);
            break;
        case PrimitiveType::quad:
            build_quad(b);
            break;
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::parse_obj(const std::string& text, const std::string& source,
                                      std::string& error) {
    std::vector<Vec3> v, vn;
    std::vector<Vec2> vt;
    auto mesh = std::make_shared<Mesh>();
    std::map<std::tuple<int, int, int>, uint32_t> corners;
    bool any_normal_missing = false;
    std::istringstream in(text);
    std::string raw;
    int line_no = 0;
    auto fail = [&](const std::string& what) {
        error = source + ":" + std::to_string(line_no) + ": " + what;
        return nullptr;
    };
    while (std::getline(in, raw)) {
        ++line_no;
        std::string_view line(raw);
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        const auto words = split_ws(line);
        if (words.empty()) continue;
        const std::string_view kw = words[0];
        if (kw == "v" || kw == "vn") {
            // A fourth (w) component of a position is allowed and ignored.
            if (words.size() < 4 || words.size() > (kw == "v" ? 5u : 4u))
                return fail("'" + std::string(kw) + "' needs 3 numbers");
            Vec3 p;
            for (int i = 0; i < 3; ++i)
                if (!read_float(words[i + 1], p[i]))
                    return fail("'" + std::string(words[i + 1]) + "' is not a number");
            (kw == "v" ? v : vn).push_back(p);
        } else if (kw == "vt") {
            if (words.size() < 2 || words.size() > 4) return fail("'vt' needs 1 to 3 numbers");
            Vec2 t{0, 0};
            for (size_t i = 1; i < words.size(); ++i) {
                float f;
                if (!read_float(words[i], f)) return fail("'" + std::string(words[i]) + "' is not a number");
                if (i <= 2) t[static_cast<int>(i - 1)] = f;
            }
            vt.push_back(t);
        } else if (kw == "f") {
            if (words.size() < 4) return fail("a face needs at least 3 corners");
            std::vector<uint32_t> face;
            for (size_t i = 1; i < words.size(); ++i) {
                const std::string_view w = words[i];
                const size_t s1 = w.find('/');
                const size_t s2 = s1 == std::string_view::npos ? s1 : w.find('/', s1 + 1);
                const std::string_view pv = w.substr(0, s1);
                const std::string_view tv =
                    s1 == std::string_view::npos ? std::string_view() : w.substr(s1 + 1, s2 - s1 - 1);
                const std::string_view nv =
                    s2 == std::string_view::npos ? std::string_view() : w.substr(s2 + 1);
                int pi, ti, ni;
                if (pv.empty() || !resolve_index(pv, v.size(), pi))
                    return fail("face corner '" + std::string(w) + "' names no defined position");
                if (!resolve_index(tv, vt.size(), ti))
                    return fail("face corner '" + std::string(w) + "' names no defined texture coordinate");
                if (!resolve_index(nv, vn.size(), ni))
                    return fail("face corner '" + std::string(w) + "' names no defined normal");
                if (ni < 0) any_normal_missing = true;
                const auto key = std::make_tuple(pi, ti, ni);
                auto it = corners.find(key);
                if (it == corners.end()) {
                    mesh->positions.push_back(v[pi]);
                    mesh->normals.push_back(ni >= 0 ? vn[ni] : Vec3{0, 0, 0});
                    mesh->uvs.push_back(ti >= 0 ? vt[ti] : Vec2{0, 0});
                    it = corners.emplace(key, static_cast<uint32_t>(mesh->positions.size() - 1)).first;
                }
                face.push_back(it->second);
            }
            for (size_t i = 1; i + 1 < face.size(); ++i)
                mesh->indices.insert(mesh->indices.end(), {face[0], face[i], face[i + 1]});
        } else if (kw == "o" || kw == "g" || kw == "s" || kw == "usemtl" || kw == "mtllib" || kw == "l" ||
                   kw == "p") {
            // Grouping, smoothing, materials and points/lines do not change the triangles.
        } else {
            return fail("unknown statement '" + std::string(kw) + "'");
        }
    }
    line_no = 0;
    if (mesh->indices.empty()) {
        error = source + ": no faces";
        return nullptr;
    }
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
    error.clear();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::load(const std::string& full_path, std::string& error) {
    const std::string file = std::filesystem::path(full_path).filename().string();
    if (file.rfind("primitive:", 0) == 0) {
        const auto type = primitive_type(file.substr(10));
        if (!type) {
            error = "unknown primitive '" + file.substr(10) +
                    "' (cube, sphere, capsule, plane, cylinder or quad)";
            return nullptr;
        }
        return primitive(*type);
    }
    const auto text = read_file(full_path);
    if (!text) {
        error = "cannot read " + full_path;
        return nullptr;
    }
    return parse_obj(*text, full_path, error);
}

}  // namespace engine
