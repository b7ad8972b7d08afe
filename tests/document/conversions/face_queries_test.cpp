// Face queries: point in face against a brute-force classifier over dense polygons on seeded random
// points (points on trims, rays through trim vertices included), clipping against dense sampling,
// runs of points, directions, border polylines and the untrimmed test.
#include "document/conversions/face_queries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "document/geometry/host_geometry_utilities.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_x_event.h"
#include "tests/platform/opennurbs/on_test_surfaces.h"
#include "tests/support/host_face_fixtures.h"

namespace {

using host_face_fixtures::DensePolygons;
using on_mesh_fixtures::Line2d;

// A point this far from the dense boundary is classified the same by both; closer ones only within
// the tolerance must count as inside.
constexpr double kMargin = 3e-4;
constexpr double kTol = 1e-4;

TEST(PointInFace, AgreesWithBruteForceOnFacesWithHoles) {
    std::vector<std::unique_ptr<ON_Brep>> faces;
    faces.push_back(host_face_fixtures::RectangleWithHoles());
    faces.push_back(host_face_fixtures::StarWithHole(8));
    std::mt19937 rng(40);
    std::uniform_real_distribution<double> ux(-0.2, 4.2), uy(-0.2, 3.2), unit(0.0, 1.0);
    for (auto& brep : faces) {
        ASSERT_TRUE(brep->m_F[0].IsValid());
        const ON_BrepFace& face = brep->m_F[0];
        const DensePolygons dense(face, 400);
        int compared = 0;
        auto check = [&](const ON_2dPoint& p, const char* kind) {
            const double d = dense.Distance(p);
            const bool got = IsPointInFace(face, p, kTol);
            if (d <= 0.5 * kTol) {
                EXPECT_TRUE(got) << kind << " " << p.x << " " << p.y;
            } else if (d > kMargin) {
                ++compared;
                EXPECT_EQ(got, dense.Inside(p)) << kind << " " << p.x << " " << p.y;
            }
        };
        for (int i = 0; i < 1200; ++i) check(ON_2dPoint(ux(rng), uy(rng)), "random");
        // Points on the trims themselves and just off them on both sides.
        for (int l = 0; l < face.LoopCount(); ++l)
            for (int t = 0; t < face.Loop(l)->TrimCount(); ++t) {
                const ON_BrepTrim& trim = *face.Loop(l)->Trim(t);
                for (int k = 0; k < 8; ++k) {
                    ON_3dPoint p;
                    ON_3dVector d;
                    ASSERT_TRUE(trim.Ev1Der(trim.Domain().ParameterAt(unit(rng)), p, d));
                    ON_3dVector n(-d.y, d.x, 0);
                    ASSERT_TRUE(n.Unitize());
                    for (double off : {0.0, 0.3 * kTol, -0.3 * kTol, 2e-3, -2e-3})
                        check(ON_2dPoint(p.x + off * n.x, p.y + off * n.y), "near a trim");
                }
            }
        EXPECT_GT(compared, 1000);
    }
}

TEST(PointInFace, RayThroughATrimVertexCountsOnce) {
    // An L-shaped loop (not a rectangle of its box) whose right side is two trims meeting at (4, 1.5):
    // the ray from (3, 1.5) leaves through that side, right through the shared vertex.
    auto plane = on_test::Plane(ON_3dPoint(0, 0, 0), ON_3dVector(5, 0, 0), ON_3dVector(0, 4, 0));
    ASSERT_TRUE(plane->SetDomain(0, 0, 5) && plane->SetDomain(1, 0, 4));
    auto brep = host_face_fixtures::Tolerant(on_mesh_fixtures::FaceWithLoops(
        *plane, {{Line2d(0, 0, 4, 0), Line2d(4, 0, 4, 1.5), Line2d(4, 1.5, 4, 3), Line2d(4, 3, 2, 3),
                  Line2d(2, 3, 2, 2), Line2d(2, 2, 0, 2), Line2d(0, 2, 0, 0)}}));
    ASSERT_TRUE(brep->IsValid());
    const ON_BrepFace& face = brep->m_F[0];
    struct Case {
        const char* name;
        ON_2dPoint p;
        bool inside;
    };
    const Case cases[] = {
        {"the ray through the vertex (4, 1.5)", {3, 1.5}, true},
        {"in the notch", {1, 2.5}, false},
        {"in the lower part", {1, 1}, true},
        {"in the upper arm", {3, 2.5}, true},
        {"on a trim", {2, 2.5}, true},
        {"beyond the box", {4.5, 1}, false},
        {"within the tolerance of the notch corner", {2 - 5e-5, 2 + 5e-5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsPointInFace(face, c.p, kTol), c.inside);
    }
}

TEST(PointInFace, RectangularFacesAndTrimsAtAPoint) {
    auto dome = on_mesh_fixtures::Dome(2, 2);
    ON_Brep untrimmed;
    ASSERT_TRUE(ON_BrepFromSurface(*dome, &untrimmed));
    const ON_BrepFace& face = untrimmed.m_F[0];
    for (ON_2dPoint p : {ON_2dPoint(0, 0), ON_2dPoint(4, 1), ON_2dPoint(2, 3), ON_2dPoint(2, 1)})
        EXPECT_TRUE(IsPointInFace(face, p, kTol));
    for (ON_2dPoint p : {ON_2dPoint(-1e-9, 1), ON_2dPoint(4, 3.001)}) EXPECT_FALSE(IsPointInFace(face, p, kTol));

    auto holes = host_face_fixtures::RectangleWithHoles();
    const ON_BrepFace& holed = holes->m_F[0];
    // Loop 1 is the circle about (1.2, 1.5) of radius 0.5; loop 2 the triangle, whose trim 2 runs from
    // (3.5, 0.8) to (2.4, 0.6).
    EXPECT_EQ(FindTrimAtFacePoint(holed, ON_2dPoint(1.7 + 5e-5, 1.5), kTol), 0);
    EXPECT_EQ(FindTrimAtFacePoint(holed, ON_2dPoint(2.95, 0.7), kTol), 2);
    EXPECT_EQ(FindTrimAtFacePoint(holed, ON_2dPoint(1.2, 1.5), kTol), -1);
    EXPECT_TRUE(IsPointInFace(holed, ON_2dPoint(1.7 - 5e-5, 1.5), kTol));  // inside the hole, within tolerance
    EXPECT_FALSE(IsPointInFace(holed, ON_2dPoint(1.6, 1.5), kTol));
    // Tolerances are clamped: 0 becomes 1e-4, 1 becomes 0.1.
    EXPECT_EQ(FindTrimAtFacePoint(holed, ON_2dPoint(1.7 + 5e-5, 1.5), 0.0), 0);
    EXPECT_EQ(FindTrimAtFacePoint(holed, ON_2dPoint(1.79, 1.5), 1.0), 0);
    EXPECT_EQ(FindTrimAtFacePoint(holed, ON_2dPoint(1.81, 1.5), 1.0), -1);
}

// Whether t lies in one of the intervals.
bool Covered(const ON_SimpleArray<ON_Interval>& out, double t) {
    for (int i = 0; i < out.Count(); ++i)
        if (t >= out[i].Min() && t <= out[i].Max()) return true;
    return false;
}

TEST(ClipCurveToFace, IntervalsAgreeWithDenseSampling) {
    auto brep = host_face_fixtures::RectangleWithHoles();
    const ON_BrepFace& face = brep->m_F[0];
    const DensePolygons dense(face, 400);
    const host_face_fixtures::IndexedDensePolygons indexed(dense);
    {
        // Straight through the circular hole: from the start to the hole, and from the hole to the end.
        const std::unique_ptr<ON_Curve> line(Line2d(0.4, 1.5, 2.2, 1.5));
        ON_SimpleArray<ON_Interval> out;
        ASSERT_TRUE(ClipCurveToFace(face, *line, out, kTol));
        ASSERT_EQ(out.Count(), 2);
        EXPECT_DOUBLE_EQ(out[0].Min(), 0.0);
        EXPECT_NEAR(line->PointAt(out[0].Max()).x, 0.7, 1e-6);
        EXPECT_NEAR(line->PointAt(out[1].Min()).x, 1.7, 1e-6);
        EXPECT_DOUBLE_EQ(out[1].Max(), line->Domain()[1]);
    }
    {
        const std::unique_ptr<ON_Curve> outside(Line2d(-1, -0.5, 5, -0.1));
        ON_SimpleArray<ON_Interval> out;
        out.Append(ON_Interval(7, 8));
        ASSERT_TRUE(ClipCurveToFace(face, *outside, out, kTol));
        EXPECT_EQ(out.Count(), 0);
    }
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> ux(-0.3, 4.3), uy(-0.3, 3.3);
    for (int c = 0; c < 60; ++c) {
        std::unique_ptr<ON_Curve> line(Line2d(ux(rng), uy(rng), ux(rng), uy(rng)));
        SCOPED_TRACE(c);
        ON_SimpleArray<ON_Interval> out;
        ASSERT_TRUE(ClipCurveToFace(face, *line, out, kTol));
        for (int i = 0; i < out.Count(); ++i) {
            EXPECT_TRUE(out[i].IsInterval());
            if (i > 0) EXPECT_GE(out[i].Min(), out[i - 1].Max());
        }
        for (int k = 0; k <= 400; ++k) {
            const double t = line->Domain().ParameterAt(k / 400.0);
            const ON_3dPoint q = line->PointAt(t);
            const ON_2dPoint p(q.x, q.y);
            if (indexed.FartherThan(p, kMargin)) EXPECT_EQ(Covered(out, t), indexed.Inside(p)) << t;
        }
    }
}

// Seeded events of every type at shared, signed-zero and NaN parameters: the comparison is
// irreflexive, antisymmetric and transitive, and so is its equivalence, so that a sort sees a
// strict weak order.
TEST(ClipCurveToFace, EventOrderIsAStrictWeakOrder) {
    std::mt19937 rng(68);
    const double values[] = {0.0, -0.0, 0.25, 0.5, 1.0, std::nan("")};
    std::uniform_int_distribution<int> value(0, 5), type(0, 4);
    std::vector<ON_X_EVENT> events(40);
    for (ON_X_EVENT& e : events) {
        e.m_type = type(rng);
        e.m_a[0] = values[value(rng)];
        e.m_a[1] = e.m_type == ON_X_EVENT::ccx_point ? e.m_a[0] : values[value(rng)];
    }
    auto less = [](const ON_X_EVENT& a, const ON_X_EVENT& b) { return CompareCurveIntersectionEvents(&a, &b) < 0; };
    auto same = [&](const ON_X_EVENT& a, const ON_X_EVENT& b) { return !less(a, b) && !less(b, a); };
    for (const ON_X_EVENT& a : events) {
        EXPECT_EQ(CompareCurveIntersectionEvents(&a, &a), 0);
        for (const ON_X_EVENT& b : events) {
            EXPECT_EQ(CompareCurveIntersectionEvents(&a, &b), -CompareCurveIntersectionEvents(&b, &a));
            for (const ON_X_EVENT& c : events) {
                if (less(a, b) && less(b, c)) EXPECT_TRUE(less(a, c));
                if (same(a, b) && same(b, c)) EXPECT_TRUE(same(a, c));
            }
        }
    }
    // Crossings with an overlap between them keep their order.
    ON_X_EVENT early, overlap, late;
    early.m_type = late.m_type = ON_X_EVENT::ccx_point;
    overlap.m_type = ON_X_EVENT::ccx_overlap;
    early.m_a[0] = early.m_a[1] = 0.1;
    overlap.m_a[0] = 0.4;
    overlap.m_a[1] = 0.6;
    late.m_a[0] = late.m_a[1] = 0.9;
    ON_SimpleArray<ON_X_EVENT> list;
    list.Append(late);
    list.Append(overlap);
    list.Append(early);
    ASSERT_TRUE(list.QuickSort(&CompareCurveIntersectionEvents));
    EXPECT_EQ(list[0].m_a[0], 0.1);
    EXPECT_EQ(list[1].m_type, ON_X_EVENT::ccx_overlap);
    EXPECT_EQ(list[2].m_a[0], 0.9);
}

TEST(SplitPointsInsideFace, RunsAcrossAHole) {
    auto brep = host_face_fixtures::RectangleWithHoles();
    ON_SimpleArray<ON_3dPoint> points;
    for (int k = 0; k <= 40; ++k) points.Append(ON_3dPoint(0.0 + 0.1 * k, 1.5, 7.0));  // z is not read
    ON_SimpleArray<ON_Polyline*> out;
    ASSERT_TRUE(SplitPointsInsideFace(brep->m_F[0], points, out, kTol));
    // 0.0 and 0.1 are outside the outer loop and 0.2 is on it; the circle takes 0.8 .. 1.6 (0.7 and 1.7
    // are on it), the triangle 2.8 .. 3.2 (it spans 2.72 .. 3.27 at v = 1.5); 3.9 and 4.0 are out.
    ASSERT_EQ(out.Count(), 3);
    EXPECT_EQ(out[0]->Count(), 6);   // 0.2 .. 0.7
    EXPECT_EQ(out[1]->Count(), 11);  // 1.7 .. 2.7
    EXPECT_EQ(out[2]->Count(), 6);   // 3.3 .. 3.8
    EXPECT_EQ((*out[1])[0], ON_3dPoint(0.1 * 17, 1.5, 0));
    for (int i = 0; i < out.Count(); ++i) delete out[i];
}

TEST(SplitPolylineByFace, RunsBecomeParameterPolylines) {
    auto brep = host_face_fixtures::RectangleWithHoles();
    ON_3dPointArray points;
    for (int k = 0; k <= 40; ++k) points.Append(ON_3dPoint(0.1 * k, 1.5, 0.0));
    const ON_PolylineCurve polyline(points);
    ON_SimpleArray<ON_PolylineCurve*> out;
    out.Append(nullptr);  // kept: the runs are appended
    ASSERT_TRUE(SplitPolylineByFace(brep->m_F[0], polyline, out, kTol));
    ASSERT_EQ(out.Count(), 4);
    const int counts[] = {6, 11, 6};
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(out[i]->PointCount(), counts[i - 1]);
        EXPECT_EQ(out[i]->Dimension(), 2);
        EXPECT_TRUE(out[i]->IsValid());
        delete out[i];
    }
}

TEST(Directions, IntoFacesAndSurfaces) {
    auto plane = on_test::Plane(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 4, 0));
    ASSERT_TRUE(plane->SetDomain(1, 0, 4));
    struct Case {
        const char* name;
        ON_2dPoint p;
        ON_2dVector d;
        int result;
    };
    const Case cases[] = {
        {"steps 0.5 along the unit direction: inside", {0.4, 2}, {3, 0}, 1},
        {"steps 0.5: beyond u = 1", {0.6, 2}, {3, 0}, -1},
        {"lands on the edge: not strictly inside", {0.5, 2}, {1, 0}, -1},
        {"shorter than the tolerance", {0.4, 2}, {5e-5, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DirectionLeadsIntoFace(plane.get(), c.p, c.d, kTol), c.result);
    }
    auto brep = host_face_fixtures::RectangleWithHoles();
    const ON_BrepFace& face = brep->m_F[0];
    // On the circle's rightmost point: towards its centre is into the hole, away from it into the face.
    EXPECT_EQ(DirectionLeadsIntoFace(&face, ON_2dPoint(1.7, 1.5), ON_2dVector(-1, 0), kTol), -1);
    EXPECT_EQ(DirectionLeadsIntoFace(&face, ON_2dPoint(1.7, 1.5), ON_2dVector(1, 0), kTol), 1);
    EXPECT_EQ(PointsIntoBrepFace(face, ON_2dPoint(1.7, 1.5), ON_2dVector(1e-5, 0), kTol), 0);
    EXPECT_EQ(DirectionLeadsIntoFace(nullptr, ON_2dPoint(0, 0), ON_2dVector(1, 0), kTol), 0);
}

TEST(BorderPolylines, CountsAndPlaces) {
    auto bezier = on_mesh_fixtures::Dome(1, 1);
    ON_SimpleArray<ON_Polyline*> out;
    ASSERT_TRUE(ComputeSurfaceBorderPolylines(bezier.get(), out, 2));
    ASSERT_EQ(out.Count(), 1);
    const ON_Polyline& ring = *out[0];
    EXPECT_EQ(ring.Count(), 4 * 11 + 1);
    EXPECT_TRUE(ring.IsClosed());
    // Every point on one of the four sides.
    for (int i = 0; i < ring.Count(); ++i) {
        double s = 0, t = 0;
        ASSERT_TRUE(bezier->GetClosestPoint(ring[i], &s, &t));
        const double side = std::min({std::abs(s), std::abs(s - 4), std::abs(t), std::abs(t - 3)});
        EXPECT_LE(side, 1e-7) << i;
    }
    delete out[0];
    out.Empty();
    auto spans = on_mesh_fixtures::Dome(4, 3);
    ASSERT_TRUE(ComputeSurfaceBorderPolylines(spans.get(), out, 100));
    ASSERT_EQ(out.Count(), 1);
    EXPECT_EQ(out[0]->Count(), 1 + 2 * 4 * 24 + 2 * 3 * 32);
    delete out[0];
    out.Empty();
    EXPECT_FALSE(ComputeSurfaceBorderPolylines(spans.get(), out, 1));

    // A face whose one trim is a cubic of 3 spans: n = 100 gives 33 points a span, n = 10 gives 12.
    auto* trim = new ON_NurbsCurve(2, false, 4, 6);
    ASSERT_TRUE(trim->MakeClampedUniformKnotVector(1.0));
    const ON_3dPoint cvs[6] = {{0.5, 0.5, 0}, {3.5, 0.3, 0}, {3.7, 2.5, 0},
                               {2.0, 2.9, 0}, {0.3, 2.5, 0}, {0.5, 0.5, 0}};
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(trim->SetCV(i, cvs[i]));
    auto brep = host_face_fixtures::Tolerant(on_mesh_fixtures::FaceWithLoops(*spans, {{trim}}));
    for (auto [n, m] : {std::pair{100, 33}, std::pair{10, 12}}) {
        ASSERT_TRUE(ComputeFaceBorderPolylines(brep->m_F[0], out, n));
        ASSERT_EQ(out.Count(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(out[i]->Count(), m);
            delete out[i];
        }
        out.Empty();
    }
    // Through the face as a surface: the same pieces, and out is not emptied first.
    out.Append(nullptr);
    ASSERT_TRUE(ComputeSurfaceBorderPolylines(&brep->m_F[0], out, 100));
    EXPECT_EQ(out.Count(), 4);
    for (int i = 1; i < out.Count(); ++i) {
        // The first point of each span is the trim's point there, on the surface.
        const ON_3dPoint uv = brep->m_T[0].PointAt(i - 1);
        EXPECT_LE((*out[i])[0].DistanceTo(spans->PointAt(uv.x, uv.y)), 1e-12);
        delete out[i];
    }
    EXPECT_FALSE(ComputeFaceBorderPolylines(brep->m_F[0], out, 1));
}

TEST(IsFaceUntrimmed, Kinds) {
    auto dome = on_mesh_fixtures::Dome(2, 2);
    ON_Brep whole;
    ASSERT_TRUE(ON_BrepFromSurface(*dome, &whole));
    auto holes = host_face_fixtures::RectangleWithHoles();
    auto inset = host_face_fixtures::Tolerant(
        on_mesh_fixtures::FaceWithLoops(*dome, {on_mesh_fixtures::Rectangle2d(0, 0, 4, 2.5)}));
    auto full = host_face_fixtures::Tolerant(
        on_mesh_fixtures::FaceWithLoops(*dome, {on_mesh_fixtures::Rectangle2d(0, 0, 4, 3)}));
    const ON_LineCurve curve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    EXPECT_TRUE(IsFaceUntrimmed(&curve));
    EXPECT_TRUE(IsFaceUntrimmed(dome.get()));
    EXPECT_TRUE(IsFaceUntrimmed(&whole.m_F[0]));
    EXPECT_TRUE(IsFaceUntrimmed(&full->m_F[0]));
    EXPECT_FALSE(IsFaceUntrimmed(&inset->m_F[0]));
    EXPECT_FALSE(IsFaceUntrimmed(&holes->m_F[0]));
}

}  // namespace
