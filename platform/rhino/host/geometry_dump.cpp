// The scene form of document geometry, for @dump geometry.
#include "platform/rhino/host/geometry_dump.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_point_geometry.h"
#include "platform/opennurbs/on_text_dot.h"
#include "platform/rhino/host/input_text.h"

namespace kamhost {
namespace {

using nlohmann::json;

struct NoForm {
    std::string what;
};

// Euclidean coordinates with the weight after them when the form is rational, as the reader takes them.
json Cv(const ON_4dPoint& h, int dim, bool rational) {
    const double w = rational ? h.w : 1.0;
    json p = json::array();
    for (int d = 0; d < dim; ++d) p.push_back((&h.x)[d] / w);
    if (rational) p.push_back(w);
    return p;
}

json CurveJson(const ON_Curve& curve) {
    // A NURBS curve as it is, so that a control point that is not finite is dumped (null) rather
    // than refused by the form's validity check.
    ON_NurbsCurve form;
    const ON_NurbsCurve* nurbs = ON_NurbsCurve::Cast(&curve);
    if (!nurbs && curve.GetNurbForm(form) <= 0) throw NoForm{"a curve has no NURBS form"};
    const ON_NurbsCurve& n = nurbs ? *nurbs : form;
    json knots = json::array(), points = json::array();
    for (int i = 0; i < n.KnotCount(); ++i) knots.push_back(n.Knot(i));
    for (int i = 0; i < n.CVCount(); ++i) {
        ON_4dPoint h;
        (void)n.GetCV(i, h);  // in range
        points.push_back(Cv(h, n.Dimension() < 3 ? 2 : 3, n.IsRational()));
    }
    return {{"type", "nurbs_curve"}, {"degree", n.Degree()}, {"knots", knots}, {"points", points}};
}

json SurfaceJson(const ON_Surface& surface, bool same_parameters) {
    ON_NurbsSurface made;
    const ON_NurbsSurface* nurbs = ON_NurbsSurface::Cast(&surface);
    const int form = nurbs ? 1 : surface.GetNurbForm(made);
    if (form <= 0) throw NoForm{"a surface has no NURBS form"};
    const ON_NurbsSurface& n = nurbs ? *nurbs : made;
    if (same_parameters && form != 1) throw NoForm{"a surface's NURBS form has other parameters than its trims"};
    json knots = json::array({json::array(), json::array()}), rows = json::array();
    for (int dir = 0; dir < 2; ++dir)
        for (int i = 0; i < n.KnotCount(dir); ++i) knots[dir].push_back(n.Knot(dir, i));
    for (int i = 0; i < n.CVCount(0); ++i) {
        json row = json::array();
        for (int j = 0; j < n.CVCount(1); ++j) {
            ON_4dPoint h;
            (void)n.GetCV(i, j, h);  // in range
            row.push_back(Cv(h, 3, n.IsRational()));
        }
        rows.push_back(row);
    }
    return {
        {"type", "nurbs_surface"}, {"degree", {n.Order(0) - 1, n.Order(1) - 1}}, {"knots", knots}, {"points", rows}};
}

json Point3(const ON_3dPoint& p) { return json::array({p.x, p.y, p.z}); }
json Tolerance(double t) { return ON_IsValid(t) ? json(t) : json(nullptr); }

json BrepJson(const ON_Brep& b) {
    json surfaces = json::array(), curves3d = json::array(), curves2d = json::array(), vertices = json::array(),
         edges = json::array(), faces = json::array();
    for (int i = 0; i < b.m_S.Count(); ++i) {
        if (!b.m_S[i]) throw NoForm{"a brep holds a null surface"};
        surfaces.push_back(SurfaceJson(*b.m_S[i], true));
    }
    for (int i = 0; i < b.m_V.Count(); ++i) {
        json v{{"point", Point3(b.m_V[i].Point())}};
        if (ON_IsValid(b.m_V[i].m_tolerance)) v["tolerance"] = b.m_V[i].m_tolerance;
        vertices.push_back(v);
    }
    // One 3D curve per edge and one 2D curve per trim, each the NURBS form of the part it shows.
    for (int i = 0; i < b.m_E.Count(); ++i) {
        const ON_BrepEdge& e = b.m_E[i];
        curves3d.push_back(CurveJson(e));
        json edge{{"vertices", {e.m_vi[0], e.m_vi[1]}}, {"curve", i}};
        if (ON_IsValid(e.m_tolerance)) edge["tolerance"] = e.m_tolerance;
        edges.push_back(edge);
    }
    for (int i = 0; i < b.m_T.Count(); ++i) curves2d.push_back(CurveJson(b.m_T[i]));
    for (int fi = 0; fi < b.m_F.Count(); ++fi) {
        const ON_BrepFace& f = b.m_F[fi];
        json loops = json::array();
        for (int k = 0; k < f.LoopCount(); ++k) {
            const ON_BrepLoop* l = f.Loop(k);
            if (!l) throw NoForm{"a face names a missing loop"};
            json trims = json::array();
            for (int j = 0; j < l->TrimCount(); ++j) {
                const ON_BrepTrim* t = l->Trim(j);
                if (!t) throw NoForm{"a loop names a missing trim"};
                json trim;
                if (t->m_ei >= 0) {
                    trim["edge"] = t->m_ei;
                    trim["reversed"] = t->m_bRev3d;
                } else {
                    trim["vertex"] = t->m_vi[0];
                }
                trim["curve"] = t->m_trim_index;
                if (ON_IsValid(t->m_tolerance[0]) && ON_IsValid(t->m_tolerance[1]))
                    trim["tolerance"] = {t->m_tolerance[0], t->m_tolerance[1]};
                trims.push_back(trim);
            }
            loops.push_back({{"type", l->m_type == ON_BrepLoop::inner ? "inner" : "outer"}, {"trims", trims}});
        }
        faces.push_back({{"surface", f.m_si}, {"reversed", f.m_bRev}, {"loops", loops}});
    }
    json out{{"type", "brep"}, {"surfaces", surfaces}, {"curves2d", curves2d}, {"faces", faces}};
    if (!curves3d.empty()) out["curves3d"] = curves3d;
    if (!vertices.empty()) out["vertices"] = vertices;
    if (!edges.empty()) out["edges"] = edges;
    return out;
}

json MeshJson(const ON_Mesh& m) {
    json vertices = json::array(), faces = json::array();
    for (int i = 0; i < m.m_V.Count(); ++i)
        vertices.push_back({double(m.m_V[i].x), double(m.m_V[i].y), double(m.m_V[i].z)});
    for (int i = 0; i < m.m_F.Count(); ++i) {
        const ON_MeshFace& f = m.m_F[i];
        faces.push_back(f.IsTriangle() ? json{f.vi[0], f.vi[1], f.vi[2]} : json{f.vi[0], f.vi[1], f.vi[2], f.vi[3]});
    }
    json out{{"type", "mesh"}, {"vertices", vertices}, {"faces", faces}};
    if (m.HasVertexNormals()) {
        json normals = json::array();
        for (int i = 0; i < m.m_N.Count(); ++i)
            normals.push_back({double(m.m_N[i].x), double(m.m_N[i].y), double(m.m_N[i].z)});
        out["normals"] = normals;
    }
    if (m.HasTextureCoordinates()) {
        json uv = json::array();
        for (int i = 0; i < m.m_T.Count(); ++i) uv.push_back({double(m.m_T[i].x), double(m.m_T[i].y)});
        out["texture_coordinates"] = uv;
    }
    return out;
}

json GeometryJson(const ON_Geometry& g) {
    if (const ON_Point* p = ON_Point::Cast(&g)) return {{"type", "point"}, {"point", Point3(p->point)}};
    if (const ON_Curve* c = ON_Curve::Cast(&g)) return CurveJson(*c);
    if (const ON_Extrusion* e = ON_Extrusion::Cast(&g)) {
        // Capped or not, an extrusion is dumped as the brep it stands for.
        std::unique_ptr<ON_Brep> brep(e->BrepForm());
        if (!brep) throw NoForm{"an extrusion has no brep form"};
        return BrepJson(*brep);
    }
    if (const ON_Surface* s = ON_Surface::Cast(&g)) return SurfaceJson(*s, false);
    if (const ON_Brep* b = ON_Brep::Cast(&g)) return BrepJson(*b);
    if (const ON_Mesh* m = ON_Mesh::Cast(&g)) return MeshJson(*m);
    if (const ON_TextDot* d = ON_TextDot::Cast(&g))
        return {{"type", "dot"},
                {"point", Point3(d->m_point)},
                {"text", Utf8FromWide(static_cast<const wchar_t*>(d->m_text))}};
    throw NoForm{"scenes hold no geometry of this kind"};
}

}  // namespace

bool GeometrySceneText(const std::vector<DumpedObject>& objects, double tolerance, std::string& text,
                       std::string& why) {
    json scene{{"format", "kamscene"}, {"version", 1}, {"tolerance", Tolerance(tolerance)}, {"objects", json::array()}};
    for (const DumpedObject& o : objects) {
        try {
            if (!o.geometry) throw NoForm{"it has no geometry"};
            scene["objects"].push_back({{"id", o.name}, {"geometry", GeometryJson(*o.geometry)}});
        } catch (const NoForm& f) {
            why = o.name + ": " + f.what;
            return false;
        }
    }
    // Numbers in full: the reader must get back the very doubles.
    text = scene.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
    return true;
}

}  // namespace kamhost
