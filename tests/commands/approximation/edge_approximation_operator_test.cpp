// The Edge Approximation operator on breps in a host document: the new edge measured against the
// old one by the test's own brute force (deviation honesty, tolerance met), straight runs kept as
// exact lines, two runs that meet inside a segment, crease crossings cut the trim, the brep rebuilt on
// a copy only, the knot refinements, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "commands/approximation/edge_approximation_operator.h"
#include "document/conversions/curve_on_surface_conversions.h"
#include "document/wrappers/feature_converter.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "document/wrappers/rhino_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/knot_vector.h"
#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object_iterator.h"

namespace {

using P3 = std::array<double, 3>;

double Dist(const P3& a, const P3& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// The test's own de Boor evaluation of non-rational B-splines, on openNURBS' knots padded by one
// copy at each end.
P3 DeBoorAt(int degree, const double* k, int n, const P3* points, double t) {
    int span = degree;
    while (span < n - 1 && t >= k[span + 1]) ++span;
    P3 d[40];
    for (int j = 0; j <= degree; ++j) d[j] = points[span - degree + j];
    for (int r = 1; r <= degree; ++r)
        for (int j = degree; j >= r; --j) {
            const int i = span - degree + j;
            const double den = k[i + degree + 1 - r] - k[i];
            const double a = den > 0 ? (t - k[i]) / den : 0.0;
            for (int c = 0; c < 3; ++c) d[j][c] = (1 - a) * d[j - 1][c] + a * d[j][c];
        }
    return d[degree];
}

std::vector<double> Padded(const double* knots, int count) {
    std::vector<double> k{knots[0]};
    k.insert(k.end(), knots, knots + count);
    k.push_back(knots[count - 1]);
    return k;
}

struct DeBoor {
    int degree = 0;
    std::vector<double> k;
    std::vector<P3> points;

    static DeBoor Of(const ON_NurbsCurve& c) {
        EXPECT_FALSE(c.IsRational());
        DeBoor b;
        b.degree = c.Degree();
        b.k = Padded(c.Knots(), c.KnotCount());
        for (int i = 0; i < c.CVCount(); ++i) {
            ON_3dPoint p;
            EXPECT_TRUE(c.GetCV(i, p));
            b.points.push_back({p.x, p.y, c.Dimension() > 2 ? p.z : 0.0});
        }
        return b;
    }
    double T0() const { return k[degree]; }
    double T1() const { return k[k.size() - 1 - degree]; }
    P3 At(double t) const { return DeBoorAt(degree, k.data(), int(points.size()), points.data(), t); }
};

struct DeBoorSurface {
    int du = 0, dv = 0, nu = 0, nv = 0;
    std::vector<double> ku, kv;
    std::vector<P3> net;  // nu columns of nv points
    explicit DeBoorSurface(const ON_NurbsSurface& s)
        : du(s.Degree(0)), dv(s.Degree(1)), nu(s.CVCount(0)), nv(s.CVCount(1)) {
        EXPECT_FALSE(s.IsRational());
        ku = Padded(s.Knots(0), s.KnotCount(0));
        kv = Padded(s.Knots(1), s.KnotCount(1));
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j) {
                ON_3dPoint p;
                EXPECT_TRUE(s.GetCV(i, j, p));
                net.push_back({p.x, p.y, p.z});
            }
    }
    P3 At(double u, double v) const {
        P3 row[40];
        for (int i = 0; i < nu; ++i) row[i] = DeBoorAt(dv, kv.data(), nv, net.data() + i * nv, v);
        return DeBoorAt(du, ku.data(), nu, row, u);
    }
};

using Path = std::function<P3(double)>;

// The distance from p to the path: the nearest of the samples, refined by golden sections in the
// brackets around the two nearest.
double DistanceToPath(const P3& p, const Path& path, const std::vector<double>& ts, const std::vector<P3>& samples) {
    int first = 0, second = 1;
    std::vector<double> d(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) d[i] = Dist(p, samples[i]);
    if (d[second] < d[first]) std::swap(first, second);
    for (int i = 2; i < int(d.size()); ++i) {
        if (d[i] < d[first]) {
            second = first;
            first = i;
        } else if (d[i] < d[second]) {
            second = i;
        }
    }
    double best = d[first];
    for (const int i : {first, second}) {
        double a = ts[std::max(i - 1, 0)], b = ts[std::min(i + 1, int(ts.size()) - 1)];
        const double g = 0.6180339887498949;
        double x1 = b - g * (b - a), x2 = a + g * (b - a);
        double f1 = Dist(p, path(x1)), f2 = Dist(p, path(x2));
        for (int it = 0; it < 40; ++it) {
            if (f1 < f2) {
                b = x2;
                x2 = x1;
                f2 = f1;
                x1 = b - g * (b - a);
                f1 = Dist(p, path(x1));
            } else {
                a = x1;
                x1 = x2;
                f1 = f2;
                x2 = a + g * (b - a);
                f2 = Dist(p, path(x2));
            }
        }
        best = std::min({best, f1, f2});
    }
    return best;
}

// The largest distance of the old edge's points from the new edge: 20 samples a span of the old
// trim, at least 1000, each against 400 samples of the new edge refined by bracketing.
double BruteForceDeviation(const Path& old, double a0, double a1, int spans, const Path& fresh, double b0, double b1) {
    std::vector<double> ts;
    std::vector<P3> samples;
    for (int i = 0; i <= 400; ++i) {
        ts.push_back(b0 + (b1 - b0) * i / 400.0);
        samples.push_back(fresh(ts.back()));
    }
    const int n = std::max(1000, 20 * spans);
    double worst = 0;
    for (int i = 0; i <= n; ++i)
        worst = std::max(worst, DistanceToPath(old(a0 + (a1 - a0) * i / n), fresh, ts, samples));
    return worst;
}

ON_NurbsCurve Curve2d(int degree, const std::vector<double>& knots, const std::vector<std::array<double, 2>>& cvs) {
    ON_NurbsCurve c(2, false, degree + 1, int(cvs.size()));
    EXPECT_EQ(c.KnotCount(), int(knots.size()));
    for (size_t i = 0; i < knots.size(); ++i) EXPECT_TRUE(c.SetKnot(int(i), knots[i]));
    for (size_t i = 0; i < cvs.size(); ++i) EXPECT_TRUE(c.SetCV(int(i), ON_3dPoint(cvs[i][0], cvs[i][1], 0)));
    EXPECT_TRUE(c.IsValid());
    return c;
}

ON_NurbsCurve Line2d(double x0, double y0, double x1, double y1) { return Curve2d(1, {0, 1}, {{x0, y0}, {x1, y1}}); }

// Surfaces over [0, 10] x [0, 10].
ON_NurbsSurface Plane() {
    ON_NurbsSurface s(3, false, 2, 2, 2, 2);
    for (int i = 0; i < 2; ++i) {
        (void)s.SetKnot(0, i, 10.0 * i);
        (void)s.SetKnot(1, i, 10.0 * i);
    }
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)s.SetCV(i, j, ON_3dPoint(10.0 * i, 10.0 * j, 0));
    return s;
}

