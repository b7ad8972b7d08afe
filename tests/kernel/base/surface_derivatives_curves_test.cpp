// Tests of KAM_SurfaceDerivatives' curve records and reparametrizations against exact jet compositions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "kernel/base/surface_derivatives.h"
#include "tests/kernel/base/surface_jet.h"
#include "tests/support/test_util.h"

namespace {

using Surface = std::function<Jet3(const Jet&, const Jet&)>;

Surface Sphere(double r) {
    return [r](const Jet& u, const Jet& v) { return Jet3{r * (Cos(u) * Cos(v)), r * (Sin(u) * Cos(v)), r * Sin(v)}; };
}
Surface Torus(double R, double r) {
    return [R, r](const Jet& u, const Jet& v) {
        const Jet rho = R + r * Cos(v);
        return Jet3{rho * Cos(u), rho * Sin(u), r * Sin(v)};
    };
}
Surface Saddle() {
    return [](const Jet& u, const Jet& v) { return Jet3{u, v, 0.5 * (u * u - v * v) + 0.3 * (u * u * v)}; };
}
// No symmetry to hide a wrong index or sign.
Surface Bumpy() {
    return [](const Jet& u, const Jet& v) {
        return Jet3{u + 0.3 * v, v - 0.2 * (u * u), 0.5 * (Sin(u) * Cos(v)) + 0.2 * (u * v) + 0.1 * (v * v * v)};
    };
}

struct NamedSurface {
    const char* name;
    Surface s;
    double u, v;
};
const NamedSurface kSurfaces[] = {
    {"bumpy", Bumpy(), 0.4, -0.3},
    {"sphere", Sphere(2.0), 0.7, 0.4},
    {"torus", Torus(3.0, 1.0), -0.5, 1.1},
    {"saddle", Saddle(), 0.2, 0.5},
};

KAM_Point3d Partial(const Jet3& j, int i, int k) { return {j.x.Partial(i, k), j.y.Partial(i, k), j.z.Partial(i, k)}; }

// A univariate jet in t (the first jet variable) from a value and derivatives 1 to 4.
Jet Taylor(double v0, double d1, double d2, double d3, double d4) {
    Jet j = Jet::Constant(v0);
    j.c[1][0] = d1;
    j.c[2][0] = d2 / 2;
    j.c[3][0] = d3 / 6;
    j.c[4][0] = d4 / 24;
    return j;
}

// A parameter-plane record through no particular point, all four derivatives set.
KAM_CurveDerivatives2d ParameterRecord(int order) {
    KAM_CurveDerivatives2d pc;
    pc.order = order;
    pc.d1 = {0.8, -0.45};
    pc.d2 = {-0.3, 0.6};
    pc.d3 = {1.1, 0.25};
    pc.d4 = {-0.7, -0.9};
    return pc;
}

// The exact space curve t -> S(pc(t)) of a surface about (u, v).
Jet3 CurveJet(const Surface& s, double u, double v, const KAM_CurveDerivatives2d& pc) {
    return s(Taylor(u, pc.d1.x, pc.d2.x, pc.d3.x, pc.d4.x), Taylor(v, pc.d1.y, pc.d2.y, pc.d3.y, pc.d4.y));
}

KAM_CurveDerivatives CurveRecord(const Jet3& c) {
    return {Partial(c, 0, 0), Partial(c, 1, 0), Partial(c, 2, 0), Partial(c, 3, 0), Partial(c, 4, 0)};
}

const KAM_Point3d& D(const KAM_CurveDerivatives& c, int k) {
    const KAM_Point3d* d[5] = {&c.point, &c.d1, &c.d2, &c.d3, &c.d4};
    return *d[k];
}
const KAM_Point2d& D(const KAM_CurveDerivatives2d& c, int k) {
    const KAM_Point2d* d[5] = {&c.point, &c.d1, &c.d2, &c.d3, &c.d4};
    return *d[k];
}

void ExpectInvalid(const KAM_CurveDerivatives& c) {
    EXPECT_EQ(c.order, -1);
    EXPECT_EQ(c.point, KAM_Point3d(0, 0, 0));
    EXPECT_EQ(c.d1, KAM_Point3d(1, 0, 0));
    EXPECT_EQ(c.d2, KAM_Point3d());
}
void ExpectOrderZeroAt(const KAM_CurveDerivatives& c, const KAM_Point3d& p) {
    EXPECT_EQ(c.order, 0);
    EXPECT_EQ(c.point, p);
    EXPECT_EQ(c.d1, KAM_Point3d(1, 0, 0));
    EXPECT_EQ(c.d2, KAM_Point3d());
    EXPECT_EQ(c.d4, KAM_Point3d());
}
void ExpectFailure2d(const KAM_CurveDerivatives2d& c) {
    EXPECT_EQ(c.order, 0);
    EXPECT_EQ(c.point, KAM_Point2d(0, 0));
    EXPECT_EQ(c.d1, KAM_Point2d(1, 0));
    EXPECT_EQ(c.d2, KAM_Point2d(0, 0));
}

TEST(SurfaceCurveDerivatives, CurveOnSurfaceIsTheExactComposition) {
    for (const NamedSurface& ns : kSurfaces) {
        SCOPED_TRACE(ns.name);
        const KAM_SurfaceDerivatives r = SurfaceRecord(ns.s, ns.u, ns.v);
        const KAM_CurveDerivatives2d pc = ParameterRecord(4);
        const Jet3 exact = CurveJet(ns.s, ns.u, ns.v, pc);
        const KAM_CurveDerivatives c = r.CurveOnSurfaceDerivatives(pc);
        ASSERT_EQ(c.order, 4);
        for (int k = 0; k <= 4; ++k) EXPECT_NEAR3D(D(c, k), Partial(exact, k, 0), 1e-12);
        // The chain terms are what is left without S1 of the highest parameter derivative.
        for (int k = 2; k <= 4; ++k)
            EXPECT_NEAR3D(r.ChainTerm(k, pc) + r.TangentVector(D(pc, k)), Partial(exact, k, 0), 1e-12);

        // A straight parameter line and the iso lines.
        const KAM_Point2d d(0.6, -1.3);
        KAM_CurveDerivatives2d line;
        line.order = 4;
        line.d1 = d;
        line.d2 = line.d3 = line.d4 = {};
        const KAM_CurveDerivatives dl = r.DirectionalDerivatives(d);
        const Jet3 exactLine = CurveJet(ns.s, ns.u, ns.v, line);
        ASSERT_EQ(dl.order, 4);
        for (int k = 0; k <= 4; ++k) EXPECT_NEAR3D(D(dl, k), Partial(exactLine, k, 0), 1e-12);
        const KAM_CurveDerivatives iu = r.IsoCurveDerivatives(0), iv = r.IsoCurveDerivatives(1);
        for (int k = 0; k <= 4; ++k) {
            EXPECT_EQ(D(iu, k), Partial(ns.s(Jet::U(ns.u), Jet::V(ns.v)), k, 0));
            EXPECT_EQ(D(iv, k), Partial(ns.s(Jet::U(ns.u), Jet::V(ns.v)), 0, k));
        }
        // A space vector off the tangent plane gives the line of its tangential part.
        KAM_SurfaceDerivatives rn = r;
        rn.ComputeNormal();
        const KAM_CurveDerivatives d3 = rn.DirectionalDerivatives3d(rn.TangentVector(d) + 0.7 * rn.normal);
        for (int k = 1; k <= 4; ++k) EXPECT_NEAR3D(D(d3, k), D(dl, k), 1e-11);
    }
}

TEST(SurfaceCurveDerivatives, OrdersAndFailuresOfTheCurveRecords) {
    const KAM_SurfaceDerivatives full = SurfaceRecord(Bumpy(), 0.4, -0.3);
    struct Case {
        int surfaceOrder, curveOrder, expected;
    };
    // The result carries the lower of the two orders; zero gives the point alone.
    const Case cases[] = {{4, 4, 4}, {2, 4, 2}, {4, 1, 1}, {3, 2, 2}, {4, 0, 0}, {0, 3, 0}, {4, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.surfaceOrder << " " << c.curveOrder);
        KAM_SurfaceDerivatives r = full;
        r.order = c.surfaceOrder;
        const KAM_CurveDerivatives on = r.CurveOnSurfaceDerivatives(ParameterRecord(c.curveOrder));
        EXPECT_EQ(on.order, c.expected);
        if (c.expected == 0) ExpectOrderZeroAt(on, r.point);
        if (c.expected >= 1 && c.expected < 4) {
            EXPECT_EQ(D(on, c.expected + 1), KAM_Point3d());
        }
    }
    // The chain terms need the order of the term on the surface and one less on the curve.
    EXPECT_EQ(full.ChainTerm(1, ParameterRecord(4)), KAM_Point3d());
    EXPECT_EQ(full.ChainTerm(5, ParameterRecord(4)), KAM_Point3d());
    EXPECT_EQ(full.ChainTerm(4, ParameterRecord(2)), KAM_Point3d());
    EXPECT_NE(full.ChainTerm(4, ParameterRecord(3)), KAM_Point3d());
    KAM_SurfaceDerivatives low = full;
    low.order = 3;
    EXPECT_EQ(low.ChainTerm(4, ParameterRecord(4)), KAM_Point3d());

    // Iso and directional records.
    ExpectInvalid(full.IsoCurveDerivatives(2));
    ExpectInvalid(full.IsoCurveDerivatives(-1));
    KAM_SurfaceDerivatives invalid = full;
    invalid.order = -1;
    ExpectInvalid(invalid.IsoCurveDerivatives(0));
    ExpectInvalid(invalid.DirectionalDerivatives({1, 0}));
    ExpectInvalid(invalid.CurveOnSurfaceDerivatives(ParameterRecord(4)));
    KAM_SurfaceDerivatives two = full;
    two.order = 2;
    const KAM_CurveDerivatives iso = two.IsoCurveDerivatives(1);
    EXPECT_EQ(iso.order, 2);
    EXPECT_EQ(iso.d2, full.svv);
    EXPECT_EQ(iso.d3, KAM_Point3d());
    // A flat record: the line (1, 1) has d1 (1, 1, 0) and no second derivative.
    const KAM_SurfaceDerivatives flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {}, {}, {});
    const KAM_CurveDerivatives diag = flat.DirectionalDerivatives({1, 1});
    EXPECT_EQ(diag.order, 2);
    EXPECT_EQ(diag.d1, KAM_Point3d(1, 1, 0));
    EXPECT_EQ(diag.d2, KAM_Point3d());
}

