// Tests of KAM_Curve3dAlignOperator: end continuity 0 to 4 against records and planes, measured in
// arc-length terms, the operator's preparation of the curve, and refused input.
#include "kernel/fitting/curve3d_align_operator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/random_nurbs.h"

namespace {

// maxRun > 1 lets interior knots repeat, so that end spans get short and uneven.
KAM_NurbsCurve3d_ptr RandomCurve(std::mt19937& rng, int degree, int count, bool rational, bool clamped = true,
                                 int maxRun = 1) {
    std::unique_ptr<KAM_NurbsCurveBase> engine =
        kam_test::RandomEngineCurve(rng, degree, count, rational, clamped, maxRun);
    KAM_Array<KAM_Point3d> points;
    KAM_Array<double> weights;
    for (int i = 0; i < count; ++i) {
        double xyz[3];
        EXPECT_TRUE(engine->GetCV(i, xyz));
        points.Append(KAM_Point3d(xyz[0], xyz[1], xyz[2]));
        weights.Append(engine->Weight(i));
    }
    return KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(engine->Knots(), &points, rational ? &weights : nullptr));
}

KAM_Point3d RandomPoint(std::mt19937& rng, double size) {
    std::uniform_real_distribution<double> c(-size, size);
    const double x = c(rng);
    const double y = c(rng);
    const double z = c(rng);
    return KAM_Point3d(x, y, z);
}

double EndParameter(const KAM_Curve3d& curve, int end) {
    return end == 0 ? curve.Domain().Min() : curve.Domain().Max();
}

// The record at unit speed, its tangent turned to follow `direction`: d1 the unit tangent, d2 the
// curvature vector, d3 and d4 its first two derivatives by arc length.
KAM_CurveDerivatives ArcLengthRecord(KAM_CurveDerivatives r, const KAM_Point3d& direction) {
    if (DotProduct3d(r.d1, direction) < 0) r.Reverse();
    r.ToArcLength();
    return r;
}

double Distance(const KAM_Point3d& a, const KAM_Point3d& b) { return (a - b).Length(); }

// Continuity of `result` at `end` with the record: position, unit tangent (angle), curvature vector
// and its derivatives, each as far as `order` reaches. The unit-speed derivatives are compared
// relative to the largest term of their conversion, |d_j| / |d1|^j of the curve's own parameter,
// which a slow end with large higher derivatives makes much larger than the result.
void ExpectMeetsRecord(const KAM_Curve3d& result, int end, const KAM_CurveDerivatives& target, int order) {
    const KAM_CurveDerivatives own = result.DerivativesAt(EndParameter(result, end), 4, 0);
    ASSERT_EQ(own.order, 4);
    EXPECT_LE(Distance(own.point, target.point), 1e-12) << "G0";
    if (order < 1) return;
    const KAM_CurveDerivatives a = ArcLengthRecord(own, target.d1), b = ArcLengthRecord(target, target.d1);
    EXPECT_LE(AngleBetween3d(a.d1, b.d1), 1e-9) << "G1";
    const KAM_Point3d ownDerivatives[4] = {own.d1, own.d2, own.d3, own.d4};
    const KAM_Point3d unitA[4] = {a.d1, a.d2, a.d3, a.d4}, unitB[4] = {b.d1, b.d2, b.d3, b.d4};
    const double speed = own.d1.Length();
    double scale = 1.0;
    for (int k = 2; k <= order; ++k) {
        scale = std::max({scale, unitB[k - 1].Length(), ownDerivatives[k - 1].Length() / std::pow(speed, k)});
        const double tolerance = (k == 2 ? 1e-9 : 1e-7) * scale;
        EXPECT_LE(Distance(unitA[k - 1], unitB[k - 1]), tolerance) << "G" << k;
    }
}

// The mirror image of a record in the plane, run back into the junction: the curve's continuation
// through the plane when it is symmetric there.
KAM_CurveDerivatives MirrorContinuation(const KAM_CurveDerivatives& own, const KAM_Plane& plane) {
    const KAM_Point3d& n = plane.zAxis;
    auto reflect = [&](const KAM_Point3d& v) { return v - 2 * DotProduct3d(v, n) * n; };
    KAM_CurveDerivatives m = own;
    m.point = own.point - 2 * plane.DistanceTo(own.point) * n;
    m.d1 = reflect(own.d1);
    m.d2 = reflect(own.d2);
    m.d3 = reflect(own.d3);
    m.d4 = reflect(own.d4);
    m.Reverse();
    return m;
}