// A biquadratic dome, one span each way.
ON_NurbsSurface Dome() {
    ON_NurbsSurface s(3, false, 3, 3, 3, 3);
    for (int d = 0; d < 2; ++d)
        for (int i = 0; i < 4; ++i) (void)s.SetKnot(d, i, i < 2 ? 0.0 : 10.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            (void)s.SetCV(i, j, ON_3dPoint(5.0 * i, 5.0 * j, (i == 1 ? 3.0 : 0) + (j == 1 ? 2.0 : 0)));
    return s;
}

// A roof: degree 1 in u with its ridge, a C0 knot line, at u = 5.
ON_NurbsSurface Roof() {
    ON_NurbsSurface s(3, false, 2, 2, 3, 2);
    const double ku[] = {0, 5, 10};
    for (int i = 0; i < 3; ++i) (void)s.SetKnot(0, i, ku[i]);
    for (int i = 0; i < 2; ++i) (void)s.SetKnot(1, i, 10.0 * i);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) (void)s.SetCV(i, j, ON_3dPoint(5.0 * i, 10.0 * j, i == 1 ? 3.0 : 0.0));
    return s;
}

// Maps a parameter point onto the surface's space, exactly where the surface is affine.
using SurfaceMap = std::function<ON_3dPoint(double u, double v)>;

// The curve's NURBS form with its control points mapped: the exact edge of a trim on a surface that is
// affine over each span of the trim.
ON_NurbsCurve* MappedEdge(const ON_Curve& trim, const SurfaceMap& map) {
    ON_NurbsCurve form;
    EXPECT_TRUE(trim.GetNurbForm(form));
    auto* edge = new ON_NurbsCurve(3, false, form.Order(), form.CVCount());
    for (int i = 0; i < form.KnotCount(); ++i) (void)edge->SetKnot(i, form.Knot(i));
    for (int i = 0; i < form.CVCount(); ++i) {
        ON_3dPoint p;
        (void)form.GetCV(i, p);
        (void)edge->SetCV(i, map(p.x, p.y));
    }
    return edge;
}

// One face over the surface, its outer loop the given bottom trim from (0, 0) to (10, 0) and straight
// trims round the other sides (the top one with a break point at u = 5). With a map the edges are the
// exact images of the trims; without one they are fitted to them.
std::unique_ptr<ON_Brep> FaceWithBottom(const ON_NurbsSurface& surface, const ON_Curve& bottom,
                                        const SurfaceMap& map = nullptr) {
    auto b = std::make_unique<ON_Brep>();
    const int si = b->AddSurface(new ON_NurbsSurface(surface));
    const double uv[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) {
        ON_3dPoint p;
        EXPECT_TRUE(surface.EvPoint(uv[i][0], uv[i][1], p));
        (void)b->NewVertex(p, 0.0);
    }
    std::vector<ON_Curve*> trims{bottom.DuplicateCurve(), new ON_NurbsCurve(Line2d(10, 0, 10, 10)),
                                 new ON_NurbsCurve(Curve2d(1, {0, 1, 2}, {{10, 10}, {5, 10}, {0, 10}})),
                                 new ON_NurbsCurve(Line2d(0, 10, 0, 0))};
    for (int i = 0; i < 4; ++i) {
        ON_NurbsCurve* edge = nullptr;
        if (map) {
            edge = MappedEdge(*trims[i], map);
        } else {
            edge = new ON_NurbsCurve(3, false, 2, 2);
            (void)edge->SetKnot(0, 0);
            (void)edge->SetKnot(1, 1);
            (void)edge->SetCV(0, b->m_V[i].point);
            (void)edge->SetCV(1, b->m_V[(i + 1) % 4].point);
        }
        const int c3 = b->AddEdgeCurve(edge);
        ON_BrepEdge& e = b->NewEdge(b->m_V[i], b->m_V[(i + 1) % 4], c3);
        e.m_tolerance = 0.0;
    }
    ON_BrepFace& face = b->NewFace(si);
    ON_BrepLoop& loop = b->NewLoop(ON_BrepLoop::outer, face);
    for (int i = 0; i < 4; ++i) {
        ON_BrepTrim& t = b->NewTrim(b->m_E[i], false, loop, b->AddTrimCurve(trims[i]));
        t.m_tolerance[0] = t.m_tolerance[1] = 0.0;
    }
    if (!map) EXPECT_TRUE(b->RebuildEdges(b->m_F[0], 1e-6, true, true));
    EXPECT_TRUE(b->IsValid());
    return b;
}

