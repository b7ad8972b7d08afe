// The curve sketching computation in the Top view of the host's stand-in: strokes sampled as the
// position getter samples them (more than 0.02 s and 0.5 units apart) are fitted, laid onto a closed
// reference from the viewer's side, snapped to existing ends within the pixel tolerance (worked out
// here through the view's own transform), merged into the curve they oversketch, and the ends dragged.
// Every fit is measured by brute force against the samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "commands/sketch/curve_sketching_op_impl.h"
#include "document/wrappers/curve_sampling.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/host_services.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_view.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
using Path = std::function<ON_3dPoint(double)>;  // s in [0, 1]

// The getter's sampling of a hand moving along the path over `seconds`: a dense trace every
// millisecond, of which a point is kept when more than 0.02 s and 0.5 units lie since the last one
// kept; the release adds the last position.
ON_3dPointArray Stroke(const Path& path, double seconds) {
    ON_3dPointArray kept;
    const int steps = static_cast<int>(seconds * 1000);
    double lastTime = -1;
    for (int i = 0; i <= steps; ++i) {
        const double time = i / 1000.0;
        const ON_3dPoint p = path(double(i) / steps);
        if (kept.Count() == 0 || (time - lastTime > 0.02 && p.DistanceTo(kept[kept.Count() - 1]) > 0.5)) {
            kept.Append(p);
            lastTime = time;
        }
    }
    const ON_3dPoint end = path(1.0);
    if (end.DistanceTo(kept[kept.Count() - 1]) > 1e-9) kept.Append(end);
    return kept;
}

Path Line(const ON_3dPoint& a, const ON_3dPoint& b) {
    return [a, b](double s) { return a + s * (b - a); };
}

// Brute force: the curve sampled densely, then the best sample refined by golden sections.
double DistanceToCurve(const ON_Curve& c, const ON_3dPoint& p) {
    const ON_Interval d = c.Domain();
    const int n = 400;
    double best = 1e300, bt = d.Min();
    for (int i = 0; i <= n; ++i) {
        const double t = d.ParameterAt(double(i) / n);
        const double dist = c.PointAt(t).DistanceTo(p);
        if (dist < best) {
            best = dist;
            bt = t;
        }
    }
    double lo = std::max(d.Min(), bt - 2 * d.Length() / n), hi = std::min(d.Max(), bt + 2 * d.Length() / n);
    for (int k = 0; k < 60; ++k) {
        const double m1 = lo + (hi - lo) * 0.381966, m2 = lo + (hi - lo) * 0.618034;
        if (c.PointAt(m1).DistanceTo(p) < c.PointAt(m2).DistanceTo(p))
            hi = m2;
        else
            lo = m1;
    }
    return std::min(best, c.PointAt(0.5 * (lo + hi)).DistanceTo(p));
}

double WorstDistance(const ON_Curve& c, const ON_3dPointArray& points) {
    double worst = 0;
    for (int i = 0; i < points.Count(); ++i) worst = std::max(worst, DistanceToCurve(c, points[i]));
    return worst;
}

const ON_Curve* CurveOf(const KAM_FeatureObj_ptr& f) { return GetFeatureONCurve(f); }

class Sketching : public ::testing::Test {
protected:
    void SetUp() override {
        RhinoAddStandardViews(RhinoApp());
        for (int v = 0; v < RhinoApp().ViewCount(); ++v) {
            const ON_3dVector d = RhinoApp().View(v)->ActiveViewport().VP().CameraDirection();
            if (d.x == 0 && d.y == 0 && d.z < 0) top = RhinoApp().View(v);
        }
        ASSERT_TRUE(top);
        RhinoApp().SetActiveView(top);
    }
    void TearDown() override { RhinoApp().RemoveAllViews(); }
    // The world length of n pixels at p, from two screen positions of the view itself.
    double PixelWorld(int n, const ON_3dPoint& p) const {
        const ON_2dPoint a = WorldToScreen(*top, p), b = WorldToScreen(*top, p + ON_3dVector(1, 0, 0));
        return n / std::hypot(b.x - a.x, b.y - a.y);
    }
    bool Sketch(KAM_CurveSketchingOpImpl& s, const ON_3dPointArray& points) const {
        s.SetSketchPoints(new ON_3dPointArray(points));
        return s.ComputeCurves();
    }

    CRhinoView* top = nullptr;
};