// Unit-speed derivatives 1 .. 4 of the curve at its end against those of its mirror image: per
// order, the angle of the tangents (g[1]) and the distance of the k-th derivatives relative to the
// largest term of their conversion (g[2] .. g[4]).
void MirrorDefects(const KAM_Curve3d& result, int end, const KAM_Plane& plane, double g[5]) {
    const KAM_CurveDerivatives own = result.DerivativesAt(EndParameter(result, end), 4, 0);
    ASSERT_EQ(own.order, 4);
    const KAM_CurveDerivatives a = ArcLengthRecord(own, own.d1);
    const KAM_CurveDerivatives b = ArcLengthRecord(MirrorContinuation(own, plane), own.d1);
    g[0] = std::fabs(plane.DistanceTo(own.point));
    g[1] = AngleBetween3d(a.d1, b.d1);
    const KAM_Point3d ownDerivatives[4] = {own.d1, own.d2, own.d3, own.d4};
    const KAM_Point3d unitA[4] = {a.d1, a.d2, a.d3, a.d4}, unitB[4] = {b.d1, b.d2, b.d3, b.d4};
    const double speed = own.d1.Length();
    double scale = 1.0;
    for (int k = 2; k <= 4; ++k) {
        scale = std::max({scale, unitA[k - 1].Length(), ownDerivatives[k - 1].Length() / std::pow(speed, k)});
        g[k] = Distance(unitA[k - 1], unitB[k - 1]) / scale;
    }
}

// A curve meeting its mirror image in the plane to the order asked: the end lies on it, and the
// curve and the image reflected back through the junction agree by arc length up to that order
// (from order 3 on neither curvature rate nor torsion, which the mirror image would negate).
void ExpectMeetsPlane(const KAM_Curve3d& result, int end, const KAM_Plane& plane, int order) {
    double g[5];
    MirrorDefects(result, end, plane, g);
    EXPECT_LE(g[0], 1e-12) << "on the plane";
    const double tolerance[5] = {0, 1e-9, 1e-9, 1e-7, 1e-7};
    for (int k = 1; k <= order; ++k) EXPECT_LE(g[k], tolerance[k]) << "G" << k << " with the mirror image";
}

bool SameControlPoints(const KAM_NurbsCurve3d& a, const KAM_NurbsCurve3d& b, double tolerance) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i) {
        KAM_Point3d p, q;
        if (!a.GetCV(i, p) || !b.GetCV(i, q) || Distance(p, q) > tolerance * (1 + q.Length())) return false;
        if (a.Engine().Weight(i) != b.Engine().Weight(i)) return false;
    }
    return true;
}