ON_3dPoint OnPlane(double u, double v) { return ON_3dPoint(u, v, 0); }
ON_3dPoint OnRoof(double u, double v) { return ON_3dPoint(u, v, 0.6 * std::min(u, 10 - u)); }

// The old edge or a new one as a path in space: the face's surface over the trim.
Path EdgePath(const DeBoorSurface& s, const DeBoor& trim) {
    return [&s, trim](double t) {
        const P3 uv = trim.At(t);
        return s.At(uv[0], uv[1]);
    };
}

struct HonestyCase;

class EdgeApproximationTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        op = KAM_EdgeApproximationOperator_ptr::Adopt(new KAM_EdgeApproximationOperator);
        op->DefineParameters();
    }
    void TearDown() override {
        op->Close();
        op.Reset();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    KAM_ValueParameter_ptr Value(const char* key) const {
        const KAM_ValueParameter_ptr p = op->Value(key);
        EXPECT_TRUE(p) << key;
        return p;
    }
    int Int(const char* key) const { return Value(key)->GetIntValue(); }
    // The document's absolute tolerance, which sets the rebuild tolerance.
    void SetDocumentTolerance(double tolerance) {
        ON_3dmSettings settings;
        settings.m_ModelAbsoluteTolerance = tolerance;
        doc->Properties().SetCurrentSettings(settings);
    }
    int LiveObjects() const {
        CRhinoObjectIterator it(*doc, CRhinoObjectIterator::undeleted_objects,
                                CRhinoObjectIterator::active_and_reference_objects);
        int n = 0;
        for (CRhinoObject* o = it.First(); o; o = it.Next()) ++n;
        return n;
    }
    // Adds the brep and picks its edge.
    CRhinoObject* Pick(const ON_Brep& brep, int edge = 0) {
        CRhinoObject* object = doc->AddBrepObject(brep);
        EXPECT_TRUE(object);
        const ON_COMPONENT_INDEX ci(ON_COMPONENT_INDEX::brep_edge, edge);
        KAM_ParameterBase_ptr p;
        EXPECT_TRUE(op->GetParameterList()->FindParameter("ERA_SelectedEdge", p, true));
        KAM_ObjListParameter_ptr list(p);
        list->Clear(false);
        EXPECT_TRUE(list->AddObject(
            KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(object, nullptr, nullptr, ON::edge_filter, &ci, false)),
            false));
        return object;
    }
    // The result brep of the last Execute, or null.
    const ON_Brep* ResultBrep() const {
        if (op->GetOutputFeatures().GetCount() != 1) return nullptr;
        const auto* w = KAM_KindCast<KAM_Rhino_Object>(op->GetOutputFeatures()[0]);
        return w ? ON_Brep::Cast(w->GetONGeometry()) : nullptr;
    }
    static const ON_NurbsCurve* TrimCurve(const ON_Brep& brep, int trim) {
        return ON_NurbsCurve::Cast(brep.m_T[trim].TrimCurveOf());
    }

    void CheckHonesty(const HonestyCase& c);

    CRhinoDoc* doc = nullptr;
    KAM_EdgeApproximationOperator_ptr op;
};

// A wavy cubic of five spans from (0, 0) to (10, 0).
ON_NurbsCurve Wave() {
    return Curve2d(3, {0, 0, 0, 1, 2, 3, 4, 5, 5, 5},
                   {{0, 0}, {1, 1.5}, {2.5, 0.5}, {4, 2.5}, {6, 0.8}, {7.5, 2.2}, {9, 1}, {10, 0}});
}

// A wiggle of thirteen cubic spans that six spans cannot follow exactly.
ON_NurbsCurve Wiggle() {
    std::vector<double> knots{0, 0};
    for (int i = 0; i <= 13; ++i) knots.push_back(i);
    knots.push_back(13);
    knots.push_back(13);
    std::vector<std::array<double, 2>> cvs;
    for (int i = 0; i < 16; ++i)
        cvs.push_back({10.0 * i / 15, i == 0 || i == 15 ? 0.0 : 2.0 + 0.5 * std::sin(0.9 * i)});
    return Curve2d(3, knots, cvs);
}

struct HonestyCase {
    const char* name;
    ON_NurbsSurface surface;
    ON_NurbsCurve trim;
    double tolerance;
    int degree, mode;
    bool met;  // whether some degree reaches the tolerance
};

