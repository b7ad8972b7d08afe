// Tests of the face cutting: kept and removed areas in the parameter plane, loop orientation and
// validity of every result, loop arcs and crossing walks, and the refusals of bad input.
#include "kernel/strips/face_cutting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "kernel/strips/face_loop.h"
#include "kernel/strips/face_trim.h"
#include "tests/kernel/strips/face_cutting_fixture.h"

using namespace face_cutting_fixture;

namespace {

// The signed area enclosed by a loop, by Green's theorem (1/2 of x dy - y dx) on its trims in loop
// direction, Gauss-Legendre on many sub-intervals of each trim's spans.
double LoopArea(const KAM_FaceLoop& loop) {
    static const double xg[] = {-0.906179845938664, -0.538469310105683, 0.0, 0.538469310105683, 0.906179845938664};
    static const double wg[] = {0.236926885056189, 0.478628670499366, 0.568888888888889, 0.478628670499366,
                                0.236926885056189};
    double area = 0.0;
    for (int i = 0; i < loop.TrimCount(); ++i) {
        const KAM_NurbsCurve2d_ptr c = LoopDirectionCurve(*loop.Trim(i));
        EXPECT_TRUE(c);
        if (!c) return KAM_UNSET_VALUE;
        const KAM_Interval d = c->Domain();
        // Sub-intervals split at every span so that kinks fall on their ends.
        std::vector<double> ends = {d.Min()};
        for (int s = 0; s < 1000; ++s) {
            const KAM_Interval span = c->SpanInterval(s);
            if (!span.IsSet() || span.Max() <= ends.back()) break;
            ends.push_back(span.Max());
            if (span.Max() >= d.Max()) break;
        }
        if (ends.back() < d.Max()) ends.push_back(d.Max());
        for (std::size_t s = 0; s + 1 < ends.size(); ++s)
            for (int k = 0; k < 50; ++k) {
                const double a = ends[s] + (ends[s + 1] - ends[s]) * k / 50,
                             b = ends[s] + (ends[s + 1] - ends[s]) * (k + 1) / 50;
                for (int g = 0; g < 5; ++g) {
                    const double t = 0.5 * (a + b) + 0.5 * (b - a) * xg[g];
                    KAM_Point2d p, dp;
                    EXPECT_TRUE(c->Ev1Der(t, p, dp, 0));
                    area += 0.5 * wg[g] * 0.5 * (b - a) * (p.x * dp.y - p.y * dp.x);
                }
            }
    }
    return area;
}

// The face's parameter-plane area; every loop is checked for its orientation on the way.
double FaceArea(const KAM_Face& face) {
    double area = 0.0;
    for (int i = 0; i < face.LoopCount(); ++i) {
        const double a = LoopArea(*face.Loop(i));
        if (i == 0) {
            EXPECT_GT(a, 0.0) << "outer loop not counter-clockwise";
        } else {
            EXPECT_LT(a, 0.0) << "hole " << i << " not clockwise";
        }
        area += a;
    }
    return area;
}

struct CutCase {
    const char* name;
    KAM_Face face;
    KAM_NurbsCurve2d_ptr cut;
    KAM_Point2d reference;
    std::vector<double> keptAreas;  // one per output face, in output order
    std::vector<int> loopCounts;
};

KAM_Face FaceWithCircleHoles() {
    KAM_Face face = SquareFace({{1.8, 2.2, 1.8, 2.2}, {3.3, 3.7, 3.3, 3.7}});
    return face;
}

// The hole [1.5, 2.5] x [1, 2] given counter-clockwise trims in clockwise order: the loop marks every
// one reversed.
KAM_Face FaceWithReversedHole() {
    KAM_Face face = SquareFace();
    KAM_ObjectArray<KAM_FaceTrim_ptr> ccw = PolygonTrims({{1.5, 1}, {2.5, 1}, {2.5, 2}, {1.5, 2}});
    KAM_ObjectArray<KAM_FaceTrim_ptr> backwards;
    for (int i = ccw.GetCount() - 1; i >= 0; --i) backwards.Append(ccw[i]);
    EXPECT_TRUE(face.AddInnerLoop(backwards));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(face.Loop(1)->Trim(i)->IsReversed());
    return face;
}

// A large face with a hole, cut by a slanted curve: crossings carry errors above the face tolerance.
KAM_Face LargeFace() {
    KAM_Face face(Plane(0, 400, 0, 400), 1e-6);
    EXPECT_TRUE(face.SetOuterLoop(PolygonTrims({{0, 0}, {400, 0}, {400, 400}, {0, 400}})));
    EXPECT_TRUE(face.AddInnerLoop(CircleTrims({200, 200}, 50, true)));
    return face;
}

KAM_Face FaceWithReversedTrims() {
    KAM_Face face(Plane(0, 4, 0, 4), 1e-6);
    EXPECT_TRUE(face.SetOuterLoop(Trims({Polyline({{4, 0}, {4, 4}}), Polyline({{4, 4}, {0, 4}}),
                                         Polyline({{0, 0}, {0, 4}}), Polyline({{4, 0}, {0, 0}})})));
    EXPECT_TRUE(face.OuterLoop()->Trim(2)->IsReversed());
    return face;
}

TEST(TrimFaceAlongCurve, AreasAndOrientationOfThePartsCases) {
    const double pi = KAM_PI;
    const KAM_NurbsCurve2d_ptr twoCaps = Nurbs(1, {{-1, 2}, {2, -1}, {5, 2}}, 0, 2);
    std::vector<CutCase> cases;
    cases.push_back({"straight cut, reference left", SquareFace(), Line({1, -1}, {1, 5}), {0.5, 2}, {12}, {1}});
    cases.push_back({"straight cut, reference right", SquareFace(), Line({1, -1}, {1, 5}), {3, 2}, {4}, {1}});
    cases.push_back(
        {"straight cut, reversed trims", FaceWithReversedTrims(), Line({-1, 1}, {5, 1}), {2, 0.5}, {12}, {1}});
    cases.push_back(
        {"straight cut, reversed trims, other side", FaceWithReversedTrims(), Line({5, 1}, {-1, 1}), {2, 3}, {4}, {1}});
    cases.push_back({"two caps, reference in the middle", SquareFace(), twoCaps, {2, 2}, {0.5, 0.5}, {1, 1}});
    cases.push_back({"two caps, reference in a cap", SquareFace(), twoCaps, {0.2, 0.2}, {15.5}, {1}});
    cases.push_back({"circle, reference inside", SquareFace(), Circle({2, 2}, 1), {2, 2.5}, {16 - pi}, {2}});
    cases.push_back({"circle, reference outside", SquareFace(), Circle({2, 2}, 1), {0.5, 0.5}, {pi}, {1}});
    cases.push_back({"circle about a hole, one hole outside",
                     FaceWithCircleHoles(),
                     Circle({2, 2}, 1),
                     {0.5, 0.5},
                     {pi - 0.16},
                     {2}});
    cases.push_back({"clockwise circle, reference inside", SquareFace(), Line({0, 0}, {1, 1}), {0, 0}, {}, {}});
    cases.back().cut = Circle({2, 2}, 1);
    EXPECT_TRUE(cases.back().cut->Reverse());
    cases.back().reference = {2, 1.5};
    cases.back().keptAreas = {16 - pi};
    cases.back().loopCounts = {2};
    cases.push_back({"cut through a hole", SquareFace({{1.5, 2.5, 1, 2}}), Line({2, -1}, {2, 5}), {1, 3}, {7.5}, {1}});
    cases.push_back(
        {"cut through a hole, other side", SquareFace({{1.5, 2.5, 1, 2}}), Line({2, 5}, {2, -1}), {3, 3}, {7.5}, {1}});
    // The circle about (2, 2) of radius 1 crosses the square hole [2.5, 3.5] x [1.5, 2.5]; the part
    // of the hole inside the circle has the area sqrt(3)/4 + pi/6 - 1/2.
    const double lens = std::sqrt(3.0) / 4 + pi / 6 - 0.5;
    cases.push_back({"circle through a hole, reference inside",
                     SquareFace({{2.5, 3.5, 1.5, 2.5}}),
                     Circle({2, 2}, 1),
                     {1.5, 2},
                     {16 - (pi + 1 - lens)},
                     {2}});
    cases.push_back({"circle through a hole, reference outside",
                     SquareFace({{2.5, 3.5, 1.5, 2.5}}),
                     Circle({2, 2}, 1),
                     {0.5, 0.5},
                     {pi - lens},
                     {1}});
    cases.push_back(
        {"cut through a hole of reversed trims", FaceWithReversedHole(), Line({2, -1}, {2, 5}), {1, 3}, {7.5}, {1}});
    cases.push_back({"cut along a hole of reversed trims",
                     FaceWithReversedHole(),
                     Line({-1, 1.5}, {5, 1.5}),
                     {1, 3},
                     {6 - 0.5},
                     {1}});
    cases.push_back({"diagonal through two corners", SquareFace(), Line({-1, -1}, {5, 5}), {3, 1}, {8}, {1}});
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.face.IsValid());
        const double before = FaceArea(c.face);
        const int loopsBefore = c.face.LoopCount();
        KAM_ObjectArray<KAM_Face_ptr> out;
        ASSERT_TRUE(TrimFaceAlongCurve(c.face, *c.cut, c.reference, out));
        ASSERT_EQ(out.GetCount(), int(c.keptAreas.size()));
        double kept = 0.0;
        for (int i = 0; i < out.GetCount(); ++i) {
            const KAM_Face& f = *out[i];
            EXPECT_TRUE(f.IsValid());
            EXPECT_EQ(f.LoopCount(), c.loopCounts[static_cast<std::size_t>(i)]);
            const double a = FaceArea(f);
            EXPECT_NEAR(a, c.keptAreas[static_cast<std::size_t>(i)], 1e-7);
            kept += a;
            // The reference point lies in the removed part, never in a kept face.
            EXPECT_FALSE(f.IsPointInside(c.reference, 1e-5));
        }
        // The input is unchanged, and its area is what was kept plus the part removed.
        EXPECT_EQ(c.face.LoopCount(), loopsBefore);
        EXPECT_NEAR(FaceArea(c.face), before, 1e-12);
        EXPECT_GT(before - kept, 1e-3);
    }
}

