// The Curve Blend operator: its parameter list, and its blends measured against the references with
// the checker's arc-length derivatives taken from the host geometry's exact ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "commands/blend/curve_blend/blend_curve_operator.h"
#include "document/conversions/curve_conversions.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/rhino_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/strip.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "tests/support/continuity_checker.h"

namespace {

using continuity::CheckCurveSeam;
using continuity::CurveSeamReport;
using continuity::End;

// A clamped non-rational cubic through control points from f(i / (n - 1)), with interior knots.
template <class F>
std::unique_ptr<ON_NurbsCurve> Cubic(int n, F f) {
    auto c = std::make_unique<ON_NurbsCurve>(3, false, 4, n);
    const int knots = n + 2;
    for (int i = 0; i < knots; ++i) {
        const double k = std::min(std::max(i - 2, 0), n - 3) / double(n - 3);
        (void)c->SetKnot(i, k);
    }
    for (int i = 0; i < n; ++i) {
        const ON_3dPoint p = f(i / double(n - 1));
        (void)c->SetCV(i, ON_4dPoint(p.x, p.y, p.z, 1.0));
    }
    return c;
}

std::unique_ptr<ON_NurbsCurve> CurveA() {
    return Cubic(6, [](double s) { return ON_3dPoint(-10 + 8 * s, 2 * std::sin(2 * s), 0.7 * s * s); });
}
std::unique_ptr<ON_NurbsCurve> CurveB() {
    return Cubic(7, [](double s) { return ON_3dPoint(3 + 6 * s, 4 + 1.5 * std::cos(3 * s), -0.5 * s + s * s * s); });
}
// A bicubic patch whose north edge (v = 1) runs from (-10, 0, ~0) to (-2, 0, ~0.8).
std::unique_ptr<ON_NurbsSurface> Patch() {
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, 5, 4);
    const double ku[] = {0, 0, 0, 0.4, 1, 1, 1}, kv[] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 7; ++i) (void)s->SetKnot(0, i, ku[i]);
    for (int i = 0; i < 6; ++i) (void)s->SetKnot(1, i, kv[i]);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) {
            const double u = i / 4.0, v = j / 3.0;
            (void)s->SetCV(i, j, ON_4dPoint(-10 + 8 * u, -6 + 6 * v, 0.8 * u * u + 0.4 * std::sin(3 * u) * v, 1.0));
        }
    return s;
}

class CurveBlendTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        op = KAM_BlendCurveOperator_ptr::Adopt(new KAM_BlendCurveOperator);
        op->DefineParameters();
    }
    void TearDown() override {
        if (op && op->GetParameterList()) op->GetParameterList()->Invalidate();
        op.Reset();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    KAM_FeatureObj_ptr Whole(CRhinoObject* o) {
        return KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false));
    }
    KAM_FeatureObj_ptr Edge(CRhinoObject* o, int index) {
        const ON_COMPONENT_INDEX ci(ON_COMPONENT_INDEX::brep_edge, index);
        return KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(o, nullptr, nullptr, ON::edge_filter, &ci, false));
    }
    KAM_ValueParameter_ptr Value(const char* key) {
        KAM_ParameterBase_ptr p;
        (void)op->GetParameterList()->FindParameter(key, p, true);
        return KAM_ValueParameter_ptr(p);
    }
    void SetEnd(int i, const KAM_FeatureObj_ptr& f, const ON_3dPoint& at, int continuity) {
        op->m_end[i].reference->SetObject(f, false);
        op->m_end[i].position->SetPointValue(KAM_Point3d(at.x, at.y, at.z), false);
        op->m_end[i].continuity->SetIntValue(continuity, false);
    }
    // The blend: the last output, as a host curve.
    std::unique_ptr<ON_NurbsCurve> Blend() {
        KAM_Geometry3dList& out = op->GetOutputGeometry();
        if (out.GetCount() == 0) return nullptr;
        const KAM_NurbsCurve3d* n = KAM_KindCast<KAM_NurbsCurve3d>(out[out.GetCount() - 1]);
        if (!n) return nullptr;
        auto c = std::make_unique<ON_NurbsCurve>();
        if (!ConvertNurbsCurve3dToONNurbsCurve(*n, *c)) return nullptr;
        return c;
    }
    CRhinoDoc* doc = nullptr;
    KAM_BlendCurveOperator_ptr op;
};

// Empty when the seam from a into b meets the order: gap 1e-9, tangent angle and relative
// differences of the higher arc-length derivatives 1e-7.
std::string Meets(const ON_Curve& a, End ea, const ON_Curve& b, End eb, int order) {
    const CurveSeamReport r = CheckCurveSeam(a, ea, b, eb);
    if (!r.valid) return "no seam: " + r.failure;
    if (r.gap > 1e-9) return "gap " + std::to_string(r.gap);
    const double v[4] = {r.angle, r.curvature, r.third, r.fourth};
    for (int k = 1; k <= order; ++k)
        if (v[k - 1] > 1e-7) return "order " + std::to_string(k) + " off by " + std::to_string(v[k - 1]);
    return "";
}

