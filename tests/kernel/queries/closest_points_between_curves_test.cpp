// Tests of the nearest pairs and crossings of two curves against closed forms and dense samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "kernel/base/xform.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/queries/closest_points_between_curves.h"
#include "tests/support/case_runner.h"
#include "tests/support/query_test_util.h"

using namespace query_test;

namespace {

constexpr double U = KAM_UNSET_VALUE;

// A straight cubic from a to b (uneven control spacing, so the speed varies).
KAM_NurbsCurve3d_ptr Line(const KAM_Point3d& a, const KAM_Point3d& b) {
    return MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {a, a + 0.2 * (b - a), a + 0.7 * (b - a), b});
}

// The nearest distance between two curves: the best pair of dense samples, then nested
// golden-section searches in the brackets around it.
double BrutePairDistance(const KAM_Curve3d& a, const KAM_Curve3d& b, int n = 600) {
    const KAM_Interval da = a.Domain(), db = b.Domain();
    std::vector<KAM_Point3d> pa(n + 1), pb(n + 1);
    for (int i = 0; i <= n; ++i) pa[i] = a.PointAt(da.ParameterAt(double(i) / n), 0);
    for (int i = 0; i <= n; ++i) pb[i] = b.PointAt(db.ParameterAt(double(i) / n), 0);
    double best = 1e300;
    int bi = 0, bj = 0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double d = (pa[i] - pb[j]).SquaredLength();
            if (d < best) best = d, bi = i, bj = j;
        }
    const double a0 = da.ParameterAt(std::max(0, bi - 2) / double(n)),
                 a1 = da.ParameterAt(std::min(n, bi + 2) / double(n));
    const double b0 = db.ParameterAt(std::max(0, bj - 2) / double(n)),
                 b1 = db.ParameterAt(std::min(n, bj + 2) / double(n));
    double at = 0;
    return GoldenMinimum(
        [&](double s) {
            const KAM_Point3d p = a.PointAt(s, 0);
            double t = 0;
            return GoldenMinimum([&](double r) { return Dist(p, b.PointAt(r, 0)); }, b0, b1, t);
        },
        a0, a1, at);
}

double Size(const KAM_Curve3d& c) {
    KAM_BoundingBox box;
    EXPECT_TRUE(c.GetBoundingBox(box));
    return std::sqrt((box.m_max - box.m_min).SquaredLength());
}

}  // namespace

TEST(ClosestPointsBetweenCurves, SkewLinesMeetOnTheirCommonPerpendicular) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int trial = 0; trial < 50; ++trial) {
        // Two lines through c1 and c2 with directions e1, e2; the segments reach well past the feet.
        const KAM_Point3d c1(u(rng), u(rng), u(rng)), c2(u(rng), u(rng), u(rng) + 3);
        const KAM_Point3d e1 = KAM_Point3d(u(rng), u(rng), u(rng)).Normalize(),
                          e2 = KAM_Point3d(u(rng), u(rng), u(rng)).Normalize();
        const KAM_Point3d w = c1 - c2;
        const double b = DotProduct3d(e1, e2), d = DotProduct3d(e1, w), e = DotProduct3d(e2, w);
        const double den = 1 - b * b;
        if (den < 0.05) continue;
        const double s = (b * e - d) / den, t = (e - b * d) / den;
        const KAM_Point3d f1 = c1 + s * e1, f2 = c2 + t * e2;
        const KAM_Curve3d_ptr A = Line(f1 - 4.0 * e1, f1 + 3.0 * e1), B = Line(f2 - 2.5 * e2, f2 + 5.0 * e2);
        KAM_Point3d pa, pb;
        double a = U, bb = U;
        const double dist = ClosestPointsBetweenCurves(A, B, &pa, &pb, &a, &bb);
        EXPECT_NEAR(dist, Dist(f1, f2), 1e-9);
        EXPECT_NEAR3D(pa, f1, 1e-6);
        EXPECT_NEAR3D(pb, f2, 1e-6);
        EXPECT_NEAR3D(A->PointAt(a, 0), pa, 1e-12);
    }
}

TEST(ClosestPointsBetweenCurves, GlobalMinimumOnRandomCurves) {
    std::mt19937 rng(8);
    for (int degree = 1; degree <= 5; ++degree) {
        for (int trial = 0; trial < 6; ++trial) {
            SCOPED_TRACE(testing::Message() << "degree " << degree << " trial " << trial);
            const KAM_NurbsCurve3d_ptr A = RandomCurve3d(rng, degree, 6, trial % 2 == 1);
            const KAM_NurbsCurve3d_ptr B = RandomCurve3d(rng, 6 - degree, 5, trial % 3 == 0);
            KAM_Point3d pa, pb;
            double a = U, b = U;
            const double d = ClosestPointsBetweenCurves(KAM_Curve3d_ptr(A), KAM_Curve3d_ptr(B), &pa, &pb, &a, &b);
            const double brute = BrutePairDistance(*A, *B);
            const double size = std::max(Size(*A), Size(*B));
            EXPECT_LE(d, brute + 1e-6 * size);
            EXPECT_NEAR(d, Dist(pa, pb), 1e-12);
            EXPECT_NEAR3D(A->PointAt(a, 0), pa, 1e-12);
            EXPECT_NEAR3D(B->PointAt(b, 0), pb, 1e-12);
        }
    }
}

TEST(ClosestPointsBetweenCurves, ParallelSegmentsAndEnds) {
    // Parallel segments: no joint step; any pair on the overlap is nearest, at distance 1.
    const KAM_Curve3d_ptr A = Line({0, 0, 0}, {4, 0, 0}), B = Line({1, 1, 0}, {6, 1, 0});
    KAM_Point3d pa, pb;
    double a = U, b = U;
    EXPECT_NEAR(ClosestPointsBetweenCurves(A, B, &pa, &pb, &a, &b), 1.0, 1e-9);
    EXPECT_GE(pa.x, 1.0 - 1e-9);
    // The nearest pair at an end of one curve.
    const KAM_Curve3d_ptr C = Line({5, -1, 0}, {5, 1, 0});
    EXPECT_NEAR(ClosestPointsBetweenCurves(A, C, &pa, &pb, &a, &b), 1.0, 1e-9);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(pa, KAM_Point3d(4, 0, 0));

    const KAM_Curve3d_ptr invalid = KAM_Curve3d_ptr::Adopt(new KAM_NurbsCurve3d());
    EXPECT_EQ(ClosestPointsBetweenCurves(A, invalid, &pa, &pb, &a, &b), U);
    EXPECT_FALSE(pa.IsSet());
    EXPECT_EQ(a, U);
    EXPECT_EQ(ClosestPointsBetweenCurves(KAM_Curve3d_ptr(), A, nullptr, nullptr, nullptr, nullptr), U);

    // The refinement with a window that misses its seed takes the smooth span.
    KAM_Interval wa(0.8, 0.9), wb;
    RefineClosestPairOnCurves3d(*A, *C, 0.2, 0.5, wa, wb, &pa, &pb, &a, &b);
    EXPECT_EQ(wa, KAM_Interval(0, 1));
    EXPECT_EQ(wb, KAM_Interval(0, 1));
}