TEST(SurfaceCurveDerivatives, ParameterCurveRoundTripAndTangentialProjection) {
    for (const NamedSurface& ns : kSurfaces) {
        SCOPED_TRACE(ns.name);
        KAM_SurfaceDerivatives r = SurfaceRecord(ns.s, ns.u, ns.v);
        const KAM_CurveDerivatives2d pc = ParameterRecord(4);
        const KAM_CurveDerivatives c = r.CurveOnSurfaceDerivatives(pc);
        const KAM_CurveDerivatives2d back = r.ParameterCurveDerivatives(c);
        ASSERT_EQ(back.order, 4);
        EXPECT_EQ(back.point, KAM_Point2d(0, 0));
        for (int k = 1; k <= 4; ++k) EXPECT_NEAR2D(D(back, k), D(pc, k), 1e-11);
        // A curve on the surface is its own projection.
        const KAM_CurveDerivatives same = r.ProjectCurveDerivatives(c);
        for (int k = 0; k <= 4; ++k) EXPECT_NEAR3D(D(same, k), D(c, k), 1e-11);
        // Moving every derivative off the surface along the normal changes nothing.
        r.ComputeNormal();
        KAM_CurveDerivatives off = c;
        off.d1 += 0.3 * r.normal;
        off.d2 += -1.2 * r.normal;
        off.d3 += 0.8 * r.normal;
        const KAM_CurveDerivatives2d offBack = r.ParameterCurveDerivatives(off);
        EXPECT_NEAR2D(offBack.d1, pc.d1, 1e-12);
        EXPECT_NEAR2D(offBack.d2, pc.d2, 1e-11);
        EXPECT_NEAR2D(offBack.d3, pc.d3, 1e-11);
    }
    KAM_SurfaceDerivatives r = SurfaceRecord(Bumpy(), 0.4, -0.3);
    KAM_CurveDerivatives point(KAM_Point3d(1, 2, 3));
    ExpectFailure2d(r.ParameterCurveDerivatives(point));
    ExpectFailure2d(r.ParameterCurveDerivatives(KAM_CurveDerivatives()));
    KAM_CurveDerivatives c = r.CurveOnSurfaceDerivatives(ParameterRecord(4));
    c.order = 2;
    const KAM_CurveDerivatives2d two = r.ParameterCurveDerivatives(c);
    EXPECT_EQ(two.order, 2);
    EXPECT_EQ(two.d3, KAM_Point2d(0, 0));
    ExpectOrderZeroAt(r.ProjectCurveDerivatives(point), r.point);
}

