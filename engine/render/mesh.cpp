/*
 * Generates the built-in shapes as triangle meshes, and computes bounds, normals and consistency
 * checks for any mesh. A name such as "primitive:cone(0.5,8)" goes from load() to
 * parse_primitive(), which splits off the numbers, and on to primitive(), which clamps them and
 * runs one build function. The build functions append through a Builder, which orients each
 * triangle by its vertices' normals. Vertices therefore have to be added before the triangles that
 * name them.
 */
#include "engine/render/mesh.h"

#include "engine/core/compat.h"
#include "engine/core/files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Appends to a mesh it only refers to, so it must not outlive that mesh.
struct Builder {
    Mesh& m;
    // Pushes to all three arrays together, which keeps them the equal length that validate()
    // demands. The returned index is what triangle() takes.
    uint32_t vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back(uv);
        return static_cast<uint32_t>(m.positions.size() - 1);
    }
    // Keeps every triangle wound the same way relative to its normals, whatever order the
    // generator visits the corners in.
    void triangle(uint32_t a, uint32_t b, uint32_t c) {
        // The cross product points to the side from which a, b, c run counter-clockwise. If that
        // is against the summed normals, swapping two corners turns the triangle round. Callers
        // may thus list corners in either direction, but their normals must be right.
        const Vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        if (glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // A grid of rings, each of `columns + 1` vertices (the seam is doubled for the texture
    // coordinates). A ring that collapses to a point gets one triangle per column, not two.
    void connect_rings(uint32_t first, int rings, int columns, const std::vector<bool>& pole) {
        // Expects the rings stored one after another from `first`, and one pole flag per ring.
        // With 24 columns a ring holds 25 vertices, so the vertex below `first` is first + 25.
        for (int r = 0; r + 1 < rings; ++r)
            for (int c = 0; c < columns; ++c) {
                const uint32_t a = first + r * (columns + 1) + c, b = a + 1;
                const uint32_t d = a + columns + 1, e = d + 1;
                // On a pole ring a and b lie on the same point, so this triangle would have no
                // area; the next test does the same for d and e on the lower ring.
                if (!pole[r]) triangle(a, b, d);
                if (!pole[r + 1]) triangle(b, e, d);
            }
    }
};

// Each face gets four vertices of its own, 24 in all, because a corner shared between faces could
// not hold three different normals.
void build_cube(Builder& b) {
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // Any axis not parallel to n will do as the first tangent; a parallel one would make the
        // cross product zero. For n = (1, 0, 0), u is +Y and v is +Z, so the first corner is (0.5,
        // -0.5, -0.5).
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
        // The tolerance is needed because the sine of kPi in float is not exactly zero.
        pole.push_back(std::abs(std::sin(phi)) < 1e-6f);
        // Runs to `columns` inclusive: the last vertex repeats the first one's place with texture
        // u = 1 instead of 0, so the texture does not run backwards across the last column.
        for (int c = 0; c <= columns; ++c) {
            const float theta = 2 * kPi * static_cast<float>(c) / static_cast<float>(columns);
            const Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            const Vec3 p = n * radius + Vec3{0, offsets[r], 0};
            // `height` is the full height of a shape centred on the origin, which maps y to 0 at
            // the bottom and 1 at the top. The capsule's top is at y = 1 with height 2, giving 1 /
            // 2 + 0.5 = 1.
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

// Two hemispheres of radius 0.5, moved up and down by 0.5. The equator ring occurs twice, at y =
// 0.5 and y = -0.5, and the band joining those two rings forms the straight wall, so the whole is
// 2 units high.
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

// ---- shapes turned about the Y axis ----

// A point of a turned outline: its radius and height, and the outline's normal there as (outward,
// up). Consecutive points of one strip are joined into bands.
struct ProfilePoint {
    float r, y;
    Vec2 n;
};

Vec3 around(float r, float y, float theta) {
    return {r * std::cos(theta), y, r * std::sin(theta)};
}

// Smooth strips share their vertices between bands; flat ones give each facet its own, with the
// facet's normal, for the low-poly look.
void lathe(Builder& b, const std::vector<ProfilePoint>& strip, int sides, bool flat, float y_min,
           float y_max) {
    // The floor avoids a division by zero in uv() when the outline has no height.
    const float height = std::max(y_max - y_min, 1e-6f);
    auto theta_of = [sides](int c) { return 2 * kPi * static_cast<float>(c) / static_cast<float>(sides); };
    auto smooth_normal = [](const ProfilePoint& p, float theta) {
        return glm::normalize(Vec3{p.n.x * std::cos(theta), p.n.y, p.n.x * std::sin(theta)});
    };
    auto uv = [&](const ProfilePoint& p, int c) {
        return Vec2{static_cast<float>(c) / static_cast<float>(sides), (p.y - y_min) / height};
    };
    if (!flat) {
        const uint32_t first = static_cast<uint32_t>(b.m.positions.size());
        std::vector<bool> pole;
        for (const ProfilePoint& p : strip) {
            // A point on the axis makes a whole ring of coinciding vertices. They are still stored
            // one per column, since each has its own normal and u.
            pole.push_back(p.r < 1e-6f);
            for (int c = 0; c <= sides; ++c)
                b.vertex(around(p.r, p.y, theta_of(c)), smooth_normal(p, theta_of(c)), uv(p, c));
        }
        b.connect_rings(first, static_cast<int>(strip.size()), sides, pole);
        return;
    }
    for (size_t i = 0; i + 1 < strip.size(); ++i) {
        const ProfilePoint &p0 = strip[i], &p1 = strip[i + 1];
        for (int c = 0; c < sides; ++c) {
            const float t0 = theta_of(c), t1 = theta_of(c + 1), mid = 0.5f * (t0 + t1);
            // a and bb are the facet's corners on the strip's first point, d and e those on its
            // second.
            const Vec3 a = around(p0.r, p0.y, t0), bb = around(p0.r, p0.y, t1);
            const Vec3 d = around(p1.r, p1.y, t0), e = around(p1.r, p1.y, t1);
            // The hint is the outline's normal in the middle of the facet, used below only to
            // choose a side.
            const Vec3 hint = smooth_normal(p0, mid) + smooth_normal(p1, mid);
            // A band that narrows to a point has one triangle per facet.
            const bool top_point = p1.r < 1e-6f, bottom_point = p0.r < 1e-6f;
            // "Top" and "bottom" here mean the second and first point of the strip, not height:
            // the hemisphere's strip starts at its pole, so its upper tip counts as bottom_point.
            // With a tip, two corners coincide, and the edges are picked so that neither has zero
            // length.
            Vec3 n = top_point ? glm::cross(bb - a, d - a) : glm::cross(e - a, d - a);
            if (bottom_point) n = glm::cross(e - a, d - e);
            // A facet without area has no direction to normalize, so it is left out.
            if (glm::length(n) < 1e-12f) continue;
            n = glm::normalize(n);
            // The cross product's sign depends on which way the strip runs. The cylinder's goes
            // upwards and gives inward normals, the hemisphere's goes downwards and gives outward
            // ones; the hint makes both point outwards. This must come before the triangles, which
            // are wound by n.
            if (glm::dot(n, hint) < 0) n = -n;
            if (!bottom_point) {
                const uint32_t ia = b.vertex(a, n, uv(p0, c)), ib = b.vertex(bb, n, uv(p0, c + 1));
                const uint32_t id = b.vertex(d, n, uv(p1, c));
                b.triangle(ia, ib, id);
                // The second half of the quad reuses ib and id, as all four corners share the
                // facet's normal.
                if (!top_point) b.triangle(ib, b.vertex(e, n, uv(p1, c + 1)), id);
            } else {
                b.triangle(b.vertex(a, n, uv(p0, c)), b.vertex(e, n, uv(p1, c + 1)),
                           b.vertex(d, n, uv(p1, c)));
            }
        }
    }
}

// A flat disc at height y facing up (or down).
void disc(Builder& b, float y, float r, int sides, bool up) {
    // This normal alone decides which way the disc faces, since triangle() winds the fan to match
    // it. The rim has its own vertices, separate from the wall's, which keeps the edge between
    // them sharp.
    const Vec3 n{0, up ? 1.0f : -1.0f, 0};
    const uint32_t centre = b.vertex({0, y, 0}, n, {0.5f, 0.5f});
    for (int c = 0; c <= sides; ++c) {
        const float theta = 2 * kPi * static_cast<float>(c) / static_cast<float>(sides);
        const float x = std::cos(theta), z = std::sin(theta);
        b.vertex({x * r, y, z * r}, n, {0.5f + 0.5f * x, 0.5f + 0.5f * z});
    }
    // The rim has sides + 1 vertices after the centre, so the last triangle needs no wrap-around:
    // with 6 sides it uses centre + 6 and centre + 7.
    for (int c = 0; c < sides; ++c)
        b.triangle(centre, centre + 1 + static_cast<uint32_t>(c), centre + 2 + static_cast<uint32_t>(c));
}

// Up to 12 sides read as a faceted solid; more as a round one.
bool faceted(int sides) {
    return sides <= 12;
}

// Radius 0.5 and 2 units high, from y = -1 to 1.
void build_cylinder(Builder& b, int sides) {
    const Vec2 out{1, 0};
    lathe(b, {{0.5f, -1, out}, {0.5f, 1, out}}, sides, faceted(sides), -1, 1);
    disc(b, 1, 0.5f, sides, true);
    disc(b, -1, 0.5f, sides, false);
}

// `top` is the top radius as a fraction of the base radius: 0 gives a point, 1 a straight wall.
void build_cone(Builder& b, float top, int sides) {
    const float r0 = 0.5f, r1 = 0.5f * top;
    // Perpendicular to the side, whose outline moves by (r1 - r0, 1) over the height of 1. For a
    // pointed cone that is (-0.5, 1), and its product with (1, 0.5) is zero.
    const Vec2 n = glm::normalize(Vec2{1, r0 - r1});
    lathe(b, {{r0, -0.5f, n}, {r1, 0.5f, n}}, sides, faceted(sides), -0.5f, 0.5f);
    disc(b, -0.5f, r0, sides, false);
    // A pointed cone has no top to close.
    if (r1 > 1e-6f) disc(b, 0.5f, r1, sides, true);
}

// Quarter circle from the pole down to the rim, `rings` bands.
void build_hemisphere(Builder& b, int sides) {
    // The dome stands on y = 0 rather than being centred. 24 sides give 8 bands, and the minimum
    // of 2 keeps some curve at low counts, where 3 / 3 would leave one.
    const int rings = std::max(2, sides / 3);
    std::vector<ProfilePoint> strip;
    for (int r = 0; r <= rings; ++r) {
        const float phi = 0.5f * kPi * static_cast<float>(r) / static_cast<float>(rings);
        strip.push_back({0.5f * std::sin(phi), 0.5f * std::cos(phi), {std::sin(phi), std::cos(phi)}});
    }
    lathe(b, strip, sides, faceted(sides), 0, 0.5f);
    disc(b, 0, 0.5f, sides, false);
}

// The hemisphere's outline continued to the lower pole, centred on the origin. 24 sides give 12
// bands, 6 give 3.
void build_low_sphere(Builder& b, int sides) {
    const int rings = std::max(2, sides / 2);
    std::vector<ProfilePoint> strip;
    for (int r = 0; r <= rings; ++r) {
        const float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
        strip.push_back({0.5f * std::sin(phi), 0.5f * std::cos(phi), {std::sin(phi), std::cos(phi)}});
    }
    lathe(b, strip, sides, faceted(sides), -0.5f, 0.5f);
}

void build_torus(Builder& b, float thickness, int sides) {
    // The tube's radius is taken out of the ring's, so the outer radius stays 0.5. A thickness of
    // 0.1 gives a ring of 0.4 and a hole of radius 0.3; at 0.25 the hole closes to a point, which
    // lathe() handles as a pole.
    const float tube = thickness, ring = 0.5f - thickness;
    const int segments = faceted(sides) ? 6 : 12;
    std::vector<ProfilePoint> strip;
    // The last point repeats the first so that the final band closes the tube.
    for (int k = 0; k <= segments; ++k) {
        const float phi = 2 * kPi * static_cast<float>(k) / static_cast<float>(segments);
        strip.push_back({ring + tube * std::cos(phi), tube * std::sin(phi), {std::cos(phi), std::sin(phi)}});
    }
    lathe(b, strip, sides, faceted(sides), -tube, tube);
}

// ---- boxes ----

// A convex polygon, fanned from its first corner.
void polygon(Builder& b, const std::vector<Vec3>& corners, const Vec3& n) {
    // Builds two unit axes in the polygon's plane. The starting axis switches to X when n is
    // nearly vertical, because Y would then be almost parallel to it. n must have unit length.
    Vec3 u = std::abs(n.y) > 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 v = glm::normalize(glm::cross(n, u));
    u = glm::cross(v, n);
    const uint32_t first = static_cast<uint32_t>(b.m.positions.size());
    // Texture coordinates are distances in the plane, one texture per unit, so they are not
    // stretched to fit. A face of the unit box covers 0 to 1, while the slope of a sharp wedge,
    // 1.414 long, runs from about -0.207 to 1.207.
    for (const Vec3& p : corners) b.vertex(p, n, {glm::dot(p, u) + 0.5f, glm::dot(p, v) + 0.5f});
    // The corners must follow the outline in order, in either direction. n corners make n - 2
    // triangles.
    for (size_t i = 1; i + 1 < corners.size(); ++i)
        b.triangle(first, first + static_cast<uint32_t>(i), first + static_cast<uint32_t>(i + 1));
}

void build_bevel_box(Builder& b, float bevel) {
    // h is how far a face reaches from its centre and o how far out it lies: a bevel of 0.1 gives
    // 0.4 and 0.5. Faces, edge cuts and corners use the same two numbers, so their borders meet
    // without gaps.
    const float h = 0.5f - bevel, o = 0.5f;
    auto axis = [](int i, float value) {
        Vec3 v{0, 0, 0};
        v[i] = value;
        return v;
    };
    // Three axes times two signs make the 6 faces, and the inner loop over t makes the 12 edge
    // cuts. i and j are the two axes other than k.
    for (int k = 0; k < 3; ++k) {
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        for (float s : {-1.0f, 1.0f}) {
            // The face, inset by the bevel on its four sides.
            const Vec3 c = axis(k, s * o);
            polygon(b,
                    {c + axis(i, -h) + axis(j, -h), c + axis(i, h) + axis(j, -h), c + axis(i, h) + axis(j, h),
                     c + axis(i, -h) + axis(j, h)},
                    axis(k, s));
            // The cut along the edge between axis i and axis j faces, running along k.
            for (float t : {-1.0f, 1.0f}) {
                const Vec3 n = glm::normalize(axis(i, s) + axis(j, t));
                polygon(b,
                        {axis(i, s * o) + axis(j, t * h) + axis(k, -h),
                         axis(i, s * o) + axis(j, t * h) + axis(k, h),
                         axis(i, s * h) + axis(j, t * o) + axis(k, h),
                         axis(i, s * h) + axis(j, t * o) + axis(k, -h)},
                        n);
            }
        }
    }
    // Each corner is closed by one triangle. The bits of c choose the signs of x, y and z, so c =
    // 5 is the corner (+, -, +).
    for (int c = 0; c < 8; ++c) {
        const Vec3 s{(c & 1) ? 1.0f : -1.0f, (c & 2) ? 1.0f : -1.0f, (c & 4) ? 1.0f : -1.0f};
        polygon(b, {s * Vec3{o, h, h}, s * Vec3{h, o, h}, s * Vec3{h, h, o}}, glm::normalize(s));
    }
}

void build_wedge(Builder& b, float front) {
    // The back, at z = -0.5, is the full height; `front` is the height left at z = 0.5. 0 gives a
    // ramp down to an edge and 1 a full box.
    const float y0 = -0.5f, back = 0.5f, nose = -0.5f + front;
    polygon(b, {{-0.5f, y0, -0.5f}, {0.5f, y0, -0.5f}, {0.5f, y0, 0.5f}, {-0.5f, y0, 0.5f}}, {0, -1, 0});
    polygon(b, {{-0.5f, y0, -0.5f}, {0.5f, y0, -0.5f}, {0.5f, back, -0.5f}, {-0.5f, back, -0.5f}},
            {0, 0, -1});
    // Uses the same threshold as the side outlines below, so the front face and the sides' extra
    // corner appear or vanish together.
    if (front > 1e-4f)
        polygon(b, {{-0.5f, y0, 0.5f}, {0.5f, y0, 0.5f}, {0.5f, nose, 0.5f}, {-0.5f, nose, 0.5f}}, {0, 0, 1});
    // Perpendicular to the slope, which falls by back - nose over a depth of 1. With front = 0 it
    // points along (0, 1, 1).
    const Vec3 slope = glm::normalize(Vec3{0, 1, back - nose});
    polygon(b, {{-0.5f, back, -0.5f}, {0.5f, back, -0.5f}, {0.5f, nose, 0.5f}, {-0.5f, nose, 0.5f}}, slope);
    for (float x : {-0.5f, 0.5f}) {
        std::vector<Vec3> side{{x, y0, -0.5f}, {x, y0, 0.5f}};
        if (front > 1e-4f) side.push_back({x, nose, 0.5f});
        side.push_back({x, back, -0.5f});
        polygon(b, side, {x > 0 ? 1.0f : -1.0f, 0, 0});
    }
}

// A 10 by 10 unit grid facing up, with 121 vertices and 200 triangles. connect_rings() serves for
// plain rows too, with no row marked as a pole.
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
    // The quad faces -Z. The corners below run counter-clockwise as seen from +Z, so triangle()
    // reverses them and the first one is stored as 0, 2, 1.
    const Vec3 n{0, 0, -1};
    const uint32_t a = b.vertex({-0.5f, -0.5f, 0}, n, {0, 0});
    b.vertex({0.5f, -0.5f, 0}, n, {1, 0});
    b.vertex({0.5f, 0.5f, 0}, n, {1, 1});
    b.vertex({-0.5f, 0.5f, 0}, n, {0, 1});
    b.triangle(a, a + 1, a + 2);
    b.triangle(a, a + 2, a + 3);
}

// These names are used both ways: in asset names and, through primitive_type(), to find the type
// again. Changing one breaks references that use it.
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
        case PrimitiveType::bevel_box:
            return "bevel_box";
        case PrimitiveType::cone:
            return "cone";
        case PrimitiveType::torus:
            return "torus";
        case PrimitiveType::wedge:
            return "wedge";
        case PrimitiveType::hemisphere:
            return "hemisphere";
    }
    return "?";
}

