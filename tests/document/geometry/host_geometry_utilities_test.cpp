// Host geometry utilities: outer-loop boxes and rectangles, trim points in space (with the tangent-plane
// extension checked on a plane and on a dome), extensions against the polynomial continuation, sub-curves,
// boundaries and the nearest boundary, knot iso-lines, polyline blends and the three mesh operations.
#include "document/geometry/host_geometry_utilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "tests/platform/opennurbs/on_test_curves.h"
#include "tests/platform/opennurbs/on_test_surfaces.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

using on_mesh_fixtures::Dome;
using on_mesh_fixtures::FaceWithLoops;
using on_mesh_fixtures::Line2d;
using on_mesh_fixtures::Rectangle2d;

TEST(FaceOuterLoop, BoxClampsToTheDomainAndPullsInOnlyInnerSides) {
    auto dome = Dome(3, 3);  // [0, 4] x [0, 3]
    auto brep = FaceWithLoops(*dome, {Rectangle2d(-1, 0.5, 3, 3)});
    ON_BoundingBox box;
    ASSERT_TRUE(GetFaceOuterLoopBox(brep->m_F[0], box, 0.1, nullptr));
    // u: the start beyond the domain is clamped to 0 and stays; the end 3 is inner: 3 - 0.1 * 3.
    EXPECT_DOUBLE_EQ(box.m_min.x, 0.0);
    EXPECT_DOUBLE_EQ(box.m_max.x, 3.0 - 0.3);
    // v: 0.5 is inner (pulled up by 0.1 * 2.5); 3 is the domain end.
    EXPECT_DOUBLE_EQ(box.m_min.y, 0.5 + 0.25);
    EXPECT_DOUBLE_EQ(box.m_max.y, 3.0);
    for (double f : {0.0, 0.5, -0.1}) {
        ASSERT_TRUE(GetFaceOuterLoopBox(brep->m_F[0], box, f, dome.get()));
        EXPECT_DOUBLE_EQ(box.m_max.x, 3.0);
        EXPECT_DOUBLE_EQ(box.m_min.y, 0.5);
    }
    ON_Brep bare;
    bare.AddSurface(dome->DuplicateSurface());
    bare.NewFace(0);
    ASSERT_TRUE(GetFaceOuterLoopBox(bare.m_F[0], box, 0.1, nullptr));
    EXPECT_FALSE(box.IsValid());
}

TEST(FaceOuterLoop, RectangleTestOverLoopKinds) {
    auto dome = Dome(3, 3);
    auto polyline2d = [](std::vector<ON_3dPoint> pts) {
        ON_3dPointArray a;
        for (const ON_3dPoint& p : pts) a.Append(p);
        auto* c = new ON_PolylineCurve(a);
        (void)c->ChangeDimension(2);
        return static_cast<ON_Curve*>(c);
    };
    struct Case {
        const char* name;
        std::vector<ON_Curve*> loop;
        bool mark_iso;
        bool rectangle;
    };
    std::vector<Case> cases;
    cases.push_back({"four lines along the box", Rectangle2d(0.5, 0.5, 3, 2), false, true});
    cases.push_back({"four lines marked as isos", Rectangle2d(0.5, 0.5, 3, 2), true, true});
    cases.push_back({"a side in two vertical pieces",
                     {Line2d(0.5, 0.5, 3, 0.5), polyline2d({{3, 0.5, 0}, {3, 1.2, 0}, {3, 2, 0}}), Line2d(3, 2, 0.5, 2),
                      Line2d(0.5, 2, 0.5, 0.5)},
                     false,
                     true});
    cases.push_back({"a triangle with one diagonal",
                     {Line2d(0.5, 0.5, 3, 0.5), Line2d(3, 0.5, 3, 2), Line2d(3, 2, 0.5, 0.5)},
                     false,
                     false});
    cases.push_back({"a step inside the box",
                     {Line2d(0.5, 0.5, 3, 0.5), Line2d(3, 0.5, 3, 1), Line2d(3, 1, 2, 1), Line2d(2, 1, 2, 2),
                      Line2d(2, 2, 0.5, 2), Line2d(0.5, 2, 0.5, 0.5)},
                     false,
                     false});
    cases.push_back({"a circle", {on_mesh_fixtures::Circle2d(2, 1.5, 1, false)}, false, false});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto brep = FaceWithLoops(*dome, {c.loop});
        if (c.mark_iso)
            for (int t = 0; t < brep->m_T.Count(); ++t) brep->m_T[t].m_iso = dome->IsIsoparametric(brep->m_T[t]);
        ON_BoundingBox box;
        EXPECT_EQ(GetFaceOuterLoopCorners(brep->m_F[0], box), c.rectangle);
        ON_BoundingBox same;
        EXPECT_EQ(IsRectangularOuterLoop(brep->m_F[0], same), c.rectangle);
    }
    ON_Brep bare;
    bare.AddSurface(dome->DuplicateSurface());
    bare.NewFace(0);
    ON_BoundingBox box;
    ASSERT_TRUE(GetFaceOuterLoopCorners(bare.m_F[0], box));
    EXPECT_TRUE(box == dome->BoundingBox());
}

