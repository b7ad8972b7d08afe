// Scenes of the Surface Blend tests in an active document: two bicubic patches 10 apart with a 30
// degree twist (interior knots on both facing edges), a cylinder rim against a plane edge, an edge
// against a free curve and a two-edge chain with a 3 degree kink; the operator over them, and seams
// measured on the committed host geometry with the test checker.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "commands/blend/surface_blend/blend_surface_operator.h"
#include "commands/blend/surface_blend/blend_surface_side_geometry.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/rhino_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "tests/support/continuity_checker.h"

namespace blend_fixture {

constexpr double kPi = 3.141592653589793;

// A clamped cubic knot vector over [0, 1] with the given interior knots, in openNURBS form.
inline std::vector<double> CubicKnots(const std::vector<double>& interior) {
    std::vector<double> k = {0, 0, 0};
    for (double t : interior) k.push_back(t);
    for (int i = 0; i < 3; ++i) k.push_back(1);
    return k;
}

// A bicubic patch whose control points come from f(s, t), s and t in [0, 1] at the Greville points.
template <class F>
std::unique_ptr<ON_NurbsSurface> Bicubic(const std::vector<double>& ku, const std::vector<double>& kv, F f) {
    const int nu = static_cast<int>(ku.size()) - 2, nv = static_cast<int>(kv.size()) - 2;
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, nu, nv);
    for (int i = 0; i < static_cast<int>(ku.size()); ++i) (void)s->SetKnot(0, i, ku[i]);
    for (int i = 0; i < static_cast<int>(kv.size()); ++i) (void)s->SetKnot(1, i, kv[i]);
    auto greville = [](const std::vector<double>& k, int i) { return (k[i] + k[i + 1] + k[i + 2]) / 3.0; };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const ON_3dPoint p = f(greville(ku, i), greville(kv, j));
            (void)s->SetCV(i, j, ON_4dPoint(p.x, p.y, p.z, 1.0));
        }
    return s;
}

// Patch A runs from y = -6 to its north edge at y = 0; patch B from its south edge at y = 10 to
// y = 16, turned by 30 degrees (or `degrees`) about the line x = 5, z = 0 along y. Both are gently
// curved.
inline std::unique_ptr<ON_NurbsSurface> PatchA() {
    return Bicubic(CubicKnots({0.3, 0.65}), CubicKnots({0.5}), [](double s, double t) {
        return ON_3dPoint(10 * s, -6 + 6 * t, 0.8 * std::sin(kPi * s) + 0.5 * t * t);
    });
}
inline std::unique_ptr<ON_NurbsSurface> PatchB(double degrees = 30.0) {
    const double a = degrees * kPi / 180.0;
    return Bicubic(CubicKnots({0.45}), CubicKnots({0.4}), [a](double s, double t) {
        const double x = 10 * s - 5, z = 0.6 * std::cos(kPi * s) - 0.4 * (1 - t) * (1 - t);
        return ON_3dPoint(5 + x * std::cos(a) - z * std::sin(a), 10 + 6 * t, x * std::sin(a) + z * std::cos(a));
    });
}

// A patch from its south edge at y = 10 whose cross direction turns by `degrees` along that edge
// (a quarter turn: from -45 to +45 degrees about the x axis), gently curved across.
inline std::unique_ptr<ON_NurbsSurface> TwistedPatch(double degrees) {
    const double turn = degrees * kPi / 180.0;
    return Bicubic(CubicKnots({0.45}), CubicKnots({0.4}), [turn](double s, double t) {
        const double a = turn * (s - 0.5), r = 6 * t, z = 0.6 * std::cos(kPi * s) - 0.4 * t * t;
        return ON_3dPoint(10 * s, 10 + r * std::cos(a) - z * std::sin(a), r * std::sin(a) + z * std::cos(a));
    });
}

// Patch A cut at x = 5 into two patches whose north edges meet with a kink of the given angle (the
// second half turned up about the y axis).
inline std::unique_ptr<ON_NurbsSurface> KinkHalf(int half, double degrees) {
    const double a = degrees * kPi / 180.0;
    return Bicubic(CubicKnots({0.5}), CubicKnots({}), [half, a](double s, double t) {
        const double bump = 0.3 * t * t;
        if (half == 0) return ON_3dPoint(5 * s, -6 + 6 * t, bump);
        return ON_3dPoint(5 + 5 * s * std::cos(a), -6 + 6 * t, 5 * s * std::sin(a) + bump);
    });
}