TEST_F(CurveBlendTest, ListHoldsTheKeysInOrderWithTheirInitialValues) {
    const char* keys[] = {
        "SelectedReference0",     "SelectedReference1",    "ModificationInput",     "CurveChain",
        "CB_ContinuityEdge0",     "CB_ContinuityEdge1",    "CB_ScaleFactorEdge0",   "CB_ScaleFactorEdge1",
        "CB_ScaleFactorCoupling", "CB_LengthRatioEdge0",   "CB_LengthRatioEdge1",   "CB_LengthRatioCoupling",
        "CB_InvertFlag0",         "CB_InvertFlag1",        "InitialInvertFlag0",    "InitialInvertFlag1",
        "CB_AngleFlag0",          "CB_AngleFlag1",         "CB_AngleEdge0",         "CB_AngleEdge1",
        "CB_EndPosition0",        "CB_EndPosition1",       "CB_EndTangent0",        "CB_EndTangent1",
        "CB_EndRotPlane0",        "CB_EndRotPlane1",       "CB_PickPosition0",      "CB_PickPosition1",
        "CB_ValidPickPosition0",  "CB_ValidPickPosition1", "CB_CurveRelParameter0", "CB_CurveRelParameter1",
        "CB_MergeCurves0",        "CB_MergeCurves1",       "CB_TrimRefCurve0",      "CB_TrimRefCurve1",
        "CB_OrthogonalFlag",      "CB_CurveType",          "Reference0GeoType",     "Reference1GeoType",
        "Reference0EdgeSide",     "Reference1EdgeSide",    "ReferenceStepType",     "ReferenceTransactionStep",
        "CB_VectorTool0",         "CB_VectorTool1"};
    const KAM_ParameterList_ptr l = op->GetParameterList();
    ASSERT_EQ(l->GetCount(), static_cast<int>(std::size(keys)));
    for (int i = 0; i < l->GetCount(); ++i) EXPECT_EQ(std::string(l->GetChild(i)->GetKey().c_str()), keys[i]) << i;
    EXPECT_DOUBLE_EQ(Value("CB_AngleEdge0")->GetDoubleValue(), 1.5707963267948966);
    EXPECT_EQ(Value("Reference0EdgeSide")->GetIntValue(), -1);
    EXPECT_EQ(Value("CB_ContinuityEdge1")->GetIntValue(), 1);
    EXPECT_EQ(Value("ReferenceStepType")->GetIntValue(), 1);
    EXPECT_DOUBLE_EQ(Value("CB_CurveRelParameter0")->GetDoubleValue(), 1.0);
    EXPECT_EQ(Value("Reference0GeoType")->GetPersistFlag(), 0);
    EXPECT_TRUE(l->IsLocked());

    // One reference missing: nothing is done.
    CRhinoObject* a = doc->AddCurveObject(*CurveA());
    op->m_end[0].reference->SetObject(Whole(a), false);
    EXPECT_FALSE(op->CanExecute(nullptr, 0));
    EXPECT_EQ(op->Compute(0), 2);
    EXPECT_EQ(op->GetOutputGeometry().GetCount(), 0);
}