// Every order, blend 0 and 0.5, records and planes, at the start, the end or
// both, with and without length factors, on random rational and polynomial curves of degree up to 6.
TEST(Curve3dAlignOperator, EndsMeetRecordsAndPlanesAtEveryOrder) {
    std::mt19937 rng(61020);
    const char* endNames[3] = {"start", "end", "both"};
    for (int order = 0; order <= 4; ++order)
        for (double blend : {0.0, 0.5})
            for (int plane = 0; plane < 2; ++plane)
                for (int ends = 0; ends < 3; ++ends)
                    for (int factors = 0; factors < 2; ++factors)
                        for (int trial = 0; trial < 12; ++trial) {
                            SCOPED_TRACE(testing::Message()
                                         << "order " << order << " blend " << blend << (plane ? " plane " : " record ")
                                         << endNames[ends] << (factors ? " factors" : "") << " trial " << trial);
                            std::uniform_int_distribution<int> degreeDraw(std::max(3, order), 6);
                            const int degree = degreeDraw(rng);
                            const int least = std::max(degree + 1, ends == 2 ? 2 * order + 2 : order + 1);
                            std::uniform_int_distribution<int> countDraw(least, least + 4);
                            const int count = countDraw(rng);
                            std::bernoulli_distribution rationalDraw(0.5);
                            const bool rational = rationalDraw(rng);
                            KAM_NurbsCurve3d_ptr curve = RandomCurve(rng, degree, count, rational, true, 1 + trial % 3);
                            const KAM_NurbsCurve3d_ptr before = CopyNurbsCurve3d(*curve);
                            KAM_Curve3dAlignOperator op;
                            op.m_curve = curve;
                            op.m_blendFactor = blend;
                            KAM_Plane planes[2];
                            for (int e = 0; e < 2; ++e) {
                                if (ends != 2 && ends != e) continue;
                                op.m_continuity[e] = order;
                                const KAM_Point3d nearEnd =
                                    curve->PointAt(EndParameter(*curve, e), 0) + RandomPoint(rng, 0.3);
                                if (plane) {
                                    ASSERT_TRUE(planes[e].CreateFromNormal(nearEnd, RandomPoint(rng, 1.0)));
                                    op.SetTargetPlane(e, planes[e]);
                                } else {
                                    KAM_NurbsCurve3d_ptr neighbour = RandomCurve(rng, 4, 6, rational);
                                    std::uniform_real_distribution<double> at(0.1, 0.9);
                                    const double fraction = at(rng);
                                    const KAM_Interval d = neighbour->Domain();
                                    op.m_targetDerivatives[e] =
                                        neighbour->DerivativesAt(d.Min() + fraction * d.Length(), 4, 0);
                                    op.m_targetDerivatives[e].point = nearEnd;
                                }
                                if (factors) {
                                    std::uniform_real_distribution<double> f(0.5, 2.0);
                                    for (auto& row : op.m_scaleFactors) {
                                        const double value = f(rng);
                                        row[e] = value;
                                    }
                                }
                            }
                            const KAM_CurveDerivatives targets[2] = {op.m_targetDerivatives[0],
                                                                     op.m_targetDerivatives[1]};
                            ASSERT_TRUE(op.Align());
                            KAM_Curve3d_ptr result = op.ResultCurve();
                            ASSERT_TRUE(result);
                            EXPECT_TRUE(SameControlPoints(*curve, *before, 0.0)) << "the input stays";
                            for (int e = 0; e < 2; ++e) {
                                if (ends != 2 && ends != e) continue;
                                SCOPED_TRACE(e == 0 ? "at the start" : "at the end");
                                if (plane)
                                    ExpectMeetsPlane(*result, e, planes[e], order);
                                else
                                    ExpectMeetsRecord(*result, e, targets[e], order);
                            }
                            if (ends != 2 && count > order + 1) {
                                // The free end keeps its point unless the constrained rows reach it.
                                const int free = 1 - ends;
                                EXPECT_LE(Distance(result->PointAt(EndParameter(*result, free), 0),
                                                   before->PointAt(EndParameter(*before, free), 0)),
                                          1e-12);
                            }
                        }
}

// The curve's own end derivatives, in either sense, are met already: nothing moves, at any order and
// blend factor.
TEST(Curve3dAlignOperator, OwnEndDerivativesLeaveTheControlPoints) {
    std::mt19937 rng(4242);
    for (int order = 0; order <= 4; ++order)
        for (double blend : {0.0, 0.5})
            for (int reversed = 0; reversed < 2; ++reversed)
                for (int trial = 0; trial < 10; ++trial) {
                    SCOPED_TRACE(testing::Message() << "order " << order << " blend " << blend
                                                    << (reversed ? " reversed" : "") << " trial " << trial);
                    std::uniform_int_distribution<int> degreeDraw(std::max(3, order), 6);
                    const int degree = degreeDraw(rng);
                    KAM_NurbsCurve3d_ptr curve =
                        RandomCurve(rng, degree, std::max(degree + 1, 2 * order + 3), trial % 2 == 1);
                    KAM_Curve3dAlignOperator op;
                    op.m_curve = curve;
                    op.m_blendFactor = blend;
                    for (int e = 0; e < 2; ++e) {
                        op.m_continuity[e] = order;
                        op.m_targetDerivatives[e] = curve->DerivativesAt(EndParameter(*curve, e), 4, 0);
                        if (reversed) op.m_targetDerivatives[e].Reverse();
                    }
                    ASSERT_TRUE(op.Align());
                    const KAM_NurbsCurve3d* result = KAM_KindCast<KAM_NurbsCurve3d>(op.ResultCurve());
                    ASSERT_TRUE(result);
                    // Row k is solved from the k-th derivative, whose terms cancel: rounding grows with k.
                    EXPECT_TRUE(SameControlPoints(*result, *curve, order <= 2 ? 1e-11 : 1e-8));
                }
}