namespace {

// A zigzag in the plane z = 0 over x in [0, 10] whose vertices alternate between y = +1 and -1,
// crossing the x axis `crossings` times.
KAM_NurbsCurve3d_ptr Zigzag(int crossings) {
    std::vector<KAM_Point3d> p;
    std::vector<double> k;
    for (int i = 0; i <= crossings; ++i) {
        p.push_back({0.5 + 9.0 * i / std::max(1, crossings), i % 2 ? -1.0 : 1.0, 0});
        k.push_back(i);
    }
    if (crossings == 0) p.back().y = 0.5, p.push_back({9.5, 1.0, 0}), k.push_back(1);
    return MakeCurve3d(1, k, p);
}

}  // namespace

TEST(IntersectCurves3d, CrossingsOverlapsAndGaps) {
    struct Case {
        const char* name;
        KAM_Curve3d_ptr a, b;
        int crossings;    // pairs at distance 0
        double smallest;  // the smallest distance of all pairs
    };
    const KAM_Curve3d_ptr axis = Line({0, 0, 0}, {10, 0, 0});
    const Case cases[] = {
        {"one crossing", axis, KAM_Curve3d_ptr(Zigzag(1)), 1, 0.0},
        {"two crossings", axis, KAM_Curve3d_ptr(Zigzag(2)), 2, 0.0},
        {"three crossings", axis, KAM_Curve3d_ptr(Zigzag(3)), 3, 0.0},
        {"disjoint", axis, Line({2, 3, 1}, {8, 5, 1}), 0, std::sqrt(10.0)},
        {"overlap along a part", axis, Line({3, 0, 0}, {7, 0, 0}), -1, 0.0},
        {"skew, passing over", axis, Line({5, -3, 2}, {5, 3, 2}), 0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Array<double> distances, as, bs;
        KAM_ObjectArray<KAM_Point3d> pa, pb;
        const int n = IntersectCurves3d(c.a, c.b, distances, &pa, &pb, &as, &bs);
        ASSERT_GE(n, 1);
        ASSERT_EQ(distances.GetCount(), n);
        ASSERT_EQ(pa.GetCount(), n);
        ASSERT_EQ(bs.GetCount(), n);
        int zeros = 0;
        double smallest = 1e300;
        for (int i = 0; i < n; ++i) {
            if (distances[i] < 1e-9) ++zeros;
            smallest = std::min(smallest, distances[i]);
            EXPECT_NEAR(distances[i], Dist(pa[i], pb[i]), 1e-12);
            EXPECT_NEAR3D(c.a->PointAt(as[i], 0), pa[i], 1e-12);
            EXPECT_NEAR3D(c.b->PointAt(bs[i], 0), pb[i], 1e-12);
        }
        if (c.crossings >= 0) {
            EXPECT_EQ(zeros, c.crossings) << "pairs " << n;
        }
        EXPECT_NEAR(smallest, c.smallest, 1e-9);
    }
}

TEST(IntersectCurves3d, BadInputAndThePlaneForm) {
    KAM_Array<double> distances, as;
    distances.Append(3.0);
    const KAM_Curve3d_ptr invalid = KAM_Curve3d_ptr::Adopt(new KAM_NurbsCurve3d());
    EXPECT_EQ(IntersectCurves3d(Line({0, 0, 0}, {1, 0, 0}), invalid, distances, nullptr, nullptr, &as, nullptr), 0);
    EXPECT_EQ(distances.GetCount(), 0);

    // Plane curves: a parabola crossing a line twice.
    const KAM_Curve2d_ptr parabola = MakeCurve2d(2, {0, 0, 1, 1}, {{0, 1}, {1, -1}, {2, 1}});
    const KAM_Curve2d_ptr line = MakeCurve2d(1, {0, 1}, {{-1, 0.5}, {3, 0.5}});
    const int n = IntersectCurves2d(parabola, line, distances, &as);
    int zeros = 0;
    for (int i = 0; i < n; ++i)
        if (distances[i] < 1e-9) {
            ++zeros;
            // y(t) = (1 - t)^2 - 2 t (1 - t) + t^2 = 0.5 at t = (2 +- sqrt 2) / 4
            EXPECT_NEAR(std::fabs(as[i] - 0.5), std::sqrt(2.0) / 4, 1e-9);
        }
    EXPECT_EQ(zeros, 2);
    EXPECT_EQ(IntersectCurves2d(parabola, line, distances, nullptr), n);
}

namespace {

const double kDegree = std::acos(-1.0) / 180.0;

// Cubic Bezier nets for the crossing tests; plane pairs have z = 0.
using Net = std::array<KAM_Point3d, 4>;

// Point, first and second derivative of a cubic Bezier by de Casteljau's construction.
KAM_Point3d BezierAt(const Net& c, double t, KAM_Point3d* d1 = nullptr, KAM_Point3d* d2 = nullptr) {
    const double s = 1.0 - t;
    const KAM_Point3d p01 = s * c[0] + t * c[1], p12 = s * c[1] + t * c[2], p23 = s * c[2] + t * c[3];
    const KAM_Point3d q0 = s * p01 + t * p12, q1 = s * p12 + t * p23;
    if (d1) *d1 = 3.0 * (q1 - q0);
    if (d2) *d2 = 6.0 * (p23 - 2.0 * p12 + p01);
    return s * q0 + t * q1;
}

KAM_Curve3d_ptr Curve3d(const Net& c) { return MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {c[0], c[1], c[2], c[3]}); }
KAM_Curve2d_ptr Curve2d(const Net& c) {
    return MakeCurve2d(3, {0, 0, 0, 1, 1, 1}, {{c[0].x, c[0].y}, {c[1].x, c[1].y}, {c[2].x, c[2].y}, {c[3].x, c[3].y}});
}

struct Piece {
    Net c;
    double t0, t1;
};

void Halve(const Piece& p, Piece& left, Piece& right) {
    const Net& c = p.c;
    const KAM_Point3d p01 = 0.5 * (c[0] + c[1]), p12 = 0.5 * (c[1] + c[2]), p23 = 0.5 * (c[2] + c[3]);
    const KAM_Point3d q0 = 0.5 * (p01 + p12), q1 = 0.5 * (p12 + p23), m = 0.5 * (q0 + q1);
    const double mid = 0.5 * (p.t0 + p.t1);
    left = Piece{{c[0], p01, q0, m}, p.t0, mid};
    right = Piece{{m, q1, p23, c[3]}, mid, p.t1};
}

bool HullBoxesMeet(const Net& a, const Net& b) {
    for (int k = 0; k < 3; ++k) {
        double loA = a[0][k], hiA = loA, loB = b[0][k], hiB = loB;
        for (int i = 1; i < 4; ++i) {
            loA = std::min(loA, a[i][k]), hiA = std::max(hiA, a[i][k]);
            loB = std::min(loB, b[i][k]), hiB = std::max(hiB, b[i][k]);
        }
        if (loA > hiB + 1e-9 || loB > hiA + 1e-9) return false;
    }
    return true;
}

// Bezier subdivision down to pieces of 2^-depth in parameter whose control boxes meet.
void Collide(const Piece& a, const Piece& b, int depth, std::vector<std::array<double, 2>>& seeds) {
    if (!HullBoxesMeet(a.c, b.c)) return;
    if (depth == 0) {
        seeds.push_back({0.5 * (a.t0 + a.t1), 0.5 * (b.t0 + b.t1)});
        return;
    }
    Piece a0, a1, b0, b1;
    Halve(a, a0, a1), Halve(b, b0, b1);
    for (const Piece* pa : {&a0, &a1})
        for (const Piece* pb : {&b0, &b1}) Collide(*pa, *pb, depth - 1, seeds);
}

// The crossings of two cubics inside [0, 1]^2: subdivision seeds polished by Gauss-Newton steps on
// A(a) - B(b), kept when the residual vanishes, one per crossing.
std::vector<std::array<double, 2>> ReferenceCrossings(const Net& A, const Net& B) {
    std::vector<std::array<double, 2>> seeds, out;
    Collide(Piece{A, 0, 1}, Piece{B, 0, 1}, 8, seeds);
    for (std::array<double, 2> s : seeds) {
        double a = s[0], b = s[1];
        bool inside = true;
        for (int i = 0; i < 30 && inside; ++i) {
            KAM_Point3d da, db;
            const KAM_Point3d f = BezierAt(A, a, &da) - BezierAt(B, b, &db);
            // Normal equations of [da, -db] (x, y) = -f.
            const double m11 = DotProduct3d(da, da), m12 = -DotProduct3d(da, db), m22 = DotProduct3d(db, db);
            const double r1 = -DotProduct3d(da, f), r2 = DotProduct3d(db, f);
            const double det = m11 * m22 - m12 * m12;
            if (!(det > 0)) break;
            a += (m22 * r1 - m12 * r2) / det;
            b += (m11 * r2 - m12 * r1) / det;
            inside = a >= -1e-12 && a <= 1 + 1e-12 && b >= -1e-12 && b <= 1 + 1e-12;
        }
        if (!inside || Dist(BezierAt(A, a), BezierAt(B, b)) > 1e-12) continue;
        bool known = false;
        for (const auto& o : out) known = known || (std::fabs(o[0] - a) < 1e-8 && std::fabs(o[1] - b) < 1e-8);
        if (!known) out.push_back({a, b});
    }
    return out;
}

// Rotates the net about x so that its unit direction u turns into v.
void Rotate(Net& net, const KAM_Point3d& x, KAM_Point3d u, KAM_Point3d v) {
    u = u.Normalize(), v = v.Normalize();
    KAM_Point3d k = CrossProduct3d(u, v);
    const double sine = std::sqrt(k.SquaredLength()), cosine = DotProduct3d(u, v);
    if (sine < 1e-14) return;
    k = (1.0 / sine) * k;
    for (KAM_Point3d& p : net) {
        const KAM_Point3d r = p - x;
        p = x + cosine * r + sine * CrossProduct3d(k, r) + (1 - cosine) * DotProduct3d(k, r) * k;
    }
}

struct CrossingPair {
    Net a, b;
    std::vector<std::array<double, 2>> built;  // the crossings made by construction
};

enum class Kind { kThroughPoint, kNearTangent, kCloseDouble };

// A random cubic pair that crosses by construction: B moved to pass through a point of A; the same
// turned so that the crossing angle is 5 to 10 degrees; or B = A + n (t - r1)(t - r2) k, crossing A
// at r1 and r2 a few hundredths apart at 5 to 30 degrees.
bool MakeCrossingPair(std::mt19937& rng, int dim, Kind kind, CrossingPair& pair) {
    std::uniform_real_distribution<double> u(-1.0, 1.0), unit(0.0, 1.0);
    auto randomNet = [&](Net& net) {
        for (int i = 0; i < 4; ++i) {
            const double x = u(rng);
            const double y = u(rng);
            const double z = dim == 3 ? u(rng) : 0.0;
            net[i] = KAM_Point3d(x + 0.8 * i, y, z);
        }
    };
    randomNet(pair.a);
    pair.built.clear();
    if (kind == Kind::kCloseDouble) {
        const double middle = 0.15 + 0.7 * unit(rng);
        const double gap = 0.03 + 0.07 * unit(rng);
        const double angle = (5.0 + 25.0 * unit(rng)) * kDegree;
        const double r1 = middle - 0.5 * gap, r2 = middle + 0.5 * gap;
        KAM_Point3d tangent;
        BezierAt(pair.a, middle, &tangent);
        KAM_Point3d n;
        if (dim == 2) {
            n = KAM_Point3d(-tangent.y, tangent.x, 0);
        } else {
            const double x = u(rng);
            const double y = u(rng);
            const double z = u(rng);
            n = CrossProduct3d(tangent, KAM_Point3d(x, y, z));
        }
        if (n.SquaredLength() < 1e-12 || tangent.SquaredLength() < 1e-12) return false;
        n = n.Normalize();
        const double k = std::sqrt(tangent.SquaredLength()) * std::tan(angle) / gap;
        // (t - r1)(t - r2) in the cubic Bernstein basis.
        const double e[4] = {r1 * r2, r1 * r2 - (r1 + r2) / 3.0, r1 * r2 - 2.0 * (r1 + r2) / 3.0 + 1.0 / 3.0,
                             r1 * r2 - (r1 + r2) + 1.0};
        for (int i = 0; i < 4; ++i) pair.b[i] = pair.a[i] + (k * e[i]) * n;
        pair.built = {{r1, r1}, {r2, r2}};
        return true;
    }
    randomNet(pair.b);
    const double alpha = 0.03 + 0.94 * unit(rng);
    const double beta = 0.03 + 0.94 * unit(rng);
    KAM_Point3d ta, tb;
    const KAM_Point3d x = BezierAt(pair.a, alpha, &ta), shift = x - BezierAt(pair.b, beta, &tb);
    for (KAM_Point3d& p : pair.b) p = p + shift;
    if (ta.SquaredLength() < 1e-12 || tb.SquaredLength() < 1e-12) return false;
    if (kind == Kind::kNearTangent) {
        const double angle = (5.0 + 5.0 * unit(rng)) * kDegree;
        const KAM_Point3d t = ta.Normalize();
        KAM_Point3d side = tb - DotProduct3d(tb, t) * t;
        if (side.SquaredLength() < 1e-12) return false;
        side = side.Normalize();
        Rotate(pair.b, x, tb, std::cos(angle) * t + std::sin(angle) * side);
    }
    pair.built = {{alpha, beta}};
    return true;
}

}  // namespace

