// The Surface Split computation over host objects in an active document, each result measured by
// brute force: the new edges against the split curve (200 samples), the parts against each other
// and against the target; the curve taken as it lies or projected along z, the widened-tolerance
// retry, extrapolation, a limiting surface, the pick-point choice, the degree loop, and the inputs
// that must give nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "commands/patches/patch_trim_op_impl.h"
#include "commands/patches/patch_trim_operator.h"
#include "display/host/display.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/rhino_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "tests/commands/patches/surface_split_fixtures.h"
#include "tests/support/host_face_fixtures.h"

namespace {

using namespace surface_split_fixture;

struct Printed {
    std::wstring text;
    static void Handler(void* self, const wchar_t* line) { static_cast<Printed*>(self)->text += line; }
};

constexpr wchar_t kFailure[] = L"Trimming not successful. Please check your input geometry and tolerance.\n";

std::vector<ON_3dPoint> Samples(const ON_Curve& c, int n) {
    std::vector<ON_3dPoint> out;
    const ON_Interval d = c.Domain();
    for (int k = 0; k <= n; ++k) out.push_back(c.PointAt(d.ParameterAt(double(k) / n)));
    return out;
}

double SegmentDistance(const ON_3dPoint& p, const ON_3dPoint& a, const ON_3dPoint& b) {
    const ON_3dVector ab = b - a;
    const double l2 = ab * ab;
    const double t = l2 > 0 ? std::clamp(((p - a) * ab) / l2, 0.0, 1.0) : 0.0;
    return p.DistanceTo(a + t * ab);
}

double ToPolyline(const ON_3dPoint& p, const std::vector<ON_3dPoint>& poly) {
    double best = 1e300;
    for (size_t k = 0; k + 1 < poly.size(); ++k) best = std::min(best, SegmentDistance(p, poly[k], poly[k + 1]));
    return best;
}

// The four sides of a surface as 200-segment polylines, u-min, v-max, u-max, v-min.
std::vector<std::vector<ON_3dPoint>> Sides(const ON_Surface& s) {
    std::vector<std::vector<ON_3dPoint>> out(4);
    const ON_Interval du = s.Domain(0), dv = s.Domain(1);
    for (int k = 0; k <= 200; ++k) {
        const double f = k / 200.0;
        out[0].push_back(s.PointAt(du[0], dv.ParameterAt(f)));
        out[1].push_back(s.PointAt(du.ParameterAt(f), dv[1]));
        out[2].push_back(s.PointAt(du[1], dv.ParameterAt(f)));
        out[3].push_back(s.PointAt(du.ParameterAt(f), dv[0]));
    }
    return out;
}

// The side of the part lying along the split curve: the smallest largest distance of its 201
// points to the dense curve.
double NewEdgeDeviation(const ON_Surface& part, const std::vector<ON_3dPoint>& curve,
                        std::vector<ON_3dPoint>* edge = nullptr) {
    double best = 1e300;
    for (const std::vector<ON_3dPoint>& side : Sides(part)) {
        double worst = 0.0;
        for (const ON_3dPoint& p : side) worst = std::max(worst, ToPolyline(p, curve));
        if (worst < best) {
            best = worst;
            if (edge) *edge = side;
        }
    }
    return best;
}

double PartToTarget(const ON_Surface& part, const ON_Surface& target) {
    double worst = 0.0;
    const ON_Interval du = part.Domain(0), dv = part.Domain(1);
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            const ON_3dPoint p = part.PointAt(du.ParameterAt(i / 8.0), dv.ParameterAt(j / 8.0));
            double s = 0, t = 0;
            if (!target.GetClosestPoint(p, &s, &t)) return 1e300;
            worst = std::max(worst, p.DistanceTo(target.PointAt(s, t)));
        }
    return worst;
}