// A curved cut through the hole of a large face: the parts kept for references on either side are
// valid and together make up the face.
TEST(TrimFaceAlongCurve, BothSidesOfALargeFaceMakeUpTheFace) {
    const KAM_Face face = LargeFace();
    const KAM_NurbsCurve2d_ptr cut = Nurbs(3, {{-10, 190}, {150, 230}, {250, 170}, {410, 213}}, 0, 1);
    double total = 0.0;
    for (const KAM_Point2d& r : {KAM_Point2d{200, 390}, KAM_Point2d{200, 10}}) {
        KAM_ObjectArray<KAM_Face_ptr> out;
        ASSERT_TRUE(TrimFaceAlongCurve(face, *cut, r, out));
        ASSERT_EQ(out.GetCount(), 1);
        EXPECT_TRUE(out[0]->IsValid());
        EXPECT_EQ(out[0]->LoopCount(), 1);
        EXPECT_FALSE(out[0]->IsPointInside(r, 1e-5));
        total += FaceArea(*out[0]);
    }
    EXPECT_NEAR(total, 400.0 * 400.0 - KAM_PI * 50 * 50, 1e-6);
}

TEST(TrimFaceAlongCurve, RefusesBadInput) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const KAM_Face square = SquareFace();
    KAM_Face holed(Plane(0, 4, 0, 4), 1e-6);
    EXPECT_TRUE(holed.SetOuterLoop(PolygonTrims({{0, 0}, {4, 0}, {4, 4}, {0, 4}})));
    EXPECT_TRUE(holed.AddInnerLoop(CircleTrims({2, 2}, 0.5, true)));
    struct Bad {
        const char* name;
        const KAM_Face* face;
        KAM_NurbsCurve2d_ptr cut;
        KAM_Point2d reference;
    };
    const Bad cases[] = {
        {"cut ending inside the face", &square, Line({-1, 2}, {2, 2}), {3, 3}},
        {"reference outside the box", &square, Line({1, -1}, {1, 5}), {5, 5}},
        {"reference on the cut", &square, Line({1, -1}, {1, 5}), {1, 2}},
        {"reference NaN", &square, Line({1, -1}, {1, 5}), {nan, 2}},
        {"open cut inside, no crossing", &square, Line({1, 1}, {3, 3}), {0.5, 3}},
        {"circle tangent to the outer loop", &square, Circle({2, 1}, 1), {2, 1}},
        {"line tangent to a hole", &holed, Line({-1, 2.5}, {5, 2.5}), {2, 3.5}},
        {"closed cut, reference on it", &square, Circle({2, 2}, 1), {3, 2}},
        {"invalid face", nullptr, Line({1, -1}, {1, 5}), {0.5, 2}},
    };
    const KAM_Face invalid;
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_Face& face = c.face ? *c.face : invalid;
        const int loops = face.LoopCount();
        KAM_ObjectArray<KAM_Face_ptr> out;
        out.Append(KAM_Face_ptr::Adopt(new KAM_Face(square)));
        EXPECT_FALSE(TrimFaceAlongCurve(face, *c.cut, c.reference, out));
        EXPECT_EQ(face.LoopCount(), loops);
    }
}