// Every pair of continuities between two curves, a surface edge and a curve, and a curve and a point.
TEST_F(CurveBlendTest, BlendMeetsEveryPairOfOrders) {
    const auto a = CurveA(), b = CurveB();
    const auto patch = Patch();
    std::unique_ptr<ON_Curve> north(patch->IsoCurve(0, 1.0));
    ASSERT_TRUE(north);
    CRhinoObject* ca = doc->AddCurveObject(*a);
    CRhinoObject* cb = doc->AddCurveObject(*b);
    CRhinoObject* ps = doc->AddSurfaceObject(*patch);
    CRhinoObject* pt = doc->AddPointObject(ON_3dPoint(6, 9, 2));
    ASSERT_TRUE(ca && cb && ps && pt);

    // The patch edge that is its north iso line.
    KAM_FeatureObj_ptr edge;
    for (int e = 0; e < 4 && !edge; ++e) {
        const KAM_FeatureObj_ptr f = Edge(ps, e);
        const KAM_Strip_ptr s = f ? GetFeatureStrip(f) : KAM_Strip_ptr();
        if (!s) continue;
        const KAM_Point3d p = s->PointAtEnd(), q = s->PointAtStart();
        const ON_3dPoint n1 = north->PointAtEnd(), n0 = north->PointAtStart();
        const KAM_Point3d m0(n0.x, n0.y, n0.z), m1(n1.x, n1.y, n1.z);
        if ((p - m1).Length() < 1e-9 && (q - m0).Length() < 1e-9) edge = f;
        if ((p - m0).Length() < 1e-9 && (q - m1).Length() < 1e-9) {
            edge = f;
            ASSERT_TRUE(north->Reverse());  // the edge runs against the iso line
        }
    }
    ASSERT_TRUE(edge);

    struct Case {
        const char* name;
        KAM_FeatureObj_ptr first;
        const ON_Curve* firstCurve;
        bool point;
    };
    const Case cases[] = {{"two curves", Whole(ca), a.get(), false},
                          {"edge and curve", edge, north.get(), false},
                          {"point and curve", Whole(pt), nullptr, true}};
    for (const Case& k : cases)
        for (int c0 = 0; c0 <= 4; ++c0)
            for (int c1 = 0; c1 <= 4; ++c1) {
                SCOPED_TRACE(std::string(k.name) + " G" + std::to_string(c0) + "-G" + std::to_string(c1));
                const ON_3dPoint at0 = k.point ? ON_3dPoint(6, 9, 2) : k.firstCurve->PointAtEnd();
                SetEnd(0, k.first, at0, c0);
                // The blend runs into curve b at its start: the reference is taken reversed there.
                SetEnd(1, Whole(cb), b->PointAtStart(), c1);
                op->m_end[1].initialInvert->SetBoolValue(true, false);
                ASSERT_EQ(op->Compute(0), 0);
                const auto blend = Blend();
                ASSERT_TRUE(blend);
                const int d0 = k.point ? 0 : c0;
                EXPECT_EQ(blend->Degree(), d0 + c1 + 1);
                if (!k.point)
                    EXPECT_EQ(Meets(*k.firstCurve, End::end, *blend, End::start, c0), "");
                else
                    EXPECT_LT(blend->PointAtStart().DistanceTo(at0), 1e-9);
                EXPECT_EQ(Meets(*blend, End::end, *b, End::start, c1), "");
            }
}

// A continuity stored outside 0..4 is read as the nearest order.
TEST_F(CurveBlendTest, StoredContinuityOutsideTheTableIsClamped) {
    const auto a = CurveA(), b = CurveB();
    CRhinoObject* ca = doc->AddCurveObject(*a);
    CRhinoObject* cb = doc->AddCurveObject(*b);
    for (int stored : {7, -3}) {
        SetEnd(0, Whole(ca), a->PointAtEnd(), stored);
        SetEnd(1, Whole(cb), b->PointAtStart(), 2);
        op->m_end[1].initialInvert->SetBoolValue(true, false);
        ASSERT_EQ(op->Compute(0), 0) << stored;
        const auto blend = Blend();
        ASSERT_TRUE(blend);
        const int c = stored > 4 ? 4 : 0;
        EXPECT_EQ(blend->Degree(), c + 2 + 1) << stored;
        EXPECT_EQ(Meets(*a, End::end, *blend, End::start, c), "") << stored;
    }
}

TEST_F(CurveBlendTest, TwoPointsGiveALineWithToolsAtThe045Rule) {
    const ON_3dPoint p(1, 2, 3), q(4, -2, 8);
    CRhinoObject* a = doc->AddPointObject(p);
    CRhinoObject* b = doc->AddPointObject(q);
    SetEnd(0, Whole(a), p, 3);
    SetEnd(1, Whole(b), q, 4);
    ASSERT_EQ(op->Compute(0), 0);
    const auto line = Blend();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Degree(), 1);
    KAM_Point3d t0, t1;
    op->m_end[0].tangent->GetPointValue(t0);
    op->m_end[1].tangent->GetPointValue(t1);
    const KAM_Point3d chord(q.x - p.x, q.y - p.y, q.z - p.z);
    EXPECT_LT((t0 - chord * 0.45).Length(), 1e-12);
    EXPECT_LT((t1 + chord * 0.45).Length(), 1e-12);
}

// Both ends on one point: a point twice, or a point on a curve's end at position continuity, give
// no curve (result 2, no output, the tangents untouched); leaving the curve at G1 gives a real one.
TEST_F(CurveBlendTest, BothEndsOnOnePointGiveNoCurve) {
    const auto a = CurveA();
    const ON_3dPoint end = a->PointAt(a->Domain()[1]);
    CRhinoObject* pt = doc->AddPointObject(end);
    CRhinoObject* ca = doc->AddCurveObject(*a);
    const struct {
        bool curve;
        int c0;
        int result;
    } cases[] = {{false, 2, 2}, {true, 0, 2}, {true, 1, 0}};
    for (const auto& c : cases) {
        op->m_end[0].tangent->SetVectorValue(KAM_Point3d(1, 0, 0), false);
        SetEnd(0, Whole(c.curve ? ca : pt), end, c.c0);
        SetEnd(1, Whole(pt), end, 1);
        EXPECT_EQ(op->Compute(0), c.result) << c.curve << " " << c.c0;
        EXPECT_EQ(op->GetOutputGeometry().GetCount(), c.result == 0 ? 1 : 0);
        KAM_Point3d t;
        op->m_end[0].tangent->GetPointValue(t);
        if (c.result != 0) {
            EXPECT_EQ(t, KAM_Point3d(1, 0, 0));
        } else {
            EXPECT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z));
        }
    }
}