TEST_F(Sketching, DegreeFollowsThePointCount) {
    const struct {
        int points;
        int maxDegree;
        int degree;
    } cases[] = {{2, 3, 1}, {3, 3, 3}, {12, 3, 3}, {12, 5, 5}, {2, 5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        ON_3dPointArray p;
        for (int i = 0; i < c.points; ++i) p.Append(ON_3dPoint(i, 0.1 * i * i, 0));
        KAM_CurveSketchingOpImpl s;
        s.SetMaxDegree(c.maxDegree);
        ASSERT_TRUE(Sketch(s, p));
        ASSERT_EQ(s.GetCurves().GetCount(), 1);
        const ON_Curve* curve = CurveOf(s.GetCurves()[0]);
        ASSERT_TRUE(curve);
        EXPECT_EQ(curve->Degree(), c.degree);
        EXPECT_LT(curve->PointAtStart().DistanceTo(p[0]), 1e-12);
        EXPECT_LT(curve->PointAtEnd().DistanceTo(p[p.Count() - 1]), 1e-12);
        if (c.points == 2) EXPECT_LT(DistanceToCurve(*curve, 0.5 * (p[0] + p[1])), 1e-12);
    }
}

TEST_F(Sketching, RefusedFitsLeaveTheListAndRepeatedPointsAreOne) {
    ON_3dPointArray p;
    for (int i = 0; i < 6; ++i) p.Append(ON_3dPoint(i, 0.1 * i * i, 0));
    KAM_CurveSketchingOpImpl s;
    s.SetMaxDegree(40);
    EXPECT_FALSE(Sketch(s, p));
    EXPECT_EQ(s.GetCurves().GetCount(), 0);
    // A stroke whose points repeat is fitted through the distinct ones.
    ON_3dPointArray repeated;
    for (int i = 0; i < 6; ++i) {
        repeated.Append(p[i]);
        repeated.Append(p[i] + ON_3dVector(1e-7, 0, 0));
    }
    s.SetMaxDegree(3);
    ASSERT_TRUE(Sketch(s, repeated));
    ASSERT_EQ(s.GetCurves().GetCount(), 1);
    EXPECT_LT(WorstDistance(*CurveOf(s.GetCurves()[0]), p), 0.1);
    // No new points: nothing fitted, the sketch points emptied.
    s.SetNoNewPoints(true);
    EXPECT_TRUE(s.ComputeCurves());
    EXPECT_EQ(s.GetCurves().GetCount(), 1);
    EXPECT_EQ(s.GetSketchPoints().Count(), 0);
    // An empty list changes nothing and keeps the flag.
    s.SetSketchPoints(new ON_3dPointArray);
    EXPECT_TRUE(s.GetNoNewPoints());
}

TEST_F(Sketching, ArcStrokeIsFittedWithinTheFitsBoundAndKeepsItsEnds) {
    const double r = 5;
    const Path arc = [r](double s) {
        const double a = s * kPi / 3;
        return ON_3dPoint(r * std::cos(a), r * std::sin(a), 0);
    };
    const ON_3dPointArray samples = Stroke(arc, 1.2);
    ASSERT_GE(samples.Count(), 8);
    KAM_CurveSketchingOpImpl s;
    ASSERT_TRUE(Sketch(s, samples));
    const ON_Curve& c = *CurveOf(s.GetCurves()[0]);
    EXPECT_EQ(c.Degree(), 3);
    EXPECT_LE(WorstDistance(c, samples), 0.1);
    EXPECT_LT(c.PointAtStart().DistanceTo(samples[0]), 1e-12);
    EXPECT_LT(c.PointAtEnd().DistanceTo(samples[samples.Count() - 1]), 1e-12);
}

TEST_F(Sketching, NewCurveFlagClearRenewsTheLastCurveOrKeepsAFirstOne) {
    KAM_CurveSketchingOpImpl s;
    s.SetNewCurve(false);
    ASSERT_TRUE(Sketch(s, Stroke(Line({0, 0, 0}, {6, 2, 0}), 0.5)));
    ASSERT_EQ(s.GetCurves().GetCount(), 1);  // kept, not dropped
    ASSERT_TRUE(Sketch(s, Stroke(Line({0, 0, 0}, {6, 5, 0}), 0.5)));
    ASSERT_EQ(s.GetCurves().GetCount(), 1);
    EXPECT_LT(CurveOf(s.GetCurves()[0])->PointAtEnd().DistanceTo(ON_3dPoint(6, 5, 0)), 1e-12);
    s.SetNewCurve(true);
    ASSERT_TRUE(Sketch(s, Stroke(Line({0, 9, 0}, {6, 9, 0}), 0.5)));
    EXPECT_EQ(s.GetCurves().GetCount(), 2);
}

TEST_F(Sketching, ProjectionLandsOnTheFrontSheetOfAClosedReference) {
    const double r = 4;
    std::unique_ptr<ON_RevSurface> sphere = on_mesh_fixtures::Sphere(r);
    ASSERT_TRUE(sphere);
    KAM_CurveSketchingOpImpl s;
    auto* nurbs = new ON_NurbsSurface;
    ASSERT_GT(sphere->GetNurbForm(*nurbs), 0);
    KAM_Rhino_Object_ptr reference = CreateRhinoObjectFromONGeometry(nurbs);
    ASSERT_TRUE(reference);
    KAM_FeatureObj_ptr f;
    f = reference;
    s.GetReferenceObjects().Append(f);
    s.SetProjection(true);
    // One span: a cubic cannot lie on the sphere within 0.001 over this stretch, a degree-7 curve can.
    s.SetMaxDegree(7);
    // Drawn on the construction plane through the sphere's middle, as the getter picks in Top.
    const ON_3dPointArray samples = Stroke(Line({-2.5, -1, 0}, {2.5, 1.5, 0}), 0.8);
    ASSERT_TRUE(Sketch(s, samples));
    const ON_Curve& c = *CurveOf(s.GetCurves()[0]);
    // The test's own closest point on a sphere about the origin: |p| - r.
    double worst = 0;
    double lowest = 1e300;
    for (int i = 0; i <= 400; ++i) {
        const ON_3dPoint p = c.PointAt(c.Domain().ParameterAt(i / 400.0));
        worst = std::max(worst, std::fabs(p.DistanceTo(ON_3dPoint(0, 0, 0)) - r));
        lowest = std::min(lowest, p.z);
    }
    // The projection's own tolerance.
    EXPECT_LE(worst, 0.001);
    EXPECT_GT(lowest, 0.0);  // the viewer's side: Top looks down from +z
    // Each point alone, as a stroke of two: on the sphere above its sample.
    for (int i = 0; i < samples.Count(); ++i) {
        ON_3dPoint p = samples[i];
        s.ProjectPoint(p, false);
        EXPECT_NEAR(p.DistanceTo(ON_3dPoint(0, 0, 0)), r, 1e-6) << i;
        EXPECT_GT(p.z, 0) << i;
        EXPECT_NEAR(p.x, samples[i].x, 1e-6);
        EXPECT_NEAR(p.y, samples[i].y, 1e-6);
    }
}

TEST_F(Sketching, StrokeEndsSnapWithinThePixelToleranceOnly) {
    const ON_3dPoint end(10, 0, 0);
    const double reach = PixelWorld(30, end);
    ASSERT_GT(reach, 0.05);
    const struct {
        const char* name;
        ON_3dPoint start, stop;
        int tolerance;
        bool startSnaps, endSnaps;
    } cases[] = {
        {"end just inside", {0, 8, 0}, end + ON_3dVector(0.7 * reach, 0.7 * reach * 0.5, 0), 30, false, true},
        {"end just beyond", {0, 8, 0}, end + ON_3dVector(1.02 * reach, 0, 0), 30, false, false},
        {"start inside", end + ON_3dVector(0, -0.9 * reach, 0), {15, -9, 0}, 30, true, false},
        {"both near one end point", end + ON_3dVector(0, 0.5 * reach, 0), end + ON_3dVector(0.5 * reach, 0, 0), 30,
         true, false},
        {"tolerance 0", {0, 8, 0}, end + ON_3dVector(1e-3, 0, 0), 0, false, false},
        {"tolerance -5", {0, 8, 0}, end + ON_3dVector(1e-3, 0, 0), -5, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_CurveSketchingOpImpl s;
        ASSERT_TRUE(Sketch(s, Stroke(Line({0, 0, 0}, end), 0.5)));
        s.SetSnap(true);
        s.SetPixelTolerance(c.tolerance);
        ON_3dPointArray stroke;
        stroke.Append(c.start);
        stroke.Append(c.stop);
        ASSERT_TRUE(Sketch(s, stroke));
        ASSERT_EQ(s.GetCurves().GetCount(), 2);
        const ON_Curve& n = *CurveOf(s.GetCurves()[1]);
        EXPECT_LT(n.PointAtStart().DistanceTo(c.startSnaps ? end : c.start), 1e-12);
        EXPECT_LT(n.PointAtEnd().DistanceTo(c.endSnaps ? end : c.stop), 1e-12);
    }
}

// The splice as the test reads it: the existing samples up to the vertex nearest the stroke's start,
// the stroke (turned to run the same way), the existing samples from the vertex nearest its end on;
// a stroke reaching the first or last vertex replaces the beginning or the end.
ON_3dPointArray Spliced(const ON_PolylineCurve& existing, ON_3dPointArray stroke) {
    auto nearest = [&existing](const ON_3dPoint& p) {
        int best = 0;
        for (int i = 1; i < existing.PointCount(); ++i)
            if (existing.m_pline[i].DistanceTo(p) < existing.m_pline[best].DistanceTo(p)) best = i;
        return best;
    };
    int b = nearest(stroke[0]), f = nearest(stroke[stroke.Count() - 1]);
    if (f < b) {
        std::reverse(stroke.Array(), stroke.Array() + stroke.Count());
        std::swap(b, f);
    }
    ON_3dPointArray out;
    if (b > 0)
        for (int i = 0; i <= b; ++i) out.Append(existing.m_pline[i]);
    out.Append(stroke.Count(), stroke.Array());
    if (f < existing.PointCount() - 1)
        for (int i = f; i < existing.PointCount(); ++i) out.Append(existing.m_pline[i]);
    return out;
}

TEST_F(Sketching, OversketchMergesTheStrokeIntoTheMiddleTheStartOrTheEnd) {
    // A parabola in the ground plane; the strokes follow it three units above, so that a merge shows
    // as the stroke brought down to the curve's depth along the view.
    const auto parabola = [](double x, double z) { return ON_3dPoint(x, 0.02 * (x - 10) * (x - 10), z); };
    const struct {
        const char* name;
        double from, to;    // the stroke's x range, in drawing order
        double start, end;  // the merged curve's ends in x
    } cases[] = {
        {"middle", 6, 14, 0, 20},
        {"middle drawn backwards", 14, 6, 0, 20},
        {"start", -3, 7, -3, 20},
        {"end", 13, 23, 0, 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_CurveSketchingOpImpl s;
        s.SetMaxDegree(7);
        ASSERT_TRUE(Sketch(s, Stroke([&](double t) { return parabola(20 * t, 0); }, 0.8)));
        const std::unique_ptr<ON_PolylineCurve> existing(SampleCurveToPolyline(CurveOf(s.GetCurves()[0]), 30));
        const ON_3dPointArray stroke = Stroke([&](double t) { return parabola(c.from + t * (c.to - c.from), 3); }, 0.6);
        // The stroke's own fit, as the step makes it, sampled and brought to the ground plane.
        KAM_CurveSketchingOpImpl alone;
        alone.SetMaxDegree(7);
        ASSERT_TRUE(Sketch(alone, stroke));
        const std::unique_ptr<ON_PolylineCurve> strokeSamples(SampleCurveToPolyline(CurveOf(alone.GetCurves()[0]), 20));
        ON_3dPointArray flat;
        for (int i = 0; i < strokeSamples->PointCount(); ++i) {
            const ON_3dPoint& p = strokeSamples->m_pline[i];
            flat.Append(ON_3dPoint(p.x, p.y, 0));
        }
        const ON_3dPointArray reference = Spliced(*existing, flat);

        s.SetOversketch(true);
        ASSERT_TRUE(Sketch(s, stroke));
        ASSERT_EQ(s.GetCurves().GetCount(), 1);
        const ON_Curve& merged = *CurveOf(s.GetCurves()[0]);
        EXPECT_NEAR(merged.PointAtStart().x, c.start, 0.05);
        EXPECT_NEAR(merged.PointAtEnd().x, c.end, 0.05);
        // The merged vertices within the refit's 0.01 of the curve; the curve's samples within that
        // and the sag of the polyline's chords (under 0.003 here) of the merged polyline.
        EXPECT_LE(WorstDistance(merged, reference), 0.01);
        const ON_PolylineCurve polyline(reference);
        double back = 0;
        for (int i = 0; i <= 200; ++i)
            back = std::max(back, DistanceToCurve(polyline, merged.PointAt(merged.Domain().ParameterAt(i / 200.0))));
        EXPECT_LE(back, 0.013);
    }
}

TEST_F(Sketching, StrokeWithOnlyItsEndNearACurveIsANewCurve) {
    KAM_CurveSketchingOpImpl s;
    ASSERT_TRUE(Sketch(s, Stroke(Line({0, 0, 0}, {20, 0, 0}), 0.8)));
    s.SetOversketch(true);
    // Across the line, ending on it: only the end is near.
    ASSERT_TRUE(Sketch(s, Stroke(Line({10, 12, 0}, {10, 0.01, 0}), 0.6)));
    EXPECT_EQ(s.GetCurves().GetCount(), 2);
    EXPECT_LT(CurveOf(s.GetCurves()[0])->PointAtEnd().DistanceTo(ON_3dPoint(20, 0, 0)), 1e-12);
    // A stroke far from every curve with oversketch on: a new curve as well.
    ASSERT_TRUE(Sketch(s, Stroke(Line({0, 40, 0}, {20, 41, 0}), 0.8)));
    EXPECT_EQ(s.GetCurves().GetCount(), 3);
    // Without a pixel tolerance nothing merges.
    s.SetPixelTolerance(0);
    ASSERT_TRUE(Sketch(s, Stroke(Line({6, 0.01, 0}, {14, 0.01, 0}), 0.6)));
    EXPECT_EQ(s.GetCurves().GetCount(), 4);
}

TEST_F(Sketching, DraggingASharedEndMovesEveryEndThere) {
    KAM_CurveSketchingOpImpl s;
    ASSERT_TRUE(Sketch(s, Stroke(Line({0, 0, 0}, {10, 0, 0}), 0.5)));
    ASSERT_TRUE(Sketch(s, Stroke(Line({10, 0, 0}, {10, 10, 0}), 0.5)));
    // A closed loop: its ends are one end point.
    const Path loop = [](double t) { return ON_3dPoint(30 + 4 * std::cos(2 * kPi * t), 4 * std::sin(2 * kPi * t), 0); };
    ASSERT_TRUE(Sketch(s, Stroke(loop, 1.5)));
    ON_3dPointArray points;
    std::vector<int> starts, ends;
    s.CollectCurveEndPoints(points, starts, ends);
    ASSERT_EQ(points.Count(), 4);
    EXPECT_EQ(ends[0], starts[1]);
    EXPECT_EQ(starts[2], ends[2]);
    EXPECT_EQ(CollectAffectedCurves({ends[0], starts[2]}, starts, ends), (std::vector<int>{1, 0, 2, 2}));

    const ON_3dPoint shared(11, 1.5, 0), seam(35, 0.5, 0);
    points[ends[0]] = shared;
    points[starts[2]] = seam;
    const ON_3dPoint untouched = CurveOf(s.GetCurves()[1])->PointAtEnd();
    s.MoveCurveEnds({ends[0], starts[2]}, points, starts, ends);
    EXPECT_TRUE(s.GetMoved());
    EXPECT_LT(CurveOf(s.GetCurves()[0])->PointAtEnd().DistanceTo(shared), 1e-12);
    EXPECT_LT(CurveOf(s.GetCurves()[1])->PointAtStart().DistanceTo(shared), 1e-12);
    EXPECT_LT(CurveOf(s.GetCurves()[1])->PointAtEnd().DistanceTo(untouched), 1e-12);
    EXPECT_LT(CurveOf(s.GetCurves()[0])->PointAtStart().DistanceTo(ON_3dPoint(0, 0, 0)), 1e-12);
    EXPECT_LT(CurveOf(s.GetCurves()[2])->PointAtStart().DistanceTo(seam), 1e-12);
    EXPECT_LT(CurveOf(s.GetCurves()[2])->PointAtEnd().DistanceTo(seam), 1e-12);
    // The step after a move fits nothing.
    EXPECT_TRUE(s.ComputeCurves());
    EXPECT_EQ(s.GetCurves().GetCount(), 3);
}

TEST_F(Sketching, DraggedEndSnapsOnTheScreenToAnotherCurvesEnd) {
    KAM_CurveSketchingOpImpl s;
    ASSERT_TRUE(Sketch(s, Stroke(Line({0, 0, 0}, {10, 0, 0}), 0.5)));
    ASSERT_TRUE(Sketch(s, Stroke(Line({0, 5, 0}, {8, 5, 0}), 0.5)));
    s.SetSnap(true);
    ON_3dPointArray points;
    std::vector<int> starts, ends;
    s.CollectCurveEndPoints(points, starts, ends);
    // Dragged to within 20 pixels of the first curve's end: it lands there.
    const double pixel = PixelWorld(1, ON_3dPoint(10, 0, 0));
    points[ends[1]] = ON_3dPoint(10, 20 * pixel, 0);
    s.MoveCurveEnds({ends[1]}, points, starts, ends);
    EXPECT_LT(CurveOf(s.GetCurves()[1])->PointAtEnd().DistanceTo(ON_3dPoint(10, 0, 0)), 1e-12);
}

}  // namespace