void EdgeApproximationTest::CheckHonesty(const HonestyCase& c) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<ON_Brep> brep = FaceWithBottom(c.surface, c.trim);
    const int count = LiveObjects();
    Pick(*brep);
    Value("ERA_DeviationTolerance")->SetDoubleValue(c.tolerance, false);
    Value("ERA_Degree")->SetIntValue(c.degree, false);
    Value("ERA_DiscretizationMode")->SetIntValue(c.mode, false);
    ASSERT_TRUE(op->PrepareInput(false));
    // The statistics of the old trim before any computation.
    EXPECT_EQ(Int("ERA_OriginalDegree"), c.trim.Degree());
    EXPECT_EQ(Int("ERA_OriginalSegmentCount"), c.trim.SpanCount());
    EXPECT_EQ(Int("ERA_ImpliedSegments"), 1);
    EXPECT_EQ(Int("ERA_ResultDegree"), kEdgeApproxUnsetInt);

    ASSERT_EQ(op->Execute(0), kStepDone);
    const ON_Brep* result = ResultBrep();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->IsValid());
    const ON_NurbsCurve* fresh = TrimCurve(*result, op->GetTrimIndex());
    ASSERT_TRUE(fresh);
    EXPECT_LE(fresh->Degree(), c.degree);
    EXPECT_EQ(Int("ERA_ResultDegree"), fresh->Degree());
    EXPECT_EQ(Int("ERA_ResultSegmentCount"), fresh->SpanCount());
    EXPECT_LE(fresh->SpanCount(), 6);

    const DeBoorSurface s(c.surface);
    const DeBoor oldTrim = DeBoor::Of(c.trim), newTrim = DeBoor::Of(*fresh);
    // The end points stay.
    EXPECT_LT(Dist(oldTrim.At(oldTrim.T0()), newTrim.At(newTrim.T0())), 1e-9);
    EXPECT_LT(Dist(oldTrim.At(oldTrim.T1()), newTrim.At(newTrim.T1())), 1e-9);
    const double measured = BruteForceDeviation(EdgePath(s, oldTrim), oldTrim.T0(), oldTrim.T1(), c.trim.SpanCount(),
                                                EdgePath(s, newTrim), newTrim.T0(), newTrim.T1());
    const double reported = Value("ERA_DeviationValue")->GetDoubleValue();
    EXPECT_EQ(reported <= c.tolerance, c.met) << reported;
    if (c.met) EXPECT_LE(measured, c.tolerance);
    // Never below the measure (round-off aside), within 1 % or 1e-7 above it.
    EXPECT_GE(reported, measured - 1e-9);
    EXPECT_LE(reported, std::max(measured * 1.01, measured + 1e-7));
    // The line's end points are the points of the old and new edge at the largest deviation.
    KAM_Point3d a, b;
    Value("ERA_DeviationExactPosition")->GetPointValue(a);
    Value("ERA_DeviationResultPosition")->GetPointValue(b);
    EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), reported, 1e-9);
    // The host's brep is untouched by a computation.
    EXPECT_EQ(LiveObjects(), count + 1);
}

// One case a test, each a few seconds under the sanitizers.
TEST_F(EdgeApproximationTest, NewEdgeIsWithinToleranceAndTheReportedDeviationIsHonest) {
    CheckHonesty({"plane, wiggle, 0.2", Plane(), Wiggle(), 0.2, 4, 0, true});
    CheckHonesty({"dome, wave, fitted exactly", Dome(), Wave(), 0.01, 4, 0, true});
}

TEST_F(EdgeApproximationTest, HigherDegreesMeetATighterTolerance) {
    CheckHonesty({"plane, wiggle, 0.02, degree 7", Plane(), Wiggle(), 0.02, 7, 0, true});
}

TEST_F(EdgeApproximationTest, ArcLengthDiscretizationStaysHonest) {
    CheckHonesty({"dome, wiggle, 0.15, arc length", Dome(), Wiggle(), 0.15, 5, 1, true});
}

TEST_F(EdgeApproximationTest, AnUnreachedToleranceKeepsTheBestFitAndStaysHonest) {
    CheckHonesty({"dome, wiggle, 0.001, curvature: not reached", Dome(), Wiggle(), 0.001, 4, 2, false});
}

TEST_F(EdgeApproximationTest, StraightRunsStayExactLines) {
    // Two collinear spans at the start, then curved ones; MaxSegments 1 keeps no run apart.
    const ON_NurbsCurve trim = Curve2d(3, {0, 0, 0, 1, 2, 3, 4, 5, 5, 5},
                                       {{0, 0}, {1, 0.5}, {2, 1}, {3, 1.5}, {4, 2}, {6, 4}, {8, 1.5}, {10, 0}});
    const std::unique_ptr<ON_Brep> brep = FaceWithBottom(Dome(), trim);
    for (const int spans : {6, 1}) {
        SCOPED_TRACE(spans);
        Pick(*brep);
        Value("ERA_MaxSegments")->SetIntValue(spans, false);
        Value("ERA_DeviationTolerance")->SetDoubleValue(0.01, false);
        ASSERT_TRUE(op->PrepareInput(false));
        ASSERT_EQ(op->Execute(0), kStepDone);
        const ON_Brep* result = ResultBrep();
        ASSERT_TRUE(result);
        const DeBoor fresh = DeBoor::Of(*TrimCurve(*result, op->GetTrimIndex()));
        if (spans == 1) {
            EXPECT_EQ(TrimCurve(*result, op->GetTrimIndex())->SpanCount(), 1);
        } else {
            // [0, 2] is the straight run: a knot at 2, every point there on the segment from the
            // old curve's point at 0 to its point at 2, parameterised linearly.
            bool knotAt2 = false;
            for (double k : fresh.k) knotAt2 = knotAt2 || std::fabs(k - 2.0) < 1e-12;
            EXPECT_TRUE(knotAt2);
            const DeBoor old = DeBoor::Of(trim);
            const P3 a = old.At(0.0), b = old.At(2.0);
            for (int i = 0; i <= 50; ++i) {
                const double t = 2.0 * i / 50;
                const P3 p = fresh.At(t);
                EXPECT_NEAR(p[0], a[0] + t / 2 * (b[0] - a[0]), 1e-12);
                EXPECT_NEAR(p[1], a[1] + t / 2 * (b[1] - a[1]), 1e-12);
            }
            EXPECT_LE(TrimCurve(*result, op->GetTrimIndex())->SpanCount(), spans);
        }
    }
}