// The trimmed reference is exactly [t0, t] of the original and ends on the blend's start.
TEST_F(CurveBlendTest, TrimKeepsTheStartOfTheReference) {
    const auto a = CurveA(), b = CurveB();
    CRhinoObject* ca = doc->AddCurveObject(*a);
    CRhinoObject* cb = doc->AddCurveObject(*b);
    const double t = 0.37;
    SetEnd(0, Whole(ca), a->PointAt(t), 2);
    SetEnd(1, Whole(cb), b->PointAtStart(), 2);
    op->m_end[1].initialInvert->SetBoolValue(true, false);
    op->m_end[0].trim->SetBoolValue(true, false);
    ASSERT_EQ(op->Compute(0), 0);
    KAM_Geometry3dList& out = op->GetOutputGeometry();
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_EQ(op->m_modificationInput->GetCount(), 1);
    const KAM_Curve3d* kept = KAM_KindCast<KAM_Curve3d>(out[0]);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Domain().t0, 0.0);
    EXPECT_NEAR(kept->Domain().t1, t, 1e-9);
    const auto blend = Blend();
    ASSERT_TRUE(blend);
    const ON_3dPoint s = blend->PointAtStart();
    EXPECT_LT((kept->PointAtEnd() - KAM_Point3d(s.x, s.y, s.z)).Length(), 1e-9);
    // Points on the kept piece are the original's.
    for (double u : {0.0, 0.1, 0.25, t}) {
        const ON_3dPoint o = a->PointAt(u);
        EXPECT_LT((kept->PointAt(u, 0) - KAM_Point3d(o.x, o.y, o.z)).Length(), 1e-12) << u;
    }
}

// The cubic forms either meet the asked order after re-alignment or fall back to the standard
// curve with the factors as they were; with an end at G0 they are not tried.
TEST_F(CurveBlendTest, CubicFormsMeetTheOrderOrFallBack) {
    struct Scene {
        const char* name;
        std::unique_ptr<ON_NurbsCurve> a, b;
        bool rebuilds;  // whether the cubic forms exist for these ends
    };
    Scene scenes[2];
    // Planar ends at about 45 degrees to the chord on either side: both cubic forms exist.
    scenes[0] = {"symmetric",
                 Cubic(5, [](double s) { return ON_3dPoint(-3 * (1 - s), -3 * (1 - s) - 0.8 * (1 - s) * (1 - s), 0); }),
                 Cubic(5, [](double s) { return ON_3dPoint(4 + 3 * s, -3 * s - 0.7 * s * s, 0); }), true};
    // Nearly parallel, offset ends (an S): no cubic form.
    scenes[1] = {"offset", Cubic(5, [](double s) { return ON_3dPoint(-6 + 5 * s, 0.6 * s * s, 0); }),
                 Cubic(5, [](double s) { return ON_3dPoint(2 + 5 * s, 1.5 + 0.4 * s - 0.3 * s * s, 0); }), false};
    for (const Scene& scene : scenes) {
        CRhinoObject* ca = doc->AddCurveObject(*scene.a);
        CRhinoObject* cb = doc->AddCurveObject(*scene.b);
        for (int type : {1, 2})
            for (int c0 : {0, 2, 3})
                for (int c1 : {2, 3}) {
                    SCOPED_TRACE(std::string(scene.name) + " type " + std::to_string(type) + " G" + std::to_string(c0) +
                                 "-G" + std::to_string(c1));
                    SetEnd(0, Whole(ca), scene.a->PointAtEnd(), c0);
                    SetEnd(1, Whole(cb), scene.b->PointAtStart(), c1);
                    op->m_end[1].initialInvert->SetBoolValue(true, false);
                    op->m_curveType->SetIntValue(type, false);
                    for (int i = 0; i < 2; ++i) {
                        op->m_end[i].scaleFactor->SetDoubleValue(1.3, false);
                        op->m_end[i].lengthRatio->SetDoubleValue(0.8, false);
                    }
                    ASSERT_EQ(op->Compute(0), 0);
                    const auto blend = Blend();
                    ASSERT_TRUE(blend);
                    EXPECT_EQ(Meets(*scene.a, End::end, *blend, End::start, c0), "");
                    EXPECT_EQ(Meets(*blend, End::end, *scene.b, End::start, c1), "");
                    const bool standard = blend->Degree() == c0 + c1 + 1 &&
                                          op->m_end[0].scaleFactor->GetDoubleValue() == 1.3 &&
                                          op->m_end[1].scaleFactor->GetDoubleValue() == 1.3;
                    EXPECT_EQ(standard, c0 == 0 || !scene.rebuilds);
                    for (int i = 0; i < 2; ++i) {
                        EXPECT_TRUE(std::isfinite(op->m_end[i].scaleFactor->GetDoubleValue()));
                        EXPECT_TRUE(std::isfinite(op->m_end[i].lengthRatio->GetDoubleValue()));
                    }
                }
    }
}