// The preparation: orders of records against continuities, pinned ends with a blend factor, the
// degree raise, planes replacing records.
TEST(Curve3dAlignOperator, PreparationFollowsContinuityAndRecords) {
    std::mt19937 rng(7);
    KAM_NurbsCurve3d_ptr curve = RandomCurve(rng, 4, 9, false);
    KAM_NurbsCurve3d_ptr neighbour = RandomCurve(rng, 4, 6, false);
    KAM_CurveDerivatives target =
        neighbour->DerivativesAt(0.5 * (neighbour->Domain().Min() + neighbour->Domain().Max()), 4, 0);
    target.point = curve->PointAt(curve->Domain().Min(), 0) + KAM_Point3d(0.1, 0.2, -0.1);
    struct Case {
        const char* name;
        int continuity;
        int recordOrder;
        int metOrder;
    };
    const Case cases[] = {{"continuity 3, record of order 1", 3, 1, 1},
                          {"continuity 1, record of order 4", 1, 4, 1},
                          {"continuity 2, record of order 2", 2, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Curve3dAlignOperator op;
        op.m_curve = curve;
        op.m_continuity[0] = c.continuity;
        op.m_targetDerivatives[0] = target;
        op.m_targetDerivatives[0].order = c.recordOrder;
        ASSERT_TRUE(op.Align());
        const KAM_NurbsCurve3d* result = KAM_KindCast<KAM_NurbsCurve3d>(op.ResultCurve());
        ASSERT_TRUE(result);
        ExpectMeetsRecord(*result, 0, target, c.metOrder);
        // Rows above the order met stay where they were.
        for (int i = c.metOrder + 1; i < result->Count(); ++i) {
            KAM_Point3d p, q;
            ASSERT_TRUE(result->GetCV(i, p));
            ASSERT_TRUE(curve->GetCV(i, q));
            EXPECT_EQ(p, q) << "control point " << i;
        }
        EXPECT_EQ(op.m_targetDerivatives[0].order, c.recordOrder) << "the operator's record stays";
    }
    for (int pinned = 0; pinned <= 2; ++pinned) {
        SCOPED_TRACE(testing::Message() << "blend 0.5 pins an end with continuity " << pinned << " but no target");
        KAM_Curve3dAlignOperator op;
        op.m_curve = curve;
        op.m_blendFactor = 0.5;
        op.m_continuity[0] = 2;
        op.m_targetDerivatives[0] = target;
        op.m_continuity[1] = pinned;
        ASSERT_TRUE(op.Align());
        ExpectMeetsRecord(*op.ResultCurve(), 0, target, 2);
        ExpectMeetsRecord(*op.ResultCurve(), 1, curve->DerivativesAt(curve->Domain().Max(), 4, 0), pinned);
        EXPECT_EQ(op.m_targetDerivatives[1].order, -1) << "the operator's record stays empty";
        // The interior moved: the spread reached it.
        KAM_Point3d p, q;
        ASSERT_TRUE(KAM_KindCast<KAM_NurbsCurve3d>(op.ResultCurve())->GetCV(4, p));
        ASSERT_TRUE(curve->GetCV(4, q));
        EXPECT_GT(Distance(p, q), 1e-6);
    }
    {
        SCOPED_TRACE("curvature factors scale the tangential part of the new derivative");
        // The tangential part of D2 along the target tangent, after aligning with factor L.
        auto tangential = [&](double L) {
            KAM_Curve3dAlignOperator op;
            op.m_curve = curve;
            op.m_continuity[0] = 2;
            op.m_targetDerivatives[0] = target;
            op.m_scaleFactors[1][0] = L;
            EXPECT_TRUE(op.Align());
            const KAM_CurveDerivatives r = op.ResultCurve()->DerivativesAt(curve->Domain().Min(), 2, 0);
            const double s1 = DotProduct3d(r.d1, target.d1) / target.d1.SquaredLength();
            return DotProduct3d(r.d2 - (s1 * s1) * target.d2, target.d1) / target.d1.SquaredLength();
        };
        const double one = tangential(1.0), two = tangential(2.0), natural = tangential(0.0);
        EXPECT_NEAR(two, 2 * one, 1e-9 * (1 + std::fabs(two)));
        EXPECT_GT(std::fabs(one - natural), 1e-6);
    }
    struct DegreeCase {
        const char* name;
        int continuity;
        int degree;
    };
    const DegreeCase degreeCases[] = {{"G1 at both ends fits a cubic of 4 points", 1, 3},
                                      {"G2 at both ends raises it to degree 5", 2, 5}};
    for (const DegreeCase& c : degreeCases) {
        SCOPED_TRACE(c.name);
        KAM_NurbsCurve3d_ptr cubic = RandomCurve(rng, 3, 4, false);
        KAM_Curve3dAlignOperator op;
        op.m_curve = cubic;
        op.m_adaptDegree = true;
        for (int e = 0; e < 2; ++e) {
            op.m_continuity[e] = c.continuity;
            op.m_targetDerivatives[e] = neighbour->DerivativesAt(neighbour->Domain().Min() + 0.3 + 0.4 * e, 4, 0);
            op.m_targetDerivatives[e].point = cubic->PointAt(EndParameter(*cubic, e), 0);
        }
        ASSERT_TRUE(op.Align());
        const KAM_NurbsCurve3d* result = KAM_KindCast<KAM_NurbsCurve3d>(op.ResultCurve());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->Degree(), c.degree);
        EXPECT_EQ(cubic->Degree(), 3) << "the input keeps its degree";
        for (int e = 0; e < 2; ++e) ExpectMeetsRecord(*result, e, op.m_targetDerivatives[e], c.continuity);
    }
    {
        SCOPED_TRACE("a plane replaces the record");
        KAM_Curve3dAlignOperator op;
        op.m_targetDerivatives[1] = target;
        KAM_Plane plane;
        ASSERT_TRUE(plane.CreateFromNormal(KAM_Point3d(0, 0, 1), KAM_Point3d(0, 1, 1)));
        op.SetTargetPlane(1, plane);
        EXPECT_EQ(op.m_targetDerivatives[1].order, -1);
        ASSERT_TRUE(op.m_targetPlanes[1]);
        EXPECT_EQ(*op.m_targetPlanes[1], plane);
        op.SetTargetPlane(2, plane);
        EXPECT_FALSE(op.m_targetPlanes[0]);
    }
}