// Loop arcs on the square's outer loop (trims: bottom, right, top, left, each over [0, 1]).
TEST(FaceCutting, CollectLoopArcFollowsTheReference) {
    const KAM_Face face = SquareFace();
    struct Case {
        int trimA;
        double a;
        int trimB;
        double b;
        int refTrim;
        double ref;
        bool forward;
        double length;
    };
    const double none = double(KAM_LOOP_INDEX_UNSET);
    const Case cases[] = {
        {0, 0.25, 2, 0.5, KAM_LOOP_INDEX_UNSET, none, true, 3 + 4 + 2},
        {0, 0.25, 2, 0.5, 1, 0.5, false, 2 + 4 + 1},
        {0, 0.25, 2, 0.5, 3, 0.5, true, 9},
        {0, 0.25, 2, 0.5, 0, 0.5, false, 7},  // on trim A after parameter A
        {0, 0.25, 2, 0.5, 0, 0.1, true, 9},   // on trim A before it
        {1, 0.2, 1, 0.7, KAM_LOOP_INDEX_UNSET, none, true, 2},
        {1, 0.2, 1, 0.7, 1, 0.5, false, 14},
        {1, 0.7, 1, 0.2, KAM_LOOP_INDEX_UNSET, none, true, 14},
        {3, 0.5, 0, 0.5, KAM_LOOP_INDEX_UNSET, none, true, 4},  // wrapping from the last trim
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trimA << ":" << c.a << " -> " << c.trimB << ":" << c.b << " ref "
                                        << c.refTrim);
        KAM_ObjectArray<KAM_NurbsCurve2d_ptr> curves;
        bool forward = !c.forward;
        ASSERT_TRUE(CollectLoopArc(face, 0, c.trimA, c.a, c.trimB, c.b, curves, true, forward, c.refTrim, c.ref));
        EXPECT_EQ(forward, c.forward);
        double length = 0.0;
        for (int i = 0; i < curves.GetCount(); ++i) {
            const KAM_NurbsCurve2d& k = *curves[i];
            length += Distance(k.PointAtStart(), k.PointAtEnd());  // straight pieces
            if (i > 0) {
                EXPECT_LT(Distance(curves[i - 1]->PointAtEnd(), k.PointAtStart()), 1e-12);
            }
        }
        EXPECT_NEAR(length, c.length, 1e-9);
    }
    KAM_ObjectArray<KAM_NurbsCurve2d_ptr> curves;
    bool forward = false;
    EXPECT_FALSE(CollectLoopArc(face, 0, 4, 0.5, 1, 0.5, curves, true, forward, KAM_LOOP_INDEX_UNSET, none));
    EXPECT_FALSE(CollectLoopArc(face, 1, 0, 0.5, 1, 0.5, curves, true, forward, KAM_LOOP_INDEX_UNSET, none));
    EXPECT_TRUE(curves.IsEmpty());
}