// A trim whose first span is curved and ends on the roof's ridge at its knot 1, then two straight
// spans that meet at a kink at 2: the ridge cuts it into two segments, and the second is the two
// runs alone.
ON_NurbsCurve RidgeTrim() {
    return Curve2d(3, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3},
                   {{0, 0},
                    {2, 2},
                    {4, 2.5},
                    {5, 3},
                    {5 + 2.0 / 3, 3 + 2.0 / 3},
                    {5 + 4.0 / 3, 3 + 4.0 / 3},
                    {7, 5},
                    {8, 5 - 5.0 / 3},
                    {9, 5 - 10.0 / 3},
                    {10, 0}});
}

// The new trim curve of the last computation, whether or not a brep could carry it.
DeBoor ResultTrim(const KAM_EdgeApproximationOperator& op) {
    const KAM_CurveOnSurface_ptr& result = op.ResultCurveOnSurface();
    const auto* curve = result ? KAM_KindCast<KAM_NurbsCurve2d>(result->Curve2d()) : nullptr;
    ON_NurbsCurve on;
    EXPECT_TRUE(curve && ConvertNurbsCurve2dToONParameterCurve(*curve, on));
    return DeBoor::Of(on);
}

// Every edge of the brep against its trim on the face's surface, both by the test's own de Boor
// evaluation at the same share of their domains (a bound on their distance both ways): within the
// edge's tolerance, and that within the given one.
void ExpectEdgesOnTheirTrims(const ON_Brep& brep, double tolerance) {
    for (int ti = 0; ti < brep.m_T.Count(); ++ti) {
        SCOPED_TRACE(ti);
        const ON_BrepTrim& trim = brep.m_T[ti];
        const ON_BrepEdge* edge = trim.Edge();
        ASSERT_TRUE(edge);
        const auto* surface = ON_NurbsSurface::Cast(trim.SurfaceOf());
        const auto* c2 = ON_NurbsCurve::Cast(trim.TrimCurveOf());
        const auto* c3 = ON_NurbsCurve::Cast(edge->EdgeCurveOf());
        ASSERT_TRUE(surface && c2 && c3);
        const DeBoorSurface s(*surface);
        const DeBoor uv = DeBoor::Of(*c2), e = DeBoor::Of(*c3);
        // The edge and the trim run over their whole curves.
        EXPECT_DOUBLE_EQ(edge->Domain()[0], e.T0());
        EXPECT_DOUBLE_EQ(edge->Domain()[1], e.T1());
        EXPECT_DOUBLE_EQ(trim.Domain()[0], uv.T0());
        EXPECT_DOUBLE_EQ(trim.Domain()[1], uv.T1());
        double worst = 0;
        for (int i = 0; i <= 2000; ++i) {
            const double share = i / 2000.0, along = trim.m_bRev3d ? 1 - share : share;
            const P3 q = uv.At(uv.T0() + (uv.T1() - uv.T0()) * share);
            worst = std::max(worst, Dist(s.At(q[0], q[1]), e.At(e.T0() + (e.T1() - e.T0()) * along)));
        }
        EXPECT_LE(worst, edge->m_tolerance + ON_Brep::kToleranceFloor);
        EXPECT_LE(edge->m_tolerance, tolerance);
    }
}

