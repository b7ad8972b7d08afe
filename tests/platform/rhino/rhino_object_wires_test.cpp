// An object's wireframe curves, checked against the geometry they come from: edges lie on their
// face's boundary and run between the edge's vertices; iso curves lie on their surface at the knot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/opennurbs/on_extrusion.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "tests/platform/opennurbs/on_test_curves.h"
#include "tests/platform/opennurbs/on_test_surfaces.h"

namespace {

// The curves, owned here.
struct Wires {
    ON_SimpleArray<ON_Curve*> curves;
    ~Wires() {
        for (int i = 0; i < curves.Count(); ++i) delete curves[i];
    }
};

// The distance from points to a surface, by a dense grid and then a local refinement: independent of
// the library's closest-point search. The grid is evaluated once per surface and scanned per point.
class SurfaceDistance {
public:
    explicit SurfaceDistance(const ON_Surface& s) : m_s(s), m_du(s.Domain(0)), m_dv(s.Domain(1)) {
        for (int i = 0; i <= kGrid; ++i)
            for (int j = 0; j <= kGrid; ++j) {
                const double u = m_du.ParameterAt(double(i) / kGrid), v = m_dv.ParameterAt(double(j) / kGrid);
                m_grid.push_back({u, v, s.PointAt(u, v)});
            }
    }
    double To(const ON_3dPoint& p) const {
        double best = 1e300, bu = m_du[0], bv = m_dv[0];
        for (const Sample& g : m_grid) {
            const double d = g.point.DistanceTo(p);
            if (d < best) best = d, bu = g.u, bv = g.v;
        }
        double step = m_du.Length() / kGrid;
        for (int k = 0; k < 60; ++k, step *= 0.6)
            for (int a = -1; a <= 1; ++a)
                for (int b = -1; b <= 1; ++b) {
                    const double u = std::clamp(bu + a * step, m_du[0], m_du[1]),
                                 v = std::clamp(bv + b * step, m_dv[0], m_dv[1]);
                    const double d = m_s.PointAt(u, v).DistanceTo(p);
                    if (d < best) best = d, bu = u, bv = v;
                }
        return best;
    }

private:
    static constexpr int kGrid = 80;
    struct Sample {
        double u, v;
        ON_3dPoint point;
    };
    const ON_Surface& m_s;
    const ON_Interval m_du, m_dv;
    std::vector<Sample> m_grid;
};

// A new active document per test.
class ObjectWires : public ::testing::Test {
protected:
    void SetUp() override { m_doc = RhinoApp().NewDocument(); }
    void TearDown() override { RhinoApp().CloseDocument(); }
    CRhinoDoc* m_doc = nullptr;
};

TEST_F(ObjectWires, SurfaceEdgesAndIsoCurvesLieWhereTheyBelong) {
    std::mt19937 rng(20261218);
    for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE(trial);
        const int spans = 2 + trial;  // interior knots: spans - 1 each way
        std::unique_ptr<ON_NurbsSurface> surface = on_test::RandomBicubic(rng, spans, 0.4, trial % 2 == 1, 3.0);
        CRhinoDoc& doc = *m_doc;
        const CRhinoSurfaceObject* object = doc.AddSurfaceObject(*surface);
        ASSERT_TRUE(object);
        const ON_Brep* brep = object->Brep();
        ASSERT_TRUE(brep);

        const SurfaceDistance distance(*surface);
        Wires edges_only;
        ASSERT_EQ(object->GetWireframeCurves(edges_only.curves), brep->m_E.Count());
        ASSERT_EQ(brep->m_E.Count(), 4);
        for (int e = 0; e < 4; ++e) {
            const ON_Curve& c = *edges_only.curves[e];
            const ON_BrepEdge& edge = brep->m_E[e];
            // From the edge's start vertex to its end vertex, and along the edge itself.
            EXPECT_LT(c.PointAtStart().DistanceTo(brep->m_V[edge.m_vi[0]].point), 1e-9);
            EXPECT_LT(c.PointAtEnd().DistanceTo(brep->m_V[edge.m_vi[1]].point), 1e-9);
            for (int k = 0; k <= 40; ++k) {
                const double f = k / 40.0;
                EXPECT_LT(c.PointAt(c.Domain().ParameterAt(f)).DistanceTo(edge.PointAt(edge.Domain().ParameterAt(f))),
                          1e-9);
            }
            // On the surface's boundary: on the surface, and at a domain end in u or v.
            for (int k = 0; k <= 10; ++k) {
                const ON_3dPoint p = c.PointAt(c.Domain().ParameterAt(k / 10.0));
                EXPECT_LT(distance.To(p), 1e-6);
            }
        }

        Wires with_isos;
        const int isos = 2 * (spans - 1);
        ASSERT_EQ(object->GetWireframeCurves(with_isos.curves, true), 4 + isos);
        std::vector<double> knots(static_cast<size_t>(spans) + 1);
        ASSERT_TRUE(surface->GetSpanVector(0, knots.data()));
        for (int i = 0; i < isos; ++i) {
            const ON_Curve& iso = *with_isos.curves[4 + i];
            const int dir = i < spans - 1 ? 0 : 1;  // along u first, at fixed v
            const double c = knots[static_cast<size_t>(i % (spans - 1)) + 1];
            for (int k = 0; k <= 12; ++k) {
                const double t = iso.Domain().ParameterAt(k / 12.0);
                const ON_3dPoint expected = dir == 0 ? surface->PointAt(t, c) : surface->PointAt(c, t);
                EXPECT_LT(iso.PointAt(t).DistanceTo(expected), 1e-9) << "iso " << i << " at " << t;
            }
        }
    }
}