TEST(FaceCutting, NextCrossingAlongCutAndLoop) {
    const KAM_Face face = SquareFace({{1, 2, 1, 2}});
    KAM_LoopIntersectionRegistry_ptr r;
    // y = 1.5 crosses: outer left (0), hole left (1), hole right (2), outer right (3).
    ASSERT_TRUE(BuildLoopIntersections(face, *Line({-1, 1.5}, {5, 1.5}), r));
    ASSERT_EQ(r->EventCount(), 4);
    EXPECT_EQ(NextCrossing(face, *r, 0, true), 1);
    EXPECT_EQ(NextCrossing(face, *r, 3, true), 0);
    EXPECT_EQ(NextCrossing(face, *r, 4, true), KAM_LOOP_INDEX_UNSET);
    EXPECT_EQ(NextCrossing(face, *r, 0, false), 3);
    EXPECT_EQ(NextCrossing(face, *r, 1, false), 2);
    EXPECT_EQ(NextCrossing(face, *r, 2, false), 1);
    EXPECT_EQ(NextCrossing(face, KAM_LoopIntersectionRegistry(2), 0, false), KAM_NO_CROSSINGS);
    // One closed trim: the event behind is reached round the whole trim.
    KAM_Face round(Plane(0, 4, 0, 4), 1e-6);
    KAM_ObjectArray<KAM_FaceTrim_ptr> one;
    one.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(*Circle({2, 2}, 1.5))));
    EXPECT_TRUE(round.SetOuterLoop(one));
    ASSERT_TRUE(BuildLoopIntersections(round, *Line({2, -1}, {2, 5}), r));
    ASSERT_EQ(r->EventCount(), 2);
    EXPECT_EQ(NextCrossing(round, *r, 0, false), 1);
    EXPECT_EQ(NextCrossing(round, *r, 1, false), 0);
}