// The unit normal at (u, v) from the exact first partials.
KAM_Point3d NormalAt(const Surface& s, double u, double v) {
    KAM_SurfaceDerivatives r = SurfaceRecord(s, u, v);
    r.ComputeNormal();
    return r.normal;
}

// Derivatives 1 to 3 at 0 of f by central differences over steps of h.
template <class P, class F>
void CentralDifferences(F f, double h, P out[4]) {
    const P fm2 = f(-2 * h), fm1 = f(-h), f0 = f(0), fp1 = f(h), fp2 = f(2 * h);
    out[0] = f0;
    out[1] = (1.0 / (12 * h)) * (fm2 - 8.0 * fm1 + 8.0 * fp1 - fp2);
    out[2] = (1.0 / (12 * h * h)) * (-1.0 * fm2 + 16.0 * fm1 - 30.0 * f0 + 16.0 * fp1 - fp2);
    out[3] = (1.0 / (2 * h * h * h)) * (-1.0 * fm2 + 2.0 * fm1 - 2.0 * fp1 + fp2);
}

TEST(SurfaceCurveDerivatives, NormalAlongACurveAgainstFiniteDifferences) {
    for (const NamedSurface& ns : kSurfaces) {
        SCOPED_TRACE(ns.name);
        KAM_SurfaceDerivatives r = SurfaceRecord(ns.s, ns.u, ns.v);
        const KAM_CurveDerivatives2d pc = ParameterRecord(4);
        const KAM_CurveDerivatives n = r.NormalCurveDerivatives(pc);
        ASSERT_EQ(n.order, 3);
        EXPECT_EQ(n.point, KAM_Point3d());
        EXPECT_EQ(n.d4, KAM_Point3d());
        auto along = [&](double t) {
            const KAM_Point2d uv = KAM_Point2d(ns.u, ns.v) + t * pc.d1 + (t * t / 2) * pc.d2 + (t * t * t / 6) * pc.d3 +
                                   (t * t * t * t / 24) * pc.d4;
            return NormalAt(ns.s, uv.x, uv.y);
        };
        KAM_Point3d fd[4];
        CentralDifferences(along, 1e-3, fd);
        EXPECT_NEAR3D(n.d1, fd[1], 1e-8);
        EXPECT_NEAR3D(n.d2, fd[2], 1e-6);
        EXPECT_NEAR3D(n.d3, fd[3], 1e-5);
    }
    // A plane: the normal does not turn.
    const KAM_SurfaceDerivatives plane({0, 0, 0}, {1, 0.5, 0}, {0, 2, 0}, {}, {}, {});
    KAM_SurfaceDerivatives p4 = plane;
    p4.order = 4;
    const KAM_CurveDerivatives flat = p4.NormalCurveDerivatives(ParameterRecord(4));
    EXPECT_EQ(flat.order, 3);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(D(flat, k), KAM_Point3d());
    // Orders: one below the surface's, at most the curve's and 3.
    KAM_SurfaceDerivatives r = SurfaceRecord(Bumpy(), 0.4, -0.3);
    EXPECT_EQ(r.NormalCurveDerivatives(ParameterRecord(2)).order, 2);
    r.order = 2;
    EXPECT_EQ(r.NormalCurveDerivatives(ParameterRecord(4)).order, 1);
    r.order = 1;
    ExpectOrderZeroAt(r.NormalCurveDerivatives(ParameterRecord(4)), KAM_Point3d());
    r.order = 4;
    ExpectOrderZeroAt(r.NormalCurveDerivatives(ParameterRecord(0)), KAM_Point3d());
    ExpectInvalid(r.NormalCurveDerivatives(ParameterRecord(-1)));
    r.order = 0;
    ExpectInvalid(r.NormalCurveDerivatives(ParameterRecord(4)));
}