std::unique_ptr<ON_NurbsCurve> Polyline(const std::vector<ON_3dPoint>& points) {
    auto c = std::make_unique<ON_NurbsCurve>(3, false, 2, static_cast<int>(points.size()));
    (void)c->MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < static_cast<int>(points.size()); ++i) (void)c->SetCV(i, points[i]);
    return c;
}

// The kernel curve's knots and points as a host curve.
std::unique_ptr<ON_NurbsCurve> Exact(const KAM_NurbsCurve3d& c) {
    const int degree = c.Engine().Degree(), count = c.Count();
    auto out = std::make_unique<ON_NurbsCurve>(3, false, degree + 1, count);
    for (int i = 0; i < degree + count - 1; ++i) (void)out->SetKnot(i, c.Engine().Knots().Knot(i));
    for (int i = 0; i < count; ++i) {
        KAM_Point3d p;
        (void)c.GetCV(i, p);
        (void)out->SetCV(i, ON_3dPoint(p.x, p.y, p.z));
    }
    return out;
}

class PatchTrimOpImpl : public ::testing::Test {
protected:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        RhinoApp().SetPrintHandler(&Printed::Handler, &printed);
        impl = KAM_PatchTrimOpImpl_ptr::Adopt(new KAM_PatchTrimOpImpl);
        impl->m_edgeTolerance = 0.01;
        impl->m_maxEdgeDeviation = 0.1;
        impl->m_maxDegree = 3;
    }
    void TearDown() override {
        RhinoApp().SetPrintHandler(nullptr, nullptr);
        impl.Reset();
        target.Reset();
        limit.Reset();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    KAM_FeatureObj_ptr Whole(CRhinoObject* o) {
        return KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false));
    }
    // The kernel surface as a document object, the target of the split.
    void AddTarget(const KAM_NurbsSurface_ptr& s) {
        kernelTarget = s;
        const KAM_Rhino_Object_ptr free = CreateRhinoObjectFromGeometry(KAM_Geometry_ptr(s));
        ASSERT_TRUE(free);
        const ON_Surface* on = GetFeatureONSurface(*free);
        ASSERT_TRUE(on);
        CRhinoObject* o = doc->AddSurfaceObject(*on);
        ASSERT_TRUE(o);
        target = Whole(o);
        impl->m_target = target;
    }
    void SetLimit(const ON_Curve& c) {
        CRhinoObject* o = doc->AddCurveObject(c);
        ASSERT_TRUE(o);
        limit = Whole(o);
        auto* list = new KAM_ObjectArray<KAM_FeatureObj_ptr>;
        list->Append(limit);
        impl->SetLimitingObjects(list);
    }
    void SetLimit(const ON_Surface& s) {
        CRhinoObject* o = doc->AddSurfaceObject(s);
        ASSERT_TRUE(o);
        limit = Whole(o);
        auto* list = new KAM_ObjectArray<KAM_FeatureObj_ptr>;
        list->Append(limit);
        impl->SetLimitingObjects(list);
    }
    const ON_Surface* Result(int i) const {
        return i < impl->m_results.GetCount() ? GetFeatureONSurface(impl->m_results[i]) : nullptr;
    }
    const ON_Curve* SplitCurve() const {
        return impl->m_calculatedTrimObjects.IsEmpty() ? nullptr : GetFeatureONCurve(impl->m_calculatedTrimObjects[0]);
    }
    // Both parts measured: each new edge within the maximum edge deviation of the split curve, the
    // two edges on each other, both parts on the target.
    void ExpectPartsMeetCurve(double partsOnTarget = 0.03) {
        ASSERT_EQ(impl->m_results.GetCount(), 2);
        const ON_Curve* split = SplitCurve();
        ASSERT_TRUE(split);
        const std::vector<ON_3dPoint> curve = Samples(*split, 500);
        std::vector<ON_3dPoint> edges[2];
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(Result(i));
            EXPECT_LE(NewEdgeDeviation(*Result(i), curve, &edges[i]), impl->m_maxEdgeDeviation) << i;
            EXPECT_LE(PartToTarget(*Result(i), *GetFeatureONSurface(target)), partsOnTarget) << i;
        }
        double apart = 0.0;
        for (const ON_3dPoint& p : edges[0]) apart = std::max(apart, ToPolyline(p, edges[1]));
        EXPECT_LE(apart, impl->m_maxEdgeDeviation);
    }

    CRhinoDoc* doc = nullptr;
    Printed printed;
    KAM_PatchTrimOpImpl_ptr impl;
    KAM_NurbsSurface_ptr kernelTarget;
    KAM_FeatureObj_ptr target, limit;
};