TEST(FaceCutting, LeftSideAndPolygonFromCurves) {
    const KAM_NurbsCurve2d_ptr ccw = Circle({0, 0}, 1);
    KAM_PolylineCurve2d polygon;
    ASSERT_TRUE(TessellateCurve2d(*ccw, FaceCuttingSettings(), polygon));
    EXPECT_FALSE(LeftSideIsOutside(*ccw, polygon));
    KAM_NurbsCurve2d_ptr cw = Circle({0, 0}, 1);
    ASSERT_TRUE(cw->Reverse());
    EXPECT_TRUE(LeftSideIsOutside(*cw, polygon));

    KAM_ObjectArray<KAM_NurbsCurve2d_ptr> curves;
    EXPECT_FALSE(BuildPolygonFromCurves(curves, FaceCuttingSettings(), polygon, 1e-4));
    curves.Append(Line({0, 0}, {1, 0}));
    curves.Append(Line({1, 0.001}, {1, 1}));  // joined: squared gap 1e-6
    curves.Append(Line({1, 1}, {0, 0}));
    ASSERT_TRUE(BuildPolygonFromCurves(curves, FaceCuttingSettings(), polygon, 1e-4));
    EXPECT_LT(Distance(polygon.Polyline().Points()[0], polygon.Polyline().Points()[polygon.PointCount() - 1]), 1e-12);
    curves[1] = Line({1, 0.1}, {1, 1});  // squared gap 1e-2
    EXPECT_FALSE(BuildPolygonFromCurves(curves, FaceCuttingSettings(), polygon, 1e-4));
}

