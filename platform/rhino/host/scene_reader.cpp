// The scene reader: JSON through nlohmann-json, with the line of each object kept for messages.
#include "platform/rhino/host/scene_reader.h"

#include <cctype>
#include <cmath>
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_set>

#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/opennurbs/on_point_geometry.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_text_dot.h"
#include "platform/rhino/host/input_text.h"

namespace kamhost {
namespace {

using nlohmann::json;

// A character iterator that tells a shared cursor where the parser has read to, so that the parser's
// callbacks know their line.
class TrackingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;
    TrackingIterator(const char* p, const char** cursor) : m_p(p), m_cursor(cursor) {}
    reference operator*() const { return *m_p; }
    TrackingIterator& operator++() {
        ++m_p;
        *m_cursor = m_p;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackingIterator& o) const { return m_p == o.m_p; }
    bool operator!=(const TrackingIterator& o) const { return m_p != o.m_p; }

private:
    const char* m_p;
    const char** m_cursor;
};

// The refusal of one value: what is wrong and the line it starts on.
struct Refusal {
    int line;
    std::string what;
};

// Throws Refusal for a member of o that known does not name: a misspelt member would otherwise pass
// unseen.
void OnlyMembers(const json& o, std::initializer_list<const char*> known, const std::string& where, int line) {
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool found = false;
        for (const char* k : known) found = found || it.key() == k;
        if (!found) throw Refusal{line, (where.empty() ? "" : where + ": ") + "unknown member \"" + it.key() + "\""};
    }
}