TEST_F(ObjectWires, EachKindGivesItsOwnCurvesOrNone) {
    CRhinoDoc& doc = *m_doc;
    std::mt19937 rng(7);
    const ON_NurbsCurve curve = on_test::RandomCurve(rng, 3, true, 4, {1, 2});
    const CRhinoObject* c = doc.AddCurveObject(curve);
    ON_Mesh mesh;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}})
        mesh.m_V.Append(ON_3fPoint(float(x), float(y), 0.0f));
    ON_MeshFace f;
    f.vi[0] = 0, f.vi[1] = 1, f.vi[2] = 2, f.vi[3] = 2;
    mesh.m_F.Append(f);
    const CRhinoObject* m = doc.AddMeshObject(mesh);
    const CRhinoObject* p = doc.AddPointObject(ON_3dPoint(1, 2, 3));
    const CRhinoObject* d = doc.AddTextDot(ON_TextDot(ON_3dPoint(1, 2, 3), L"A"));
    // A closed square profile pushed up 2, capped.
    ON_3dPointArray square;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}, {0.0, 0.0}})
        square.Append(ON_3dPoint(x, y, 0));
    ON_Extrusion box;
    ASSERT_TRUE(box.Create(ON_PolylineCurve(square), ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 2))));
    ASSERT_TRUE(box.SetCapped(true));
    const CRhinoObject* e = doc.AddExtrusionObject(box);
    ASSERT_TRUE(c && m && p && d && e);

    Wires wc;
    ASSERT_EQ(c->GetWireframeCurves(wc.curves), 1);
    EXPECT_NE(wc.curves[0], c->Geometry()) << "a copy the caller owns";
    EXPECT_LT(on_test::MaxDistance(*wc.curves[0], curve, 101), 1e-12);
    Wires none;
    EXPECT_EQ(m->GetWireframeCurves(none.curves, true), 0);
    EXPECT_EQ(p->GetWireframeCurves(none.curves, true), 0);
    EXPECT_EQ(d->GetWireframeCurves(none.curves, true), 0);
    EXPECT_EQ(none.curves.Count(), 0);
    // The box's brep form: one side face along the whole profile, so its bottom and top squares
    // (length 4 each) and the seam (length 2).
    Wires we;
    ASSERT_EQ(e->GetWireframeCurves(we.curves), e->Brep()->m_E.Count());
    ASSERT_EQ(we.curves.Count(), 3);
    double total = 0.0;
    for (int i = 0; i < we.curves.Count(); ++i) {
        double length = 0.0;
        ASSERT_TRUE(we.curves[i]->GetLength(&length));
        EXPECT_TRUE(std::fabs(length - 4.0) < 1e-9 || std::fabs(length - 2.0) < 1e-9) << length;
        total += length;
    }
    EXPECT_NEAR(total, 10.0, 1e-9);

    // Draw colours: the layer's by default, the object's own when it says so.
    EXPECT_EQ(c->ObjectDrawColor(), ON_Color(0, 0, 0));
    ON_Layer layer;
    layer.SetLayerName(L"Green");
    layer.m_color = ON_Color(0, 150, 0);
    ON_3dmObjectAttributes a;
    a.m_layer_index = doc.m_layer_table.AddLayer(layer);
    ASSERT_GT(a.m_layer_index, 0);
    const CRhinoObject* green = doc.AddPointObject(ON_3dPoint(0, 0, 0), &a);
    a.m_uuid = ON_nil_uuid;
    a.m_color_source = ON_3dmObjectAttributes::color_from_object;
    a.m_color = ON_Color(9, 8, 7);
    const CRhinoObject* own = doc.AddPointObject(ON_3dPoint(0, 0, 0), &a);
    ASSERT_TRUE(green && own);
    EXPECT_EQ(green->ObjectDrawColor(true), ON_Color(0, 150, 0));
    EXPECT_EQ(own->ObjectDrawColor(true), ON_Color(9, 8, 7));
}

TEST_F(ObjectWires, TextDotsAreValidWithAFinitePointAndAText) {
    EXPECT_TRUE(ON_TextDot(ON_3dPoint(0, 0, 0), L"x").IsValid());
    EXPECT_FALSE(ON_TextDot(ON_3dPoint(0, 0, 0), L"").IsValid());
    EXPECT_FALSE(ON_TextDot(ON_3dPoint(std::nan(""), 0, 0), L"x").IsValid());
    CRhinoDoc& doc = *m_doc;
    EXPECT_EQ(doc.AddTextDot(ON_TextDot(ON_3dPoint(0, 0, 0), L"")), nullptr);
    // Moving a dot moves its point and keeps its text.
    ON_TextDot dot(ON_3dPoint(1, 2, 3), L"label");
    ASSERT_TRUE(dot.Transform(ON_Xform::Translation(ON_3dVector(1, 1, 1))));
    EXPECT_EQ(dot.Point(), ON_3dPoint(2, 3, 4));
    EXPECT_EQ(ON_wString(dot.TextString()), ON_wString(L"label"));
}

}  // namespace