std::vector<ON_3dPoint> OnTarget(const KAM_NurbsSurface& s, double centre, double amplitude, double lift = 0.0,
                                 double from = 0.0, double to = 1.0) {
    std::vector<ON_3dPoint> out;
    for (int k = 0; k <= 100; ++k) {
        const double u = from + (to - from) * k / 100.0;
        const KAM_Point3d p = s.PointAt(std::clamp(u, 0.0, 1.0), SplitV(u, centre, amplitude), 0, 0);
        // Beyond the domain the line runs on in x.
        out.emplace_back(10.0 * u, p.y, p.z + lift);
    }
    return out;
}

}  // namespace

// A curve on the target is the split curve as it is; a curve above it is projected along z.
TEST_F(PatchTrimOpImpl, CurveOnTargetKeptElseProjectedAlongZ) {
    for (const double lift : {0.0, 5.0}) {
        SCOPED_TRACE(lift);
        AddTarget(WavyBicubic(4, 3, false));
        // On the target a polyline through it; above it a cubic through a few of its points, which
        // lies on the target nowhere between them.
        std::vector<ON_3dPoint> points = OnTarget(*kernelTarget, 0.45, 0.04, lift);
        if (lift != 0.0) {
            std::vector<ON_3dPoint> few;
            for (size_t k = 0; k < points.size(); k += 20) few.push_back(points[k]);
            auto cubic = std::make_unique<ON_NurbsCurve>(3, false, 4, static_cast<int>(few.size()));
            (void)cubic->MakeClampedUniformKnotVector(1.0);
            for (int i = 0; i < static_cast<int>(few.size()); ++i) (void)cubic->SetCV(i, few[i]);
            points = Samples(*cubic, 400);
            SetLimit(*cubic);
        } else {
            SetLimit(*Polyline(points));
        }
        ASSERT_TRUE(impl->Execute());
        const ON_Curve* split = SplitCurve();
        ASSERT_TRUE(split);
        for (const ON_3dPoint& p : Samples(*split, 200)) {
            if (lift == 0.0) {
                EXPECT_LE(ToPolyline(p, points), 1e-9);
            } else {
                std::vector<ON_3dPoint> flat = points;
                for (ON_3dPoint& q : flat) q.z = 0.0;
                EXPECT_LE(ToPolyline(ON_3dPoint(p.x, p.y, 0.0), flat), 0.01);
                double s = 0, t = 0;
                ASSERT_TRUE(GetFeatureONSurface(target)->GetClosestPoint(p, &s, &t));
                EXPECT_LE(p.DistanceTo(GetFeatureONSurface(target)->PointAt(s, t)), 0.01);
            }
        }
        ExpectPartsMeetCurve();
        EXPECT_EQ(printed.text, L"");
    }
}

// Ends short of the edges: within ten times the edge tolerance on the first retry; farther only
// with extrapolation, else the failure message and the preview of the miss.
TEST_F(PatchTrimOpImpl, ShortCurvesRetryAndExtrapolate) {
    struct Case {
        double gap;  // in u at each end
        bool extrapolate;
        bool found;
    };
    for (const Case& c : {Case{0.004, false, true}, Case{0.03, false, false}, Case{0.03, true, true}}) {
        SCOPED_TRACE(c.gap);
        SCOPED_TRACE(c.extrapolate);
        printed.text.clear();
        AddTarget(WavyBicubic(4, 3, false));
        impl->m_allowExtrapolation = c.extrapolate;
        SetLimit(*Polyline(OnTarget(*kernelTarget, 0.5, 0.0, 0.0, c.gap, 1.0 - c.gap)));
        EXPECT_EQ(impl->Execute(), c.found);
        if (c.found) {
            ExpectPartsMeetCurve();
            EXPECT_EQ(printed.text, L"");
        } else {
            EXPECT_TRUE(impl->m_results.IsEmpty());
            EXPECT_EQ(printed.text, kFailure);
            ASSERT_TRUE(impl->Preview());
            EXPECT_FALSE(impl->Preview()->m_polylines.empty());
        }
    }
}