// The layer table's rule for names, ASCII letters folded, so that the reader refuses what it refuses.
std::string FoldedName(const std::string& name) {
    std::string folded = name;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// The name of every document's first layer.
constexpr const char* kDefaultLayerName = "Default";

// Reads one geometry; throws Refusal. Limits keep a hostile file from asking for huge arrays.
class GeometryReader {
public:
    explicit GeometryReader(int line) : m_line(line) {}

    std::unique_ptr<ON_Geometry> Read(const json& g, const std::string& where, SceneObject* instance_target) {
        if (!g.is_object()) Fail(where + " must be an object");
        const std::string type = String(g, "type", where);
        Members(g, type, where);
        if (type == "point")
            return Valid(std::make_unique<ON_Point>(Euclid(Point(Member(g, "point", where), where + ".point", false))),
                         where);
        if (type == "line") {
            const std::vector<ON_4dPoint> p = Points(Member(g, "points", where), where + ".points", false);
            if (p.size() != 2) Fail(where + ".points: a line has 2 points, not " + std::to_string(p.size()));
            return Valid(std::make_unique<ON_LineCurve>(Euclid(p[0]), Euclid(p[1])), where);
        }
        if (type == "polyline") {
            const std::vector<ON_4dPoint> p = Points(Member(g, "points", where), where + ".points", false);
            if (p.size() < 2) Fail(where + ".points: a polyline has at least 2 points");
            ON_3dPointArray points;
            for (const ON_4dPoint& q : p) points.Append(Euclid(q));
            return Valid(std::make_unique<ON_PolylineCurve>(points), where);
        }
        if (type == "nurbs_curve") return NurbsCurve(g, where);
        if (type == "nurbs_surface") return NurbsSurface(g, where);
        if (type == "mesh") return Mesh(g, where);
        if (type == "instance") {
            if (!instance_target) Fail(where + ": instances do not nest in scenes");
            const json& parts = Member(g, "parts", where);
            if (!parts.is_array() || parts.empty()) Fail(where + ".parts must be a non-empty array");
            if (parts.size() > kMaxCount) Fail(where + ".parts: too many");
            for (size_t i = 0; i < parts.size(); ++i)
                instance_target->parts.push_back(Read(parts[i], where + ".parts[" + std::to_string(i) + "]", nullptr));
            if (g.contains("translate")) {
                const ON_3dPoint t = Euclid(Point(g["translate"], where + ".translate", false));
                instance_target->translate = ON_3dVector(t.x, t.y, t.z);
            }
            return nullptr;
        }
        if (type == "brep") {
            if (!g.contains("from_surface")) return ListedBrep(g, where);
            if (g.size() > 2) Fail(where + ": a brep is either \"from_surface\" or listed, not both");
            // The shorthand: the brep form of a surface.
            const std::unique_ptr<ON_Geometry> s =
                Read(Member(g, "from_surface", where), where + ".from_surface", nullptr);
            const ON_Surface* surface = ON_Surface::Cast(s.get());
            if (!surface) Fail(where + ".from_surface must be a surface");
            std::unique_ptr<ON_Brep> brep(surface->BrepForm());
            if (!brep) Fail(where + ": the surface has no brep form");
            return Valid(std::move(brep), where);
        }
        if (type == "extrusion") {
            const std::unique_ptr<ON_Geometry> c = Read(Member(g, "profile", where), where + ".profile", nullptr);
            const ON_Curve* profile = ON_Curve::Cast(c.get());
            if (!profile) Fail(where + ".profile must be a curve");
            const std::vector<ON_4dPoint> p = Points(Member(g, "path", where), where + ".path", false);
            if (p.size() != 2) Fail(where + ".path: a path has 2 points, not " + std::to_string(p.size()));
            auto extrusion = std::make_unique<ON_Extrusion>();
            if (!extrusion->Create(*profile, ON_Line(Euclid(p[0]), Euclid(p[1]))))
                Fail(where + ": the geometry is not valid");
            if (g.contains("caps")) {
                if (!g["caps"].is_boolean()) Fail(where + ".caps must be true or false");
                if (!extrusion->SetCapped(g["caps"].get<bool>()))
                    Fail(where + ".caps: the profile is not closed and planar");
            }
            return Valid(std::move(extrusion), where);
        }
        if (type == "dot") {
            const ON_3dPoint p = Euclid(Point(Member(g, "point", where), where + ".point", false));
            const std::string text = String(g, "text", where);
            if (text.empty()) Fail(where + ".text: a dot needs a text");
            if (text.find('\0') != std::string::npos) Fail(where + ".text holds the character U+0000");
            return Valid(std::make_unique<ON_TextDot>(p, WideFromUtf8(text).c_str()), where);
        }
        Fail(where + ": unknown geometry type \"" + type + "\"");
    }

    ON_Color ReadColour(const json& v, const std::string& where) const { return Colour(v, where); }
    // One entry of "materials"; throws Refusal.
    ON_Material ReadMaterial(const json& m, const std::string& where) const {
        if (!m.is_object()) Fail(where + " must be an object");
        OnlyMembers(m,
                    {"name", "diffuse", "ambient", "emission", "specular", "reflection", "transparent", "transparency",
                     "reflectivity", "shine", "ior", "textures"},
                    where, m_line);
        ON_Material material;
        if (m.contains("name")) {
            const std::string name = String(m, "name", where);
            if (name.find('\0') != std::string::npos) Fail(where + ".name holds the character U+0000");
            material.m_material_name = WideFromUtf8(name).c_str();
        }
        const std::pair<const char*, ON_Color ON_Material::*> colours[] = {
            {"diffuse", &ON_Material::m_diffuse},       {"ambient", &ON_Material::m_ambient},
            {"emission", &ON_Material::m_emission},     {"specular", &ON_Material::m_specular},
            {"reflection", &ON_Material::m_reflection}, {"transparent", &ON_Material::m_transparent}};
        for (const auto& [key, member] : colours)
            if (m.contains(key)) material.*member = Colour(m[key], where + "." + key);
        const struct {
            const char* key;
            double ON_Material::*member;
            double lo, hi;
        } numbers[] = {{"transparency", &ON_Material::m_transparency, 0.0, 1.0},
                       {"reflectivity", &ON_Material::m_reflectivity, 0.0, 1.0},
                       {"shine", &ON_Material::m_shine, 0.0, ON_Material::MaxShine()},
                       {"ior", &ON_Material::m_index_of_refraction, 0.0, 1e6}};
        for (const auto& n : numbers) {
            if (!m.contains(n.key)) continue;
            const double x = Number(m[n.key], where + "." + n.key);
            if (x < n.lo || x > n.hi)
                Fail(where + "." + n.key + " must lie in " + Shortest(n.lo) + " .. " + Shortest(n.hi));
            material.*n.member = x;
        }
        if (m.contains("textures")) {
            const json& t = m["textures"];
            if (!t.is_array()) Fail(where + ".textures must be an array");
            if (t.size() > 64) Fail(where + ".textures: too many");
            for (size_t i = 0; i < t.size(); ++i)
                material.AddTexture(ReadTexture(t[i], where + ".textures[" + std::to_string(i) + "]"));
        }
        return material;
    }

private:
    static constexpr size_t kMaxCount = 1 << 20;
    [[noreturn]] void Fail(const std::string& what) const { throw Refusal{m_line, what}; }

    // The members each type may hold; an unknown type is refused after this, by name.
    void Members(const json& g, const std::string& type, const std::string& where) const {
        if (type == "point")
            OnlyMembers(g, {"type", "point"}, where, m_line);
        else if (type == "line" || type == "polyline")
            OnlyMembers(g, {"type", "points"}, where, m_line);
        else if (type == "nurbs_curve" || type == "nurbs_surface")
            OnlyMembers(g, {"type", "degree", "knots", "points"}, where, m_line);
        else if (type == "mesh")
            OnlyMembers(g, {"type", "vertices", "faces", "normals", "texture_coordinates"}, where, m_line);
        else if (type == "instance")
            OnlyMembers(g, {"type", "parts", "translate"}, where, m_line);
        else if (type == "brep")
            OnlyMembers(g, {"type", "from_surface", "surfaces", "curves2d", "curves3d", "vertices", "edges", "faces"},
                        where, m_line);
        else if (type == "extrusion")
            OnlyMembers(g, {"type", "profile", "path", "caps"}, where, m_line);
        else if (type == "dot")
            OnlyMembers(g, {"type", "point", "text"}, where, m_line);
    }

    const json& Member(const json& g, const char* key, const std::string& where) const {
        if (!g.contains(key)) Fail(where + ": missing \"" + key + "\"");
        return g[key];
    }
    std::string String(const json& g, const char* key, const std::string& where) const {
        const json& v = Member(g, key, where);
        if (!v.is_string()) Fail(where + "." + key + " must be a text");
        return v.get<std::string>();
    }
    // [r, g, b], each a whole number 0..255.
    ON_Color Colour(const json& v, const std::string& where) const {
        if (!v.is_array() || v.size() != 3) Fail(where + " must be [r, g, b]");
        return ON_Color(Integer(v[0], where + "[0]", 0, 255), Integer(v[1], where + "[1]", 0, 255),
                        Integer(v[2], where + "[2]", 0, 255));
    }
    static std::string Shortest(double x) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", x);
        return buffer;
    }
    ON_Texture ReadTexture(const json& t, const std::string& where) const {
        if (!t.is_object()) Fail(where + " must be an object");
        OnlyMembers(t, {"type", "file", "on", "mode", "blend_constant", "blend_a0"}, where, m_line);
        ON_Texture texture;
        const std::string type = String(t, "type", where);
        if (type == "bitmap")
            texture.m_type = ON_Texture::TYPE::bitmap_texture;
        else if (type == "bump")
            texture.m_type = ON_Texture::TYPE::bump_texture;
        else if (type == "transparency")
            texture.m_type = ON_Texture::TYPE::transparency_texture;
        else
            Fail(where + ".type must be \"bitmap\", \"bump\" or \"transparency\"");
        const std::string file = String(t, "file", where);
        if (file.find('\0') != std::string::npos) Fail(where + ".file holds the character U+0000");
        texture.m_filename = WideFromUtf8(file).c_str();
        if (t.contains("on")) {
            if (!t["on"].is_boolean()) Fail(where + ".on must be true or false");
            texture.m_bOn = t["on"].get<bool>();
        }
        if (t.contains("mode")) {
            const std::string mode = String(t, "mode", where);
            const char* names[] = {"none", "modulate", "decal", "blend"};
            int found = -1;
            for (int i = 0; i < 4; ++i)
                if (mode == names[i]) found = i;
            if (found < 0) Fail(where + ".mode must be \"none\", \"modulate\", \"decal\" or \"blend\"");
            texture.m_mode = static_cast<ON_Texture::MODE>(found);
        }
        for (const auto& [key, member] :
             {std::pair<const char*, double ON_Texture::*>{"blend_constant", &ON_Texture::m_blend_constant_A},
              {"blend_a0", &ON_Texture::m_blend_A0}}) {
            if (!t.contains(key)) continue;
            const double x = Number(t[key], where + "." + key);
            if (x < 0.0 || x > 1.0) Fail(where + "." + key + " must lie in 0 .. 1");
            texture.*member = x;
        }
        return texture;
    }
    double Number(const json& v, const std::string& where) const {
        if (!v.is_number()) Fail(where + " must be a number");
        const double x = v.get<double>();
        if (!std::isfinite(x)) Fail(where + " is not a finite number");
        return x;
    }
    int Integer(const json& v, const std::string& where, int lo, int hi) const {
        if (!v.is_number_integer()) Fail(where + " must be a whole number");
        const long long x = v.get<long long>();
        if (x < lo || x > hi) Fail(where + " must lie in " + std::to_string(lo) + ".." + std::to_string(hi));
        return static_cast<int>(x);
    }
    // [x, y, z] or, in the parameter plane (dim 2), [u, v]; a weight may follow when weighted.
    ON_4dPoint Point(const json& v, const std::string& where, bool weighted, int dim = 3) const {
        const size_t n = static_cast<size_t>(dim);
        if (!v.is_array() || v.size() < n || v.size() > (weighted ? n + 1 : n)) {
            if (dim == 2) Fail(where + (weighted ? " must be [u, v] or [u, v, w]" : " must be [u, v]"));
            Fail(where + (weighted ? " must be [x, y, z] or [x, y, z, w]" : " must be [x, y, z]"));
        }
        const double w = v.size() == n + 1 ? Number(v[n], where + "[" + std::to_string(n) + "]") : 1.0;
        if (w <= 0.0) Fail(where + ": the weight must be positive");
        const double z = dim == 3 ? Number(v[2], where + "[2]") : 0.0;
        return ON_4dPoint(Number(v[0], where + "[0]"), Number(v[1], where + "[1]"), z, w);
    }
    std::vector<ON_4dPoint> Points(const json& v, const std::string& where, bool weighted, int dim = 3) const {
        if (!v.is_array()) Fail(where + " must be an array of points");
        if (v.size() > kMaxCount) Fail(where + ": too many points");
        std::vector<ON_4dPoint> out;
        for (size_t i = 0; i < v.size(); ++i)
            out.push_back(Point(v[i], where + "[" + std::to_string(i) + "]", weighted, dim));
        return out;
    }
    std::vector<double> Knots(const json& v, const std::string& where, size_t expected) const {
        if (!v.is_array()) Fail(where + " must be an array of numbers");
        if (v.size() != expected)
            Fail(where + ": " + std::to_string(v.size()) +
                 " knots where order + count - 2 = " + std::to_string(expected));
        std::vector<double> out;
        for (size_t i = 0; i < v.size(); ++i) {
            out.push_back(Number(v[i], where + "[" + std::to_string(i) + "]"));
            if (i > 0 && out[i] < out[i - 1]) Fail(where + ": knots decrease at " + std::to_string(i));
        }
        // Each knot finite is not enough: the domain's length, and every difference the basis takes, must be.
        if (!out.empty() && !std::isfinite(out.back() - out.front()))
            Fail(where + ": the span from knot 0 to knot " + std::to_string(out.size() - 1) +
                 " is not a finite number");
        return out;
    }
    static ON_3dPoint Euclid(const ON_4dPoint& p) { return ON_3dPoint(p.x, p.y, p.z); }
    static bool Rational(const std::vector<ON_4dPoint>& p) {
        for (const ON_4dPoint& q : p)
            if (q.w != 1.0) return true;  // exact: a weight written as 1 keeps the curve polynomial
        return false;
    }
    template <class G>
    std::unique_ptr<ON_Geometry> Valid(std::unique_ptr<G> g, const std::string& where) const {
        if (!g->IsValid()) Fail(where + ": the geometry is not valid");
        return g;
    }

    std::unique_ptr<ON_Geometry> NurbsCurve(const json& g, const std::string& where, int dim = 3) const {
        const int degree = Integer(Member(g, "degree", where), where + ".degree", 1, ON_MAX_ORDER - 1);
        const std::vector<ON_4dPoint> p = Points(Member(g, "points", where), where + ".points", true, dim);
        if (static_cast<int>(p.size()) < degree + 1)
            Fail(where + ".points: " + std::to_string(p.size()) + " points for degree " + std::to_string(degree));
        const int order = degree + 1, count = static_cast<int>(p.size());
        const std::vector<double> k =
            Knots(Member(g, "knots", where), where + ".knots", static_cast<size_t>(order + count - 2));
        auto c = std::make_unique<ON_NurbsCurve>(dim, Rational(p), order, count);
        for (int i = 0; i < c->KnotCount(); ++i)
            (void)c->SetKnot(i, k[static_cast<size_t>(i)]);  // counts checked above
        for (int i = 0; i < count; ++i) {
            const ON_4dPoint& q = p[static_cast<size_t>(i)];
            (void)c->SetCV(i, ON_4dPoint(q.x * q.w, q.y * q.w, q.z * q.w, q.w));  // i in range
        }
        return Valid(std::move(c), where);
    }

    std::unique_ptr<ON_Geometry> NurbsSurface(const json& g, const std::string& where) const {
        const json& d = Member(g, "degree", where);
        if (!d.is_array() || d.size() != 2) Fail(where + ".degree must be [du, dv]");
        const int du = Integer(d[0], where + ".degree[0]", 1, ON_MAX_ORDER - 1);
        const int dv = Integer(d[1], where + ".degree[1]", 1, ON_MAX_ORDER - 1);
        const json& rows = Member(g, "points", where);
        if (!rows.is_array() || rows.empty()) Fail(where + ".points must be an array of rows");
        if (rows.size() > kMaxCount) Fail(where + ".points: too many rows");
        std::vector<std::vector<ON_4dPoint>> p;
        for (size_t i = 0; i < rows.size(); ++i) {
            p.push_back(Points(rows[i], where + ".points[" + std::to_string(i) + "]", true));
            if (p.back().size() != p.front().size())
                Fail(where + ".points[" + std::to_string(i) + "]: " + std::to_string(p.back().size()) +
                     " points where row 0 has " + std::to_string(p.front().size()));
        }
        const int nu = static_cast<int>(p.size()), nv = static_cast<int>(p.front().size());
        if (nu < du + 1 || nv < dv + 1) Fail(where + ".points: too few rows or columns for the degrees");
        if (static_cast<size_t>(nu) * static_cast<size_t>(nv) > kMaxCount) Fail(where + ".points: too many points");
        const json& k = Member(g, "knots", where);
        if (!k.is_array() || k.size() != 2) Fail(where + ".knots must be [[u knots], [v knots]]");
        const std::vector<double> ku = Knots(k[0], where + ".knots[0]", static_cast<size_t>(du + nu - 1));
        const std::vector<double> kv = Knots(k[1], where + ".knots[1]", static_cast<size_t>(dv + nv - 1));
        bool rational = false;
        for (const auto& row : p) rational = rational || Rational(row);
        auto s = std::make_unique<ON_NurbsSurface>(3, rational, du + 1, dv + 1, nu, nv);
        for (size_t i = 0; i < ku.size(); ++i) (void)s->SetKnot(0, static_cast<int>(i), ku[i]);  // counts checked above
        for (size_t i = 0; i < kv.size(); ++i) (void)s->SetKnot(1, static_cast<int>(i), kv[i]);
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j) {
                const ON_4dPoint& q = p[static_cast<size_t>(i)][static_cast<size_t>(j)];
                (void)s->SetCV(i, j, ON_4dPoint(q.x * q.w, q.y * q.w, q.z * q.w, q.w));  // in range
            }
        return Valid(std::move(s), where);
    }

    std::unique_ptr<ON_Geometry> Mesh(const json& g, const std::string& where) const {
        const std::vector<ON_4dPoint> v = Points(Member(g, "vertices", where), where + ".vertices", false);
        const json& faces = Member(g, "faces", where);
        if (!faces.is_array() || faces.empty()) Fail(where + ".faces must be a non-empty array");
        if (faces.size() > kMaxCount) Fail(where + ".faces: too many");
        auto m = std::make_unique<ON_Mesh>();
        for (size_t i = 0; i < v.size(); ++i) (void)m->SetVertex(static_cast<int>(i), Euclid(v[i]));  // appends
        const int n = static_cast<int>(v.size());
        for (size_t i = 0; i < faces.size(); ++i) {
            const std::string at = where + ".faces[" + std::to_string(i) + "]";
            const json& f = faces[i];
            if (!f.is_array() || (f.size() != 3 && f.size() != 4)) Fail(at + " must list 3 or 4 vertex indices");
            int c[4];
            for (size_t j = 0; j < f.size(); ++j) c[j] = Integer(f[j], at + "[" + std::to_string(j) + "]", 0, n - 1);
            const int fi = static_cast<int>(i);
            const bool set =
                f.size() == 3 ? m->SetTriangle(fi, c[0], c[1], c[2]) : m->SetQuad(fi, c[0], c[1], c[2], c[3]);
            if (!set) Fail(at + " is not a valid face");
        }
        if (g.contains("normals")) {
            const std::vector<ON_4dPoint> nv = Points(g["normals"], where + ".normals", false);
            if (nv.size() != v.size()) Fail(where + ".normals: one normal a vertex, not " + std::to_string(nv.size()));
            for (size_t i = 0; i < nv.size(); ++i)
                (void)m->SetVertexNormal(static_cast<int>(i), ON_3dVector(nv[i].x, nv[i].y, nv[i].z));  // appends
        }
        if (g.contains("texture_coordinates")) {
            const std::vector<ON_4dPoint> tv =
                Points(g["texture_coordinates"], where + ".texture_coordinates", false, 2);
            if (tv.size() != v.size())
                Fail(where + ".texture_coordinates: one [u, v] a vertex, not " + std::to_string(tv.size()));
            for (const ON_4dPoint& t : tv) m->m_T.Append(ON_2fPoint(static_cast<float>(t.x), static_cast<float>(t.y)));
        }
        return Valid(std::move(m), where);
    }

    // A curve of the parameter plane: a line, polyline or NURBS curve with [u, v] points.
    std::unique_ptr<ON_Curve> Curve2d(const json& g, const std::string& where) const {
        if (!g.is_object()) Fail(where + " must be an object");
        const std::string type = String(g, "type", where);
        if (type != "line" && type != "polyline" && type != "nurbs_curve")
            Fail(where + ": a 2D curve is a line, polyline or nurbs_curve, not \"" + type + "\"");
        Members(g, type, where);
        std::unique_ptr<ON_Curve> c;
        if (type == "nurbs_curve") {
            c.reset(ON_Curve::Cast(NurbsCurve(g, where, 2).release()));  // an ON_NurbsCurve
        } else {
            const std::vector<ON_4dPoint> p = Points(Member(g, "points", where), where + ".points", false, 2);
            if (type == "line") {
                if (p.size() != 2) Fail(where + ".points: a line has 2 points, not " + std::to_string(p.size()));
                c = std::make_unique<ON_LineCurve>(Euclid(p[0]), Euclid(p[1]));
            } else {
                if (p.size() < 2) Fail(where + ".points: a polyline has at least 2 points");
                ON_3dPointArray points;
                for (const ON_4dPoint& q : p) points.Append(Euclid(q));
                c = std::make_unique<ON_PolylineCurve>(points);
            }
            if (!c->ChangeDimension(2) || !c->IsValid()) Fail(where + ": the geometry is not valid");
        }
        return c;
    }

    // An entry of a listed array (kMaxCount at most), by its reader.
    template <class F>
    void Each(const json& g, const char* key, const std::string& where, bool required, F&& read) const {
        if (!g.contains(key)) {
            if (required) Fail(where + ": missing \"" + key + "\"");
            return;
        }
        const json& a = g[key];
        if (!a.is_array() || (required && a.empty()))
            Fail(where + "." + key + (required ? " must be a non-empty array" : " must be an array"));
        if (a.size() > kMaxCount) Fail(where + "." + key + ": too many");
        for (size_t i = 0; i < a.size(); ++i) read(a[i], where + "." + key + "[" + std::to_string(i) + "]");
    }
    double Tolerance(const json& o, const std::string& where) const {
        if (!o.contains("tolerance")) return ON_UNSET_VALUE;
        const double t = Number(o["tolerance"], where + ".tolerance");
        if (t < 0.0) Fail(where + ".tolerance must not be negative");
        return t;
    }
    bool Flag(const json& o, const char* key, const std::string& where) const {
        if (!o.contains(key)) return false;
        if (!o[key].is_boolean()) Fail(where + "." + key + " must be true or false");
        return o[key].get<bool>();
    }
    int Index(const json& o, const char* key, const std::string& where, int count) const {
        if (count == 0) Fail(where + "." + key + ": there is nothing to refer to");
        return Integer(Member(o, key, where), where + "." + key, 0, count - 1);
    }

    // The brep with its components listed: surfaces and curves, vertices, edges over 3D curves, and
    // faces with their loops of trims over 2D curves, built in that order by the brep's builder.
    std::unique_ptr<ON_Geometry> ListedBrep(const json& g, const std::string& where) const {
        auto brep = std::make_unique<ON_Brep>();
        Each(g, "surfaces", where, true, [&](const json& e, const std::string& at) {
            std::unique_ptr<ON_Geometry> s = GeometryReader(m_line).Read(e, at, nullptr);
            if (!ON_Surface::Cast(s.get())) Fail(at + " must be a surface");
            (void)brep->AddSurface(ON_Surface::Cast(s.release()));
        });
        Each(g, "curves3d", where, false, [&](const json& e, const std::string& at) {
            std::unique_ptr<ON_Geometry> c = GeometryReader(m_line).Read(e, at, nullptr);
            if (!ON_Curve::Cast(c.get())) Fail(at + " must be a curve");
            (void)brep->AddEdgeCurve(ON_Curve::Cast(c.release()));
        });
        Each(g, "curves2d", where, true,
             [&](const json& e, const std::string& at) { (void)brep->AddTrimCurve(Curve2d(e, at).release()); });
        Each(g, "vertices", where, false, [&](const json& v, const std::string& at) {
            if (!v.is_object()) Fail(at + " must be an object");
            OnlyMembers(v, {"point", "tolerance"}, at, m_line);
            (void)brep->NewVertex(Euclid(Point(Member(v, "point", at), at + ".point", false)), Tolerance(v, at));
        });
        Each(g, "edges", where, false, [&](const json& e, const std::string& at) {
            if (!e.is_object()) Fail(at + " must be an object");
            OnlyMembers(e, {"vertices", "curve", "domain", "tolerance"}, at, m_line);
            const json& ends = Member(e, "vertices", at);
            if (!ends.is_array() || ends.size() != 2) Fail(at + ".vertices must be [start, end]");
            const int n = brep->m_V.Count();
            if (n == 0) Fail(at + ".vertices: there is nothing to refer to");
            const int v0 = Integer(ends[0], at + ".vertices[0]", 0, n - 1),
                      v1 = Integer(ends[1], at + ".vertices[1]", 0, n - 1);
            const int c3 = Index(e, "curve", at, brep->m_C3.Count());
            ON_Interval domain = brep->m_C3[c3]->Domain();
            if (e.contains("domain")) {
                const json& d = e["domain"];
                if (!d.is_array() || d.size() != 2) Fail(at + ".domain must be [t0, t1]");
                const ON_Interval part(Number(d[0], at + ".domain[0]"), Number(d[1], at + ".domain[1]"));
                if (!part.IsIncreasing() || part[0] < domain[0] || part[1] > domain[1])
                    Fail(at + ".domain must be an increasing part of its curve's domain");
                domain = part;
            }
            (void)brep->NewEdge(brep->m_V[v0], brep->m_V[v1], c3, &domain, Tolerance(e, at));
        });
        std::vector<int> trims_of_edge(static_cast<size_t>(brep->m_E.Count()), 0);
        Each(g, "faces", where, true, [&](const json& f, const std::string& at) {
            if (!f.is_object()) Fail(at + " must be an object");
            OnlyMembers(f, {"surface", "reversed", "loops"}, at, m_line);
            const int si = Index(f, "surface", at, brep->m_S.Count());
            ON_BrepFace& face = brep->NewFace(si);
            face.m_bRev = Flag(f, "reversed", at);
            const int fi = face.m_face_index;
            const ON_Surface& surface = *brep->m_S[si];
            Each(f, "loops", at, true, [&](const json& l, const std::string& lat) {
                if (!l.is_object()) Fail(lat + " must be an object");
                OnlyMembers(l, {"type", "trims"}, lat, m_line);
                const std::string type = String(l, "type", lat);
                if (type != "outer" && type != "inner") Fail(lat + ".type must be \"outer\" or \"inner\"");
                ON_BrepLoop& loop =
                    brep->NewLoop(type == "outer" ? ON_BrepLoop::outer : ON_BrepLoop::inner, brep->m_F[fi]);
                Each(l, "trims", lat, true, [&](const json& t, const std::string& tat) {
                    if (!t.is_object()) Fail(tat + " must be an object");
                    OnlyMembers(t, {"edge", "vertex", "reversed", "curve", "tolerance"}, tat, m_line);
                    if (t.contains("edge") == t.contains("vertex"))
                        Fail(tat + " names an \"edge\", or the \"vertex\" of a singular trim");
                    const int c2 = Index(t, "curve", tat, brep->m_C2.Count());
                    ON_BrepTrim* trim = nullptr;
                    if (t.contains("edge")) {
                        const int ei = Index(t, "edge", tat, brep->m_E.Count());
                        ++trims_of_edge[static_cast<size_t>(ei)];
                        trim = &brep->NewTrim(brep->m_E[ei], Flag(t, "reversed", tat), loop, c2);
                    } else {
                        if (t.contains("reversed")) Fail(tat + ": a singular trim has no edge to run against");
                        const int vi = Index(t, "vertex", tat, brep->m_V.Count());
                        trim = &brep->NewSingularTrim(brep->m_V[vi], loop, ON_BrepTrim::not_iso, c2);
                    }
                    if (t.contains("tolerance")) {
                        const json& tol = t["tolerance"];
                        if (!tol.is_array() || tol.size() != 2) Fail(tat + ".tolerance must be [in u, in v]");
                        for (int d = 0; d < 2; ++d) {
                            trim->m_tolerance[d] =
                                Number(tol[static_cast<size_t>(d)], tat + ".tolerance[" + std::to_string(d) + "]");
                            if (trim->m_tolerance[d] < 0.0) Fail(tat + ".tolerance must not be negative");
                        }
                    }
                    trim->m_iso = surface.IsIsoparametric(*trim);
                });
            });
        });
        for (size_t ei = 0; ei < trims_of_edge.size(); ++ei)
            if (trims_of_edge[ei] == 0) Fail(where + ".edges[" + std::to_string(ei) + "]: no trim uses it");
        if (!brep->IsValid()) Fail(where + ": " + BrepFault(*brep));
        return brep;
    }

    // Why a listed brep is not valid, as far as a reader can tell: the first loop whose trims do not
    // chain by the rule the brep's check applies, else the check's verdict.
    static std::string BrepFault(const ON_Brep& brep) {
        const auto tol = [](double t) { return ON_IsValid(t) && t > 0.0 ? t : 0.0; };
        for (int fi = 0; fi < brep.m_F.Count(); ++fi)
            for (int k = 0; k < brep.m_F[fi].LoopCount(); ++k) {
                const ON_BrepLoop* loop = brep.m_F[fi].Loop(k);
                const int n = loop ? loop->TrimCount() : 0;
                for (int i = 0; i < n; ++i) {
                    const ON_BrepTrim* t = loop->Trim(i);
                    const ON_BrepTrim* next = loop->Trim((i + 1) % n);
                    if (!t || !next) continue;
                    const ON_3dPoint end = t->PointAtEnd(), start = next->PointAtStart();
                    for (int d = 0; d < 2; ++d) {
                        const double gap = std::fabs(end[d] - start[d]);
                        if (gap >
                            std::max({tol(t->m_tolerance[d]), tol(next->m_tolerance[d]), ON_Brep::kToleranceFloor}))
                            return "faces[" + std::to_string(fi) + "].loops[" + std::to_string(k) + "]: trims " +
                                   std::to_string(i) + " and " + std::to_string((i + 1) % n) +
                                   " do not chain (a gap of " + std::to_string(gap) + " in the parameter plane)";
                    }
                }
            }
        return "the brep is not valid";
    }

    int m_line;
};