// With the angle flag at a surface edge the blend leaves in the tangent plane, turned by the angle
// from the surface's cross direction (measured on the host surface, sense aside).
TEST_F(CurveBlendTest, AngleFlagTurnsTheEndTangentInTheTangentPlane) {
    const auto b = CurveB();
    const auto patch = Patch();
    CRhinoObject* cb = doc->AddCurveObject(*b);
    CRhinoObject* ps = doc->AddSurfaceObject(*patch);
    ON_3dPoint corner;
    ON_3dVector su, sv;
    ASSERT_TRUE(patch->Ev1Der(1.0, 1.0, corner, su, sv));
    ON_3dVector n = ON_CrossProduct(su, sv), across = sv;
    n.Unitize();
    across.Unitize();
    const ON_3dVector w = ON_CrossProduct(across, n);
    KAM_FeatureObj_ptr edge;
    for (int e = 0; e < 4 && !edge; ++e) {
        const KAM_FeatureObj_ptr f = Edge(ps, e);
        const KAM_Strip_ptr s = f ? GetFeatureStrip(f) : KAM_Strip_ptr();
        if (!s) continue;
        const ON_3dPoint m = patch->PointAt(0.5, 1.0);
        KAM_Point3d q;
        double t = 0.0;
        ClosestPointOnCurve(KAM_Point3d(m.x, m.y, m.z), KAM_Curve3d_ptr(s), q, &t, nullptr);
        if ((q - KAM_Point3d(m.x, m.y, m.z)).Length() < 1e-9) edge = f;
    }
    ASSERT_TRUE(edge);
    for (double a : {0.0, 0.7, 1.5707963267948966, -2.2}) {
        SCOPED_TRACE(a);
        SetEnd(0, edge, corner, 1);
        SetEnd(1, Whole(cb), b->PointAtStart(), 1);
        op->m_end[1].initialInvert->SetBoolValue(true, false);
        op->m_end[0].angleFlag->SetBoolValue(true, false);
        Value("CB_AngleEdge0")->SetDoubleValue(a, false);
        ASSERT_EQ(op->Compute(0), 0);
        const auto blend = Blend();
        ASSERT_TRUE(blend);
        EXPECT_LT(blend->PointAtStart().DistanceTo(corner), 1e-9);
        ON_3dVector t = blend->TangentAt(blend->Domain().Min());
        t.Unitize();
        EXPECT_NEAR(ON_DotProduct(t, n), 0.0, 1e-9);
        EXPECT_NEAR(std::fabs(ON_DotProduct(t, across)), std::fabs(std::cos(a)), 1e-9);
        EXPECT_NEAR(std::fabs(ON_DotProduct(t, w)), std::fabs(std::sin(a)), 1e-9);
        KAM_Plane plane;
        EXPECT_TRUE(op->m_end[0].rotPlane->GetPlaneValue(plane));
    }
}

