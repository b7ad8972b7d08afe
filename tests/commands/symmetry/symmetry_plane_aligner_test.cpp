// Tests of KAM_SymmetryPlaneAligner: symmetrised curves and surfaces against their own mirror image,
// ends and edges aligned to the plane against theirs, and the elements passed through.
#include "commands/symmetry/symmetry_plane_aligner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/vertex3d.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/random_nurbs.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

KAM_Point3d Mirror(const KAM_Plane& plane, const KAM_Point3d& p) {
    return p - (2.0 * (DotProduct3d(p - plane.origin, plane.zAxis))) * plane.zAxis;
}
KAM_Point3d MirrorVector(const KAM_Plane& plane, const KAM_Point3d& v) {
    return v - (2.0 * DotProduct3d(v, plane.zAxis)) * plane.zAxis;
}
double Height(const KAM_Plane& plane, const KAM_Point3d& p) { return DotProduct3d(p - plane.origin, plane.zAxis); }
double Distance(const KAM_Point3d& a, const KAM_Point3d& b) { return (a - b).Length(); }

KAM_Plane TiltedPlane(std::mt19937& rng) {
    std::uniform_real_distribution<double> c(-1, 1);
    KAM_Plane plane;
    const KAM_Point3d origin(c(rng), c(rng), c(rng));
    KAM_Point3d normal(c(rng), c(rng), c(rng) + 2.0);
    normal.Normalize();
    EXPECT_TRUE(plane.CreateFromNormal(origin, normal));
    return plane;
}

// Heights strictly increasing from below the plane to above it, every pair straddling the middle.
std::vector<double> RisingHeights(std::mt19937& rng, int n) {
    std::uniform_real_distribution<double> jitter(-0.1, 0.1);
    std::vector<double> s;
    for (int i = 0; i < n; ++i) s.push_back(-1.3 + 3.0 * i / (n - 1) + jitter(rng) / n + 0.2);
    return s;
}

KAM_Point3d PointAt(const KAM_Plane& plane, double x, double y, double h) {
    return plane.origin + x * plane.xAxis + y * plane.yAxis + h * plane.zAxis;
}

// A curve of random knots (not symmetric) across the plane.
KAM_NurbsCurve3d_ptr CrossingCurve(std::mt19937& rng, const KAM_Plane& plane, int degree, int n, bool rational) {
    std::uniform_real_distribution<double> c(-1, 1), w(0.5, 2.0);
    const std::vector<double> s = RisingHeights(rng, n);
    KAM_Array<KAM_Point3d> points;
    KAM_Array<double> weights;
    for (int i = 0; i < n; ++i) {
        points.Append(PointAt(plane, c(rng), c(rng), s[i]));
        weights.Append(w(rng));
    }
    const KAM_KnotVector K = kam_test::RandomKnotVector(rng, degree, n, true, 1);
    return KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(K, &points, rational ? &weights : nullptr));
}

// A surface whose net crosses the plane once along `direction`, and nowhere along the other.
KAM_NurbsSurface* CrossingSurface(std::mt19937& rng, const KAM_Plane& plane, int nu, int nv, bool rational,
                                  int direction) {
    std::uniform_real_distribution<double> c(-0.3, 0.3), w(0.5, 2.0);
    const KAM_KnotVector ku = kam_test::RandomKnotVector(rng, 3, nu, true, 1);
    const KAM_KnotVector kv = kam_test::RandomKnotVector(rng, 3, nv, true, 1);
    const std::vector<double> s = RisingHeights(rng, direction == 0 ? nu : nv);
    KAM_Matrix<KAM_Point3d> points(nu, nv);
    KAM_Matrix<double> weights(nu, nv);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const int along = direction == 0 ? i : j, across = direction == 0 ? j : i;
            points(i, j) = PointAt(plane, across + c(rng), c(rng), s[along] + 0.05 * c(rng));
            weights(i, j) = w(rng);
        }
    return new KAM_NurbsSurface(ku, kv, &points, rational ? &weights : nullptr);
}