// Lines counted forward from the last question, so that a long file is counted once.
class LineCounter {
public:
    explicit LineCounter(const std::string& text) : m_text(text) {}
    int At(const char* cursor) {
        const size_t end = std::min(m_text.size(), static_cast<size_t>(cursor - m_text.data()));
        if (end < m_pos) m_pos = 0, m_line = 1;
        // CR, LF and CR LF each end one line: a CR counts unless an LF follows it.
        for (; m_pos < end; ++m_pos)
            m_line += m_text[m_pos] == '\n' ||
                      (m_text[m_pos] == '\r' && (m_pos + 1 >= m_text.size() || m_text[m_pos + 1] != '\n'));
        return m_line;
    }

private:
    const std::string& m_text;
    size_t m_pos = 0;
    int m_line = 1;
};

// nlohmann-json's own DOM builder, with the line of each entry of a top-level array noted by the
// array's key. (Its callback parser would do the noting, but at the end of every object it scans
// the whole parent for a discarded value, so a long array of objects reads in quadratic time.) It
// also refuses, while it reads, what the DOM would hide or what would cost the whole file to find: a
// member twice in one object (the DOM keeps the last), and more than kMaxCount points in a member
// "points" or "vertices" (a surface's rows counted together) or faces in "faces", so that a huge
// array is refused at its limit rather than built first.
class EntryLineSax {
public:
    EntryLineSax(json& root, const char*& cursor, LineCounter& lines,
                 std::map<std::string, std::vector<int>>& entry_lines)
        : m_dom(root, true), m_cursor(cursor), m_lines(lines), m_entry_lines(entry_lines) {}
    bool null() { return Entry(false) && m_dom.null(); }
    bool boolean(bool value) { return Entry(false) && m_dom.boolean(value); }
    bool number_integer(json::number_integer_t value) { return Entry(false) && m_dom.number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return Entry(false) && m_dom.number_unsigned(value); }
    bool number_float(json::number_float_t value, const json::string_t& text) {
        return Entry(false) && m_dom.number_float(value, text);
    }
    bool string(json::string_t& value) { return Entry(false) && m_dom.string(value); }
    bool binary(json::binary_t& value) { return Entry(false) && m_dom.binary(value); }
    bool start_object(std::size_t size) {
        (void)Entry(false);
        if (m_open++ == 2) m_entry_lines[m_key].push_back(m_lines.At(m_cursor));
        Push(true);
        return m_dom.start_object(size);
    }
    bool key(json::string_t& key) {
        if (m_open == 1) m_key = key;
        Frame& f = m_frames[m_depth - 1];
        if (!f.keys.insert(key).second)
            throw Refusal{m_lines.At(m_cursor),
                          Path(m_depth - 1, ": ") + "member \"" + EscapeInvalidUtf8(key) + "\" twice"};
        f.key = key;
        return m_dom.key(key);
    }
    bool end_object() {
        --m_open;
        --m_depth;
        return m_dom.end_object();
    }
    bool start_array(std::size_t size) {
        (void)Entry(true);
        ++m_open;
        const size_t parent = m_depth;
        Push(false);
        Frame& f = m_frames[m_depth - 1];
        if (parent > 0) {
            const Frame& p = m_frames[parent - 1];
            if (p.object &&
                (p.key == "points" || p.key == "vertices" || p.key == "normals" || p.key == "texture_coordinates"))
                f.holds = Holds::points;
            else if (p.object && p.key == "faces")
                f.holds = Holds::faces;
            else if (!p.object && p.holds == Holds::points)
                f.points_of = parent - 1;
        }
        return m_dom.start_array(size);
    }
    bool end_array() {
        --m_open;
        --m_depth;
        return m_dom.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        return m_dom.parse_error(position, token, e);  // throws it
    }

private:
    static constexpr size_t kMaxCount = 1 << 20;  // the geometry reader's limit
    static constexpr size_t kNone = static_cast<size_t>(-1);
    static constexpr size_t kReusedBuckets = 64;
    enum class Holds { anything, points, faces };
    struct Frame {
        bool object = false;
        std::string key;                       // an object's member being read
        std::unordered_set<std::string> keys;  // an object's members so far
        size_t entries = 0;                    // an array's entries so far
        Holds holds = Holds::anything;         // an array's entries, when limited
        size_t points_of = kNone;              // a surface row: the frame of its points
        size_t nested = 0;                     // points of the rows of a point array
    };