// primitive_type() searches only this list, so a new type missing here cannot be found by name.
constexpr PrimitiveType kAllPrimitives[] = {
    PrimitiveType::cube,     PrimitiveType::sphere, PrimitiveType::capsule,   PrimitiveType::plane,
    PrimitiveType::cylinder, PrimitiveType::quad,   PrimitiveType::bevel_box, PrimitiveType::cone,
    PrimitiveType::torus,    PrimitiveType::wedge,  PrimitiveType::hemisphere};

// Has to agree with the parameters that primitive() reads for each type; a type not listed takes
// none.
size_t max_params(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::sphere:
        case PrimitiveType::cylinder:
        case PrimitiveType::bevel_box:
        case PrimitiveType::wedge:
        case PrimitiveType::hemisphere:
            return 1;
        case PrimitiveType::cone:
        case PrimitiveType::torus:
            return 2;
        default:
            return 0;
    }
}

bool read_float(std::string_view s, float& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = engine::from_chars(s.data(), end, out);
    // The whole text must be used up, so "1.5x" fails, and infinities and NaN are refused before
    // they can reach the shape builders.
    return ec == std::errc() && p == end && std::isfinite(out);
}

// Shortest text that reads back as the same number, so a mesh's name is its asset path.
std::string fmt_number(float v) {
    char buf[32];
    auto [end, ec] = engine::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

Bounds Mesh::bounds() const {
    Bounds b;
    if (positions.empty()) return b;
    // Starts from a real vertex, so the box does not take in the origin unless the mesh does. An
    // empty mesh returns the default Bounds.
    b.min = b.max = positions.front();
    for (const Vec3& p : positions) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

// Adds each triangle's normal to its three corners, then normalizes the sums. The winding decides
// which side the normals point to, and the indices must be in range, which validate() checks.
void Mesh::recalculate_normals() {
    normals.assign(positions.size(), Vec3{0, 0, 0});
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // Area-weighted: the cross product's length is twice the triangle's area.
        const Vec3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        // Unnormalized on purpose: a triangle with three times the area pulls three times as hard
        // on a shared vertex.
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vec3& n : normals) {
        const float len = glm::length(n);
        // Vertices in no triangle, or whose triangles cancel out, have no direction and get
        // straight up instead of a division by zero.
        n = len > 1e-12f ? n / len : Vec3{0, 1, 0};
    }
    mark_changed();
}

// Returns the first problem found, or an empty string when the arrays agree.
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
    for (PrimitiveType t : kAllPrimitives)
        if (name == primitive_name(t)) return t;
    return std::nullopt;
}

