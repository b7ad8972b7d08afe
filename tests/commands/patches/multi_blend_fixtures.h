// Scenes of the Multi Blend tests in an active document: holes bounded by the south edges of flat
// flaps (one flap per side of a polygon, the flap running outwards from its side), by free curves, and
// by the rim of a flat ring; and the operator over them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "commands/patches/multi_blend_operator.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/rhino_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "kernel/base/kernel_constants.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace multi_blend_fixture {

constexpr double kPi = 3.141592653589793;

// The regular polygon of n corners about (cx, cy) in the plane z = 0, the first corner at angle a0.
inline std::vector<ON_3dPoint> Polygon(int n, double cx, double cy, double r, double a0 = kPi / 2) {
    std::vector<ON_3dPoint> p;
    for (int k = 0; k < n; ++k)
        p.emplace_back(cx + r * std::cos(a0 + 2 * kPi * k / n), cy + r * std::sin(a0 + 2 * kPi * k / n), 0.0);
    return p;
}

// A bilinear flap whose south edge runs from a to b and whose north edge lies `out` further from
// the centre c; lift raises the north edge (tilting the flap out of the plane).
inline std::unique_ptr<ON_NurbsSurface> Flap(const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c,
                                             double out = 1.0, double lift = 0.0) {
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 2, 2, 2, 2);
    for (int d = 0; d < 2; ++d) {
        (void)s->SetKnot(d, 0, 0.0);
        (void)s->SetKnot(d, 1, 1.0);
    }
    auto away = [&](const ON_3dPoint& p) {
        ON_3dVector v = p - c;
        v.Unitize();
        return p + out * v + ON_3dVector(0, 0, lift);
    };
    (void)s->SetCV(0, 0, ON_4dPoint(a.x, a.y, a.z, 1));
    (void)s->SetCV(1, 0, ON_4dPoint(b.x, b.y, b.z, 1));
    const ON_3dPoint a1 = away(a), b1 = away(b);
    (void)s->SetCV(0, 1, ON_4dPoint(a1.x, a1.y, a1.z, 1));
    (void)s->SetCV(1, 1, ON_4dPoint(b1.x, b1.y, b1.z, 1));
    return s;
}

// A NURBS curve of the given degree through (as control points) the points, clamped uniform.
inline std::unique_ptr<ON_NurbsCurve> Spline(const std::vector<ON_3dPoint>& points, int degree) {
    auto c = std::make_unique<ON_NurbsCurve>(3, false, degree + 1, static_cast<int>(points.size()));
    (void)c->MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < static_cast<int>(points.size()); ++i) (void)c->SetCV(i, points[i]);
    return c;
}