// Named rows with their known crossings (a shallow one; two 0.0414 apart): both forms return
// exactly the crossings of the subdivision reference, the known ones among them.
TEST(IntersectCurves2d, ShallowAndCloseCrossingFixtures) {
    struct Row {
        const char* name;
        Net a, b;
        std::vector<double> known;  // parameters a of known crossings
        double tolerance;           // to the digits they are known
    };
    const Row rows[] = {
        {"D: a crossing at about 10 degrees",
         {{{0, 0.9, 0}, {1, 0.6, 0}, {2, -0.7, 0}, {3, 0.9, 0}}},
         {{{0, 0.4, 0}, {1, 0.2, 0}, {2, 0.1, 0}, {3, 0.1, 0}}},
         {0.520090130},
         1e-9},
        {"G: two crossings 0.0414 apart",
         {{{0, -0.9, 0}, {1, -0.3, 0}, {2, 0.3, 0}, {3, -0.6, 0}}},
         {{{0, 0, 0}, {1, -0.5, 0}, {2, -0.1, 0}, {3, 0.3, 0}}},
         {0.5, 0.5414},
         5e-5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::array<double, 2>> reference = ReferenceCrossings(row.a, row.b);
        std::sort(reference.begin(), reference.end());
        for (double k : row.known) {
            bool seen = false;
            for (const auto& r : reference) seen = seen || std::fabs(r[0] - k) <= row.tolerance;
            EXPECT_TRUE(seen) << k;
        }
        KAM_Array<double> distances, as, bs;
        KAM_ObjectArray<KAM_Point3d> pa, pb;
        const int n3 = IntersectCurves3d(Curve3d(row.a), Curve3d(row.b), distances, &pa, &pb, &as, &bs);
        std::vector<std::array<double, 2>> found3;
        for (int i = 0; i < n3; ++i)
            if (distances[i] < 1e-9) found3.push_back({as[i], bs[i]});
        std::sort(found3.begin(), found3.end());
        ASSERT_EQ(found3.size(), reference.size());
        for (size_t i = 0; i < found3.size(); ++i) {
            EXPECT_NEAR(found3[i][0], reference[i][0], 1e-9);
            EXPECT_NEAR(found3[i][1], reference[i][1], 1e-9);
        }
        const int n2 = IntersectCurves2d(Curve2d(row.a), Curve2d(row.b), distances, &as);
        std::vector<double> found2;
        for (int i = 0; i < n2; ++i)
            if (distances[i] < 1e-9) found2.push_back(as[i]);
        std::sort(found2.begin(), found2.end());
        ASSERT_EQ(found2.size(), reference.size());
        for (size_t i = 0; i < found2.size(); ++i) EXPECT_NEAR(found2[i], reference[i][0], 1e-9);
        // The refinement alone, from seeds a hundredth off inside the crossing's own sample window.
        for (const auto& r : reference) {
            KAM_Interval wa(r[0] - 0.015, r[0] + 0.02), wb(r[1] - 0.015, r[1] + 0.02);
            double a = U, b = U;
            KAM_Point2d qa, qb;
            const double d = RefineClosestPairOnCurves2d(*Curve2d(row.a), *Curve2d(row.b), r[0] + 0.01, r[1] + 0.01, wa,
                                                         wb, &qa, &qb, &a, &b);
            EXPECT_LT(d, 1e-12);
            EXPECT_NEAR(a, r[0], 1e-9);
            EXPECT_NEAR(b, r[1], 1e-9);
            EXPECT_NEAR2D(qa, qb, 1e-12);
        }
    }
}

// Thousands of random cubic pairs in the plane and in space that cross by construction (through a
// common point, near-tangent, close double crossings): every crossing the subdivision reference
// finds is returned to 1e-6, and no returned crossing is missing from the reference or doubled.
namespace {

void CheckCrossingPairs(unsigned seed, int trials, const std::vector<Kind>& kinds) {
    std::mt19937 rng(seed);
    int cases = 0, missed = 0, invented = 0, reported = 0;
    for (int dim = 2; dim <= 3; ++dim) {
        for (int trial = 0; trial < trials; ++trial) {
            CrossingPair pair;
            const Kind kind = kinds[trial % kinds.size()];
            if (!MakeCrossingPair(rng, dim, kind, pair)) continue;
            const std::vector<std::array<double, 2>> reference = ReferenceCrossings(pair.a, pair.b);
            // The reference holds every crossing made by construction.
            for (const auto& c : pair.built) {
                bool seen = false;
                for (const auto& r : reference)
                    seen = seen || (std::fabs(r[0] - c[0]) < 1e-9 && std::fabs(r[1] - c[1]) < 1e-9);
                ASSERT_TRUE(seen) << "dim " << dim << " trial " << trial;
            }
            ++cases;
            KAM_Array<double> distances, as, bs;
            std::vector<std::array<double, 3>> found;  // (a, b, distance); b unset in the plane form
            if (dim == 3) {
                KAM_ObjectArray<KAM_Point3d> pa, pb;
                const int n = IntersectCurves3d(Curve3d(pair.a), Curve3d(pair.b), distances, &pa, &pb, &as, &bs);
                for (int i = 0; i < n; ++i)
                    if (distances[i] <= 1e-6) found.push_back({as[i], bs[i], distances[i]});
            } else {
                const int n = IntersectCurves2d(Curve2d(pair.a), Curve2d(pair.b), distances, &as);
                for (int i = 0; i < n; ++i)
                    if (distances[i] <= 1e-6) found.push_back({as[i], U, distances[i]});
            }
            reported += int(found.size());
            auto matches = [](const std::array<double, 3>& f, const std::array<double, 2>& r) {
                return std::fabs(f[0] - r[0]) <= 1e-6 && (f[1] == U || std::fabs(f[1] - r[1]) <= 1e-6);
            };
            for (const auto& r : reference) {
                int hits = 0;
                for (const auto& f : found) hits += matches(f, r) ? 1 : 0;
                if (hits == 0 && ++missed <= 5)
                    ADD_FAILURE() << "missed: dim " << dim << " trial " << trial << " a " << r[0] << " b " << r[1];
                if (hits > 1 && ++invented <= 5)
                    ADD_FAILURE() << "doubled: dim " << dim << " trial " << trial << " a " << r[0];
            }
            // Pairs nearer than 1e-6 but not at rounding level may be local minima of curves that
            // nearly touch; every pair at rounding level is a crossing.
            for (const auto& f : found) {
                if (f[2] > 1e-12) continue;
                bool known = false;
                for (const auto& r : reference) known = known || matches(f, r);
                if (!known && ++invented <= 5)
                    ADD_FAILURE() << "invented: dim " << dim << " trial " << trial << " a " << f[0];
            }
        }
    }
    EXPECT_GT(cases, 9 * trials / 5);
    EXPECT_EQ(missed, 0) << "of " << reported << " reported crossings in " << cases << " pairs";
    EXPECT_EQ(invented, 0);
}

}  // namespace

TEST(IntersectCurves3d, RandomCrossingPairsAgainstSubdivision) {
    CheckCrossingPairs(15, 1000, {Kind::kThroughPoint, Kind::kNearTangent, Kind::kCloseDouble});
}

// Close double crossings alone, 28,800 pairs in the plane and in space (where the sample
// candidates once missed 5): too slow for every run, by hand with --gtest_also_run_disabled_tests.
TEST(IntersectCurves3d, DISABLED_ManyCloseDoubleCrossings) { CheckCrossingPairs(16, 14400, {Kind::kCloseDouble}); }

// Random cubic pairs in space held apart (B lifted by 0.3 to 1): every returned pair is a local
// minimum of the distance by brute force (no neighbour 1e-4 away in parameter is nearer), and the
// nearest of them, like the nearest pair query, is the global minimum of the dense-sample and
// golden-section pair search.
TEST(IntersectCurves3d, LocalClosestPairsOfSeparateCurvesAgainstBruteForce) {
    std::mt19937 rng(27);
    std::uniform_real_distribution<double> u(-1.0, 1.0), lift(0.3, 1.0);
    int wrong = 0;
    for (int trial = 0; trial < 80; ++trial) {
        Net a, b;
        for (int i = 0; i < 4; ++i) {
            const double x = u(rng);
            const double y = u(rng);
            const double z = u(rng);
            a[i] = KAM_Point3d(x + 0.8 * i, y, z);
        }
        const double up = lift(rng);
        for (int i = 0; i < 4; ++i) {
            const double x = u(rng);
            const double y = u(rng);
            const double z = u(rng);
            b[i] = KAM_Point3d(x + 0.8 * i, y, 0.3 * z + up);
        }
        auto distance = [&](double s, double t) {
            return Dist(BezierAt(a, std::clamp(s, 0.0, 1.0)), BezierAt(b, std::clamp(t, 0.0, 1.0)));
        };
        KAM_Array<double> distances, as, bs;
        KAM_ObjectArray<KAM_Point3d> pa, pb;
        const int n = IntersectCurves3d(Curve3d(a), Curve3d(b), distances, &pa, &pb, &as, &bs);
        ASSERT_GE(n, 1);
        double nearest = 1e300;
        for (int i = 0; i < n; ++i) {
            nearest = std::min(nearest, distances[i]);
            const double here = distance(as[i], bs[i]);
            EXPECT_NEAR(here, distances[i], 1e-12);
            bool minimum = true;
            for (int k = 0; k < 8; ++k) {
                const double angle = k * 45.0 * kDegree;
                if (distance(as[i] + 1e-4 * std::cos(angle), bs[i] + 1e-4 * std::sin(angle)) < here - 1e-14)
                    minimum = false;
            }
            if (!minimum && ++wrong <= 5)
                ADD_FAILURE() << "not a local minimum: trial " << trial << " a " << as[i] << " b " << bs[i];
        }
        const double brute = BrutePairDistance(*Curve3d(a), *Curve3d(b));
        EXPECT_NEAR(nearest, brute, 1e-9);
        EXPECT_NEAR(ClosestPointsBetweenCurves(Curve3d(a), Curve3d(b), nullptr, nullptr, nullptr, nullptr), brute,
                    1e-9);
    }
    EXPECT_EQ(wrong, 0);
}

namespace {

// A random curve of the differential run: degree 1 to 5, 1 to 8 spans, some rational, some with
// full-multiplicity (kinked) knots.
KAM_NurbsCurve3d_ptr RandomPairCurve(std::mt19937& rng, double shiftX, bool smooth = false) {
    std::uniform_int_distribution<int> degreeOf(1, 5), spansOf(1, 8), coin(0, 3);
    std::uniform_real_distribution<double> u(-1.0, 1.0), weight(0.4, 2.5);
    const int degree = degreeOf(rng), spans = spansOf(rng);
    const bool kinks = coin(rng) == 0 && !smooth, rational = coin(rng) < 2;
    std::vector<double> k(degree, 0.0);
    for (int i = 1; i < spans; ++i)
        for (int j = 0; j < (kinks && i % 2 == 1 ? degree : 1); ++j) k.push_back(i);
    for (int i = 0; i < degree; ++i) k.push_back(spans);
    const int count = int(k.size()) - degree + 1;
    std::vector<KAM_Point3d> p;
    std::vector<double> w;
    for (int i = 0; i < count; ++i) {
        p.push_back({shiftX + u(rng) + 0.5 * i, u(rng), u(rng)});
        w.push_back(weight(rng));
    }
    return MakeCurve3d(degree, k, p, rational ? &w : nullptr);
}

KAM_NurbsCurve3d_ptr Translated(const KAM_NurbsCurve3d& c, const KAM_Point3d& offset) {
    KAM_NurbsCurve3d_ptr copy;
    copy = new KAM_NurbsCurve3d(c);
    KAM_Xform move;
    move.m[0][3] = offset.x, move.m[1][3] = offset.y, move.m[2][3] = offset.z;
    EXPECT_TRUE(copy->Transform(move));
    return copy;
}

}  // namespace

TEST(ClosestPointsBetweenCurves3dTessellated, MissingOrInvalidCurvesGiveTheUnsetValue) {
    const KAM_Curve3d_ptr A = Line({0, 0, 0}, {4, 0, 0});
    const KAM_Curve3d_ptr invalid = KAM_Curve3d_ptr::Adopt(new KAM_NurbsCurve3d());
    const KAM_Curve3d_ptr none;
    const KAM_Curve3d_ptr cases[][2] = {{A, invalid}, {invalid, A}, {none, A}, {A, none}, {invalid, invalid}};
    for (const auto& c : cases) EXPECT_EQ(ClosestPointsBetweenCurves3dTessellated(c[0], c[1]), U);
}

TEST(ClosestPointsBetweenCurves3dTessellated, ClosedForms) {
    // Skew lines: the common perpendicular; a line's end against a segment; a rational quarter circle
    // of radius 2 around the z axis against the axis (every point at distance 2) and against a
    // point-like short segment at its centre lifted by 1 (sqrt(5)).
    const double r = std::sqrt(0.5);
    const std::vector<double> w = {1, r, 1};
    const KAM_Curve3d_ptr arc = MakeCurve3d(2, {0, 0, 1, 1}, {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, &w);
    struct Case {
        KAM_Curve3d_ptr a, b;
        double distance;
    } cases[] = {
        {Line({-1, 0, 0}, {1, 0, 0}), Line({0, -1, 1}, {0, 1, 1}), 1.0},
        {Line({0, 0, 0}, {4, 0, 0}), Line({5, -1, 0}, {5, 1, 0}), 1.0},
        {arc, Line({0, 0, -3}, {0, 0, 3}), 2.0},
        {arc, Line({0, 0, 1}, {1e-3, 0, 1}), std::sqrt(5.0 - 2 * 2e-3 + 1e-6)},
        {Line({0, 0, 0}, {1, 1, 1}), Line({1, 0, 0}, {0, 1, 1}), 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ClosestPointsBetweenCurves3dTessellated(c.a, c.b), c.distance, 1e-9);
        EXPECT_NEAR(ClosestPointsBetweenCurves3dTessellated(c.b, c.a), c.distance, 1e-9);
    }
}

namespace {

// The nearest distance along the valley of the distance function: for each parameter s of A the
// nearest point of B (its nearest sample polished by a golden section), then a golden section in s
// around the best sample. Follows curves that run side by side, where the pair search in a box of
// samples misses the minimum.
double ValleyPairDistance(const KAM_Curve3d& a, const KAM_Curve3d& b, int n) {
    const KAM_Interval da = a.Domain(), db = b.Domain();
    std::vector<KAM_Point3d> pb(n + 1);
    for (int j = 0; j <= n; ++j) pb[j] = b.PointAt(db.ParameterAt(double(j) / n), 0);
    auto nearestOnB = [&](double s) {
        const KAM_Point3d p = a.PointAt(s, 0);
        int bj = 0;
        double best = 1e300;
        for (int j = 0; j <= n; ++j) {
            const double d = (p - pb[j]).SquaredLength();
            if (d < best) best = d, bj = j;
        }
        double t = 0;
        return GoldenMinimum([&](double r) { return Dist(p, b.PointAt(r, 0)); },
                             db.ParameterAt(std::max(0, bj - 2) / double(n)),
                             db.ParameterAt(std::min(n, bj + 2) / double(n)), t);
    };
    int bi = 0;
    double best = 1e300;
    for (int i = 0; i <= n; ++i) {
        const double d = nearestOnB(da.ParameterAt(double(i) / n));
        if (d < best) best = d, bi = i;
    }
    double at = 0;
    return std::min(best, GoldenMinimum(nearestOnB, da.ParameterAt(std::max(0, bi - 2) / double(n)),
                                        da.ParameterAt(std::min(n, bi + 2) / double(n)), at));
}

// Seeded random pairs against two dense-sample references: separate curves, curves crossing at a
// random pair of parameters, near-parallel copies a hair apart (a long narrow valley), rational and
// kinked curves of several spans. The answer must never be worse than the references (which may
// miss a minimum near a kink, so a nearer answer is no fault).
void CheckRandomPairs(unsigned seed, int trials) {
    // The pairs are drawn in order from the seed, then each is measured on worker threads.
    struct Pair {
        int kind;
        KAM_NurbsCurve3d_ptr A, B;
        double shift = 0.0;  // kind 2: the copy's offset
    };
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0), u(-1.0, 1.0);
    std::vector<Pair> pairs;
    for (int trial = 0; trial < trials; ++trial) {
        const int kind = trial % 4;
        const KAM_NurbsCurve3d_ptr A = RandomPairCurve(rng, 0.0, kind == 2);
        KAM_NurbsCurve3d_ptr B = RandomPairCurve(rng, kind == 0 ? 1.5 : 0.0);
        double shift = 0.0;
        if (kind == 1) {
            // B moved so that B(t) lands on A(s): a crossing at distance 0.
            const KAM_Point3d pa = A->PointAt(A->Domain().ParameterAt(unit(rng)), 0);
            const KAM_Point3d pb = B->PointAt(B->Domain().ParameterAt(unit(rng)), 0);
            B = Translated(*B, pa - pb);
        } else if (kind == 2) {
            // A copy a hair away, nearly tangent everywhere. The floor of that valley is too flat for
            // the references to pin its minimum down (they miss it both ways by up to a fifth of the
            // offset): the answer must be at least as near as the pairs (s, s).
            const KAM_Point3d offset = 1e-3 * KAM_Point3d(u(rng), u(rng), u(rng));
            B = Translated(*A, offset);
            shift = std::sqrt(offset.SquaredLength());
        }
        pairs.push_back({kind, A, B, shift});
    }
    std::atomic<int> bad{0};
    kam_test::ForEachCase(trials, [&](int trial) {
        const Pair& pair = pairs[size_t(trial)];
        const KAM_NurbsCurve3d_ptr &A = pair.A, &B = pair.B;
        const int kind = pair.kind;
        const double d = ClosestPointsBetweenCurves3dTessellated(KAM_Curve3d_ptr(A), KAM_Curve3d_ptr(B));
        if (kind == 2) {
            if (!(d <= pair.shift * (1 + 1e-9)) || !(d >= 0)) {
                if (++bad <= 5) ADD_FAILURE() << "trial " << trial << " copy: " << d << " against " << pair.shift;
            }
            return;
        }
        const double ref = std::min(BrutePairDistance(*A, *B, 200), ValleyPairDistance(*A, *B, 200));
        const double tol = 1e-7 * std::max({Size(*A), Size(*B), 1.0});
        if (!(d <= ref + tol) || !(d >= 0) || (kind == 1 && !(d <= 1e-9))) {
            if (++bad <= 5) ADD_FAILURE() << "trial " << trial << " kind " << kind << ": " << d << " against " << ref;
        }
    });
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace

// All 300 pairs of seed 45 with KAM_TEST_LONG=1; otherwise its first 100, 25 of each kind (drawn
// in order, so the same pairs).
TEST(ClosestPointsBetweenCurves3dTessellated, RandomPairsAgainstDenseSampling) {
    CheckRandomPairs(45, kam_test::LongRun() ? 300 : 100);
}
// The same over thousands of pairs; too slow for every run under the sanitizers.
TEST(ClosestPointsBetweenCurves3dTessellated, DISABLED_ManyRandomPairsAgainstDenseSampling) {
    CheckRandomPairs(46, 4000);
}

namespace {

// Dense samples of a curve at n + 1 equally spaced parameters.
struct DenseCurve {
    std::vector<double> t;
    std::vector<KAM_Point3d> p;
};
DenseCurve DenseOf(const KAM_Curve3d& c, int n) {
    DenseCurve s;
    const KAM_Interval d = c.Domain();
    for (int i = 0; i <= n; ++i) s.t.push_back(d.ParameterAt(double(i) / n)), s.p.push_back(c.PointAt(s.t.back(), 0));
    return s;
}

// The distance from p to its foot on c: the nearest dense sample, then Newton steps on (C - p) . C'
// kept inside the bracket of the neighbouring samples by bisection; the nearest point seen.
double FootDistance(const KAM_Curve3d& c, const DenseCurve& s, const KAM_Point3d& p) {
    const int n = int(s.t.size()) - 1;
    int j = 0;
    double best = 1e300;
    for (int i = 0; i <= n; ++i) {
        const double d = (s.p[i] - p).SquaredLength();
        if (d < best) best = d, j = i;
    }
    best = std::sqrt(best);
    double lo = s.t[std::max(0, j - 1)], hi = s.t[std::min(n, j + 1)], x = s.t[j];
    for (int k = 0; k < 40; ++k) {
        KAM_Point3d C, C1, C2;
        if (!c.Ev2Der(x, C, C1, C2, 0)) break;
        const KAM_Point3d d = C - p;
        best = std::min(best, std::sqrt(d.SquaredLength()));
        const double f = DotProduct3d(d, C1), df = DotProduct3d(C1, C1) + DotProduct3d(d, C2);
        if (f < 0)
            lo = x;
        else if (f > 0)
            hi = x;
        else
            break;
        double next = df > 0 ? x - f / df : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (std::fabs(next - x) <= 1e-15 * (1 + std::fabs(x))) break;
        x = next;
    }
    // The bracket's ends are curve points too (a foot held by a domain end).
    return std::min({best, Dist(c.PointAt(lo, 0), p), Dist(c.PointAt(hi, 0), p)});
}

// The nearest distance of a to b along the profile of feet: the foot distance of each dense sample
// of a, then the lowest few local minima of that profile refined by golden sections between their
// neighbours. Independent of the answer's valley search (no pair Hessian, no bounds).
double ProfileDistance(const KAM_Curve3d& a, const DenseCurve& sa, const KAM_Curve3d& b, const DenseCurve& sb) {
    const int n = int(sa.t.size()) - 1;
    std::vector<double> g(n + 1);
    for (int i = 0; i <= n; ++i) g[i] = FootDistance(b, sb, sa.p[i]);
    std::vector<std::pair<double, int>> minima;
    for (int i = 0; i <= n; ++i)
        if ((i == 0 || g[i] <= g[i - 1]) && (i == n || g[i] <= g[i + 1])) minima.push_back({g[i], i});
    std::sort(minima.begin(), minima.end());
    if (minima.size() > 4) minima.resize(4);
    double best = minima.front().first;
    // Golden sections down to a millionth of the sample step: the distance is then within far less
    // than the check's slack of the profile's minimum.
    const double r = 0.5 * (std::sqrt(5.0) - 1.0);
    auto f = [&](double s) { return FootDistance(b, sb, a.PointAt(s, 0)); };
    for (const auto& m : minima) {
        double lo = sa.t[std::max(0, m.second - 1)], hi = sa.t[std::min(n, m.second + 1)];
        const double stop = 1e-6 * (hi - lo);
        double x1 = hi - r * (hi - lo), x2 = lo + r * (hi - lo), f1 = f(x1), f2 = f(x2);
        while (hi - lo > stop) {
            if (f1 < f2)
                hi = x2, x2 = x1, f2 = f1, x1 = hi - r * (hi - lo), f1 = f(x1);
            else
                lo = x1, x1 = x2, f1 = f2, x2 = lo + r * (hi - lo), f2 = f(x2);
        }
        best = std::min({best, f1, f2});
    }
    return best;
}

double UnionDiagonal(const KAM_Curve3d& a, const KAM_Curve3d& b) {
    KAM_BoundingBox ba, bb;
    EXPECT_TRUE(a.GetBoundingBox(ba));
    EXPECT_TRUE(b.GetBoundingBox(bb));
    const KAM_Point3d lo(std::min(ba.m_min.x, bb.m_min.x), std::min(ba.m_min.y, bb.m_min.y),
                         std::min(ba.m_min.z, bb.m_min.z));
    const KAM_Point3d hi(std::max(ba.m_max.x, bb.m_max.x), std::max(ba.m_max.y, bb.m_max.y),
                         std::max(ba.m_max.z, bb.m_max.z));
    return Dist(lo, hi);
}

// The seeded fixture of the nearest-pair check: separate curves, curves crossing, copies a hair
// (1e-3) away, such copies turned by a small angle, copies 0.3 away, and curves tangled together.
enum class PairKind { kApart, kCrossing, kHairCopy, kTurnedCopy, kNearCopy, kTangled, kCount };
const char* const kPairKindNames[] = {"apart", "crossing", "hair copy", "turned copy", "near copy", "tangled"};

struct NearestPairCase {
    KAM_NurbsCurve3d_ptr a, b;
    PairKind kind;
};

NearestPairCase MakeNearestPairCase(std::mt19937& rng, PairKind kind) {
    std::uniform_real_distribution<double> unit(0.0, 1.0), u(-1.0, 1.0);
    const bool copy = kind == PairKind::kHairCopy || kind == PairKind::kTurnedCopy || kind == PairKind::kNearCopy;
    NearestPairCase c{RandomPairCurve(rng, 0.0, copy), RandomPairCurve(rng, kind == PairKind::kApart ? 1.5 : 0.0),
                      kind};
    if (kind == PairKind::kCrossing) {
        const KAM_Point3d pa = c.a->PointAt(c.a->Domain().ParameterAt(unit(rng)), 0);
        const KAM_Point3d pb = c.b->PointAt(c.b->Domain().ParameterAt(unit(rng)), 0);
        c.b = Translated(*c.b, pa - pb);
    } else if (copy) {
        const double offset = kind == PairKind::kNearCopy ? 0.3 : 1e-3;
        c.b = Translated(*c.a, offset * KAM_Point3d{u(rng), u(rng), u(rng)});
        if (kind == PairKind::kTurnedCopy) {
            KAM_Xform turn;
            const KAM_Point3d axis = KAM_Point3d{u(rng), u(rng), u(rng)}.Normalize();
            turn.Rotation(c.a->PointAt(c.a->Domain().Mid(), 0), axis, 1e-3 * u(rng));
            EXPECT_TRUE(c.b->Transform(turn));
        }
    }
    return c;
}

struct NearestPairOutcome {
    double reference = 0, slack = 0, distance = 0, tessellated = 0, pointError = 0;
};

// One case: the reference, the answer, its points against its distance, and every third case the
// tessellated form too.
NearestPairOutcome MeasureNearestPair(const NearestPairCase& c, bool tessellated) {
    NearestPairOutcome o;
    const DenseCurve sa = DenseOf(*c.a, 120), sb = DenseOf(*c.b, 120);
    o.reference = std::min(ProfileDistance(*c.a, sa, *c.b, sb), ProfileDistance(*c.b, sb, *c.a, sa));
    o.slack = 1e-9 * UnionDiagonal(*c.a, *c.b);
    KAM_Point3d pa, pb;
    double a = U, b = U;
    o.distance = ClosestPointsBetweenCurves(KAM_Curve3d_ptr(c.a), KAM_Curve3d_ptr(c.b), &pa, &pb, &a, &b);
    if (KAM_IsSet(o.distance))
        o.pointError = std::max(std::fabs(Dist(c.a->PointAt(a, 0), c.b->PointAt(b, 0)) - o.distance),
                                std::fabs(Dist(pa, pb) - o.distance));
    o.tessellated =
        tessellated ? ClosestPointsBetweenCurves3dTessellated(KAM_Curve3d_ptr(c.a), KAM_Curve3d_ptr(c.b)) : o.distance;
    return o;
}

// No pair of curve points nearer than the answer on seeded pairs of every kind: the answer is never
// above the reference by more than a billionth of the curves' box, and its points lie at its
// distance. The cases run on worker threads (each curve pair is its own).
void CheckNearestPairs(unsigned seed, int count) {
    const int kCases = count;
    std::mt19937 rng(seed);
    std::vector<NearestPairCase> cases;
    for (int k = 0; k < kCases; ++k) cases.push_back(MakeNearestPairCase(rng, PairKind(k % int(PairKind::kCount))));
    std::vector<NearestPairOutcome> outcomes(cases.size());
    kam_test::ForEachCase(int(cases.size()),
                          [&](int k) { outcomes[size_t(k)] = MeasureNearestPair(cases[size_t(k)], k % 3 == 0); });
    int missed = 0, missedTessellated = 0, worst = -1;
    double worstShare = 0.0;
    for (size_t k = 0; k < cases.size(); ++k) {
        const NearestPairOutcome& o = outcomes[k];
        const char* kind = kPairKindNames[int(cases[k].kind)];
        ASSERT_TRUE(KAM_IsSet(o.distance)) << k;
        EXPECT_LE(o.pointError, 1e-12) << k;
        if (!(o.distance <= o.reference + o.slack)) {
            const double share = (o.distance - o.reference) / std::max(o.reference, 1e-300);
            if (share > worstShare) worstShare = share, worst = int(k);
            if (++missed <= 5)
                ADD_FAILURE() << "case " << k << " (" << kind << "): " << o.distance << " against " << o.reference;
        }
        if (!(o.tessellated <= o.reference + o.slack) && ++missedTessellated <= 5)
            ADD_FAILURE() << "tessellated case " << k << " (" << kind << "): " << o.tessellated << " against "
                          << o.reference;
    }
    testing::Test::RecordProperty("missed", missed);
    testing::Test::RecordProperty("worst_case", worst);
    testing::Test::RecordProperty("worst_share", std::to_string(worstShare));
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(missedTessellated, 0);
}

}  // namespace

// All 300 pairs of seed 68 with KAM_TEST_LONG=1; otherwise its first 96, sixteen of each kind (the
// pairs are drawn in order, so these are the same pairs).
TEST(ClosestPointsBetweenCurves, NoPairNearerThanTheAnswerOnSeededPairs) {
    CheckNearestPairs(68, kam_test::LongRun() ? 300 : 96);
}
// Thousands of such pairs (the same seed, so its first cases are those above); too slow for every
// run under the sanitizers.
TEST(ClosestPointsBetweenCurves, DISABLED_NoPairNearerThanTheAnswerOnThousandsOfSeededPairs) {
    CheckNearestPairs(68, 2400);
}

namespace {

// A full circle of radius r about c in the plane z = c.z, as four rational quadratic spans.
KAM_NurbsCurve3d_ptr Circle(const KAM_Point3d& c, double r) {
    const double s = std::sqrt(0.5);
    const double corner[9][3] = {{1, 0, 1},   {1, 1, s},  {0, 1, 1},  {-1, 1, s}, {-1, 0, 1},
                                 {-1, -1, s}, {0, -1, 1}, {1, -1, s}, {1, 0, 1}};
    std::vector<KAM_Point3d> points;
    std::vector<double> weights;
    for (const auto& k : corner) points.push_back(c + KAM_Point3d(r * k[0], r * k[1], 0)), weights.push_back(k[2]);
    return MakeCurve3d(2, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, points, &weights);
}

}  // namespace

// Two circles one inside the other, their centres a little apart: a long valley of the distance
// around the whole circle whose floor is lowest where the gap is narrowest, r2 - r1 - |c| (a search
// that stops on the valley's flat floor answers up to the widest gap). As rational quadratics, and
// as exact circles, which have no Bezier pieces for the search to bound.
TEST(ClosestPointsBetweenCurves, EccentricCirclesMeetAtTheirNarrowestGap) {
    const double pi = std::acos(-1.0);
    struct Case {
        double gap, shift, angle;
    } cases[] = {{1e-3, 3e-4, 0.3}, {1e-3, 3e-4, 2.0}, {1e-3, 1e-5, 4.0}, {1e-4, 5e-5, 5.5}, {0.2, 0.05, 1.0}};
    // Each case in both orders and both forms on a worker thread, with curves of its own.
    kam_test::ForEachCase(4 * int(std::size(cases)), [&](int job) {
        const Case& k = cases[job / 4];
        const int swap = job % 2;
        const bool exact = (job / 2) % 2 == 1;
        const KAM_Point3d c(k.shift * std::cos(k.angle), k.shift * std::sin(k.angle), 0);
        auto exactCircle = [&](const KAM_Point3d& centre, double r) {
            return KAM_Curve3d_ptr::Adopt(
                new KAM_Ellipse3d(centre, {r, 0, 0}, {0, r, 0}, KAM_Interval(0, 2 * pi), KAM_Interval(0, 2 * pi)));
        };
        const KAM_Curve3d_ptr inner = exact ? exactCircle({0, 0, 0}, 1.0) : KAM_Curve3d_ptr(Circle({0, 0, 0}, 1.0)),
                              outer = exact ? exactCircle(c, 1.0 + k.gap + k.shift)
                                            : KAM_Curve3d_ptr(Circle(c, 1.0 + k.gap + k.shift));
        KAM_Point3d pa, pb;
        const double d =
            ClosestPointsBetweenCurves(swap ? outer : inner, swap ? inner : outer, &pa, &pb, nullptr, nullptr);
        EXPECT_NEAR(d, k.gap, 1e-10) << k.gap << " " << k.angle << " swap " << swap << " exact " << exact;
        // The narrowest gap lies opposite the outer circle's centre's shift.
        const KAM_Point3d on = swap ? pb : pa;
        EXPECT_NEAR(std::atan2(-on.y, -on.x), std::remainder(k.angle, 2 * pi), 1e-3) << k.gap << " " << k.angle;
        EXPECT_NEAR(ClosestPointsBetweenCurves3dTessellated(swap ? outer : inner, swap ? inner : outer), k.gap, 1e-10)
            << k.gap << " " << k.angle << " swap " << swap << " exact " << exact;
    });
}

// A rational quadratic and a copy of it turned a little, 1.1e-4 apart at their nearest. Where B's
// piece starts at its knot 7, the floor of the valley falls twice across A's piece below 7: to
// 1.13851e-4 where B's piece end holds the foot, and to 1.13816e-4 where the foot is free. A walk
// along the floor from the chords' nearest pair alone stops in the first.
TEST(ClosestPointsBetweenCurves, TurnedCopyWithTwoFloorsInOnePiecePair) {
    const std::vector<double> knots = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8};
    const std::vector<double> weights = {
        1.5801573664878972,  1.0479064615058578, 1.2197649633242835, 2.2409449842881428, 1.2594701653854121,
        0.71696649124437983, 0.4467232921991548, 2.4864188164558949, 1.2951865313268667, 1.299523708717248};
    const std::vector<KAM_Point3d> pointsA = {{0.7161833686529866, -0.28146565366811627, -0.79008939914947474},
                                              {0.034199252744024466, 0.49347489557329566, 0.11624426649173224},
                                              {1.7551456506058716, 0.54634585158689841, 0.52353319310002622},
                                              {0.92472735544955986, -0.9617708337266887, 0.39341732111876793},
                                              {1.3424253999659106, -0.39570772528182735, 0.072671638255595639},
                                              {3.2538564437888251, 0.8136934985820643, -0.2931511971920403},
                                              {3.2829261092683115, -0.21964465507671782, 0.87754857407917419},
                                              {2.535456007754592, -0.35341809788685902, -0.18529609310734077},
                                              {3.5958448509512455, 0.36253854837218658, -0.94511580788740812},
                                              {3.7179181845010247, -0.11843079582626859, -0.96118127035836876}};
    const std::vector<KAM_Point3d> pointsB = {{0.71528425135074092, -0.28222115288010302, -0.78871060320336051},
                                              {0.033560464784438117, 0.49264838072424577, 0.11787959496051663},
                                              {1.7546384304017903, 0.54558830666282521, 0.52460322661873637},
                                              {0.92425230102803924, -0.96256437317296573, 0.3946994466860394},
                                              {1.3418164051680781, -0.39646735956890844, 0.073839224264033013},
                                              {3.2530665592589845, 0.81304393903594163, -0.2925643367763589},
                                              {3.2825736366481322, -0.2203406606525006, 0.87808349294153432},
                                              {2.5347597843762317, -0.35410781442070327, -0.18452013219252131},
                                              {3.5948624210357369, 0.36193267939630464, -0.94466013773673618},
                                              {3.7169543767027191, -0.11902993229286725, -0.96078553464955885}};
    const KAM_NurbsCurve3d_ptr a = MakeCurve3d(2, knots, pointsA, &weights),
                               b = MakeCurve3d(2, knots, pointsB, &weights);
    const DenseCurve sa = DenseOf(*a, 400), sb = DenseOf(*b, 400);
    const double reference = std::min(ProfileDistance(*a, sa, *b, sb), ProfileDistance(*b, sb, *a, sa));
    ASSERT_LT(reference, 1.1382e-4);
    const double slack = 1e-9 * UnionDiagonal(*a, *b);
    for (int swap = 0; swap < 2; ++swap) {
        const KAM_Curve3d_ptr first(swap ? b : a), second(swap ? a : b);
        double ta = U, tb = U;
        const double d = ClosestPointsBetweenCurves(first, second, nullptr, nullptr, &ta, &tb);
        EXPECT_LE(d, reference + slack) << swap;
        EXPECT_NEAR(Dist(first->PointAt(ta, 0), second->PointAt(tb, 0)), d, 1e-15) << swap;
        EXPECT_LE(ClosestPointsBetweenCurves3dTessellated(first, second), reference + slack) << swap;
    }
}