// A cubic 2D trim on the surface whose second control point lies beyond u = 0.
std::unique_ptr<ON_Brep> FaceWithOutsideControlPoint(const ON_Surface& s, std::vector<ON_3dPoint>& uv) {
    uv = {{0.2, 0.3, 0}, {-0.5, 0.9, 0}, {0.6, 0.6, 0}, {0.8, 0.2, 0}};
    auto* c = new ON_NurbsCurve(2, false, 4, 4);
    (void)c->MakeClampedUniformKnotVector(1.0);
    for (int i = 0; i < 4; ++i) (void)c->SetCV(i, uv[static_cast<size_t>(i)]);
    return FaceWithLoops(s, {{c, Line2d(0.8, 0.2, 0.2, 0.3)}});
}

TEST(TrimPoints, ControlPointsBeyondTheDomainGoOnTheTangentPlane) {
    // On a plane the tangent-plane extension is the plane itself: the exact place is known.
    auto plane = on_test::Plane(ON_3dPoint(1, 2, 3), ON_3dVector(2, 0, 1), ON_3dVector(0, 3, 1));
    auto dome = Dome(2, 2, 1.0, 1.0);
    for (const ON_Surface* s :
         {static_cast<const ON_Surface*>(plane.get()), static_cast<const ON_Surface*>(dome.get())}) {
        std::vector<ON_3dPoint> uv;
        auto brep = FaceWithOutsideControlPoint(*s, uv);
        ON_3dPointArray points;
        ASSERT_TRUE(GetTrimControlPointsOnSurface(brep->m_T[0], points));
        ASSERT_EQ(points.Count(), 4);
        for (int i = 0; i < 4; ++i) {
            const ON_3dPoint& q = uv[static_cast<size_t>(i)];
            if (s == plane.get()) {
                EXPECT_LE(
                    points[i].DistanceTo(ON_3dPoint(1, 2, 3) + ON_3dVector(2, 0, 1) * q.x + ON_3dVector(0, 3, 1) * q.y),
                    1e-12);
            } else if (q.x >= 0) {
                EXPECT_LE(points[i].DistanceTo(s->PointAt(q.x, q.y)), 1e-12);
            } else {
                // On the tangent plane at the clamped pair, one half unit of Su away from it.
                const ON_3dPoint foot = s->PointAt(0, q.y);
                const ON_3dVector n = s->NormalAt(0, q.y);
                EXPECT_LE(std::abs((points[i] - foot) * n), 1e-12);
                EXPECT_GT(points[i].DistanceTo(foot), 0.1);
            }
        }
        ASSERT_TRUE(GetTrimSpanPointsOnSurface(brep->m_T[0], points));
        ASSERT_EQ(points.Count(), 2);
        EXPECT_LE(points[0].DistanceTo(s->PointAt(0.2, 0.3)), 1e-12);
        EXPECT_LE(points[1].DistanceTo(s->PointAt(0.8, 0.2)), 1e-12);
    }
}