// A space curve given by its derivatives at 0, evaluated by its Taylor polynomial.
struct SpaceCurve {
    KAM_Point3d p, d1, d2, d3, d4;
    KAM_Point3d At(double t) const {
        return p + t * d1 + (t * t / 2) * d2 + (t * t * t / 6) * d3 + (t * t * t * t / 24) * d4;
    }
    KAM_CurveDerivatives Record() const { return {p, d1, d2, d3, d4}; }
};

TEST(SurfaceCurveDerivatives, NormalProjectionOntoASphereAgainstItsClosedForm) {
    const double radius = 2.0;
    // Outside, inside and on the sphere.
    const SpaceCurve curves[] = {
        {{2.3, 0.9, 0.7}, {-0.4, 1.1, 0.3}, {0.5, -0.2, 0.8}, {-0.3, 0.6, 0.2}, {0.4, 0.1, -0.5}},
        {{1.1, -0.6, 0.9}, {0.7, 0.5, -0.8}, {-0.6, 0.3, 0.2}, {0.2, -0.9, 0.4}, {0.1, 0.2, 0.3}},
    };
    for (const SpaceCurve& c : curves) {
        // The foot point of q has longitude atan2(y, x) and latitude atan2(z, rho).
        auto params = [&](double t) {
            const KAM_Point3d q = c.At(t);
            return KAM_Point2d(std::atan2(q.y, q.x), std::atan2(q.z, std::hypot(q.x, q.y)));
        };
        const KAM_Point2d uv = params(0);
        KAM_SurfaceDerivatives r = SurfaceRecord(Sphere(radius), uv.x, uv.y);
        const KAM_CurveDerivatives2d p = r.ProjectCurveDerivativesNormal(c.Record());
        ASSERT_EQ(p.order, 3);
        KAM_Point2d fd[4];
        CentralDifferences(params, 1e-3, fd);
        EXPECT_NEAR2D(p.d1, fd[1], 1e-9);
        EXPECT_NEAR2D(p.d2, fd[2], 1e-6);
        EXPECT_NEAR2D(p.d3, fd[3], 1e-5);
        EXPECT_EQ(p.d4, KAM_Point2d(0, 0));
    }
    // On the surface the normal projection is the tangential one.
    KAM_SurfaceDerivatives r = SurfaceRecord(Bumpy(), 0.4, -0.3);
    const KAM_CurveDerivatives on = r.CurveOnSurfaceDerivatives(ParameterRecord(4));
    const KAM_CurveDerivatives2d p = r.ProjectCurveDerivativesNormal(on);
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR2D(D(p, k), D(ParameterRecord(4), k), 1e-11);

    // Failures: too low an order, an irregular record, and a curve at the centre of curvature,
    // where the offset surface is singular.
    KAM_SurfaceDerivatives low = r;
    low.order = 1;
    ExpectFailure2d(low.ProjectCurveDerivativesNormal(on));
    low.order = 2;
    EXPECT_EQ(low.ProjectCurveDerivativesNormal(on).order, 1);
    KAM_SurfaceDerivatives irregular = r;
    irregular.sv = irregular.su;
    ExpectFailure2d(irregular.ProjectCurveDerivativesNormal(on));
    KAM_SurfaceDerivatives sphere = SurfaceRecord(Sphere(radius), 0.3, 0.2);
    KAM_CurveDerivatives centre = on;
    centre.point = KAM_Point3d(0, 0, 0);
    ExpectFailure2d(sphere.ProjectCurveDerivativesNormal(centre));
}