TEST_F(EdgeApproximationTest, CreaseCrossingCutsTheTrimAndRunsThatMeetStayExact) {
    // A tight tolerance: a refit bent by a kink reaches a loose one by brute halving.
    SetDocumentTolerance(1e-4);
    const ON_NurbsCurve trim = RidgeTrim();
    const std::unique_ptr<ON_Brep> brep = FaceWithBottom(Roof(), trim, OnRoof);
    Pick(*brep);
    Value("ERA_DeviationTolerance")->SetDoubleValue(0.01, false);
    ASSERT_TRUE(op->PrepareInput(false));
    ASSERT_EQ(op->BreakParameters().GetCount(), 1);
    EXPECT_DOUBLE_EQ(op->BreakParameters()[0], 1.0);
    EXPECT_EQ(Int("ERA_ImpliedSegments"), 2);
    ASSERT_EQ(op->Execute(0), kStepDone);
    const DeBoor fresh = ResultTrim(*op), old = DeBoor::Of(trim);
    ASSERT_DOUBLE_EQ(fresh.T0(), 0.0);
    ASSERT_DOUBLE_EQ(fresh.T1(), 3.0);
    // Joined at the crossing with a knot of full multiplicity, and through the old point there.
    EXPECT_GE(std::count_if(fresh.k.begin(), fresh.k.end(), [](double k) { return std::fabs(k - 1) < 1e-12; }),
              fresh.degree);
    EXPECT_LT(Dist(fresh.At(1.0), old.At(1.0)), 1e-9);
    // The second segment is the two old lines, exactly, kink included.
    for (int i = 0; i <= 40; ++i) {
        const double t = 1.0 + 2.0 * i / 40;
        EXPECT_LT(Dist(fresh.At(t), old.At(t)), 1e-9) << t;
    }
    // The first segment, a cubic span, is met exactly too.
    EXPECT_LT(Value("ERA_DeviationValue")->GetDoubleValue(), 1e-6);
    EXPECT_GE(Value("ERA_DeviationValue")->GetDoubleValue(), 0.0);
    // The brep carries it: its edges, the new one bent over the ridge and at the corner, within the
    // rebuild tolerance of their trims, and the new edge that close to the old one.
    const ON_Brep* result = ResultBrep();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->IsValid());
    ExpectEdgesOnTheirTrims(*result, EdgeRebuildTolerance());
    const ON_BrepEdge* edge = result->m_T[op->GetTrimIndex()].Edge();
    ASSERT_TRUE(edge);
    const DeBoor newEdge = DeBoor::Of(*ON_NurbsCurve::Cast(edge->EdgeCurveOf()));
    const Path newPath = [&newEdge](double t) { return newEdge.At(t); };
    const DeBoorSurface roof(Roof());
    EXPECT_LE(BruteForceDeviation(EdgePath(roof, old), old.T0(), old.T1(), 3, newPath, newEdge.T0(), newEdge.T1()),
              EdgeRebuildTolerance() + 1e-6);
}

TEST_F(EdgeApproximationTest, TwoLinesMeetingInOneSegmentNeedNoFit) {
    SetDocumentTolerance(1e-4);
    const ON_NurbsCurve trim = Curve2d(1, {0, 1, 2}, {{0, 0}, {5, 3}, {10, 0}});
    const std::unique_ptr<ON_Brep> brep = FaceWithBottom(Plane(), trim, OnPlane);
    Pick(*brep);
    ASSERT_TRUE(op->PrepareInput(false));
    EXPECT_EQ(Int("ERA_OriginalSegmentCount"), 2);
    ASSERT_EQ(op->Execute(0), kStepDone);
    const DeBoor fresh = ResultTrim(*op), old = DeBoor::Of(trim);
    for (int i = 0; i <= 40; ++i) EXPECT_LT(Dist(fresh.At(2.0 * i / 40), old.At(2.0 * i / 40)), 1e-12);
    EXPECT_DOUBLE_EQ(Value("ERA_DeviationValue")->GetDoubleValue(), 0.0);
    // The corner goes through to the brep: its new edge is the two lines, within the rebuild tolerance.
    const ON_Brep* result = ResultBrep();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->IsValid());
    ExpectEdgesOnTheirTrims(*result, EdgeRebuildTolerance());
    const ON_BrepEdge* edge = result->m_T[op->GetTrimIndex()].Edge();
    ASSERT_TRUE(edge);
    for (int i = 0; i <= 400; ++i) {
        const double t = 2.0 * i / 400;
        const P3 p = old.At(t);
        EXPECT_LE(edge->PointAt(edge->Domain().ParameterAt(t / 2)).DistanceTo(ON_3dPoint(p[0], p[1], 0)),
                  EdgeRebuildTolerance())
            << t;
    }
}

TEST_F(EdgeApproximationTest, TheHostBrepStaysAsItWasUntilCommit) {
    // An edge tolerance above the document's rebuild tolerance: the face's edges are rebuilt, but
    // on a copy, so a computation that is then cancelled leaves the host brep's edges as they were.
    std::unique_ptr<ON_Brep> brep = FaceWithBottom(Dome(), Wave());
    for (int i = 0; i < brep->m_E.Count(); ++i) brep->m_E[i].m_tolerance = 0.05;
    ASSERT_TRUE(brep->IsValid());
    CRhinoObject* object = Pick(*brep);
    const ON_Brep* host = ON_Brep::Cast(object->Geometry());
    ASSERT_TRUE(host);
    std::vector<double> tolerances;
    std::vector<std::vector<double>> curves;
    for (int i = 0; i < host->m_E.Count(); ++i) {
        tolerances.push_back(host->m_E[i].m_tolerance);
        const ON_NurbsCurve* c = ON_NurbsCurve::Cast(host->m_C3[host->m_E[i].m_c3i]);
        ASSERT_TRUE(c);
        std::vector<double> cvs;
        for (int k = 0; k < c->CVCount(); ++k)
            for (int d = 0; d < 3; ++d) cvs.push_back(c->CV(k)[d]);
        curves.push_back(cvs);
    }
    ASSERT_TRUE(op->PrepareInput(false));
    ASSERT_EQ(op->Execute(0), kStepDone);
    ASSERT_TRUE(ResultBrep());
    // The result's edges are rebuilt to the rebuild tolerance.
    for (int i = 0; i < ResultBrep()->m_E.Count(); ++i) EXPECT_LE(ResultBrep()->m_E[i].m_tolerance, 0.005);
    const ON_Brep* after = ON_Brep::Cast(object->Geometry());
    ASSERT_EQ(after, host);
    for (int i = 0; i < after->m_E.Count(); ++i) {
        EXPECT_DOUBLE_EQ(after->m_E[i].m_tolerance, tolerances[i]);
        const ON_NurbsCurve* c = ON_NurbsCurve::Cast(after->m_C3[after->m_E[i].m_c3i]);
        std::vector<double> cvs;
        for (int k = 0; k < c->CVCount(); ++k)
            for (int d = 0; d < 3; ++d) cvs.push_back(c->CV(k)[d]);
        EXPECT_EQ(cvs, curves[i]);
    }
    EXPECT_EQ(LiveObjects(), 1);
}