std::shared_ptr<Mesh> Mesh::primitive(PrimitiveType type, const std::vector<float>& params) {
    auto m = std::make_shared<Mesh>();
    m->name = primitive_name(type);
    if (!params.empty()) {
        m->name += "(";
        // The name keeps the parameters as given, before clamping: cone(2) keeps that name
        // although it is built with a top of 1.
        for (size_t i = 0; i < params.size(); ++i) m->name += (i ? "," : "") + fmt_number(params[i]);
        m->name += ")";
    }
    m->asset_path = std::string("primitive:") + m->name;
    auto param = [&](size_t i, float fallback) { return i < params.size() ? params[i] : fallback; };
    // Rounds to a whole number of sides and keeps it from 3 to 64; without a parameter it is 24,
    // which is above the faceted limit.
    auto sides = [&](size_t i) { return std::clamp(static_cast<int>(std::lround(param(i, 24))), 3, 64); };
    Builder b{*m};
    switch (type) {
        case PrimitiveType::cube:
            build_cube(b);
            break;
        case PrimitiveType::sphere:
            // A plain sphere has 16 bands, whereas sphere(24) takes the other builder and gets 12.
            if (params.empty())
                build_sphere(b);
            else
                build_low_sphere(b, sides(0));
            break;
        case PrimitiveType::capsule:
            build_capsule(b);
            break;
        case PrimitiveType::plane:
            build_plane(b);
            break;
        case PrimitiveType::cylinder:
            build_cylinder(b, sides(0));
            break;
        case PrimitiveType::quad:
            build_quad(b);
            break;
        case PrimitiveType::bevel_box:
            // The limits keep both the cuts and the faces from shrinking to nothing.
            build_bevel_box(b, std::clamp(param(0, 0.1f), 0.001f, 0.499f));
            break;
        case PrimitiveType::cone:
            build_cone(b, std::clamp(param(0, 0.0f), 0.0f, 1.0f), sides(1));
            break;
        case PrimitiveType::torus:
            build_torus(b, std::clamp(param(0, 0.1f), 0.005f, 0.25f), sides(1));
            break;
        case PrimitiveType::wedge:
            build_wedge(b, std::clamp(param(0, 0.0f), 0.0f, 1.0f));
            break;
        case PrimitiveType::hemisphere:
            build_hemisphere(b, sides(0));
            break;
    }
    return m;
}