// Factors that would divide by zero or are not numbers never reach the list or the curve.
TEST_F(CurveBlendTest, DegenerateFactorsKeepTheStoredValues) {
    const auto a =
        Cubic(5, [](double s) { return ON_3dPoint(-3 * (1 - s), -3 * (1 - s) - 0.8 * (1 - s) * (1 - s), 0); });
    const auto b = Cubic(5, [](double s) { return ON_3dPoint(4 + 3 * s, -3 * s - 0.7 * s * s, 0); });
    CRhinoObject* ca = doc->AddCurveObject(*a);
    CRhinoObject* cb = doc->AddCurveObject(*b);
    const double nan = std::nan("");
    struct Case {
        const char* name;
        int type;
        double scale0, ratio0;
        int result;
    };
    const Case cases[] = {{"zero speed, cubic form", 1, 0.0, 1.0, 0},
                          {"zero speed, second form", 2, 0.0, 1.0, 0},
                          {"zero ratio, cubic form", 1, 1.0, 0.0, 0},
                          {"NaN speed", 0, nan, 1.0, 2},
                          {"NaN ratio", 1, 1.0, nan, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetEnd(0, Whole(ca), a->PointAtEnd(), 2);
        SetEnd(1, Whole(cb), b->PointAtStart(), 2);
        op->m_end[1].initialInvert->SetBoolValue(true, false);
        op->m_curveType->SetIntValue(k.type, false);
        op->m_end[0].scaleFactor->SetDoubleValue(k.scale0, false);
        op->m_end[0].lengthRatio->SetDoubleValue(k.ratio0, false);
        for (const char* key : {"CB_ScaleFactorEdge1", "CB_LengthRatioEdge1"}) Value(key)->SetDoubleValue(1.0, false);
        EXPECT_EQ(op->Compute(0), k.result);
        if (k.result == 2) {
            EXPECT_EQ(op->GetOutputGeometry().GetCount(), 0);
            continue;
        }
        for (const char* key :
             {"CB_ScaleFactorEdge0", "CB_ScaleFactorEdge1", "CB_LengthRatioEdge0", "CB_LengthRatioEdge1"})
            EXPECT_TRUE(std::isfinite(Value(key)->GetDoubleValue())) << key;
        if (k.scale0 == 0.0) EXPECT_EQ(Value("CB_ScaleFactorEdge0")->GetDoubleValue(), 0.0);
        KAM_Point3d t0;
        op->m_end[0].tangent->GetPointValue(t0);
        EXPECT_TRUE(std::isfinite(t0.x) && std::isfinite(t0.y) && std::isfinite(t0.z));
        const auto blend = Blend();
        ASSERT_TRUE(blend);
        EXPECT_LT(blend->PointAtStart().DistanceTo(a->PointAtEnd()), 1e-9);
    }
}

// Merging both ends gives one curve: the kept start of a, the blend and the kept end of b, meeting
// to the asked orders at both joins (arc-length derivatives on either side of each join).
TEST_F(CurveBlendTest, MergeOnBothEndsGivesOneContinuousCurve) {
    const auto a = CurveA(), b = CurveB();
    CRhinoObject* ca = doc->AddCurveObject(*a);
    CRhinoObject* cb = doc->AddCurveObject(*b);
    for (int c : {1, 2, 3}) {
        SCOPED_TRACE(c);
        const ON_3dPoint p0 = a->PointAt(0.6), p1 = b->PointAt(0.3);
        SetEnd(0, Whole(ca), p0, c);
        SetEnd(1, Whole(cb), p1, c);
        op->m_end[1].initialInvert->SetBoolValue(true, false);
        op->m_end[0].merge->SetBoolValue(true, false);
        op->m_end[1].merge->SetBoolValue(true, false);
        ASSERT_EQ(op->Compute(0), 0);
        EXPECT_EQ(op->m_modificationInput->GetCount(), 2);
        ASSERT_EQ(op->GetOutputGeometry().GetCount(), 1);
        const KAM_Curve3d_ptr merged(op->GetOutputGeometry()[0]);
        ASSERT_TRUE(merged);
        KAM_Curve3d_ptr asNurbs = merged;
        if (const KAM_CompositeCurve3d* composite = KAM_KindCast<KAM_CompositeCurve3d>(merged))
            asNurbs = KAM_Curve3d_ptr(composite->ToNurbsCurve());
        const KAM_NurbsCurve3d* n = KAM_KindCast<KAM_NurbsCurve3d>(asNurbs);
        ASSERT_TRUE(n);
        ON_NurbsCurve on;
        ASSERT_TRUE(ConvertNurbsCurve3dToONNurbsCurve(*n, on));
        // Its ends are the references' own ends.
        EXPECT_LT(on.PointAtStart().DistanceTo(a->PointAtStart()), 1e-9);
        EXPECT_LT(on.PointAtEnd().DistanceTo(b->PointAtEnd()), 1e-9);
        for (const ON_3dPoint& join : {p0, p1}) {
            KAM_Point3d q;
            double t = 0.0, distance = 1.0;
            ClosestPointOnCurve(KAM_Point3d(join.x, join.y, join.z), asNurbs, q, &t, &distance);
            EXPECT_LT(distance, 1e-9);
            ON_3dVector left[5], right[5];
            ASSERT_TRUE(continuity::ArcLengthDerivatives(on, t, -1, left));
            ASSERT_TRUE(continuity::ArcLengthDerivatives(on, t, 1, right));
            for (int k = 1; k <= c; ++k) {
                const double scale = std::max({left[k].Length(), right[k].Length(), 1e-6});
                EXPECT_LT((left[k] - right[k]).Length() / scale, 1e-7) << "order " << k;
            }
        }
        op->m_end[0].merge->SetBoolValue(false, false);
        op->m_end[1].merge->SetBoolValue(false, false);
    }
}

// Only the document's own curves are cut: a temporary copy and an edge with the angle flag are
// left whole, and a trimmed edge becomes a new curve without entering the replaced inputs.
TEST_F(CurveBlendTest, WhatIsCutAndWhatIsReplaced) {
    const auto a = CurveA(), b = CurveB();
    CRhinoObject* cb = doc->AddCurveObject(*b);
    KAM_Curve3d_ptr copy;
    ASSERT_TRUE(ConvertONCurveToCurve3d(a.get(), copy));
    const KAM_FeatureObj_ptr temporary = CreateFeatureFromGeometry(KAM_Geometry_ptr(copy));
    ASSERT_TRUE(temporary);
    SetEnd(0, temporary, a->PointAt(0.5), 1);
    SetEnd(1, Whole(cb), b->PointAt(0.5), 1);
    op->m_end[1].initialInvert->SetBoolValue(true, false);
    op->m_end[0].trim->SetBoolValue(true, false);
    ASSERT_EQ(op->Compute(0), 0);
    EXPECT_EQ(op->m_modificationInput->GetCount(), 0);
    EXPECT_EQ(op->GetOutputGeometry().GetCount(), 1);

    const auto patch = Patch();
    CRhinoObject* ps = doc->AddSurfaceObject(*patch);
    const ON_3dPoint mid = patch->PointAt(0.5, 1.0);
    KAM_FeatureObj_ptr edge;
    for (int e = 0; e < 4 && !edge; ++e) {
        const KAM_FeatureObj_ptr f = Edge(ps, e);
        const KAM_Strip_ptr s = f ? GetFeatureStrip(f) : KAM_Strip_ptr();
        if (!s) continue;
        KAM_Point3d q;
        double t = 0.0;
        ClosestPointOnCurve(KAM_Point3d(mid.x, mid.y, mid.z), KAM_Curve3d_ptr(s), q, &t, nullptr);
        if ((q - KAM_Point3d(mid.x, mid.y, mid.z)).Length() < 1e-9) edge = f;
    }
    ASSERT_TRUE(edge);
    for (bool angle : {false, true}) {
        SCOPED_TRACE(angle);
        SetEnd(0, edge, mid, 1);
        Value("Reference0EdgeSide")->SetIntValue(0, false);
        op->m_end[0].angleFlag->SetBoolValue(angle, false);
        ASSERT_EQ(op->Compute(0), 0);
        EXPECT_EQ(op->m_modificationInput->GetCount(), 0);
        EXPECT_EQ(op->GetOutputGeometry().GetCount(), angle ? 1 : 2);
    }
}

// An external update keeps the ends at their relative parameters and does not rewrite them.
TEST_F(CurveBlendTest, ExternalUpdateKeepsTheRelativeParameter) {
    const auto a = CurveA(), b = CurveB();
    CRhinoObject* ca = doc->AddCurveObject(*a);
    CRhinoObject* cb = doc->AddCurveObject(*b);
    SetEnd(0, Whole(ca), a->PointAt(0.25), 1);
    SetEnd(1, Whole(cb), b->PointAtStart(), 1);
    op->m_end[1].initialInvert->SetBoolValue(true, false);
    ASSERT_EQ(op->Compute(0), 0);
    EXPECT_NEAR(op->m_end[0].relParameter->GetDoubleValue(), 0.25, 1e-9);
    // The stored position says elsewhere; mode 5 goes by the relative parameter.
    op->m_end[0].position->SetPointValue(KAM_Point3d(100, 100, 100), false);
    op->m_end[0].relParameter->SetDoubleValue(0.75, false);
    ASSERT_EQ(op->Compute(5), 0);
    EXPECT_EQ(op->m_end[0].relParameter->GetDoubleValue(), 0.75);
    const auto blend = Blend();
    ASSERT_TRUE(blend);
    EXPECT_LT(blend->PointAtStart().DistanceTo(a->PointAt(0.75)), 1e-9);
}

// A step pairs its outputs with the references it replaces in this step, not in the step before.
TEST_F(CurveBlendTest, ExecutePairsOutputsWithThisStepsInputs) {
    const auto a = CurveA(), b = CurveB();
    CRhinoObject* ca = doc->AddCurveObject(*a);
    CRhinoObject* cb = doc->AddCurveObject(*b);
    SetEnd(0, Whole(ca), a->PointAt(0.5), 1);
    SetEnd(1, Whole(cb), b->PointAt(0.5), 1);
    op->m_end[1].initialInvert->SetBoolValue(true, false);
    op->m_end[0].trim->SetBoolValue(true, false);
    op->m_end[1].trim->SetBoolValue(true, false);
    ASSERT_EQ(op->Execute(0), 0);
    EXPECT_EQ(op->m_modificationInput->GetCount(), 2);
    EXPECT_EQ(op->GetOutputFeatures().GetCount(), 3);
    EXPECT_EQ(op->GetSurplusFeatures().GetCount(), 0);
    // Nothing is cut now: the blend alone, replacing nothing.
    op->m_end[0].trim->SetBoolValue(false, false);
    op->m_end[1].trim->SetBoolValue(false, false);
    ASSERT_EQ(op->Execute(0), 0);
    EXPECT_EQ(op->m_modificationInput->GetCount(), 0);
    EXPECT_EQ(op->GetOutputFeatures().GetCount(), 1);
    EXPECT_EQ(op->GetSurplusFeatures().GetCount(), 0);
    // One reference missing: nothing done, the last outputs kept.
    op->m_end[1].reference->Clear(false);
    EXPECT_EQ(op->Execute(0), 2);
}

// A reference end whose speed vanishes (its last two control points coincide): no cubic form has a
// tangent to start from, so the step keeps the standard curve and the factors it was built with.
TEST_F(CurveBlendTest, VanishingEndSpeedKeepsTheStandardCurve) {
    auto a = Cubic(5, [](double s) { return ON_3dPoint(-3 * (1 - s), -3 * (1 - s) - 0.8 * (1 - s) * (1 - s), 0); });
    ON_4dPoint last;
    ASSERT_TRUE(a->GetCV(4, last));
    ASSERT_TRUE(a->SetCV(3, last));
    const auto b = Cubic(5, [](double s) { return ON_3dPoint(4 + 3 * s, -3 * s - 0.7 * s * s, 0); });
    CRhinoObject* ca = doc->AddCurveObject(*a);
    CRhinoObject* cb = doc->AddCurveObject(*b);
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        SetEnd(0, Whole(ca), a->PointAtEnd(), 2);
        SetEnd(1, Whole(cb), b->PointAtStart(), 2);
        op->m_end[1].initialInvert->SetBoolValue(true, false);
        op->m_curveType->SetIntValue(type, false);
        for (int i = 0; i < 2; ++i) {
            op->m_end[i].scaleFactor->SetDoubleValue(1.3, false);
            op->m_end[i].lengthRatio->SetDoubleValue(0.8, false);
        }
        ASSERT_EQ(op->Compute(0), 0);
        const auto blend = Blend();
        ASSERT_TRUE(blend);
        EXPECT_EQ(blend->Degree(), 5);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(op->m_end[i].scaleFactor->GetDoubleValue(), 1.3);
            EXPECT_EQ(op->m_end[i].lengthRatio->GetDoubleValue(), 0.8);
        }
        EXPECT_EQ(Meets(*blend, End::end, *b, End::start, 2), "");
    }
}