// The parameters at which the saddle (u, v, f(u, v)) meets the line q + s w, by Newton on s.
KAM_Point2d SaddleAlong(const KAM_Point3d& q, const KAM_Point3d& w) {
    auto f = [](double u, double v) { return 0.5 * (u * u - v * v) + 0.3 * u * u * v; };
    double s = 0;
    for (int i = 0; i < 60; ++i) {
        const double u = q.x + s * w.x, v = q.y + s * w.y;
        const double g = f(u, v) - q.z - s * w.z;
        const double fu = u + 0.6 * u * v, fv = -v + 0.3 * u * u;
        s -= g / (fu * w.x + fv * w.y - w.z);
    }
    return {q.x + s * w.x, q.y + s * w.y};
}

TEST(SurfaceCurveDerivatives, ProjectionAlongADirection) {
    const SpaceCurve c{{0.3, 0.4, 1.5}, {0.8, -0.3, 0.4}, {-0.2, 0.5, 0.9}, {0.6, 0.1, -0.4}, {0.2, 0.2, 0.2}};
    for (const KAM_Point3d& w : {KAM_Point3d(0, 0, 1), KAM_Point3d(0.3, -0.2, 1), KAM_Point3d(-0.5, 0.4, -0.8)}) {
        SCOPED_TRACE(testing::Message() << w.x << " " << w.y << " " << w.z);
        auto params = [&](double t) { return SaddleAlong(c.At(t), w); };
        const KAM_Point2d uv = params(0);
        KAM_SurfaceDerivatives r = SurfaceRecord(Saddle(), uv.x, uv.y);
        const KAM_CurveDerivatives2d p = r.ProjectCurveDerivativesAlong(c.Record(), w);
        ASSERT_EQ(p.order, 3);
        KAM_Point2d fd[4];
        CentralDifferences(params, 1e-3, fd);
        EXPECT_NEAR2D(p.d1, fd[1], 1e-9);
        EXPECT_NEAR2D(p.d2, fd[2], 1e-6);
        EXPECT_NEAR2D(p.d3, fd[3], 1e-5);
    }
    KAM_SurfaceDerivatives r = SurfaceRecord(Bumpy(), 0.4, -0.3);
    r.ComputeNormal();
    // Along the normal the first derivative is the tangential projection's.
    const KAM_CurveDerivatives2d alongNormal = r.ProjectCurveDerivativesAlong(c.Record(), 3.0 * r.normal);
    EXPECT_NEAR2D(alongNormal.d1, r.ParameterCurveDerivatives(c.Record()).d1, 1e-12);
    // Directions in or within 0.1 degree of the tangent plane, and a zero direction, fail; just
    // outside that angle the projection is made.
    const KAM_Point3d t = r.su;
    const KAM_Point3d unitT = (1.0 / t.Length()) * t;
    ExpectFailure2d(r.ProjectCurveDerivativesAlong(c.Record(), t));
    ExpectFailure2d(r.ProjectCurveDerivativesAlong(c.Record(), unitT + std::tan(0.0017) * r.normal));
    EXPECT_EQ(r.ProjectCurveDerivativesAlong(c.Record(), unitT + std::tan(0.0018) * r.normal).order, 3);
    ExpectFailure2d(r.ProjectCurveDerivativesAlong(c.Record(), KAM_Point3d()));
    KAM_CurveDerivatives two = c.Record();
    two.order = 2;
    EXPECT_EQ(r.ProjectCurveDerivativesAlong(two, r.normal).order, 2);
    ExpectFailure2d(r.ProjectCurveDerivativesAlong(KAM_CurveDerivatives(c.p), r.normal));
}