// The exact circle of radius r about (cx, cy) in z = 0, rational quadratic on [0, 4], starting at +x.
inline std::unique_ptr<ON_NurbsCurve> Circle(double cx, double cy, double r) {
    auto c = std::make_unique<ON_NurbsCurve>(3, true, 3, 9);
    const double k[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    for (int i = 0; i < 10; ++i) (void)c->SetKnot(i, k[i]);
    const double px[] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, py[] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    const double w = std::sqrt(0.5);
    for (int i = 0; i < 9; ++i) {
        const double wi = i % 2 ? w : 1.0;
        (void)c->SetCV(i, ON_4dPoint((cx + r * px[i]) * wi, (cy + r * py[i]) * wi, 0.0, wi));
    }
    return c;
}

// A flat ring about (cx, cy) from radius r to 2r: its south edge is the circle of radius r.
inline std::unique_ptr<ON_NurbsSurface> Ring(double cx, double cy, double r) {
    auto s = std::make_unique<ON_NurbsSurface>(3, true, 3, 2, 9, 2);
    const double k[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    for (int i = 0; i < 10; ++i) (void)s->SetKnot(0, i, k[i]);
    (void)s->SetKnot(1, 0, 0.0), (void)s->SetKnot(1, 1, 1.0);
    const double w = std::sqrt(0.5);
    const double px[] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, py[] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    for (int i = 0; i < 9; ++i) {
        const double wi = i % 2 ? w : 1.0;
        for (int j = 0; j < 2; ++j) {
            const double rr = j == 0 ? r : 2 * r;
            (void)s->SetCV(i, j, ON_4dPoint((cx + rr * px[i]) * wi, (cy + rr * py[i]) * wi, 0.0, wi));
        }
    }
    return s;
}

class MultiBlendTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        op = KAM_MultiBlendOperator_ptr::Adopt(new KAM_MultiBlendOperator);
        op->DefineParameters();
    }
    void TearDown() override {
        // The edge wrappers go before the document that holds their objects.
        edges.Empty();
        if (op) op->Close();
        if (op && op->GetParameterList()) op->GetParameterList()->Invalidate();
        op.Reset();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    KAM_FeatureObj_ptr SouthEdge(CRhinoObject* o) {
        const ON_COMPONENT_INDEX ci(ON_COMPONENT_INDEX::brep_edge, 0);
        return KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(o, nullptr, nullptr, ON::edge_filter, &ci, false));
    }
    KAM_FeatureObj_ptr Whole(CRhinoObject* o) {
        return KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false));
    }
    // The south edges of flaps on the sides of the polygon, in side order; lifts[k] tilts flap k.
    void AddFlaps(const std::vector<ON_3dPoint>& polygon, std::vector<double> lifts = {}) {
        ON_3dPoint c(0, 0, 0);
        for (const ON_3dPoint& p : polygon) c += ON_3dVector(p.x, p.y, p.z);
        c = c * (1.0 / polygon.size());
        const int n = static_cast<int>(polygon.size());
        lifts.resize(n, 0.0);
        for (int k = 0; k < n; ++k) {
            CRhinoObject* o = doc->AddSurfaceObject(*Flap(polygon[k], polygon[(k + 1) % n], c, 1.0, lifts[k]));
            ASSERT_TRUE(o);
            edges.Append(SouthEdge(o));
        }
    }
    void AddCurve(const ON_Curve& curve) {
        CRhinoObject* o = doc->AddCurveObject(curve);
        ASSERT_TRUE(o);
        edges.Append(Whole(o));
    }
    void AddRing(double cx, double cy, double r) {
        CRhinoObject* o = doc->AddSurfaceObject(*Ring(cx, cy, r));
        ASSERT_TRUE(o);
        edges.Append(SouthEdge(o));
    }
    // The collected edges become the selection.
    void Select() {
        const KAM_ObjListParameter_ptr list(Parameter("SelectEdges"));
        ASSERT_TRUE(list);
        list->Clear(false);
        (void)list->AddObjects(edges);
    }
    KAM_ParameterBase_ptr Parameter(const char* key) const {
        KAM_ParameterBase_ptr p;
        (void)op->GetParameterList()->FindParameter(key, p, true);
        return p;
    }
    KAM_ValueParameter_ptr Value(const char* key) const { return KAM_ValueParameter_ptr(Parameter(key)); }
    KAM_MultiBlendChainLists Analyse() {
        KAM_MultiBlendChainLists lists;
        op->BuildEdgeChains(lists);
        return lists;
    }
    // The analysis written into the list, as an external update does.
    int Compute(int mode = 5) { return op->Execute(mode); }
    const ON_Surface* Result(int i) const {
        if (i >= op->GetOutputFeatures().GetCount()) return nullptr;
        const KAM_Rhino_Object_ptr r(op->GetOutputFeatures()[i]);
        return r ? ON_Surface::Cast(r->GetONGeometry()) : nullptr;
    }

    CRhinoDoc* doc = nullptr;
    KAM_MultiBlendOperator_ptr op;
    KAM_FeatureList edges;
};

inline double Distance(const KAM_Point3d& a, const ON_3dPoint& b) { return ON_3dPoint(a.x, a.y, a.z).DistanceTo(b); }

}  // namespace multi_blend_fixture