// A limiting surface standing on an iso-line of the target: its bottom boundary is the split curve.
TEST_F(PatchTrimOpImpl, LimitingSurfaceAlongItsBoundary) {
    AddTarget(WavyBicubic(4, 3, false));
    KAM_NurbsCurve3d_ptr iso;
    ASSERT_TRUE(kernelTarget->IsoCurveAsNurbs(1, 0.375, iso));
    ON_NurbsSurface wall(3, false, 4, 2, iso->Count(), 2);
    for (int i = 0; i < iso->Count() + 2; ++i) (void)wall.SetKnot(0, i, iso->Engine().Knots().Knot(i));
    (void)wall.SetKnot(1, 0, 0.0);
    (void)wall.SetKnot(1, 1, 1.0);
    for (int i = 0; i < iso->Count(); ++i) {
        KAM_Point3d p;
        ASSERT_TRUE(iso->GetCV(i, p));
        (void)wall.SetCV(i, 0, ON_3dPoint(p.x, p.y, p.z));
        (void)wall.SetCV(i, 1, ON_3dPoint(p.x, p.y, p.z + 3.0));
    }
    ASSERT_TRUE(wall.IsValid());
    SetLimit(wall);
    ASSERT_TRUE(impl->Execute());
    ExpectPartsMeetCurve();
    // The split curve is that boundary.
    for (const ON_3dPoint& p : Samples(*SplitCurve(), 100)) EXPECT_NEAR(p.y, 3.75, 1e-6);
}

// A vertical plane across the target splits along the intersection.
TEST_F(PatchTrimOpImpl, LimitingSurfaceAcross) {
    AddTarget(WavyBicubic(4, 3, false));
    ON_NurbsSurface plane(3, false, 2, 2, 2, 2);
    for (int d = 0; d < 2; ++d) {
        (void)plane.SetKnot(d, 0, 0.0);
        (void)plane.SetKnot(d, 1, 1.0);
    }
    (void)plane.SetCV(0, 0, ON_3dPoint(-1, 6, -5));
    (void)plane.SetCV(1, 0, ON_3dPoint(11, 6, -5));
    (void)plane.SetCV(0, 1, ON_3dPoint(-1, 6, 5));
    (void)plane.SetCV(1, 1, ON_3dPoint(11, 6, 5));
    SetLimit(plane);
    ASSERT_TRUE(impl->Execute());
    ExpectPartsMeetCurve();
    for (const ON_3dPoint& p : Samples(*SplitCurve(), 100)) EXPECT_NEAR(p.y, 6.0, 1e-3);
}