// A symmetry plane at the end: the curve meets its mirror image to the order asked, 0 to 4. The
// named curve kept its torsion at order 3 (0.037 along the binormal), so that it met its image only
// at G2; the seeded cases add rational and uneven spans, both ends and blend factors.
TEST(Curve3dAlignOperator, PlaneEndMeetsItsMirrorImageToTheOrderAsked) {
    std::vector<KAM_Point3d> points;
    for (int i = 0; i < 10; ++i) points.push_back(KAM_Point3d(i, 0.5 * std::sin(i), 0.3 * std::cos(1.3 * i)));
    const KAM_NurbsCurve3d_ptr named = Nurbs(4, ClampedKnots(4, 6), points);
    KAM_Plane namedPlane;
    ASSERT_TRUE(namedPlane.CreateFromNormal(KAM_Point3d(0, 0, 0.3), KAM_Point3d(1, 0.3, 0.2)));
    for (int order = 0; order <= 4; ++order) {
        SCOPED_TRACE(testing::Message() << "torsion at the plane, order " << order);
        KAM_Curve3dAlignOperator op;
        op.m_curve = named;
        op.m_continuity[0] = order;
        op.SetTargetPlane(0, namedPlane);
        ASSERT_TRUE(op.Align());
        ExpectMeetsPlane(*op.ResultCurve(), 0, namedPlane, order);
    }
    std::mt19937 rng(52050);
    for (int trial = 0; trial < 300; ++trial) {
        const int order = trial % 5, ends = (trial / 5) % 3;
        const double blend = trial % 7 == 0 ? 0.5 : 0.0;
        std::uniform_int_distribution<int> degreeDraw(std::max(3, order), 6);
        const int degree = degreeDraw(rng);
        const int least = std::max(degree + 1, ends == 2 ? 2 * order + 2 : order + 1);
        std::uniform_int_distribution<int> countDraw(least, least + 5);
        const int count = countDraw(rng);
        const bool rational = trial % 2 == 1;
        SCOPED_TRACE(testing::Message() << "trial " << trial << " order " << order << " degree " << degree << " count "
                                        << count << (rational ? " rational" : "") << " ends " << ends << " blend "
                                        << blend);
        KAM_NurbsCurve3d_ptr curve = RandomCurve(rng, degree, count, rational, true, 1 + trial % 3);
        KAM_Curve3dAlignOperator op;
        op.m_curve = curve;
        op.m_blendFactor = blend;
        KAM_Plane planes[2];
        for (int e = 0; e < 2; ++e) {
            if (ends != 2 && ends != e) continue;
            op.m_continuity[e] = order;
            // Within 80 degrees of the end's tangent, as the symmetry tools attach a plane.
            const KAM_CurveDerivatives r = curve->DerivativesAt(EndParameter(*curve, e), 1, 0);
            KAM_Point3d normal = r.d1;
            normal.Normalize();
            normal += RandomPoint(rng, 0.6);
            ASSERT_TRUE(planes[e].CreateFromNormal(r.point + RandomPoint(rng, 0.2), normal));
            op.SetTargetPlane(e, planes[e]);
        }
        ASSERT_TRUE(op.Align());
        for (int e = 0; e < 2; ++e) {
            if (ends != 2 && ends != e) continue;
            SCOPED_TRACE(e == 0 ? "at the start" : "at the end");
            ExpectMeetsPlane(*op.ResultCurve(), e, planes[e], order);
        }
    }
}