// A rational quadratic full circle of radius r in the plane z in u times a line in v from (r0, z0)
// to (r1, z1) in (radius, height): a cylinder for r0 = r1, a flat ring for z0 = z1.
inline std::unique_ptr<ON_NurbsSurface> RevolvedLine(double r0, double z0, double r1, double z1) {
    auto s = std::make_unique<ON_NurbsSurface>(3, true, 3, 2, 9, 2);
    const double k[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    for (int i = 0; i < 10; ++i) (void)s->SetKnot(0, i, k[i]);
    (void)s->SetKnot(1, 0, 0.0), (void)s->SetKnot(1, 1, 1.0);
    const double w = std::sqrt(0.5);
    const double cx[] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, cy[] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    for (int i = 0; i < 9; ++i) {
        const double wi = i % 2 ? w : 1.0;
        for (int j = 0; j < 2; ++j) {
            const double r = j == 0 ? r0 : r1, z = j == 0 ? z0 : z1;
            (void)s->SetCV(i, j, ON_4dPoint(r * cx[i] * wi, r * cy[i] * wi, z * wi, wi));
        }
    }
    return s;
}

// The 2D line of a surface's edge (0 south, 1 east, 2 north, 3 west).
inline std::unique_ptr<ON_Curve> EdgeLine(const ON_Surface& s, int edge) {
    const ON_Interval u = s.Domain(0), v = s.Domain(1);
    ON_3dPoint a, b;
    switch (edge) {
        case 0: a = ON_3dPoint(u.Min(), v.Min(), 0), b = ON_3dPoint(u.Max(), v.Min(), 0); break;
        case 1: a = ON_3dPoint(u.Max(), v.Min(), 0), b = ON_3dPoint(u.Max(), v.Max(), 0); break;
        case 2: a = ON_3dPoint(u.Min(), v.Max(), 0), b = ON_3dPoint(u.Max(), v.Max(), 0); break;
        default: a = ON_3dPoint(u.Min(), v.Min(), 0), b = ON_3dPoint(u.Min(), v.Max(), 0); break;
    }
    auto c = std::make_unique<ON_LineCurve>(a, b);
    EXPECT_TRUE(c->ChangeDimension(2));
    return c;
}

// A fresh active document with the feature converter, and an operator with its list.
class BlendTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        op = KAM_BlendSurfaceOperator_ptr::Adopt(new KAM_BlendSurfaceOperator);
        op->DefineParameters();
    }
    void TearDown() override {
        if (op && op->GetParameterList()) op->GetParameterList()->Invalidate();
        op.Reset();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    KAM_FeatureObj_ptr Edge(CRhinoObject* o, int index) {
        const ON_COMPONENT_INDEX ci(ON_COMPONENT_INDEX::brep_edge, index);
        return KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(o, nullptr, nullptr, ON::edge_filter, &ci, false));
    }
    KAM_FeatureObj_ptr Whole(CRhinoObject* o) {
        return KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false));
    }
    // Both the selection and the side's curves of a side.
    void SetSide(int side, const KAM_FeatureList& features) {
        auto& s = op->m_side[side];
        s.selectedCurves->Clear(false);
        s.blendEdgeCurve->Clear(false);
        (void)s.selectedCurves->AddObjects(features);
        (void)s.blendEdgeCurve->AddObjects(features);
    }
    void SetSide(int side, const KAM_FeatureObj_ptr& feature) {
        KAM_FeatureList l;
        l.Append(feature);
        SetSide(side, l);
    }
    // What the control does when the sides change: the tool frames, which set the facing flags.
    bool Frames(KAM_BlendToolFrames& frames) {
        KAM_Point3d positions[2][2];
        for (int i = 0; i < 2; ++i)
            for (int e = 0; e < 2; ++e) op->m_side[i].position[e]->GetPointValue(positions[i][e]);
        return ComputeBlendToolFrames(*op, positions, frames);
    }
    bool Frames() {
        KAM_BlendToolFrames frames;
        return Frames(frames);
    }
    KAM_ValueParameter_ptr Value(const char* key) const {
        KAM_ParameterBase_ptr p;
        (void)op->GetParameterList()->FindParameter(key, p, true);
        return KAM_ValueParameter_ptr(p);
    }
    // The surface of output feature i as the document would take it.
    const ON_Surface* Result(int i = 0) const {
        if (i >= op->GetOutputFeatures().GetCount()) return nullptr;
        const KAM_Rhino_Object_ptr r(op->GetOutputFeatures()[i]);
        return r ? ON_Surface::Cast(r->GetONGeometry()) : nullptr;
    }

    CRhinoDoc* doc = nullptr;
    KAM_BlendSurfaceOperator_ptr op;
};

// The seam between the blend's edge and a surface's edge.
inline continuity::SurfaceSeamReport Seam(const ON_Surface& blend, int blendEdge, const ON_Surface& other,
                                          int otherEdge) {
    const std::unique_ptr<ON_Curve> a = EdgeLine(blend, blendEdge), b = EdgeLine(other, otherEdge);
    return continuity::CheckSurfaceSeam({&blend, a.get()}, {&other, b.get()});
}

}  // namespace blend_fixture