KAM_SymmetryResult RunAligner(KAM_SymmetryPlaneAligner& aligner, bool expectAll) {
    EXPECT_EQ(aligner.MakeCurvesMeetSymmetryPlane(), expectAll);
    KAM_SymmetryResult r;
    aligner.GetResult(r);
    EXPECT_EQ(r.output.GetCount(), aligner.m_input.GetCount());
    return r;
}

void ExpectSymmetricKnots(const KAM_KnotVector& K) {
    KAM_Array<double> k;
    ASSERT_TRUE(K.GetKnots(k));
    const double mid = K.Domain().Mid();
    const int L = k.GetCount();
    for (int i = 0; i < L; ++i) EXPECT_NEAR(k[i] + k[L - 1 - i], 2 * mid, 1e-12) << "knot " << i;
}

// Control net, weights and dense samples of the curve against its mirror image run backwards; where
// it crosses the plane its tangent lies along the normal, its curvature vector in the plane.
void ExpectOwnMirrorImage(const KAM_NurbsCurve3d& r, const KAM_Plane& plane) {
    const int n = r.Count();
    for (int i = 0; i < n; ++i) {
        KAM_Point3d p, q;
        ASSERT_TRUE(r.GetCV(i, p));
        ASSERT_TRUE(r.GetCV(n - 1 - i, q));
        EXPECT_LE(Distance(Mirror(plane, p), q), 1e-12 * (1 + q.Length())) << "control point " << i;
        EXPECT_EQ(r.Engine().Weight(i), r.Engine().Weight(n - 1 - i));
    }
    ExpectSymmetricKnots(r.Engine().Knots());
    const KAM_Interval d = r.Domain();
    for (int k = 0; k <= 200; ++k) {
        const double t = d.ParameterAt(k / 200.0);
        const KAM_Point3d a = r.PointAt(t, 0), b = r.PointAt(d.Min() + d.Max() - t, 0);
        EXPECT_LE(Distance(Mirror(plane, a), b), 1e-10) << "sample at " << t;
    }
    const KAM_CurveDerivatives c = r.DerivativesAt(d.Mid(), 2, 0);
    ASSERT_EQ(c.order, 2);
    EXPECT_LE(std::fabs(Height(plane, c.point)), 1e-10);
    KAM_Point3d T = c.d1;
    T.Normalize();
    EXPECT_LE(CrossProduct3d(T, plane.zAxis).Length(), 1e-10) << "tangent along the normal";
    const KAM_Point3d K = c.CurvatureVector();
    EXPECT_LE(std::fabs(DotProduct3d(K, plane.zAxis)), 1e-9 * (1 + K.Length())) << "curvature in the plane";
}

void ExpectOwnMirrorImage(const KAM_NurbsSurface& r, const KAM_Plane& plane, int direction) {
    const int nu = r.Count(0), nv = r.Count(1);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const int mi = direction == 0 ? nu - 1 - i : i, mj = direction == 0 ? j : nv - 1 - j;
            KAM_Point3d p, q;
            ASSERT_TRUE(r.GetCV(i, j, p));
            ASSERT_TRUE(r.GetCV(mi, mj, q));
            EXPECT_LE(Distance(Mirror(plane, p), q), 1e-12 * (1 + q.Length())) << i << ", " << j;
            EXPECT_EQ(r.Weight(i, j), r.Weight(mi, mj));
        }
    ExpectSymmetricKnots(r.Knots(direction));
    const KAM_Interval du = r.Domain(0), dv = r.Domain(1);
    for (int a = 0; a <= 20; ++a)
        for (int b = 0; b <= 20; ++b) {
            const double u = du.ParameterAt(a / 20.0), v = dv.ParameterAt(b / 20.0);
            const double mu = direction == 0 ? du.Min() + du.Max() - u : u;
            const double mv = direction == 0 ? v : dv.Min() + dv.Max() - v;
            const KAM_Point3d p = r.PointAt(u, v, 0, 0), q = r.PointAt(mu, mv, 0, 0);
            EXPECT_LE(Distance(Mirror(plane, p), q), 1e-10) << u << ", " << v;
        }
    // The cross tangent where the surface meets the plane.
    for (int b = 0; b <= 10; ++b) {
        const double m = direction == 0 ? du.Mid() : dv.Mid();
        const double other = (direction == 0 ? dv : du).ParameterAt(b / 10.0);
        KAM_SurfaceDerivatives s =
            direction == 0 ? r.DerivativesAt(m, other, 1, 0, 0) : r.DerivativesAt(other, m, 1, 0, 0);
        ASSERT_GE(s.order, 1);
        KAM_Point3d T = direction == 0 ? *s.Partial(1, 0) : *s.Partial(0, 1);
        T.Normalize();
        EXPECT_LE(std::fabs(Height(plane, s.point)), 1e-10);
        EXPECT_LE(CrossProduct3d(T, plane.zAxis).Length(), 1e-10) << "cross tangent along the normal";
    }
}