// A plane end asked for less than the other end's order keeps its own order only.
TEST(Curve3dAlignOperator, PlaneEndTakesPartUpToItsContinuity) {
    std::mt19937 rng(99);
    KAM_NurbsCurve3d_ptr curve = RandomCurve(rng, 4, 10, false);
    KAM_NurbsCurve3d_ptr neighbour = RandomCurve(rng, 4, 6, false);
    KAM_Curve3dAlignOperator op;
    op.m_curve = curve;
    KAM_Plane plane;
    ASSERT_TRUE(plane.CreateFromNormal(curve->PointAt(curve->Domain().Min(), 0) + KAM_Point3d(0.1, 0, 0),
                                       KAM_Point3d(1, 0.2, 0)));
    op.SetTargetPlane(0, plane);
    op.m_continuity[0] = 0;
    op.m_continuity[1] = 4;
    op.m_targetDerivatives[1] = neighbour->DerivativesAt(neighbour->Domain().Min() + 0.5, 4, 0);
    ASSERT_TRUE(op.Align());
    const KAM_NurbsCurve3d* result = KAM_KindCast<KAM_NurbsCurve3d>(op.ResultCurve());
    ASSERT_TRUE(result);
    ExpectMeetsPlane(*result, 0, plane, 0);
    ExpectMeetsRecord(*result, 1, op.m_targetDerivatives[1], 4);
    KAM_Point3d p, q;
    ASSERT_TRUE(result->GetCV(1, p));
    ASSERT_TRUE(curve->GetCV(1, q));
    EXPECT_EQ(p, q) << "the tangent row of the plane end stays";
}