TEST_F(EdgeApproximationTest, ASingleCubicSpanNeedsNoWork) {
    const ON_NurbsCurve trim = Curve2d(3, {0, 0, 0, 1, 1, 1}, {{0, 0}, {3, 2}, {7, 2}, {10, 0}});
    const std::unique_ptr<ON_Brep> brep = FaceWithBottom(Plane(), trim);
    Pick(*brep);
    ASSERT_TRUE(op->PrepareInput(false));
    EXPECT_EQ(Int("ERA_OriginalDegree"), 3);
    EXPECT_EQ(Int("ERA_OriginalSegmentCount"), 1);
    EXPECT_FALSE(op->NeedsWork());
    // Compute runs on Apply but makes no brep.
    EXPECT_EQ(op->Execute(0), kStepDone);
    EXPECT_TRUE(op->GetOutputFeatures().IsEmpty());
}

TEST_F(EdgeApproximationTest, BadInput) {
    // Nothing picked.
    EXPECT_EQ(op->Execute(0), kStepNothingDone);
    EXPECT_FALSE(op->PrepareInput(false));
    EXPECT_EQ(Int("ERA_OriginalDegree"), kEdgeApproxUnsetInt);

    // An edge with two trims, the seam of a surface closed in u: it has a curve on surface, but
    // no single trim to replace, so no brep is made.
    {
        ON_NurbsSurface tube(3, false, 2, 2, 5, 2);
        for (int i = 0; i < 5; ++i) (void)tube.SetKnot(0, i, double(i));
        (void)tube.SetKnot(1, 0, 0);
        (void)tube.SetKnot(1, 1, 1);
        const double xy[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 2; ++j) (void)tube.SetCV(i, j, ON_3dPoint(xy[i][0], xy[i][1], 3.0 * j));
        std::unique_ptr<ON_Brep> closed(ON_BrepFromSurface(tube));
        ASSERT_TRUE(closed);
        int seam = -1;
        for (int e = 0; e < closed->m_E.Count(); ++e)
            if (closed->m_E[e].TrimCount() == 2) seam = e;
        ASSERT_GE(seam, 0);
        Pick(*closed, seam);
        EXPECT_TRUE(op->PrepareInput(false));
        (void)op->Execute(0);
        EXPECT_TRUE(op->GetOutputFeatures().IsEmpty());
        int trimIndex = 0;
        EXPECT_EQ(op->BuildResultBrep(trimIndex), nullptr);
        EXPECT_EQ(trimIndex, -1);
    }
    // A trim that is a polyline, no NURBS curve in the host: its NURBS form is refitted.
    {
        ON_3dPointArray points;
        for (const ON_3dPoint& p :
             {ON_3dPoint(0, 0, 0), ON_3dPoint(3, 2, 0), ON_3dPoint(6, 1, 0), ON_3dPoint(10, 0, 0)})
            points.Append(p);
        ON_PolylineCurve polyline(points);
        ASSERT_TRUE(polyline.ChangeDimension(2));
        const std::unique_ptr<ON_Brep> brep = FaceWithBottom(Plane(), polyline, OnPlane);
        Pick(*brep);
        ASSERT_TRUE(op->PrepareInput(false));
        EXPECT_EQ(Int("ERA_OriginalDegree"), 1);
        EXPECT_EQ(Int("ERA_OriginalSegmentCount"), 3);
        ASSERT_EQ(op->Execute(0), kStepDone);
        ASSERT_TRUE(ResultBrep());
        EXPECT_TRUE(ResultBrep()->IsValid());
    }
}

TEST_F(EdgeApproximationTest, StoredSettingsOutsideTheRangesAreClamped) {
    const struct {
        int degree, spans, mode;
        double tolerance;
        int wantDegree, wantSpans, wantMode;
        double wantTolerance;
    } cases[] = {
        {0, 0, -3, 0.0, 3, 1, 0, 0.001},
        {-5, -1, 7, -1.0, 3, 1, 2, 0.001},
        {1000, 99, 2, 1e9, 32, 20, 2, 100.0},
        {5, 4, 1, std::nan(""), 5, 4, 1, 0.001},
    };
    for (const auto& c : cases) {
        Value("ERA_Degree")->SetIntValue(c.degree, false);
        Value("ERA_MaxSegments")->SetIntValue(c.spans, false);
        Value("ERA_DiscretizationMode")->SetIntValue(c.mode, false);
        Value("ERA_DeviationTolerance")->SetDoubleValue(c.tolerance, false);
        EXPECT_EQ(op->Degree(), c.wantDegree);
        EXPECT_EQ(op->MaxSegments(), c.wantSpans);
        EXPECT_EQ(op->DiscretizationMode(), c.wantMode);
        EXPECT_DOUBLE_EQ(op->DeviationTolerance(), c.wantTolerance);
    }
    // A stored degree 0 fits at degree 3 at least, within the clamped deviation.
    const std::unique_ptr<ON_Brep> brep = FaceWithBottom(Plane(), Wave());
    Pick(*brep);
    Value("ERA_Degree")->SetIntValue(0, false);
    Value("ERA_MaxSegments")->SetIntValue(0, false);
    Value("ERA_DeviationTolerance")->SetDoubleValue(-1, false);
    ASSERT_TRUE(op->PrepareInput(false));
    ASSERT_EQ(op->Execute(0), kStepDone);
    ASSERT_TRUE(ResultBrep());
    EXPECT_EQ(Int("ERA_ResultDegree"), 3);
    EXPECT_EQ(Int("ERA_ResultSegmentCount"), 1);
}