// Symmetrised curves and surfaces over a table: both modes, odd and even counts, polynomial and
// rational, on tilted planes; each result is its own mirror image and keeps what its mode keeps.
TEST(SymmetryPlaneAligner, SymmetrisedResultsAreTheirOwnMirrorImage) {
    std::mt19937 rng(9411);
    struct Case {
        const char* name;
        int surface;  // -1 curve, else the paired direction
        int count;    // along the pairs
        bool rational;
    };
    const Case cases[] = {
        {"cubic curve, 7 points", -1, 7, false},     {"cubic curve, 8 points", -1, 8, false},
        {"rational quartic, 9 points", -1, 9, true}, {"rational cubic, 6 points", -1, 6, true},
        {"quadratic, 3 points", -1, 3, false},       {"surface paired along u, 7", 0, 7, false},
        {"surface paired along v, 6", 1, 6, false},  {"rational surface along u, 6", 0, 6, true},
        {"rational surface along v, 5", 1, 5, true},
    };
    for (int mode : {0, 1})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (mode == 0 ? ", average" : ", master/slave"));
            const KAM_Plane plane = TiltedPlane(rng);
            KAM_Geometry3d_ptr input;
            if (c.surface < 0) {
                input = KAM_Geometry3d_ptr(CrossingCurve(rng, plane,
                                                         c.count == 3   ? 2
                                                         : c.count == 9 ? 4
                                                                        : 3,
                                                         c.count, c.rational));
            } else {
                input =
                    KAM_Geometry3d_ptr::Adopt(c.surface == 0 ? CrossingSurface(rng, plane, c.count, 5, c.rational, 0)
                                                             : CrossingSurface(rng, plane, 5, c.count, c.rational, 1));
            }
            ASSERT_TRUE(input->IsValid());
            KAM_SymmetryPlaneAligner aligner;
            aligner.m_mode = mode;
            aligner.m_plane = plane;
            aligner.m_input.Append(input);
            const KAM_SymmetryResult r = RunAligner(aligner, true);
            EXPECT_TRUE(r.changed);
            ASSERT_NE(r.output[0].Get(), input.Get());
            // Pairs of the input, by index along the pairs, for the mode's own checks.
            std::vector<std::vector<KAM_Point3d>> in, out;
            std::vector<std::vector<double>> win, wout;
            if (const KAM_NurbsCurve3d* rc = KAM_KindCast<KAM_NurbsCurve3d>(r.output[0])) {
                ExpectOwnMirrorImage(*rc, plane);
                const KAM_NurbsCurve3d* ic = KAM_KindCast<KAM_NurbsCurve3d>(input);
                in.resize(1);
                out.resize(1);
                win.resize(1);
                wout.resize(1);
                for (int i = 0; i < c.count; ++i) {
                    KAM_Point3d p, q;
                    ASSERT_TRUE(ic->GetCV(i, p));
                    ASSERT_TRUE(rc->GetCV(i, q));
                    in[0].push_back(p);
                    out[0].push_back(q);
                    win[0].push_back(ic->Engine().Weight(i));
                    wout[0].push_back(rc->Engine().Weight(i));
                }
            } else {
                const KAM_NurbsSurface* rs = KAM_KindCast<KAM_NurbsSurface>(r.output[0]);
                ASSERT_TRUE(rs);
                ExpectOwnMirrorImage(*rs, plane, c.surface);
                const KAM_NurbsSurface* is = KAM_KindCast<KAM_NurbsSurface>(input);
                const int rows = 5;
                in.resize(rows);
                out.resize(rows);
                win.resize(rows);
                wout.resize(rows);
                for (int row = 0; row < rows; ++row)
                    for (int k = 0; k < c.count; ++k) {
                        const int i = c.surface == 0 ? k : row, j = c.surface == 0 ? row : k;
                        KAM_Point3d p, q;
                        ASSERT_TRUE(is->GetCV(i, j, p));
                        ASSERT_TRUE(rs->GetCV(i, j, q));
                        in[row].push_back(p);
                        out[row].push_back(q);
                        win[row].push_back(is->Weight(i, j));
                        wout[row].push_back(rs->Weight(i, j));
                    }
            }
            const int n = c.count;
            for (std::size_t row = 0; row < in.size(); ++row) {
                const double first = Height(plane, in[row][0]);
                for (int k = 0; k < n - 1 - k; ++k) {
                    const KAM_Point3d &p = in[row][k], &q = in[row][n - 1 - k];
                    if (mode == 0) {
                        // The pair's foot is the mean of the input pair's feet; paired weights their mean.
                        const KAM_Point3d foot = 0.5 * (p + q) - Height(plane, 0.5 * (p + q)) * plane.zAxis;
                        const KAM_Point3d got = 0.5 * (out[row][k] + out[row][n - 1 - k]);
                        EXPECT_LE(Distance(foot, got), 1e-12) << "foot of pair " << k;
                        EXPECT_NEAR(wout[row][k], 0.5 * (win[row][k] + win[row][n - 1 - k]), 1e-15);
                    } else {
                        // Master/slave: the positive side stays (rebuilt from its foot), its weights go to the slaves.
                        const int master = first > 0 ? k : n - 1 - k;
                        EXPECT_LE(Distance(out[row][master], in[row][master]), 1e-12) << "master of pair " << k;
                        EXPECT_EQ(wout[row][n - 1 - master], win[row][master]);
                    }
                }
                if (n % 2 == 1) EXPECT_LE(std::fabs(Height(plane, out[row][n / 2])), 1e-12) << "middle on the plane";
                if (n % 2 == 0 && mode == 0) {
                    const double h = Height(plane, out[row][n / 2]);
                    EXPECT_NEAR(Height(plane, out[row][n / 2 - 1]), -h, 1e-12) << "middle pair at +-h";
                    EXPECT_GT(std::fabs(h), 0.01);
                }
            }
        }
}