// The plane section through the record's point with normal n, traced exactly: u runs linearly and
// v follows by Newton steps on jets, each gaining one order.
Jet3 SectionJet(const Surface& s, double u0, double v0, const KAM_Point3d& n) {
    const Jet3 at = s(Jet::U(u0), Jet::V(v0));
    const double gv = n.x * at.x.Partial(0, 1) + n.y * at.y.Partial(0, 1) + n.z * at.z.Partial(0, 1);
    const double gu = n.x * at.x.Partial(1, 0) + n.y * at.y.Partial(1, 0) + n.z * at.z.Partial(1, 0);
    const KAM_Point3d p0 = Partial(at, 0, 0);
    const Jet u = Taylor(u0, 1, 0, 0, 0);
    Jet v = Taylor(v0, -gu / gv, 0, 0, 0);
    for (int i = 0; i < 6; ++i) {
        const Jet3 c = s(u, v);
        const Jet g =
            n.x * (c.x - Jet::Constant(p0.x)) + n.y * (c.y - Jet::Constant(p0.y)) + n.z * (c.z - Jet::Constant(p0.z));
        v = v - (1.0 / gv) * g;
    }
    return s(u, v);
}

TEST(SurfaceCurveDerivatives, PlaneSectionIsTheSectionCurveWithoutTangentialParts) {
    const KAM_Point3d normals[] = {{0.3, -1.0, 0.4}, {1.0, 0.2, -0.5}};
    for (const NamedSurface& ns : kSurfaces) {
        for (const KAM_Point3d& n : normals) {
            SCOPED_TRACE(testing::Message() << ns.name << " " << n.x);
            KAM_SurfaceDerivatives r = SurfaceRecord(ns.s, ns.u, ns.v);
            const KAM_CurveDerivatives c = r.CurveDerivativesInDirection(n);
            ASSERT_EQ(c.order, 4);
            KAM_CurveDerivatives exact = CurveRecord(SectionJet(ns.s, ns.u, ns.v, n));
            if (DotProduct3d(exact.d1, c.d1) < 0) exact.Reverse();
            exact.ToArcLength();
            for (int k = 0; k <= 4; ++k) EXPECT_NEAR3D(D(c, k), D(exact, k), 1e-9);
            EXPECT_NEAR(c.d1.Length(), 1, 1e-14);
            // Meusnier: the normal part of d2 is the normal curvature along d1.
            r.ComputeNormal();
            EXPECT_NEAR(DotProduct3d(c.d2, r.normal), r.NormalCurvature(r.ParameterDirection(c.d1)), 1e-12);
        }
    }
    // A plane holding the sphere's normal cuts a great circle.
    const double radius = 2.5;
    KAM_SurfaceDerivatives r = SurfaceRecord(Sphere(radius), 0.6, -0.2);
    const KAM_CurveDerivatives g = r.CurveDerivativesInDirection(r.su);
    ASSERT_EQ(g.order, 4);
    EXPECT_NEAR(g.d1.Length(), 1, 1e-14);
    EXPECT_NEAR(g.d2.Length(), 1 / radius, 1e-14);
    EXPECT_NEAR(DotProduct3d(g.d1, g.d2), 0, 1e-14);
    EXPECT_NEAR3D(g.d2, (-1 / (radius * radius)) * g.point, 1e-14);
    // The unit-speed circle has d3 = -d1 / r^2; taking that tangential part out is the change of
    // parameter with third derivative 1 / r^2, which adds 4 d2 / r^2 to d4 = S / r^4.
    EXPECT_NEAR3D(g.d3, KAM_Point3d(), 1e-13);
    EXPECT_NEAR3D(g.d4, (-3 / std::pow(radius, 4)) * g.point, 1e-13);

    // Failures: a plane parallel to the tangent plane, and the orders below 1.
    r.ComputeNormal();
    ExpectOrderZeroAt(r.CurveDerivativesInDirection(r.normal), r.point);
    KAM_SurfaceDerivatives zero = r;
    zero.order = 0;
    ExpectOrderZeroAt(zero.CurveDerivativesInDirection(r.su), r.point);
    zero.order = -1;
    ExpectInvalid(zero.CurveDerivativesInDirection(r.su));
    // Order 1: the unit tangent only.
    KAM_SurfaceDerivatives one = r;
    one.order = 1;
    const KAM_CurveDerivatives t = one.CurveDerivativesInDirection(r.su);
    EXPECT_EQ(t.order, 1);
    EXPECT_NEAR3D(t.d1, g.d1, 1e-15);
}

// The partials of S(phi(x, y)) and phi's own: phi is given by its Taylor jets about (x0, y0).
struct Map {
    Jet u, v;
    KAM_Point2d P(int i, int j) const { return {u.Partial(i, j), v.Partial(i, j)}; }
};