TEST_F(EdgeApproximationTest, DeviationLineFollowsTheScale) {
    const std::unique_ptr<ON_Brep> brep = FaceWithBottom(Dome(), Wave());
    Pick(*brep);
    ASSERT_TRUE(op->PrepareInput(false));
    op->UpdateMaxDeviationDisplay(true, 1.0);
    EXPECT_FALSE(op->HasMaxDeviationLine());  // nothing measured yet
    ASSERT_EQ(op->Execute(0), kStepDone);
    op->UpdateMaxDeviationDisplay(true, 2.0);
    EXPECT_TRUE(op->HasMaxDeviationLine());
    op->UpdateMaxDeviationDisplay(false, 2.0);
    EXPECT_FALSE(op->HasMaxDeviationLine());
    op->UpdateMaxDeviationDisplay(true, 1.0);
    ASSERT_TRUE(op->HasMaxDeviationLine());
    // Every step removes it.
    (void)op->Execute(0);
    EXPECT_FALSE(op->HasMaxDeviationLine());
    // The preview is the new edge of the result brep alone.
    KAM_FeatureList features;
    KAM_ObjectArray<KAM_DisplayParameter_ptr> parameters;
    EXPECT_EQ(op->GetResultEdgeDisplay(features, parameters), 1);
    ASSERT_EQ(features.GetCount(), 1);
    EXPECT_EQ(features[0]->GetFeatureKind(), KAM_FeatureObj::kFeatureEdge);
    ASSERT_EQ(parameters.GetCount(), 1);
}

TEST(EdgeApproximationKnots, BisectionVisitsHalvesThenQuarters) {
    KAM_KnotVector k(3, KAM_Interval(0, 8));
    int counter = 0;
    std::vector<double> got;
    for (int i = 0; i < 4; ++i) got.push_back(InsertBisectionKnot(k, counter, 2));
    EXPECT_EQ(got, (std::vector<double>{4, 2, 6, 1}));
    EXPECT_EQ(k.MultiplicityAt(4), 2);
    EXPECT_EQ(k.MultiplicityAt(1), 2);
    // A knot there already below the multiplicity is raised.
    KAM_KnotVector simple(3, KAM_Interval(0, 8));
    ASSERT_TRUE(simple.InsertKnot(4, 1));
    counter = 1;
    EXPECT_DOUBLE_EQ(InsertBisectionKnot(simple, counter, 2), 4.0);
    EXPECT_EQ(simple.MultiplicityAt(4), 2);
    // Past 32 candidates nothing is left.
    counter = 33;
    EXPECT_FALSE(KAM_IsSet(InsertBisectionKnot(simple, counter, 2)));
    EXPECT_EQ(counter, kEdgeApproxUnsetInt);
}

TEST(EdgeApproximationKnots, NearestOriginalKnotPrefersKinksAndUsesCandidatesUp) {
    KAM_KnotVector k(3, KAM_Interval(0, 10));
    KAM_Array<double> candidates;
    KAM_Array<int> targets, priority;
    for (double v : {2.0, 5.0, 8.0}) candidates.Append(v);
    for (int m : {1, 3, 2}) targets.Append(m);
    priority.Append(1);  // the kink at 5
    // The kink first even though 8 is nearer.
    EXPECT_DOUBLE_EQ(InsertNearestOriginalKnot(k, candidates, targets, priority, 7.9), 5.0);
    EXPECT_EQ(k.MultiplicityAt(5), 3);
    EXPECT_EQ(candidates.GetCount(), 2);
    EXPECT_TRUE(priority.IsEmpty());
    // Then the nearest: a tie keeps the first.
    EXPECT_DOUBLE_EQ(InsertNearestOriginalKnot(k, candidates, targets, priority, 5.0), 2.0);
    EXPECT_DOUBLE_EQ(InsertNearestOriginalKnot(k, candidates, targets, priority, 0.0), 8.0);
    EXPECT_EQ(k.MultiplicityAt(8), 2);
    EXPECT_FALSE(KAM_IsSet(InsertNearestOriginalKnot(k, candidates, targets, priority, 1.0)));
    // Near a knot the parameter refinement moves off it.
    KAM_KnotVector near(3, KAM_Interval(0, 10));
    ASSERT_TRUE(near.InsertKnot(5, 1));
    EXPECT_NE(InsertKnotNearParameter(near, 5.00001), kEdgeApproxUnsetInt);
    EXPECT_EQ(near.MultiplicityAt(5), 1);
    EXPECT_EQ(near.SpanCount(), 3);
}

}  // namespace