// Fixtures of the pairing rules.
TEST(SymmetryPlaneAligner, PairingRules) {
    {
        SCOPED_TRACE("average with a pair on one side of the middle: collapsed to one point");
        const double h[5] = {-2, 1.0, 0.5, 0.8, 2};
        std::vector<KAM_Point3d> pts;
        for (int i = 0; i < 5; ++i) pts.push_back(KAM_Point3d(i, 0.3 * i * i, h[i]));
        KAM_SymmetryPlaneAligner aligner;
        aligner.m_input.Append(KAM_Geometry3d_ptr(Nurbs(3, ClampedKnots(3, 2), pts)));
        const KAM_SymmetryResult r = RunAligner(aligner, true);
        const KAM_NurbsCurve3d* c = KAM_KindCast<KAM_NurbsCurve3d>(r.output[0]);
        ASSERT_TRUE(c);
        KAM_Point3d p1, p3, p2;
        ASSERT_TRUE(c->GetCV(1, p1));
        ASSERT_TRUE(c->GetCV(3, p3));
        ASSERT_TRUE(c->GetCV(2, p2));
        EXPECT_EQ(p1, p3);
        EXPECT_NEAR(p1.z, 0.4, 1e-15);  // (0.5 + 0.3) / 2 above the middle's level
        EXPECT_EQ(p2, KAM_Point3d(2, 1.2, 0));
    }
    {
        SCOPED_TRACE("master/slave with the first point on the plane: the second half leads");
        const std::vector<KAM_Point3d> pts = {{0, 0, 0}, {1, 0.2, 0.5}, {2, 0.1, 0.1}, {3, 0.4, 0.7}, {4, 0, 1.5}};
        KAM_SymmetryPlaneAligner aligner;
        aligner.m_mode = 1;
        aligner.m_input.Append(KAM_Geometry3d_ptr(Nurbs(3, ClampedKnots(3, 2), pts)));
        const KAM_SymmetryResult r = RunAligner(aligner, true);
        const KAM_NurbsCurve3d* c = KAM_KindCast<KAM_NurbsCurve3d>(r.output[0]);
        ASSERT_TRUE(c);
        KAM_Point3d q[5];
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(c->GetCV(i, q[i]));
        EXPECT_EQ(q[4], pts[4]);
        EXPECT_EQ(q[3], pts[3]);
        EXPECT_EQ(q[0], KAM_Point3d(4, 0, -1.5));
        EXPECT_EQ(q[1], KAM_Point3d(3, 0.4, -0.7));
        EXPECT_EQ(q[2], KAM_Point3d(2, 0.1, 0));
    }
    {
        SCOPED_TRACE("a surface whose u and v boundary rows all cross once pairs along u");
        KAM_Plane px;
        ASSERT_TRUE(px.CreateFromNormal(KAM_Point3d(0, 0, 0), KAM_Point3d(1, 0, 0)));
        KAM_Matrix<KAM_Point3d> net(5, 5);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                net(i, j) = KAM_Point3d((i - 2.1) * (j - 2.1), i + 2.0 * j, std::sin(i + 0.5 * j));
        const KAM_KnotVector K = Knots(3, ClampedKnots(3, 2));
        KAM_SymmetryPlaneAligner aligner;
        aligner.m_plane = px;
        aligner.m_input.Append(KAM_Geometry3d_ptr::Adopt(new KAM_NurbsSurface(K, K, &net, nullptr)));
        const KAM_SymmetryResult r = RunAligner(aligner, true);
        const KAM_NurbsSurface* s = KAM_KindCast<KAM_NurbsSurface>(r.output[0]);
        ASSERT_TRUE(s);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                KAM_Point3d p, q;
                ASSERT_TRUE(s->GetCV(i, j, p));
                ASSERT_TRUE(s->GetCV(4 - i, j, q));
                EXPECT_LE(Distance(Mirror(px, p), q), 1e-12);
            }
    }
    {
        SCOPED_TRACE("a clamped uniform knot vector stays as it is");
        const std::vector<KAM_Point3d> pts = {{0, 0, -1}, {1, 1, -0.5}, {2, 0, 0.2}, {3, 1, 0.6}, {4, 0, 1}, {5, 1, 2}};
        const KAM_NurbsCurve3d_ptr in = Nurbs(3, ClampedKnots(3, 3), pts);
        for (int mode : {0, 1}) {
            KAM_SymmetryPlaneAligner aligner;
            aligner.m_mode = mode;
            aligner.m_input.Append(KAM_Geometry3d_ptr(in));
            const KAM_SymmetryResult r = RunAligner(aligner, true);
            const KAM_NurbsCurve3d* c = KAM_KindCast<KAM_NurbsCurve3d>(r.output[0]);
            ASSERT_TRUE(c);
            EXPECT_TRUE(c->Engine().Knots().Compare(in->Engine().Knots()));
        }
    }
}