Result<std::shared_ptr<Mesh>> Mesh::parse_primitive(std::string_view asset_name) {
    std::string_view name = asset_name;
    std::vector<float> params;
    if (const size_t open = asset_name.find('('); open != std::string_view::npos) {
        name = asset_name.substr(0, open);
        if (asset_name.back() != ')')
            return Error("primitive '" + std::string(asset_name) + "' lacks its closing ')'");
        // Drops both brackets. "cone(0.5, 8)" has 12 characters with the bracket at 4, so 6 are
        // taken: "0.5, 8". An opening and a closing bracket are known to exist here, so the length
        // cannot go below zero.
        std::string_view list = asset_name.substr(open + 1, asset_name.size() - open - 2);
        while (!list.empty()) {
            const size_t comma = list.find(',');
            // Without a comma the count is npos, which takes the rest of the list.
            std::string_view item = list.substr(0, comma);
            while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
            while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
            float v;
            if (!read_float(item, v))
                return Error("primitive '" + std::string(asset_name) + "': '" + std::string(item) +
                             "' is not a number");
            params.push_back(v);
            // An empty remainder ends the loop, so "sphere()" is the same as "sphere".
            list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        }
    }
    const auto type = primitive_type(name);
    if (!type)
        return Error(
            "unknown primitive '" + std::string(name) +
            "' (cube, sphere, capsule, plane, cylinder, quad, bevel_box, cone, torus, wedge or hemisphere)");
    // Checked only once the type is known, since the limit depends on it. Too many parameters are
    // an error, while values out of range are clamped later.
    if (params.size() > max_params(*type))
        return Error("primitive '" + std::string(asset_name) + "' takes at most " +
                     std::to_string(max_params(*type)) + " parameters");
    return primitive(*type, params);
}

Result<std::shared_ptr<Mesh>> Mesh::load(const std::string& full_path) {
    const std::string file = std::filesystem::path(full_path).filename().string();
    // Looks at the last path component before touching the disk, because a primitive has no file.
    // 10 is the length of "primitive:".
    if (file.rfind("primitive:", 0) == 0) return parse_primitive(std::string_view(file).substr(10));
    const auto text = read_file(full_path);
    if (!text) return Error("cannot read " + full_path, in_file(full_path));
    return parse_obj(*text, full_path);
}

}  // namespace engine