TEST(Curve3dAlignOperator, RefusedInputChangesNothing) {
    std::mt19937 rng(13);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    KAM_NurbsCurve3d_ptr neighbour = RandomCurve(rng, 4, 6, false);
    const KAM_CurveDerivatives good = neighbour->DerivativesAt(neighbour->Domain().Min() + 0.5, 4, 0);
    struct Case {
        const char* name;
        int kind;  // 0 NURBS, 1 ellipse, 2 empty, 3 unclamped NURBS
        int continuity;
        double blend;
        KAM_CurveDerivatives target;
    };
    KAM_CurveDerivatives zeroTangent = good;
    zeroTangent.d1 = KAM_Point3d(0, 0, 0);
    KAM_CurveDerivatives nanPoint = good;
    nanPoint.point.y = nan;
    KAM_CurveDerivatives nanCurvature = good;
    nanCurvature.d2.x = nan;
    const Case cases[] = {
        {"not a NURBS curve", 1, 2, 0.0, good},
        {"no curve", 2, 2, 0.0, good},
        {"continuity above 4", 0, 5, 0.0, good},
        {"continuity below -1", 0, -2, 0.0, good},
        {"target with a zero first derivative at order 1", 0, 1, 0.0, zeroTangent},
        {"target with a zero first derivative at order 3", 0, 3, 0.0, zeroTangent},
        {"NaN target point", 0, 0, 0.0, nanPoint},
        {"NaN curvature", 0, 2, 0.0, nanCurvature},
        {"NaN blend factor", 0, 2, nan, good},
        {"blend factor with an unclamped free end", 3, 2, 0.5, good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Curve3d_ptr curve;
        if (c.kind == 0 || c.kind == 3) curve = RandomCurve(rng, 4, 8, false, c.kind == 0);
        if (c.kind == 1)
            curve =
                KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d(KAM_Point3d(0, 0, 0), KAM_Point3d(2, 0, 0),
                                                         KAM_Point3d(0, 1, 0), KAM_Interval(0, 1), KAM_Interval(0, 1)));
        KAM_NurbsCurve3d_ptr before;
        if (const KAM_NurbsCurve3d* n = KAM_KindCast<KAM_NurbsCurve3d>(curve)) before = CopyNurbsCurve3d(*n);
        KAM_Curve3dAlignOperator op;
        op.m_curve = curve;
        op.m_continuity[0] = c.continuity;
        op.m_targetDerivatives[0] = c.target;
        op.m_blendFactor = c.blend;
        op.m_result = neighbour;  // an earlier result does not survive a failed run
        EXPECT_FALSE(op.Align());
        EXPECT_FALSE(op.ResultCurve());
        if (before) {
            const KAM_NurbsCurve3d* n = KAM_KindCast<KAM_NurbsCurve3d>(curve);
            EXPECT_TRUE(SameControlPoints(*n, *before, 0.0));
            EXPECT_TRUE(n->Engine().Knots().Compare(before->Engine().Knots()));
        }
    }
}

// One end's lower step fails while the other end asks for order 4, whose step succeeds: the run
// fails, with no result and the input untouched.
TEST(Curve3dAlignOperator, AFailedLowerStepFailsTheRun) {
    std::mt19937 rng(6205);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    KAM_NurbsCurve3d_ptr neighbour = RandomCurve(rng, 4, 6, false);
    const KAM_CurveDerivatives good = neighbour->DerivativesAt(neighbour->Domain().Min() + 0.5, 4, 0);
    struct Case {
        const char* name;
        int order;  // the failing end's continuity
        bool invalidPlane;
        int spoiled;  // the record's derivative made bad: 1 zero, 2 and 3 NaN
    };
    const Case cases[] = {{"invalid plane at order 0", 0, true, 0},
                          {"zero tangent at order 1", 1, false, 1},
                          {"NaN curvature at order 2", 2, false, 2},
                          {"NaN third derivative at order 3", 3, false, 3}};
    for (const Case& c : cases)
        for (double blend : {0.0, 0.5}) {
            SCOPED_TRACE(testing::Message() << c.name << " blend " << blend);
            KAM_NurbsCurve3d_ptr curve = RandomCurve(rng, 5, 12, false);
            const KAM_NurbsCurve3d_ptr before = CopyNurbsCurve3d(*curve);
            KAM_Curve3dAlignOperator op;
            op.m_curve = curve;
            op.m_blendFactor = blend;
            op.m_continuity[0] = c.order;
            if (c.invalidPlane) {
                KAM_Plane plane;
                plane.zAxis = KAM_Point3d(0, 0, 0);
                op.SetTargetPlane(0, plane);
            } else {
                KAM_CurveDerivatives bad = curve->DerivativesAt(curve->Domain().Min(), 4, 0);
                bad.point = bad.point + KAM_Point3d(0.1, -0.2, 0.05);
                if (c.spoiled == 1) bad.d1 = KAM_Point3d(0, 0, 0);
                if (c.spoiled == 2) bad.d2.y = nan;
                if (c.spoiled == 3) bad.d3.z = nan;
                op.m_targetDerivatives[0] = bad;
            }
            op.m_continuity[1] = 4;
            op.m_targetDerivatives[1] = good;
            op.m_targetDerivatives[1].point = curve->PointAt(curve->Domain().Max(), 0) + KAM_Point3d(0.1, 0.1, 0.1);
            op.m_result = neighbour;
            EXPECT_FALSE(op.Align());
            EXPECT_FALSE(op.ResultCurve());
            EXPECT_TRUE(SameControlPoints(*curve, *before, 0.0)) << "the input stays";
        }
}