// What cannot be made symmetric is passed through as itself, the answer false, the rest processed.
TEST(SymmetryPlaneAligner, ElementsThatCannotBeProcessedPassThrough) {
    const std::vector<KAM_Point3d> crossing = {{0, 0, -1}, {1, 1, -0.4}, {2, 0, 0.3}, {3, 1, 1.1}};
    const std::vector<KAM_Point3d> inPlane = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    const std::vector<KAM_Point3d> twice = {{0, 0, -1}, {1, 1, 0.5}, {2, 0, 0.6}, {3, 1, -1.1}};
    KAM_ObjectArray<KAM_Point3d> poly;
    for (const KAM_Point3d& p : crossing) poly.Append(p);
    struct Case {
        const char* name;
        KAM_Geometry3d_ptr element;
        bool invalidPlane;
    };
    const Case cases[] = {
        {"a point", KAM_Geometry3d_ptr::Adopt(new KAM_Vertex3d(KAM_Point3d(0, 0, 1))), false},
        {"a polyline curve", KAM_Geometry3d_ptr::Adopt(new KAM_PolylineCurve3d(poly)), false},
        {"a curve in the plane", KAM_Geometry3d_ptr(Nurbs(3, ClampedKnots(3, 1), inPlane)), false},
        {"a polygon crossing twice", KAM_Geometry3d_ptr(Nurbs(3, ClampedKnots(3, 1), twice)), false},
        {"an invalid plane", KAM_Geometry3d_ptr(Nurbs(3, ClampedKnots(3, 1), crossing)), true},
    };
    for (int mode : {0, 1, 2})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", mode " << mode);
            KAM_SymmetryPlaneAligner aligner;
            aligner.m_mode = mode;
            aligner.m_distanceTolerance = 0.01;
            aligner.m_continuity = 1;
            if (c.invalidPlane) aligner.m_plane.d = KAM_UNSET_VALUE;
            aligner.m_input.Append(c.element);
            KAM_SymmetryResult r = RunAligner(aligner, false);
            EXPECT_FALSE(r.changed);
            EXPECT_EQ(r.output[0].Get(), c.element.Get());
            if (mode == 2 || c.invalidPlane) continue;
            // Beside a curve that can be made symmetric: that one is still processed.
            KAM_SymmetryPlaneAligner mixed;
            mixed.m_mode = mode;
            mixed.m_input.Append(c.element);
            const KAM_Geometry3d_ptr good(Nurbs(3, ClampedKnots(3, 1), crossing));
            mixed.m_input.Append(good);
            r = RunAligner(mixed, false);
            EXPECT_TRUE(r.changed);
            EXPECT_EQ(r.output[0].Get(), c.element.Get());
            EXPECT_NE(r.output[1].Get(), good.Get());
        }
}