// With both parts off the part nearer the pick point is the only result, the low one on a tie.
TEST_F(PatchTrimOpImpl, OnePartNearestThePick) {
    AddTarget(WavyBicubic(4, 3, false));
    SetLimit(*Polyline(OnTarget(*kernelTarget, 0.5, 0.05)));
    ASSERT_TRUE(impl->Execute());
    ASSERT_EQ(impl->m_results.GetCount(), 2);
    // Copies of their own: the results go with the next execute.
    std::unique_ptr<ON_NurbsSurface> parts[2] = {std::make_unique<ON_NurbsSurface>(),
                                                 std::make_unique<ON_NurbsSurface>()};
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(Result(i)->GetNurbForm(*parts[i]));
    auto distance = [](const ON_Surface& s, const ON_3dPoint& p) {
        double u = 0, v = 0;
        return s.GetClosestPoint(p, &u, &v) ? p.DistanceTo(s.PointAt(u, v)) : 1e300;
    };
    impl->m_bothParts = false;
    for (const ON_3dPoint& pick : {ON_3dPoint(5, 1, 3), ON_3dPoint(5, 9, 3), ON_3dPoint(2, 8.5, -2)}) {
        impl->m_pickPoint = pick;
        ASSERT_TRUE(impl->Execute());
        ASSERT_EQ(impl->m_results.GetCount(), 1);
        const int nearer = distance(*parts[0], pick) <= distance(*parts[1], pick) ? 0 : 1;
        // The single result is that part: every sample of it lies on the nearer one.
        EXPECT_LE(PartToTarget(*Result(0), *parts[nearer]), 1e-9);
        EXPECT_GT(PartToTarget(*Result(0), *parts[1 - nearer]), 0.5);
    }
}

// A split along the target's first edge builds only the high part, the target unchanged: one
// result, never a second copy of the target; a target closed in the cut direction gives none.
TEST_F(PatchTrimOpImpl, OnlyBuiltPartsAreReturned) {
    AddTarget(WavyBicubic(3, 3, false));
    KAM_NurbsCurve3d_ptr edge;
    ASSERT_TRUE(kernelTarget->IsoCurveAsNurbs(1, 0.0, edge));
    SetLimit(*Exact(*edge));
    ASSERT_TRUE(impl->Execute());
    ASSERT_EQ(impl->m_results.GetCount(), 1);
    EXPECT_LE(PartToTarget(*GetFeatureONSurface(target), *Result(0)), 1e-9);
    EXPECT_LE(PartToTarget(*Result(0), *GetFeatureONSurface(target)), 1e-9);

    printed.text.clear();
    AddTarget(ClosedInV());
    std::vector<ON_3dPoint> ring;
    for (int k = 0; k <= 60; ++k) {
        const KAM_Point3d p = kernelTarget->PointAt(k / 60.0, 0.3, 0, 0);
        ring.emplace_back(p.x, p.y, p.z);
    }
    SetLimit(*Polyline(ring));
    EXPECT_FALSE(impl->Execute());
    EXPECT_TRUE(impl->m_results.IsEmpty());
    EXPECT_EQ(printed.text, kFailure);
}

// The degree across rises until the new edges meet the curve; never met, the parts of the best
// degree come back (the deviation analysis shows the miss).
TEST_F(PatchTrimOpImpl, DegreeLoop) {
    struct Case {
        double maxDeviation;
        int maxDegree;
        int degree;  // of the parts across the split; 0: above 3
        bool met;
    };
    for (const Case& c :
         {Case{0.1, 3, 3, true}, Case{0.001, 3, 3, false}, Case{0.001, 8, 0, true}, Case{1e-9, 5, 5, false}}) {
        SCOPED_TRACE(c.maxDeviation);
        SCOPED_TRACE(c.maxDegree);
        AddTarget(WavyBicubic(4, 3, false));
        impl->m_maxEdgeDeviation = c.maxDeviation;
        impl->m_maxDegree = c.maxDegree;
        SetLimit(*Polyline(OnTarget(*kernelTarget, 0.45, 0.06)));
        ASSERT_TRUE(impl->Execute());
        const int degree = impl->ResultDegree();
        if (c.degree > 0)
            EXPECT_EQ(degree, c.degree);
        else
            EXPECT_TRUE(degree > 3 && degree <= c.maxDegree) << degree;
        ASSERT_EQ(impl->m_results.GetCount(), 2);
        const std::vector<ON_3dPoint> curve = Samples(*SplitCurve(), 500);
        for (int i = 0; i < 2; ++i) {
            ON_NurbsSurface part;
            ASSERT_TRUE(Result(i) && Result(i)->GetNurbForm(part));
            EXPECT_EQ(part.Degree(0), degree);
            const double deviation = NewEdgeDeviation(part, curve);
            if (c.met)
                EXPECT_LE(deviation, c.maxDeviation);
            else
                EXPECT_GT(deviation, c.maxDeviation);
        }
    }
}