// "CurveChain" holds the blend, then the kept pieces: a new piece where a reference is cut, the
// selected feature itself where the blend point is at the end that would be cut.
TEST_F(CurveBlendTest, CurveChainHoldsTheBlendAndTheKeptPieces) {
    const auto a = CurveA(), b = CurveB();
    CRhinoObject* ca = doc->AddCurveObject(*a);
    CRhinoObject* cb = doc->AddCurveObject(*b);
    const KAM_FeatureObj_ptr fa = Whole(ca), fb = Whole(cb);
    for (bool atEnd : {true, false}) {
        SCOPED_TRACE(atEnd);
        SetEnd(0, fa, atEnd ? a->PointAtEnd() : a->PointAt(0.4), 1);
        SetEnd(1, fb, b->PointAtStart(), 1);
        op->m_end[1].initialInvert->SetBoolValue(true, false);
        op->m_end[0].trim->SetBoolValue(true, false);
        ASSERT_EQ(op->Compute(0), 0);
        const KAM_FeatureList& chain = op->m_curveChain->GetFeatures();
        ASSERT_EQ(chain.GetCount(), 3);
        EXPECT_NE(FindFeatureIndex(chain, fb), -1);  // b is kept whole: its start is the blend point
        EXPECT_EQ(chain[1]->IsSameFeature(*fa), atEnd);
        // The first output replaces a: its cut piece, or a itself when nothing was cut.
        ASSERT_EQ(op->GetOutputGeometry().GetCount(), 2);
        const KAM_Curve3d* first = KAM_KindCast<KAM_Curve3d>(op->GetOutputGeometry()[0]);
        ASSERT_TRUE(first);
        EXPECT_NEAR(first->Domain().t1, atEnd ? 1.0 : 0.4, 1e-9);
        const KAM_Curve3d_ptr blend(GetFeatureCurve3d(chain[0]));
        ASSERT_TRUE(blend);
        const ON_3dPoint start = atEnd ? a->PointAtEnd() : a->PointAt(0.4);
        EXPECT_LT((blend->PointAtStart() - KAM_Point3d(start.x, start.y, start.z)).Length(), 1e-9);
    }
}

}  // namespace