// The Bezier surface's polynomial at (u, v), from its Bernstein form, homogeneous then divided: the
// reference for extensions beyond the domain.
ON_3dPoint BernsteinPoint(const ON_NurbsSurface& s, double u, double v) {
    auto bern = [](int n, int i, double t) {
        double c = 1;
        for (int k = 0; k < i; ++k) c = c * (n - k) / (k + 1);
        return c * std::pow(t, i) * std::pow(1 - t, n - i);
    };
    const int nu = s.CVCount(0) - 1, nv = s.CVCount(1) - 1;
    double h[4] = {0, 0, 0, 0};
    for (int i = 0; i <= nu; ++i)
        for (int j = 0; j <= nv; ++j) {
            ON_4dPoint cv;
            EXPECT_TRUE(s.GetCV(i, j, cv));
            const double b = bern(nu, i, u) * bern(nv, j, v);
            h[0] += b * cv.x, h[1] += b * cv.y, h[2] += b * cv.z, h[3] += b * cv.w;
        }
    return ON_3dPoint(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
}

TEST(Extensions, FollowThePolynomialAndKeepTheShape) {
    std::mt19937 rng(11);
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        auto bezier = on_test::RandomBicubic(rng, 1, 0.5, rational);  // one span over [0, 1]^2
        // Weights near 1, so that the weight function stays positive over the extension.
        for (int i = 0; rational && i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                ON_3dPoint p;
                ASSERT_TRUE(bezier->GetCV(i, j, p));
                const double w = 1.0 + 0.15 * std::sin(i + 2.0 * j);
                ASSERT_TRUE(bezier->SetCV(i, j, ON_4dPoint(p.x * w, p.y * w, p.z * w, w)));
            }
        std::unique_ptr<ON_Surface> both(ExtendSurfaceByFraction(bezier.get(), 0.25));
        ASSERT_TRUE(both);
        for (int dir = 0; dir < 2; ++dir) {
            EXPECT_NEAR(both->Domain(dir)[0], -0.25, 1e-15);
            EXPECT_NEAR(both->Domain(dir)[1], 1.25, 1e-15);
        }
        for (double u : {-0.25, -0.1, 0.0, 0.4, 1.0, 1.2, 1.25})
            for (double v : {-0.25, 0.3, 1.25})
                EXPECT_LE(both->PointAt(u, v).DistanceTo(BernsteinPoint(*bezier, u, v)), 1e-9);
        for (int side : {0, 1}) {
            std::unique_ptr<ON_Surface> one(ExtendSurfaceSide(bezier.get(), 1, side, 0.5));
            ASSERT_TRUE(one);
            EXPECT_EQ(one->Domain(0), bezier->Domain(0));
            EXPECT_EQ(one->Domain(1), side ? ON_Interval(0, 1.5) : ON_Interval(-0.5, 1));
            const double v = side ? 1.4 : -0.4;
            EXPECT_LE(one->PointAt(0.3, v).DistanceTo(BernsteinPoint(*bezier, 0.3, v)), 1e-9);
        }
        EXPECT_EQ(ExtendSurfaceSide(bezier.get(), 1, 0, 1e-6), nullptr);
        EXPECT_EQ(ExtendSurfaceSide(bezier.get(), 2, 0, 0.5), nullptr);
    }
    // Several spans: the shape over the old domain is kept.
    auto dome = Dome(4, 3);
    std::unique_ptr<ON_Surface> wide(ExtendSurfaceByFraction(dome.get(), 0.1));
    ASSERT_TRUE(wide);
    for (int a = 0; a <= 20; ++a)
        for (int b = 0; b <= 20; ++b) {
            const double u = 4.0 * a / 20, v = 3.0 * b / 20;
            EXPECT_LE(wide->PointAt(u, v).DistanceTo(dome->PointAt(u, v)), 1e-9);
        }
    const ON_NurbsCurve curve = on_test::RandomCurve(rng, 3, false, 4, {1, 2});
    std::unique_ptr<ON_Curve> longer(ExtendCurveByFraction(&curve, 0.2));
    ASSERT_TRUE(longer);
    const ON_Interval d = curve.Domain();
    EXPECT_NEAR(longer->Domain()[0], d[0] - 0.2 * d.Length(), 1e-12);
    EXPECT_NEAR(longer->Domain()[1], d[1] + 0.2 * d.Length(), 1e-12);
    EXPECT_LE(on_test::MaxDistance(curve, *longer, 100), 1e-9);
    auto cylinder = on_test::Cylinder(1, 2);
    EXPECT_EQ(ExtendSurfaceByFraction(cylinder.get(), 0.1), nullptr);  // only NURBS surfaces extend here
}