// phi(x, y) = (u0 + a x + b y + ..., v0 + c x + d y + ...) about (0, 0), with terms of every order.
Map Nonlinear(double u0, double v0, int degree) {
    Map m;
    const Jet x = Jet::U(0), y = Jet::V(0);
    m.u = u0 + 0.9 * x + 0.3 * y;
    m.v = v0 + (-0.4) * x + 1.2 * y;
    if (degree >= 2) {
        m.u = m.u + 0.25 * (x * x) - 0.35 * (x * y) + 0.15 * (y * y);
        m.v = m.v - 0.2 * (x * x) + 0.3 * (x * y) + 0.45 * (y * y);
    }
    if (degree >= 3) {
        m.u = m.u + 0.1 * (x * x * x) - 0.2 * (x * x * y) + 0.05 * (x * y * y) + 0.3 * (y * y * y);
        m.v = m.v + 0.15 * (x * x * x) + 0.1 * (x * y * y) - 0.25 * (y * y * y) - 0.05 * (x * x * y);
    }
    if (degree >= 4) {
        m.u = m.u + 0.07 * (x * x * x * x) - 0.03 * (x * x * y * y) + 0.11 * (x * y * y * y);
        m.v = m.v - 0.09 * (x * x * x * y) + 0.04 * (y * y * y * y) + 0.06 * (x * x * x * x);
    }
    return m;
}

void Apply(KAM_SurfaceDerivatives& r, const Map& m, int degree) {
    switch (degree) {
        case 1: r.LinearReparametrize(m.P(1, 0), m.P(0, 1)); break;
        case 2: r.QuadraticReparametrize(m.P(1, 0), m.P(0, 1), m.P(2, 0), m.P(1, 1), m.P(0, 2)); break;
        case 3:
            r.CubicReparametrize(m.P(1, 0), m.P(0, 1), m.P(2, 0), m.P(1, 1), m.P(0, 2), m.P(3, 0), m.P(2, 1), m.P(1, 2),
                                 m.P(0, 3));
            break;
        default:
            r.QuarticReparametrize(m.P(1, 0), m.P(0, 1), m.P(2, 0), m.P(1, 1), m.P(0, 2), m.P(3, 0), m.P(2, 1),
                                   m.P(1, 2), m.P(0, 3), m.P(4, 0), m.P(3, 1), m.P(2, 2), m.P(1, 3), m.P(0, 4));
    }
}

TEST(SurfaceReparametrization, EachFormIsTheExactComposition) {
    for (const NamedSurface& ns : kSurfaces) {
        for (int degree = 1; degree <= 4; ++degree) {
            SCOPED_TRACE(testing::Message() << ns.name << " degree " << degree);
            const Map m = Nonlinear(ns.u, ns.v, degree);
            const Jet3 composed = ns.s(m.u, m.v);
            KAM_SurfaceDerivatives r = SurfaceRecord(ns.s, ns.u, ns.v);
            KAM_SurfaceDerivatives before = r;
            before.ComputeNormal();
            r.ComputeNormal();
            Apply(r, m, degree);
            EXPECT_EQ(r.order, 4);
            EXPECT_EQ(r.point, before.point);
            EXPECT_EQ(r.normal, before.normal);  // caches stay
            for (int k = 1; k <= 4; ++k)
                for (int j = 0; j <= k; ++j) EXPECT_NEAR3D(*r.Partial(k - j, j), Partial(composed, k - j, j), 1e-11);
        }
    }
}

TEST(SurfaceReparametrization, MixedChainTermsLeaveOutTheHighestMapPartial) {
    for (const NamedSurface& ns : kSurfaces) {
        SCOPED_TRACE(ns.name);
        const Map m = Nonlinear(ns.u, ns.v, 4);
        const Jet3 composed = ns.s(m.u, m.v);
        const KAM_SurfaceDerivatives r = SurfaceRecord(ns.s, ns.u, ns.v);
        for (int i = 0; i <= 3; ++i) {
            const KAM_Point3d t3 = r.MixedChainTerm3(i, 3 - i, m.P(1, 0), m.P(0, 1), m.P(2, 0), m.P(1, 1), m.P(0, 2));
            EXPECT_NEAR3D(t3 + r.TangentVector(m.P(i, 3 - i)), Partial(composed, i, 3 - i), 1e-11);
        }
        for (int i = 0; i <= 4; ++i) {
            const KAM_Point3d t4 = r.MixedChainTerm4(i, 4 - i, m.P(1, 0), m.P(0, 1), m.P(2, 0), m.P(1, 1), m.P(0, 2),
                                                     m.P(3, 0), m.P(2, 1), m.P(1, 2), m.P(0, 3));
            EXPECT_NEAR3D(t4 + r.TangentVector(m.P(i, 4 - i)), Partial(composed, i, 4 - i), 1e-11);
        }
    }
    const KAM_SurfaceDerivatives r = SurfaceRecord(Bumpy(), 0.4, -0.3);
    const KAM_Point2d a(1, 2), b(-1, 0.5);
    EXPECT_EQ(r.MixedChainTerm3(1, 1, a, b, a, b, a), KAM_Point3d());
    EXPECT_EQ(r.MixedChainTerm3(4, -1, a, b, a, b, a), KAM_Point3d());
    EXPECT_EQ(r.MixedChainTerm4(2, 1, a, b, a, b, a, b, a, b, a), KAM_Point3d());
    KAM_SurfaceDerivatives low = r;
    low.order = 2;
    EXPECT_EQ(low.MixedChainTerm3(2, 1, a, b, a, b, a), KAM_Point3d());
    low.order = 3;
    EXPECT_NE(low.MixedChainTerm3(2, 1, a, b, a, b, a), KAM_Point3d());
    EXPECT_EQ(low.MixedChainTerm4(2, 2, a, b, a, b, a, b, a, b, a), KAM_Point3d());
}