// The polygon's area on the side of the line a-b where the cross product has the given sign
// (Sutherland-Hodgman clipping by one half-plane, then the shoelace formula).
double ClippedArea(const std::vector<KAM_Point2d>& poly, const KAM_Point2d& a, const KAM_Point2d& b, double sign) {
    auto side = [&](const KAM_Point2d& p) { return sign * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)); };
    std::vector<KAM_Point2d> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const KAM_Point2d& p = poly[i];
        const KAM_Point2d& q = poly[(i + 1) % poly.size()];
        const double sp = side(p), sq = side(q);
        if (sp >= 0) out.push_back(p);
        if ((sp >= 0) != (sq >= 0)) {
            const double t = sp / (sp - sq);
            out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
        }
    }
    double area = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const KAM_Point2d& p = out[i];
        const KAM_Point2d& q = out[(i + 1) % out.size()];
        area += 0.5 * (p.x * q.y - p.y * q.x);
    }
    return std::fabs(area);
}

// Random straight cuts across the square with random square holes, the reference on a random side:
// the kept area equals the clipped area, and the kept face holds exactly the holes wholly on its side.
TEST(TrimFaceAlongCurve, RandomStraightCutsMatchHalfPlaneClipping) {
    std::mt19937 rng(1812);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int checked = 0;
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        // Up to three holes in separate cells of a 2 x 2 grid of the square.
        std::vector<std::vector<double>> holes;
        const int holeCount = trial % 4;
        for (int h = 0; h < holeCount; ++h) {
            const double cx = (h % 2) * 2.0, cy = (h / 2) * 2.0;
            const double x0 = cx + 0.2 + 0.6 * unit(rng);
            const double y0 = cy + 0.2 + 0.6 * unit(rng);
            const double w = 0.3 + 0.6 * unit(rng);
            const double hgt = 0.3 + 0.6 * unit(rng);
            holes.push_back({x0, x0 + w, y0, y0 + hgt});
        }
        const KAM_Face face = SquareFace(holes);
        // The line through two random points, extended well beyond the square.
        const KAM_Point2d p{4 * unit(rng), 4 * unit(rng)};
        const double angle = KAM_PI * unit(rng);
        const KAM_Point2d d{std::cos(angle), std::sin(angle)};
        const KAM_Point2d a{p.x - 8 * d.x, p.y - 8 * d.y}, b{p.x + 8 * d.x, p.y + 8 * d.y};
        KAM_Point2d r{4 * unit(rng), 4 * unit(rng)};
        const double rs = (b.x - a.x) * (r.y - a.y) - (b.y - a.y) * (r.x - a.x);
        // Keep clear of the cut and of the holes' boundaries and corners, where the answer is a
        // matter of tolerance.
        if (std::fabs(rs) / 16 < 1e-3) continue;
        bool nearHole = false;
        for (const std::vector<double>& h : holes) {
            nearHole = nearHole || (r.x > h[0] - 1e-3 && r.x < h[1] + 1e-3 && r.y > h[2] - 1e-3 && r.y < h[3] + 1e-3);
            for (double x : {h[0], h[1]})
                for (double y : {h[2], h[3]}) {
                    const double dist = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / 16;
                    nearHole = nearHole || std::fabs(dist) < 1e-6;
                }
        }
        if (nearHole) continue;
        const double keepSign = rs > 0 ? -1.0 : 1.0;
        double expected = ClippedArea({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, a, b, keepSign);
        int expectedLoops = 1;
        for (const std::vector<double>& h : holes) {
            const std::vector<KAM_Point2d> hp = {{h[0], h[2]}, {h[1], h[2]}, {h[1], h[3]}, {h[0], h[3]}};
            const double clipped = ClippedArea(hp, a, b, keepSign);
            expected -= clipped;
            if (std::fabs(clipped - (h[1] - h[0]) * (h[3] - h[2])) < 1e-12) ++expectedLoops;
        }
        if (expected < 1e-6) continue;  // the cut misses the face or only grazes it
        KAM_ObjectArray<KAM_Face_ptr> out;
        ASSERT_TRUE(TrimFaceAlongCurve(face, *Line(a, b), r, out));
        ASSERT_EQ(out.GetCount(), 1);
        EXPECT_TRUE(out[0]->IsValid());
        EXPECT_EQ(out[0]->LoopCount(), expectedLoops);
        EXPECT_NEAR(FaceArea(*out[0]), expected, 1e-7);
        ++checked;
    }
    EXPECT_GT(checked, 200);
}

}  // namespace