TEST(SubCurves, CutsAndLengthComparisons) {
    std::mt19937 rng(5);
    const ON_NurbsCurve curve = on_test::RandomCurve(rng, 3, false, 4, {1, 1, 1});
    const ON_Interval d = curve.Domain();
    struct Case {
        const char* name;
        ON_Interval cut;
        bool ok;
    };
    const Case cases[] = {
        {"the domain", d, true},
        {"the domain within 1e-5", ON_Interval(d[0] + 5e-6, d[1] - 5e-6), true},
        {"interior", ON_Interval(d.ParameterAt(0.2), d.ParameterAt(0.7)), true},
        {"from the start", ON_Interval(d[0], d.ParameterAt(0.4)), true},
        {"to the end", ON_Interval(d.ParameterAt(0.4), d[1]), true},
        {"decreasing ends", ON_Interval(d.ParameterAt(0.7), d.ParameterAt(0.2)), true},
        {"a single value", ON_Interval(d.ParameterAt(0.5), d.ParameterAt(0.5)), false},
        {"beyond the domain", ON_Interval(d[0] - 1, d.ParameterAt(0.5)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ON_Curve> piece(ExtractSubCurve(&curve, c.cut));
        ASSERT_EQ(piece != nullptr, c.ok);
        if (!piece) continue;
        const ON_Interval pd = piece->Domain();
        if (std::abs(c.cut.Min() - d[0]) > 1e-5 || std::abs(c.cut.Max() - d[1]) > 1e-5) {
            EXPECT_NEAR(pd[0], c.cut.Min(), 1e-12);
            EXPECT_NEAR(pd[1], c.cut.Max(), 1e-12);
        }
        for (int k = 0; k <= 20; ++k) {
            const double t = pd.ParameterAt(k / 20.0);
            EXPECT_LE(piece->PointAt(t).DistanceTo(curve.PointAt(t)), 1e-10);
        }
    }
    EXPECT_EQ(ExtractSubCurve(nullptr, d), nullptr);

    const ON_LineCurve line(ON_3dPoint(0, 0, 0), ON_3dPoint(10, 0, 0));
    const ON_Interval ld = line.Domain();
    EXPECT_EQ(CompareCurveSplitLengths(&line, ld.ParameterAt(0.3)), 2);
    EXPECT_EQ(CompareCurveSplitLengths(&line, ld.ParameterAt(0.7)), 1);
    EXPECT_EQ(CompareCurveSplitLengths(&line, ld.ParameterAt(1.5)), -1);
    EXPECT_EQ(CompareCurveSplitLengths(nullptr, 0.5), -1);
    // A curve of uneven speed: the comparison follows the lengths, not the parameters.
    double before = 0, after = 0;
    const double t = d.ParameterAt(0.5);
    const ON_Interval lo(d[0], t), hi(t, d[1]);
    ASSERT_TRUE(curve.GetLength(&before, 1e-8, &lo) && curve.GetLength(&after, 1e-8, &hi));
    EXPECT_EQ(CompareCurveSplitLengths(&curve, t), before > after ? 1 : 2);
}

TEST(Boundaries, CodesAndNearestBoundary) {
    auto dome = Dome(2, 2, 1.0, 2.0);
    ASSERT_TRUE(dome->SetDomain(0, 2, 3) && dome->SetDomain(1, 5, 7));
    struct Case {
        int code;
        ON_2dPoint start, end;
    };
    const Case cases[] = {{kBoundaryUStart, {2, 5}, {2, 7}},
                          {kBoundaryVEnd, {2, 7}, {3, 7}},
                          {kBoundaryUEnd, {3, 5}, {3, 7}},
                          {kBoundaryVStart, {2, 5}, {3, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::unique_ptr<ON_Curve> iso(GetSurfaceIsoCurve(dome.get(), c.code));
        std::unique_ptr<ON_NurbsCurve> nurbs(GetSurfaceBoundaryNurbsCurve(dome.get(), c.code));
        ASSERT_TRUE(iso && nurbs && nurbs->IsValid());
        for (const ON_Curve* b : {static_cast<const ON_Curve*>(iso.get()), static_cast<const ON_Curve*>(nurbs.get())}) {
            EXPECT_LE(b->PointAtStart().DistanceTo(dome->PointAt(c.start.x, c.start.y)), 1e-12);
            EXPECT_LE(b->PointAtEnd().DistanceTo(dome->PointAt(c.end.x, c.end.y)), 1e-12);
        }
        // A curve lying just off that boundary is found nearest to it, and so is a surface beyond it.
        std::unique_ptr<ON_Curve> near(iso->DuplicateCurve());
        ON_Xform up = ON_Xform::Translation(ON_3dVector(0, 0, 0.01));
        ASSERT_TRUE(near->Transform(up));
        EXPECT_EQ(FindBoundaryClosestToCurve(dome.get(), near.get()), c.code);
        ON_Xform out = ON_Xform::Translation(iso->PointAt(iso->Domain().Mid()) - dome->PointAt(2.5, 6));
        std::unique_ptr<ON_Surface> beyond(dome->DuplicateSurface());
        ASSERT_TRUE(beyond->Transform(out));
        EXPECT_EQ(FindBoundaryClosestToSurface(dome.get(), beyond.get()), c.code);
    }
    for (int bad : {0, 5, -1}) {
        EXPECT_EQ(GetSurfaceIsoCurve(dome.get(), bad), nullptr);
        EXPECT_EQ(GetSurfaceBoundaryNurbsCurve(dome.get(), bad), nullptr);
    }
    EXPECT_EQ(FindBoundaryClosestToCurve(dome.get(), nullptr), -1);
    EXPECT_EQ(FindSurfaceSideNearestCurve(nullptr, nullptr), -1);
    EXPECT_EQ(FindBoundaryClosestToSurface(nullptr, dome.get()), -1);
}

TEST(Points, VectorIntoAPlaneAndTheVertexNearestALine) {
    std::mt19937 rng(942);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    for (int k = 0; k < 200; ++k) {
        const ON_3dVector n(u(rng), u(rng), u(rng)), v(u(rng), u(rng), u(rng));
        ON_Plane plane;
        if (!plane.CreateFromNormal(ON_3dPoint(u(rng), u(rng), u(rng)), n)) continue;
        ON_3dVector unit = v, out(7, 7, 7);
        if (!unit.Unitize()) continue;
        ProjectVectorToPlane(out, v, &plane);
        // 1000 times the unit vector with its normal part removed.
        const ON_3dVector expected = (unit - plane.zaxis * (unit * plane.zaxis)) * 1000.0;
        EXPECT_LE((out - expected).Length(), 1e-9);
    }
    ON_3dVector kept(1, 2, 3);
    ProjectVectorToPlane(kept, ON_3dVector(1, 0, 0), nullptr);
    const ON_Plane xy;
    ProjectVectorToPlane(kept, ON_3dVector(0, 0, 0), &xy);
    EXPECT_EQ(kept, ON_3dVector(1, 2, 3));

    // The vertex nearest the segment among those whose foot lies on it, against brute force.
    for (int k = 0; k < 200; ++k) {
        ON_3dPointArray pts;
        for (int i = 0; i < 8; ++i) pts.Append(ON_3dPoint(u(rng), u(rng), u(rng)));
        const ON_PolylineCurve polyline(pts);
        const ON_Line line(ON_3dPoint(u(rng), u(rng), u(rng)), ON_3dPoint(u(rng), u(rng), u(rng)));
        int best = -1;
        double best_distance = 0.0;
        for (int i = 0; i < pts.Count(); ++i) {
            const ON_3dVector d = line.to - line.from;
            const double t = ((pts[i] - line.from) * d) / (d * d);
            if (t < -1e-5 || t > 1.0 + 1e-5) continue;
            const double e = pts[i].DistanceTo(line.from + d * t);
            if (best < 0 || e < best_distance) best = i, best_distance = e;
        }
        double distance = 0.0;
        ON_3dPoint foot;
        ASSERT_EQ(FindClosestPolylineSegment(line, polyline, distance, foot), best);
        if (best < 0) {
            EXPECT_EQ(distance, std::numeric_limits<double>::max());
            continue;
        }
        EXPECT_NEAR(distance, best_distance, 1e-12);
        EXPECT_NEAR(foot.DistanceTo(pts[best]), best_distance, 1e-12);
    }
}

TEST(IsoLines, KnotIsoPolylinesLieOnTheirKnotLines) {
    auto dome = Dome(4, 3);
    for (int dir = 0; dir < 2; ++dir) {
        SCOPED_TRACE(dir);
        ON_SimpleArray<ON_PolylineCurve*> lines = GetKnotIsoPolylines(dome.get(), dir);
        const int spans = dome->SpanCount(dir);
        ASSERT_EQ(lines.Count(), spans - 1);
        std::vector<double> knots(static_cast<size_t>(spans) + 1);
        ASSERT_TRUE(dome->GetSpanVector(dir, knots.data()));
        for (int k = 0; k < lines.Count(); ++k) {
            std::unique_ptr<ON_PolylineCurve> line(lines[k]);
            // 30 samples asked: per span of the iso-curve 30 / spans + 5 (the sampling's rule).
            const int across = dome->SpanCount(1 - dir);
            ASSERT_EQ(line->PointCount(), across * (30 / across + 4) + 1);
            for (int i = 0; i < line->PointCount(); ++i) {
                double s = 0, t = 0;
                ASSERT_TRUE(dome->GetClosestPoint(line->m_pline[i], &s, &t));
                EXPECT_NEAR(dir == 0 ? s : t, knots[static_cast<size_t>(k) + 1], 1e-7);
            }
        }
    }
    EXPECT_EQ(GetKnotIsoPolylines(dome.get(), 2).Count(), 0);
    EXPECT_EQ(GetKnotIsoPolylines(nullptr, 0).Count(), 0);
}

TEST(Points, CVPointsDirectionsAndBlends) {
    auto dome = Dome(3, 3);
    // The surface point nearest the CV, against a dense grid search.
    for (auto [i, j] : {std::pair{0, 0}, std::pair{2, 3}, std::pair{5, 1}}) {
        ON_3dPoint cv;
        ASSERT_TRUE(dome->GetCV(i, j, cv));
        const ON_3dPoint p = GetSurfaceCVPoint(*dome, i, j);
        double best = 1e300;
        for (int a = 0; a <= 200; ++a)
            for (int b = 0; b <= 200; ++b)
                best = std::min(best, cv.DistanceTo(dome->PointAt(4.0 * a / 200, 3.0 * b / 200)));
        EXPECT_LE(cv.DistanceTo(p), best + 1e-9);
    }
    EXPECT_FALSE(GetSurfaceCVPoint(*dome, 99, 0).IsValid());

    const ON_Plane tilted(ON_3dPoint(1, 1, 1), ON_3dVector(0, 0, 1));
    ON_3dVector out(7, 7, 7);
    ProjectPointToPlaneDirection(ON_3dVector(3, 0, 4), nullptr, out);
    EXPECT_EQ(out, ON_3dVector(7, 7, 7));
    ProjectPointToPlaneDirection(ON_3dVector(3, 0, 4), &tilted, out);
    EXPECT_LE((out - ON_3dVector(1, 0, 0)).Length(), 1e-12);

    ON_Polyline a, b, three;
    for (int k = 0; k < 4; ++k) {
        a.Append(ON_3dPoint(k, 1, 0));
        b.Append(ON_3dPoint(k, -1, 2));
    }
    three.Append(ON_3dPoint(0, 0, 0));
    three.Append(ON_3dPoint(1, 0, 0));
    three.Append(ON_3dPoint(2, 0, 0));
    struct Case {
        double f;
        bool ok;
        ON_3dPoint second;
    };
    const Case cases[] = {{1.0, true, {1, 1, 0}},
                          {0.0, true, {1, -1, 2}},
                          {0.25, true, {1, -0.5, 1.5}},
                          {-1.0, true, {1, -3, 4}},
                          {1.5, false, {}}};
    for (const Case& c : cases) {
        ON_3dPointArray blended;
        ASSERT_EQ(BlendPolylines(a, b, c.f, blended), c.ok);
        if (c.ok) EXPECT_LE(blended[1].DistanceTo(c.second), 1e-12);
    }
    ON_3dPointArray blended;
    EXPECT_FALSE(BlendPolylines(a, three, 0.5, blended));
}

// A flat grid of nx x ny quads over [0, nx] x [0, ny], without the cells listed as holes.
ON_Mesh Grid(int nx, int ny, std::vector<std::pair<int, int>> holes = {}) {
    ON_Mesh m;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) m.m_V.Append(ON_3fPoint(float(i), float(j), 0.f));
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            if (std::find(holes.begin(), holes.end(), std::pair{i, j}) != holes.end()) continue;
            ON_MeshFace f;
            const int a = j * (nx + 1) + i;
            f.vi[0] = a, f.vi[1] = a + 1, f.vi[2] = a + nx + 2, f.vi[3] = a + nx + 1;
            m.m_F.Append(f);
        }
    return m;
}

ON_Mesh Box() {
    ON_Mesh m;
    for (int k = 0; k < 8; ++k) m.m_V.Append(ON_3fPoint(float(k & 1), float((k >> 1) & 1), float((k >> 2) & 1)));
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : faces) {
        ON_MeshFace f;
        for (int k = 0; k < 4; ++k) f.vi[k] = q[k];
        m.m_F.Append(f);
    }
    return m;
}

TEST(Meshes, JoinBoundariesAndNormals) {
    // Two grids side by side share their middle column once joined; a triangle stays a triangle.
    ON_Mesh left = Grid(2, 2), right = Grid(1, 2);
    ON_Xform shift = ON_Xform::Translation(ON_3dVector(2, 0, 0));
    ASSERT_TRUE(right.Transform(shift));
    ON_Mesh tri;
    tri.m_V.Append(ON_3fPoint(0, 0, 0));
    tri.m_V.Append(ON_3fPoint(-1, 0, 0));
    tri.m_V.Append(ON_3fPoint(0, -1, 0));
    ON_MeshFace tf;
    tf.vi[0] = 0, tf.vi[1] = 2, tf.vi[2] = 1, tf.vi[3] = 1;
    tri.m_F.Append(tf);
    ON_SimpleArray<const ON_Mesh*> list;
    list.Append(&left);
    list.Append(&right);
    list.Append(&tri);
    std::unique_ptr<ON_Mesh> joined(JoinMeshes(list));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->FaceCount(), 7);
    EXPECT_EQ(joined->TriangleCount(), 1);
    EXPECT_EQ(joined->VertexCount(), 4 * 3 + 2);
    EXPECT_EQ(JoinMeshes(ON_SimpleArray<const ON_Mesh*>()), nullptr);
    ON_SimpleArray<const ON_Mesh*> one;
    one.Append(&left);
    std::unique_ptr<ON_Mesh> copy(JoinMeshes(one));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->FaceCount(), left.FaceCount());

    // A 3 x 3 grid with its middle cell missing: the outer boundary (12 edges) and the hole's (4).
    ON_Mesh holed = Grid(3, 3, {{1, 1}});
    ON_SimpleArray<ON_PolylineCurve*> out;
    const int longest = GetMeshBoundaryPolylines(holed, out);
    ASSERT_EQ(out.Count(), 2);
    ASSERT_GE(longest, 0);
    int counts[2] = {out[0]->PointCount(), out[1]->PointCount()};
    EXPECT_EQ(std::max(counts[0], counts[1]), 13);
    EXPECT_EQ(std::min(counts[0], counts[1]), 5);
    EXPECT_EQ(out[longest]->PointCount(), 13);
    for (int k = 0; k < out.Count(); ++k) {
        EXPECT_TRUE(out[k]->IsClosed());
        delete out[k];
    }
    out.Empty();
    ON_Mesh box = Box();
    EXPECT_EQ(GetMeshBoundaryPolylines(box, out), -1);
    EXPECT_EQ(out.Count(), 0);

    ON_3dVector n;
    ON_Mesh grid = Grid(2, 2);
    ASSERT_TRUE(ComputeMeshFaceNormal(grid, n, 3));
    EXPECT_LE((n - ON_3dVector(0, 0, 1)).Length(), 1e-7);
    ASSERT_TRUE(ComputeMeshFaceNormal(box, n, 1));
    EXPECT_LE((n - ON_3dVector(0, 0, -1)).Length(), 1e-7);
    ON_Mesh empty;
    EXPECT_FALSE(ComputeMeshFaceNormal(empty, n, 1));
}

}  // namespace