// Constrained ends are measured: where too few control points leave no room for both ends' rows,
// the run fails with no result and the input untouched; with AdaptDegree the degree rises and both
// ends are met. Ends that are free, or ask for a continuity with no target and no spread, are not
// measured.
TEST(Curve3dAlignOperator, AnEndThatMissesItsTargetFailsTheRun) {
    std::mt19937 rng(3102);
    KAM_NurbsCurve3d_ptr neighbour = RandomCurve(rng, 4, 6, false);
    KAM_Plane plane;
    plane.origin = KAM_Point3d(0.3, 0, 0);
    plane.xAxis = KAM_Point3d(0, 1, 0);
    plane.yAxis = KAM_Point3d(0, 0, 1);
    plane.zAxis = KAM_Point3d(1, 0, 0);
    plane.d = -0.3;
    struct Case {
        const char* name;
        int degree, count;
        int continuity[2];
        bool record[2];  // a record target; otherwise the plane at end 0 and nothing at end 1
        bool adapt;
        bool succeeds;
        int metOrder[2];  // what the result meets at each end (-1 not checked)
    };
    const Case cases[] = {
        {"3 points, records at order 1 on both ends", 2, 3, {1, 1}, {true, true}, false, false, {-1, -1}},
        {"3 points, both ends at order 1, degree adapted", 2, 3, {1, 1}, {true, true}, true, true, {1, 1}},
        {"3 points, one end at order 1, the other free", 2, 3, {1, -1}, {true, false}, false, true, {1, -1}},
        {"3 points, order 1 and a continuity without a target", 2, 3, {1, 2}, {true, false}, false, true, {1, -1}},
        // A tangent along the normal puts the curvature vector in the plane: order 2 needs no row of its own.
        {"4 points, plane at order 2 beside a record at order 1", 3, 4, {2, 1}, {false, true}, false, true, {2, 1}},
        {"5 points, plane at order 3 beside a record at order 1", 4, 5, {3, 1}, {false, true}, false, false, {-1, -1}},
        {"6 points, plane at order 3 beside a record at order 1", 4, 6, {3, 1}, {false, true}, false, true, {3, 1}},
        {"6 points, records at order 3 on both ends", 5, 6, {3, 3}, {true, true}, false, false, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_NurbsCurve3d_ptr curve = RandomCurve(rng, c.degree, c.count, false);
        const KAM_NurbsCurve3d_ptr before = CopyNurbsCurve3d(*curve);
        KAM_Curve3dAlignOperator op;
        op.m_curve = curve;
        op.m_adaptDegree = c.adapt;
        for (int e = 0; e < 2; ++e) {
            op.m_continuity[e] = c.continuity[e];
            if (c.record[e]) {
                op.m_targetDerivatives[e] = neighbour->DerivativesAt(neighbour->Domain().Min() + 0.2 + 0.5 * e, 4, 0);
                op.m_targetDerivatives[e].point =
                    curve->PointAt(EndParameter(*curve, e), 0) + KAM_Point3d(0.05, -0.1, 0.02 * e);
            } else if (e == 0) {
                op.SetTargetPlane(0, plane);
            }
        }
        op.m_result = neighbour;  // an earlier result does not survive a failed run
        EXPECT_EQ(op.Align(), c.succeeds);
        EXPECT_TRUE(SameControlPoints(*curve, *before, 0.0)) << "the input stays";
        const KAM_NurbsCurve3d* result = KAM_KindCast<KAM_NurbsCurve3d>(op.ResultCurve());
        if (!c.succeeds) {
            EXPECT_FALSE(op.ResultCurve());
            continue;
        }
        ASSERT_TRUE(result);
        for (int e = 0; e < 2; ++e) {
            if (c.metOrder[e] < 0) continue;
            if (c.record[e])
                ExpectMeetsRecord(*result, e, op.m_targetDerivatives[e], c.metOrder[e]);
            else
                ExpectMeetsPlane(*result, e, plane, c.metOrder[e]);
        }
        if (c.adapt) EXPECT_EQ(result->Degree(), 3);
    }
}

}  // namespace