    // Frames are kept for reuse, so that the key sets of small objects keep their buckets; a large
    // one's set is dropped, since clearing costs its bucket count at every later object of that depth.
    void Push(bool object) {
        if (m_depth == m_frames.size()) m_frames.emplace_back();
        Frame& f = m_frames[m_depth++];
        f.object = object;
        f.key.clear();
        if (f.keys.bucket_count() > kReusedBuckets)
            f.keys = std::unordered_set<std::string>();
        else
            f.keys.clear();
        f.entries = 0;
        f.holds = Holds::anything;
        f.points_of = kNone;
        f.nested = 0;
    }

    // Counts a value beginning inside an array against the limits of its array.
    bool Entry(bool array) {
        if (m_depth == 0) return true;
        Frame& f = m_frames[m_depth - 1];
        if (f.object) return true;
        ++f.entries;
        if (f.holds != Holds::anything && f.entries > kMaxCount)
            Refuse(m_depth - 1, f.holds == Holds::points ? "points" : "faces");
        if (array && f.points_of != kNone && ++m_frames[f.points_of].nested > kMaxCount) Refuse(f.points_of, "points");
        return true;
    }
    [[noreturn]] void Refuse(size_t frame, const char* what) const {
        throw Refusal{m_lines.At(m_cursor),
                      Path(frame, ": ") + "too many " + what + " (more than " + std::to_string(kMaxCount) + ")"};
    }