// The end of a curve at the plane against its mirror image: on the plane, and by arc length the k-th
// derivative equal to (-1)^k times its reflection for k up to the order.
void ExpectEndMeetsMirror(const KAM_Curve3d& c, int end, const KAM_Plane& plane, int order) {
    KAM_CurveDerivatives own = c.DerivativesAt(end == 0 ? c.Domain().Min() : c.Domain().Max(), 4, 0);
    ASSERT_EQ(own.order, 4);
    EXPECT_LE(std::fabs(Height(plane, own.point)), 1e-9) << "on the plane";
    const double speed = own.d1.Length();
    const KAM_Point3d raw[4] = {own.d1, own.d2, own.d3, own.d4};
    own.ToArcLength();
    const KAM_Point3d a[4] = {own.d1, own.d2, own.d3, own.d4};
    double scale = 1.0;
    for (int k = 1; k <= order; ++k) {
        scale = std::max({scale, a[k - 1].Length(), raw[k - 1].Length() / std::pow(speed, k)});
        const KAM_Point3d m = MirrorVector(plane, a[k - 1]);
        const KAM_Point3d other = k % 2 == 1 ? -1.0 * m : m;
        EXPECT_LE(Distance(a[k - 1], other), 1e-9 * scale) << "G" << k << " with the mirror image";
    }
}