// f(a, b) for a polynomial jet f about (a0, b0), where a0 and b0 are the constants of a and b.
Jet Compose(const Jet& f, const Jet& a, const Jet& b) {
    Jet da = a, db = b;
    da.c[0][0] = db.c[0][0] = 0;
    Jet result, pa = Jet::Constant(1);
    for (int i = 0; i <= 4; ++i) {
        Jet term = pa;
        for (int j = 0; i + j <= 4; ++j) {
            result = result + f.c[i][j] * term;
            term = term * db;
        }
        pa = pa * da;
    }
    return result;
}

// The inverse map about phi(0, 0) by Newton steps on jets.
Map Inverse(const Map& m) {
    const double a = m.u.Partial(1, 0), b = m.u.Partial(0, 1), c = m.v.Partial(1, 0), d = m.v.Partial(0, 1);
    const double det = a * d - b * c;
    const Jet du = Jet::U(0), dv = Jet::V(0);
    Map inv;
    inv.u = (d / det) * du - (b / det) * dv;
    inv.v = (a / det) * dv - (c / det) * du;
    for (int i = 0; i < 6; ++i) {
        Jet ru = du - (Compose(m.u, inv.u, inv.v) - Jet::Constant(m.u.c[0][0]));
        Jet rv = dv - (Compose(m.v, inv.u, inv.v) - Jet::Constant(m.v.c[0][0]));
        inv.u = inv.u + (d / det) * ru - (b / det) * rv;
        inv.v = inv.v + (a / det) * rv - (c / det) * ru;
    }
    return inv;
}

TEST(SurfaceReparametrization, ChangeComposedWithItsInverseIsTheIdentity) {
    for (const NamedSurface& ns : kSurfaces) {
        SCOPED_TRACE(ns.name);
        const Map m = Nonlinear(ns.u, ns.v, 4);
        const Map inv = Inverse(m);
        // The inverse inverts: phi(psi) is the identity up to order 4.
        const Jet iu = Compose(m.u, inv.u, inv.v) - Jet::Constant(ns.u);
        EXPECT_NEAR(iu.Partial(1, 0), 1, 1e-13);
        EXPECT_NEAR(iu.Partial(2, 2), 0, 1e-12);
        const KAM_SurfaceDerivatives original = SurfaceRecord(ns.s, ns.u, ns.v);
        KAM_SurfaceDerivatives r = original;
        Apply(r, m, 4);
        Apply(r, inv, 4);
        for (int k = 1; k <= 4; ++k)
            for (int j = 0; j <= k; ++j) {
                KAM_SurfaceDerivatives o = original;
                EXPECT_NEAR3D(*r.Partial(k - j, j), *o.Partial(k - j, j), 1e-11);
            }
    }
}

TEST(SurfaceReparametrization, ReverseAndTransposeAreLinearChanges) {
    const KAM_SurfaceDerivatives r = SurfaceRecord(Bumpy(), 0.4, -0.3);
    struct Case {
        const char* name;
        std::function<void(KAM_SurfaceDerivatives&)> edit;
        KAM_Point2d px, py;
    };
    const Case cases[] = {
        {"reverse u", [](KAM_SurfaceDerivatives& s) { s.Reverse(0); }, {-1, 0}, {0, 1}},
        {"reverse v", [](KAM_SurfaceDerivatives& s) { s.Reverse(1); }, {1, 0}, {0, -1}},
        {"transpose", [](KAM_SurfaceDerivatives& s) { s.Transpose(); }, {0, 1}, {1, 0}},
        {"identity", [](KAM_SurfaceDerivatives& s) { s.Reverse(2); }, {1, 0}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_SurfaceDerivatives edited = r, linear = r;
        c.edit(edited);
        linear.LinearReparametrize(c.px, c.py);
        EXPECT_TRUE(edited == linear);
        EXPECT_EQ(edited.point, r.point);
        c.edit(edited);
        EXPECT_TRUE(edited == r);
    }
}

}  // namespace