    // The member path of a frame, as the reader's messages write it (objects[2].geometry.points),
    // with the separator after it; empty for the root.
    std::string Path(size_t frame, const char* separator) const {
        std::string path;
        for (size_t k = 1; k <= frame; ++k) {
            const Frame& p = m_frames[k - 1];
            if (p.object)
                path += (path.empty() ? "" : ".") + EscapeInvalidUtf8(p.key);
            else
                path += "[" + std::to_string(p.entries - 1) + "]";
        }
        return path.empty() ? path : path + separator;
    }

    nlohmann::detail::json_sax_dom_parser<json> m_dom;
    const char*& m_cursor;
    LineCounter& m_lines;
    std::map<std::string, std::vector<int>>& m_entry_lines;
    std::string m_key;
    int m_open = 0;  // containers open around the next value
    std::vector<Frame> m_frames;
    size_t m_depth = 0;
};

}  // namespace

bool ReadScene(const std::string& text, const std::string& file_name_as_given, Scene& scene, std::string& error) {
    scene = Scene();
    const std::string file_name = EscapeInvalidUtf8(file_name_as_given);
    const char* cursor = text.data();
    // The line of each entry of the top-level arrays, by the array's key.
    std::map<std::string, std::vector<int>> entry_lines;
    LineCounter lines(text);
    json root;
    try {
        EntryLineSax sax(root, cursor, lines, entry_lines);
        (void)json::sax_parse(TrackingIterator(text.data(), &cursor),
                              TrackingIterator(text.data() + text.size(), &cursor), &sax);
    } catch (const Refusal& r) {
        root = json();
        error = file_name + ":" + std::to_string(r.line) + ": " + r.what;
        return false;
    } catch (const json::parse_error& e) {
        const size_t at = e.byte > 0 ? e.byte - 1 : 0;
        error = file_name + ":" + std::to_string(lines.At(text.data() + std::min(at, text.size()))) + ": not JSON (" +
                EscapeInvalidUtf8(e.what()) + ")";
        return false;
    } catch (const json::exception& e) {
        // Values the reader cannot hold, e.g. a number beyond double: where the parser stopped.
        error =
            file_name + ":" + std::to_string(lines.At(cursor)) + ": not readable (" + EscapeInvalidUtf8(e.what()) + ")";
        return false;
    }
    try {
        if (!root.is_object()) throw Refusal{1, "the scene must be a JSON object"};
        if (!root.contains("format") || root["format"] != "kamscene")
            throw Refusal{1, "\"format\" must be \"kamscene\""};
        if (!root.contains("version") || !root["version"].is_number_integer() || root["version"].get<long long>() != 1)
            throw Refusal{1, "\"version\" must be 1"};
        OnlyMembers(root, {"format", "version", "tolerance", "layers", "objects", "document", "materials"}, "", 1);
        if (root.contains("document")) {
            const json& d = root["document"];
            if (!d.is_object()) throw Refusal{1, "\"document\" must be an object"};
            OnlyMembers(d, {"notes", "notes_visible", "created_by"}, "document", 1);
            for (const char* member : {"notes", "created_by"}) {
                if (!d.contains(member)) continue;
                if (!d[member].is_string()) throw Refusal{1, std::string("document.") + member + " must be a text"};
                const std::string value = d[member].get<std::string>();
                if (value.find('\0') != std::string::npos)
                    throw Refusal{1, std::string("document.") + member + " holds the character U+0000"};
                (std::string(member) == "notes" ? scene.notes : scene.created_by) = value;
            }
            if (d.contains("notes_visible")) {
                if (!d["notes_visible"].is_boolean()) throw Refusal{1, "document.notes_visible must be true or false"};
                scene.notes_visible = d["notes_visible"].get<bool>();
            }
        }
        if (root.contains("tolerance") && !root["tolerance"].is_null()) {
            const json& t = root["tolerance"];
            if (!t.is_number() || !std::isfinite(t.get<double>()) || t.get<double>() <= 0.0)
                throw Refusal{1, "\"tolerance\" must be a positive number or null"};
            scene.has_tolerance = true;
            scene.tolerance = t.get<double>();
        }
        if (root.contains("materials")) {
            const json& materials = root["materials"];
            if (!materials.is_array()) throw Refusal{1, "\"materials\" must be an array"};
            if (materials.size() > 4096) throw Refusal{1, "\"materials\": too many"};
            for (size_t i = 0; i < materials.size(); ++i) {
                const int line = entry_lines.count("materials") && i < entry_lines["materials"].size()
                                     ? entry_lines["materials"][i]
                                     : 1;
                scene.materials.push_back(
                    GeometryReader(line).ReadMaterial(materials[i], "materials[" + std::to_string(i) + "]"));
            }
        }
        if (root.contains("layers") && !root["layers"].is_array()) throw Refusal{1, "\"layers\" must be an array"};
        if (!root.contains("objects") || !root["objects"].is_array()) throw Refusal{1, "\"objects\" must be an array"};
        auto line_of = [&](bool is_layer, size_t i) {
            const std::vector<int>& at = entry_lines[is_layer ? "layers" : "objects"];
            return i < at.size() ? at[i] : 1;
        };
        std::set<std::string> names;
        std::map<std::string, std::string> folded_names = {{FoldedName(kDefaultLayerName), kDefaultLayerName}};
        if (root.contains("layers")) {
            const json& layers = root["layers"];
            for (size_t i = 0; i < layers.size(); ++i) {
                const int line = line_of(true, i);
                const json& l = layers[i];
                const std::string where = "layers[" + std::to_string(i) + "]";
                if (!l.is_object() || !l.contains("name") || !l["name"].is_string() ||
                    l["name"].get<std::string>().empty())
                    throw Refusal{line, where + " needs a \"name\" text"};
                OnlyMembers(l, {"name", "visible", "colour"}, where, line);
                SceneLayer layer;
                layer.name = l["name"].get<std::string>();
                // What the layer table refuses: a name it already holds, its letters' case aside, and
                // a name it would cut at a zero character.
                if (layer.name.find('\0') != std::string::npos)
                    throw Refusal{line, where + ".name holds the character U+0000"};
                const auto [held, fresh] = folded_names.emplace(FoldedName(layer.name), layer.name);
                if (!fresh) {
                    if (held->second == kDefaultLayerName)
                        throw Refusal{
                            line, where + ": layer \"" + layer.name + "\" is the document's first layer \"Default\""};
                    if (held->second == layer.name) throw Refusal{line, where + ": layer \"" + layer.name + "\" twice"};
                    throw Refusal{line, where + ": layer \"" + layer.name + "\" differs from layer \"" + held->second +
                                            "\" only in case"};
                }
                names.insert(layer.name);
                layer.line = line;
                if (l.contains("visible")) {
                    if (!l["visible"].is_boolean()) throw Refusal{line, where + ".visible must be true or false"};
                    layer.visible = l["visible"].get<bool>();
                }
                if (l.contains("colour")) {
                    layer.has_colour = true;
                    layer.colour = GeometryReader(line).ReadColour(l["colour"], where + ".colour");
                }
                scene.layers.push_back(layer);
            }
        }
        std::set<std::string> ids;
        const json& objects = root["objects"];
        for (size_t i = 0; i < objects.size(); ++i) {
            const int line = line_of(false, i);
            const json& o = objects[i];
            const std::string where = "objects[" + std::to_string(i) + "]";
            if (!o.is_object()) throw Refusal{line, where + " must be an object"};
            OnlyMembers(o, {"id", "layer", "visible", "geometry", "colour", "material"}, where, line);
            SceneObject object;
            object.line = line;
            if (!o.contains("id") || !o["id"].is_string() || o["id"].get<std::string>().empty())
                throw Refusal{line, where + " needs an \"id\" text"};
            object.id = o["id"].get<std::string>();
            for (char ch : object.id)
                if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-'))
                    throw Refusal{line,
                                  where + ": the id \"" + object.id + "\" may hold only letters, digits, _ and -"};
            if (!ids.insert(object.id).second)
                throw Refusal{line, where + ": the id \"" + object.id + "\" is used twice"};
            if (o.contains("layer")) {
                if (!o["layer"].is_string() || !names.count(o["layer"].get<std::string>()))
                    throw Refusal{line, where + ".layer must name a layer of \"layers\""};
                object.layer = o["layer"].get<std::string>();
            }
            if (o.contains("visible")) {
                if (!o["visible"].is_boolean()) throw Refusal{line, where + ".visible must be true or false"};
                object.visible = o["visible"].get<bool>();
            }
            if (o.contains("colour")) {
                object.has_colour = true;
                object.colour = GeometryReader(line).ReadColour(o["colour"], where + ".colour");
            }
            if (o.contains("material")) {
                const json& m = o["material"];
                if (!m.is_number_integer() || m.get<long long>() < 0 ||
                    m.get<long long>() >= static_cast<long long>(scene.materials.size()))
                    throw Refusal{line, where + ".material must be an index into \"materials\""};
                object.material = static_cast<int>(m.get<long long>());
            }
            if (!o.contains("geometry")) throw Refusal{line, where + ": missing \"geometry\""};
            object.geometry = GeometryReader(line).Read(o["geometry"], where + ".geometry", &object);
            scene.objects.push_back(std::move(object));
        }
    } catch (const Refusal& r) {
        scene = Scene();
        error = file_name + ":" + std::to_string(r.line) + ": " + r.what;
        return false;
    } catch (const json::exception& e) {
        scene = Scene();
        error = file_name + ":1: " + EscapeInvalidUtf8(e.what());
        return false;
    }
    return true;
}

}  // namespace kamhost