// A cubic leaving the plane x = 0 at `angle` from its normal, its start `gap` off the plane.
KAM_NurbsCurve3d_ptr LeavingCurve(double angle, double gap, bool bothEnds) {
    const double c = std::cos(angle), s = std::sin(angle);
    std::vector<KAM_Point3d> pts = {{gap, 0, 0}, {gap + 0.6 * c, 0.6 * s, 0.1}, {1.4, 1.3, 0.4}, {1.9, 2.2, 0.1}};
    if (bothEnds) {
        pts.push_back({0.6 * c, 3.4 - 0.6 * s, -0.2});
        pts.push_back({0, 3.4, 0});
    } else {
        pts.push_back({2.5, 2.9, -0.3});
        pts.push_back({3.2, 3.4, 0.2});
    }
    return Nurbs(3, ClampedKnots(3, 3), pts);
}

TEST(SymmetryPlaneAligner, CurveEndsAlignedToThePlane) {
    KAM_Plane plane;
    ASSERT_TRUE(plane.CreateFromNormal(KAM_Point3d(0, 0, 0), KAM_Point3d(1, 0, 0)));
    struct Case {
        const char* name;
        double angleDegrees;
        double gap;
        bool bothEnds;
        int continuity;
        bool aligned;
        double blend = 0.0;
    };
    const Case cases[] = {
        {"75 degrees, position", 75, 0.0005, false, 0, true},
        {"75 degrees, tangency", 75, 0.0005, false, 1, true},
        {"75 degrees, curvature", 75, 0, false, 2, true},
        {"75 degrees, curvature, spread over the curve", 75, 0.0004, false, 2, true, 0.5},
        {"60 degrees, flow", 60, -0.0008, false, 3, true},
        {"both ends, tangency", 60, 0.0003, true, 1, true},
        {"both ends, curvature, spread over the curve", 50, 0.0003, true, 2, true, 0.7},
        // Six control points hold no room for four rows at each end: the miss is no alignment.
        {"both ends, flow, too few control points", 50, 0.0003, true, 3, false},
        {"85 degrees: passed through", 85, 0, false, 1, false},
        {"beyond the distance tolerance", 30, 0.002, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_NurbsCurve3d_ptr input = LeavingCurve(c.angleDegrees * kPi / 180, c.gap, c.bothEnds);
        KAM_SymmetryPlaneAligner aligner;
        aligner.m_mode = 2;
        aligner.m_plane = plane;
        aligner.m_distanceTolerance = 0.001;
        aligner.m_continuity = c.continuity;
        aligner.m_blendFactor = c.blend;
        aligner.m_input.Append(KAM_Geometry3d_ptr(input));
        const KAM_SymmetryResult r = RunAligner(aligner, c.aligned);
        // The ends given the plane as target, whether or not the alignment held: the start when it
        // touches the plane steeply enough, the end too for the curve returning to it.
        ASSERT_EQ(r.targets.GetCount(), 1);
        const bool startTargeted = std::fabs(c.gap) <= 0.001 && c.angleDegrees < 80;
        EXPECT_EQ(r.targets[0], (startTargeted ? 1 : 0) | (startTargeted && c.bothEnds ? 2 : 0));
        if (!c.aligned) {
            EXPECT_EQ(r.output[0].Get(), input.Get());
            continue;
        }
        const KAM_NurbsCurve3d* out = KAM_KindCast<KAM_NurbsCurve3d>(r.output[0]);
        ASSERT_TRUE(out);
        // Tangency brings curvature with it: the curvature vector is normal to a tangent along n.
        ExpectEndMeetsMirror(*out, 0, plane, c.continuity == 1 ? 2 : c.continuity);
        if (c.bothEnds) ExpectEndMeetsMirror(*out, 1, plane, c.continuity == 1 ? 2 : c.continuity);
        if (c.continuity == 0) {
            KAM_Point3d T = out->TangentAt(out->Domain().Min(), 0);
            EXPECT_GT(CrossProduct3d(T, plane.zAxis).Length(), 0.1) << "only the position";
        }
    }
}

// A bicubic surface with its u-min edge near the plane x = 0: aligned at each continuity, the edge
// lies on the plane and the cross tangent along the normal; an edge that crosses steeply gets none.
TEST(SymmetryPlaneAligner, SurfaceEdgesAlignedToThePlane) {
    KAM_Plane plane;
    ASSERT_TRUE(plane.CreateFromNormal(KAM_Point3d(0, 0, 0), KAM_Point3d(1, 0, 0)));
    const KAM_KnotVector K = Knots(3, ClampedKnots(3, 3));
    for (int continuity : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "continuity " << continuity);
        KAM_Matrix<KAM_Point3d> net(6, 6);
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                net(i, j) = KAM_Point3d(0.5 * i + (i == 0 ? 0.0004 * std::sin(double(j)) : 0.1 * j), j + 0.2 * i,
                                        0.3 * std::sin(0.8 * i + 0.5 * j));
        const KAM_Geometry3d_ptr input = KAM_Geometry3d_ptr::Adopt(new KAM_NurbsSurface(K, K, &net, nullptr));
        KAM_SymmetryPlaneAligner aligner;
        aligner.m_mode = 2;
        aligner.m_plane = plane;
        aligner.m_distanceTolerance = 0.001;
        aligner.m_continuity = continuity;
        aligner.m_input.Append(input);
        const KAM_SymmetryResult r = RunAligner(aligner, true);
        ASSERT_EQ(r.targets.GetCount(), 1);
        EXPECT_EQ(r.targets[0], 1 << 3) << "the u-min edge alone";
        const KAM_NurbsSurface* s = KAM_KindCast<KAM_NurbsSurface>(r.output[0]);
        ASSERT_TRUE(s);
        const KAM_Interval du = s->Domain(0), dv = s->Domain(1);
        double gap = 0, slant = 0;
        for (int b = 0; b <= 100; ++b) {
            KAM_SurfaceDerivatives d = s->DerivativesAt(du.Min(), dv.ParameterAt(b / 100.0), 1, 0, 0);
            ASSERT_GE(d.order, 1);
            gap = std::max(gap, std::fabs(Height(plane, d.point)));
            KAM_Point3d T = *d.Partial(1, 0);
            T.Normalize();
            slant = std::max(slant, CrossProduct3d(T, plane.zAxis).Length());
        }
        EXPECT_LE(gap, 1e-9);
        if (continuity >= 1)
            EXPECT_LE(slant, 1e-10) << "cross tangent along the normal";
        else
            EXPECT_GT(slant, 0.1);
    }
    {
        SCOPED_TRACE("an edge crossing the plane at 30 degrees from the normal");
        // Both corners of the u-min edge on the plane, the edge leaving it at 30 degrees from the
        // normal at each: that edge gets no target, and no other edge touches the plane.
        KAM_Matrix<KAM_Point3d> net(6, 6);
        const double x1 = 1.0 / std::tan(kPi / 6);
        const double edge[6] = {0, x1, 2.2, 2.2, x1, 0};
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) net(i, j) = KAM_Point3d(edge[j] + 0.5 * i, j, 0.1 * i * i);
        const KAM_Geometry3d_ptr input = KAM_Geometry3d_ptr::Adopt(new KAM_NurbsSurface(K, K, &net, nullptr));
        KAM_SymmetryPlaneAligner aligner;
        aligner.m_mode = 2;
        aligner.m_plane = plane;
        aligner.m_distanceTolerance = 0.001;
        aligner.m_continuity = 1;
        aligner.m_input.Append(input);
        const KAM_SymmetryResult r = RunAligner(aligner, false);
        EXPECT_EQ(r.output[0].Get(), input.Get());
        ASSERT_EQ(r.targets.GetCount(), 1);
        EXPECT_EQ(r.targets[0], 0);
    }
}

}  // namespace