// Inputs that give nothing: no target, no limit, a limiting point, a curve that misses.
TEST_F(PatchTrimOpImpl, BadInput) {
    EXPECT_FALSE(impl->Execute());
    AddTarget(WavyBicubic(2, 2, false));
    EXPECT_FALSE(impl->Execute());
    const KAM_Rhino_Object_ptr point = MakePointWrapper(ON_3dPoint(5, 5, 0));
    auto* list = new KAM_ObjectArray<KAM_FeatureObj_ptr>;
    list->Append(KAM_FeatureObj_ptr(point));
    impl->SetLimitingObjects(list);
    EXPECT_FALSE(impl->Execute());
    EXPECT_EQ(printed.text, L"");
    // Far off the target in x and y, with and without extrapolation.
    for (const bool extrapolate : {false, true}) {
        printed.text.clear();
        impl->m_allowExtrapolation = extrapolate;
        SetLimit(*Polyline({ON_3dPoint(30, 30, 0), ON_3dPoint(40, 31, 0)}));
        EXPECT_FALSE(impl->Execute());
        EXPECT_TRUE(impl->m_results.IsEmpty());
        EXPECT_EQ(printed.text, kFailure);
    }
}

// A trimmed face would lose its trims in the rebuild: nothing, and no message.
TEST_F(PatchTrimOpImpl, TrimmedFaceIsRefused) {
    CRhinoObject* o = doc->AddBrepObject(*host_face_fixtures::RectangleWithHoles());
    ASSERT_TRUE(o);
    target = Whole(o);
    impl->m_target = target;
    SetLimit(*Polyline({ON_3dPoint(-1, 1.5, 0.5), ON_3dPoint(5, 1.5, 0.5)}));
    EXPECT_FALSE(impl->Execute());
    EXPECT_TRUE(impl->m_results.IsEmpty());
    EXPECT_EQ(printed.text, L"");
}

// The operator over its list: nothing without both selections or with a degree outside 1 to 32 (a
// hand-edited settings file); otherwise the parts as results and the split curve in its list.
TEST_F(PatchTrimOpImpl, OperatorStep) {
    AddTarget(WavyBicubic(4, 3, false));
    SetLimit(*Polyline(OnTarget(*kernelTarget, 0.5, 0.04)));
    auto op = KAM_PatchTrimOperator_ptr::Adopt(new KAM_PatchTrimOperator);
    op->DefineParameters();
    auto find = [&](const char* key) {
        KAM_ParameterBase_ptr p;
        EXPECT_TRUE(op->GetParameterList()->FindParameter(key, p, true)) << key;
        return p;
    };
    const KAM_ObjListParameter_ptr surface(find("PatchTrimSelectSurface")),
        limitList(find("PatchTrimSelectTrimObject")), calculated(find("PatchTrimCalculatedTrimObject"));
    const KAM_ValueParameter_ptr degree(find("PatchTrimMaxDegree"));
    ASSERT_TRUE(surface && limitList && calculated && degree);
    EXPECT_EQ(op->Execute(0), kStepNothingDone);
    surface->SetObject(target, false);
    EXPECT_FALSE(op->CanExecute(nullptr, 0));
    EXPECT_EQ(op->Execute(0), kStepNothingDone);
    limitList->SetObject(limit, false);
    ASSERT_TRUE(op->CanExecute(nullptr, 0));
    for (const int bad : {0, 33, -4}) {
        degree->SetIntValue(bad, false);
        EXPECT_EQ(op->Execute(0), kStepNothingDone) << bad;
        EXPECT_TRUE(op->GetOutputFeatures().IsEmpty());
    }
    degree->SetIntValue(3, false);
    ASSERT_EQ(op->Execute(0), kStepDone);
    ASSERT_EQ(op->GetOutputFeatures().GetCount(), 2);
    // The results take consecutive numbers of the process-wide wrapper counter.
    const unsigned int first = op->GetOutputFeatures()[0]->GetStoredSerialNumber();
    EXPECT_GT(first, kFirstTemporarySerialNumber);
    EXPECT_EQ(op->GetOutputFeatures()[1]->GetStoredSerialNumber(), first + 1);
    ASSERT_EQ(calculated->GetCount(), 1);
    EXPECT_TRUE(GetFeatureONCurve(calculated->GetObject(0)));
    const KAM_ParameterList_ptr list = op->GetParameterList();
    op->Close();
    if (list) list->Invalidate();
}

// A pick as near one part as the other returns the low part.
TEST_F(PatchTrimOpImpl, PickOnTheSplitTakesTheLowPart) {
    const KAM_NurbsSurface_ptr wavy = WavyBicubic(2, 2, false);
    KAM_Matrix<KAM_Point3d> points;
    ASSERT_TRUE(wavy->GetCVs(points));
    for (int i = 0; i < points.Rows(); ++i)
        for (int j = 0; j < points.Columns(); ++j) points(i, j).z = 0.0;
    AddTarget(KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(wavy->Knots(0), wavy->Knots(1), &points, nullptr)));
    KAM_NurbsCurve3d_ptr iso;
    ASSERT_TRUE(kernelTarget->IsoCurveAsNurbs(1, 0.5, iso));
    SetLimit(*Exact(*iso));
    impl->m_bothParts = false;
    for (const double y : {5.0, 4.0, 6.0}) {
        impl->m_pickPoint = ON_3dPoint(5, y, 3);
        ASSERT_TRUE(impl->Execute());
        ASSERT_EQ(impl->m_results.GetCount(), 1);
        double low = 1e300, high = -1e300;
        const ON_Surface& part = *Result(0);
        for (int k = 0; k <= 20; ++k)
            for (const double f : {0.0, 1.0}) {
                const double py = part.PointAt(part.Domain(0).ParameterAt(k / 20.0), part.Domain(1).ParameterAt(f)).y;
                low = std::min(low, py);
                high = std::max(high, py);
            }
        // The low part spans y in [0, 5], the high one [5, 10]; the tie at y = 5 goes low.
        if (y <= 5.0) {
            EXPECT_NEAR(low, 0.0, 1e-9) << y;
            EXPECT_NEAR(high, 5.0, 1e-9) << y;
        } else {
            EXPECT_NEAR(low, 5.0, 1e-9) << y;
            EXPECT_NEAR(high, 10.0, 1e-9) << y;
        }
    }
}

// A vertical plane stopping a unit short of the u-min edge fails without extrapolation: the failure
// message and the preview of the miss, nothing made.
TEST_F(PatchTrimOpImpl, ShortLimitingSurfaceFailsWithoutExtrapolation) {
    AddTarget(WavyBicubic(2, 2, false));
    impl->m_allowExtrapolation = false;
    ON_NurbsSurface plane(3, false, 2, 2, 2, 2);
    for (int d = 0; d < 2; ++d) {
        (void)plane.SetKnot(d, 0, 0.0);
        (void)plane.SetKnot(d, 1, 1.0);
    }
    (void)plane.SetCV(0, 0, ON_3dPoint(1, 6, -5));
    (void)plane.SetCV(1, 0, ON_3dPoint(11, 6, -5));
    (void)plane.SetCV(0, 1, ON_3dPoint(1, 6, 5));
    (void)plane.SetCV(1, 1, ON_3dPoint(11, 6, 5));
    SetLimit(plane);
    EXPECT_FALSE(impl->Execute());
    EXPECT_TRUE(impl->m_results.IsEmpty());
    EXPECT_EQ(printed.text, kFailure);
    ASSERT_TRUE(impl->Preview());
    EXPECT_FALSE(impl->Preview()->m_polylines.empty());
}
