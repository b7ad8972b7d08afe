#include "kernel/patches/split_loop_patch.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/matrix.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/triangular_point_net.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/curve_fit.h"
#include "kernel/strips/control_point_relaxation.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/patches/bezier_rows.h"
#include "kernel/patches/patch_corner_data.h"
#include "kernel/patches/patch_measure.h"
#include "kernel/patches/split_loop_stages.h"

namespace {

constexpr double kNormalTolerance = 1.490116119385e-8;
constexpr double kParallelAngle = 0.001745329252;
// Step of the one-sided differences for the rows' end tangents.
constexpr double kRowStep = 1e-6;
// How far the automatic degree may rise above the strip's rule for the seams to hold.
constexpr int kAutomaticDegreeRaise = 10;

using Vec = KAM_Point2d;
using Row = KAM_ArrayHolder<KAM_Point3d>;

bool Given(const KAM_Point3d& p) { return p.x != KAM_UNSET_VALUE || p.y != KAM_UNSET_VALUE || p.z != KAM_UNSET_VALUE; }
bool Finite(const KAM_Point3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

KAM_Point3d Basis(const KAM_SurfaceDerivatives& r, int i) { return i == 0 ? r.su : r.sv; }

// Directional derivatives that count as zero above the record's order.
KAM_Point3d D2(const KAM_SurfaceDerivatives& r, const Vec& a, const Vec& b) {
    return r.order >= 2 ? r.SecondDerivativeInDirections(a, b) : KAM_Point3d(0, 0, 0);
}
KAM_Point3d D3(const KAM_SurfaceDerivatives& r, const Vec& a, const Vec& b, const Vec& c) {
    return r.order >= 3 ? r.ThirdDerivativeInDirections(a, b, c) : KAM_Point3d(0, 0, 0);
}
KAM_Point3d D4(const KAM_SurfaceDerivatives& r, const Vec& a, const Vec& b, const Vec& c, const Vec& e) {
    return r.order >= 4 ? r.FourthDerivativeInDirections(a, b, c, e) : KAM_Point3d(0, 0, 0);
}

// V in the parameter plane of the basis (Su, Sv) through its dual basis.
Vec Dual(const KAM_Point3d& su, const KAM_Point3d& sv, const KAM_Point3d& v) {
    KAM_SurfaceDerivatives b(1);
    b.su = su;
    b.sv = sv;
    b.ComputeDualBasis();
    return {DotProduct3d(v, b.dualU), DotProduct3d(v, b.dualV)};
}
Vec Dual(const KAM_SurfaceDerivatives& r, const KAM_Point3d& v) { return Dual(r.su, r.sv, v); }

// The fourth mixed partial at the corner without its first-order term.
KAM_Point3d G(const KAM_SurfaceDerivatives& r, const Vec& s, const Vec& u, const Vec& w, const Vec& d1, const Vec& d2,
              const Vec& f1) {
    return D4(r, s, s, u, u) + 4.0 * D3(r, s, d1, u) + D3(r, s, s, w) + 2.0 * D2(r, d1, d1) + 2.0 * D2(r, s, f1) +
           2.0 * D2(r, d2, u);
}

// Solves R0.x + A0 = R1.y + A1 for the h components of x and y (the k ones given), in the plane of
// R1.S_h and R0.S_h.
void SolveCorner(const KAM_SurfaceDerivatives& r0, const KAM_SurfaceDerivatives& r1, int k, int h,
                 const KAM_Point3d& a0, const KAM_Point3d& a1, Vec& x, Vec& y) {
    const KAM_Point3d v = a1 - a0 - x[k] * Basis(r0, k) + y[k] * Basis(r1, k);
    const Vec ab = Dual(Basis(r1, h), Basis(r0, h), v);
    x[h] = ab.y;
    y[h] = -ab.x;
}

// A single-span function of the given degree on [0, 1] (degree 0 gives the constant 0 function of
// degree 1, never evaluated).
KAM_NurbsCurve1d Function(int degree) {
    KAM_NurbsCurve1d f(KAM_KnotVector(std::max(degree, 1), KAM_Interval(0.0, 1.0)), false);
    for (int i = 0; i <= std::max(degree, 1); ++i) (void)f.SetValue(i, 0.0);  // indices within the count
    return f;
}

void SetLinear(KAM_NurbsCurve1d& f, double a, double b) {
    (void)f.SetValue(0, a);  // degree 1: two control values
    (void)f.SetValue(1, b);
}

bool NetFinite(const KAM_Matrix<KAM_Point3d>& m, int n) {
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            if (!Finite(m(i, j))) return false;
    return true;
}
bool NetFinite(const KAM_TriangularPointNet& t) {
    for (int i = 0; i < t.PointCount(); ++i)
        if (!Finite(t.Points()[i])) return false;
    return true;
}

}  // namespace

namespace split_loop {

bool SetUp(const KAM_ObjectArray<KAM_Strip_ptr>& strips, int degree, double shapeFactor, SplitSetUp& s) {
    if (strips.GetCount() < 1 || !strips[0]) return false;
    const KAM_Strip_ptr& strip = strips[0];
    // The continuity the strip is used with, within what it carries.
    const int order = std::min(strip->Order(), strip->ActiveOrder());
    if (order < 0 || !strip->IsValid()) return false;
    // The centre estimate divides by 1 - shape factor / 2, and the spokes turn round above 2.
    if (!(shapeFactor > 0.0 && shapeFactor < 2.0)) return false;
    const int c = std::min(order, 2);
    const KAM_KnotVector stripKnots = strip->GetKnotVector();
    const int base = degree == 0 ? stripKnots.Degree() + (c == 1 ? 2 : c == 2 ? 3 : 0) : degree;
    const int n = std::max(c + 3, base);
    if (n > KAM_KnotVector::kMaxDegree) return false;
    const KAM_Interval domain = strip->Domain();
    const double t0 = domain.Min(), t1 = domain.Max();
    if (!KAM_IsNumber(t0) || !KAM_IsNumber(t1) || !(t1 > t0)) return false;
    s.c = c;
    s.n = n;
    s.t0 = t0;
    s.t1 = t1;
    s.q = (t1 - t0) / 4.0;
    KAM_ArrayHolder<KAM_SurfaceDerivatives> ends;
    SampleTriangleBoundaryDerivatives(c, strip, KAM_Interval(t0, t1), strip->Order(), ends);
    if (ends.GetCount() != 2) return false;
    s.R0 = ends[0];
    s.R1 = ends[1];
    for (int r = 0; r < 3; ++r) s.knots[r] = KAM_KnotVector(n - r, KAM_Interval(0.0, 1.0));
    s.samples.SetCount(0);
    (void)s.knots[0].GetSpanParameters(s.samples, -1, 2);  // answers how many fell before the domain: none here
    if (s.samples.GetCount() != n + 3) return false;
    s.bending = n <= 5 ? 0.0 : 0.01;
    if ((n == 6 || n == 7) && strip->HasNurbsForm() && stripKnots.SpanCount() == 1 && stripKnots.Degree() <= n)
        s.bending = 0.0;
    return true;
}

bool IsReflexCorner(const KAM_Strip& strip, const SplitSetUp& s) {
    if (s.c < 1) return false;
    const KAM_Point3d leaving = strip.DerivativeAt(s.t0, 0);
    const KAM_SurfaceDerivatives arriving = strip.SurfaceDerivatives(s.t1, 1, 0);
    return arriving.order >= 1 && DotProduct3d(leaving, arriving.su) >= 0.0;
}

CornerValues ComputeCornerValues(const SplitSetUp& s, bool crossVariation) {
    CornerValues v;
    const int c = s.c;
    const double q = s.q;
    const KAM_SurfaceDerivatives &R0 = s.R0, &R1 = s.R1;
    const int k = crossVariation ? 1 : 0, h = 1 - k;
    const Vec s0(0.0, -q), s1(0.0, q);
    Vec &u0 = v.u0, &u1 = v.u1, &w0 = v.w0, &w1 = v.w1, &d1_0 = v.d1_0, &d1_1 = v.d1_1, &d2_0 = v.d2_0, &d2_1 = v.d2_1,
        &f1_0 = v.f1_0, &f1_1 = v.f1_1, &f2_0 = v.f2_0, &f2_1 = v.f2_1;
    Vec &p1 = v.p1, &pM = v.pM, &p3 = v.p3, &r1 = v.r1, &rM = v.rM, &r3 = v.r3;
    if (c < 1) return v;
    // Corner values.
    u0 = Dual(R0, q * R1.sv);
    u1 = Dual(R1, -q * R0.sv);
    if (c == 2) {
        w0 = Dual(R0, (q * q) * R1.svv - D2(R0, u0, u0));
        w1 = Dual(R1, (q * q) * R0.svv - D2(R1, u1, u1));
    }
    // Linear component.
    p1[k] = (19.0 * u0[k] + u1[k]) / 72.0;
    pM[k] = (u0[k] + u1[k]) / 18.0;
    p3[k] = (u0[k] + 19.0 * u1[k]) / 72.0;
    if (crossVariation) {
        p1[k] -= q / 4.0;
        p3[k] += q / 4.0;
    }
    d1_0[k] = u0[k] - p1[k];
    d1_1[k] = u1[k] - p3[k];
    if (c == 2) {
        r1[k] = (47.0 * p1[k] - 66.0 * pM[k] + p3[k]) / 138.0 + (47.0 * w0[k] + w1[k]) / 276.0;
        rM[k] = (p1[k] - 20.0 * pM[k] + p3[k]) / 23.0 + (w0[k] + w1[k]) / 46.0;
        r3[k] = (p1[k] - 66.0 * pM[k] + 47.0 * p3[k]) / 138.0 + (w0[k] + 47.0 * w1[k]) / 276.0;
        if (crossVariation) {
            r1[k] += q / 3.0;
            r3[k] -= q / 3.0;
        }
        f1_0[k] = w0[k] - r1[k];
        f1_1[k] = w1[k] - r3[k];
    }
    // Corner compatibility of the mixed derivatives, in the order E1 .. E4.
    SolveCorner(R0, R1, k, h, D2(R0, s0, u0), D2(R1, s1, u1), d1_0, d1_1);
    if (c == 2) {
        SolveCorner(R0, R1, k, h, D3(R0, s0, s0, u0) + 2.0 * D2(R0, s0, d1_0),
                    D3(R1, u1, u1, s1) + 2.0 * D2(R1, u1, d1_1) + D2(R1, w1, s1), d2_0, f1_1);
        SolveCorner(R0, R1, k, h, D3(R0, u0, u0, s0) + 2.0 * D2(R0, u0, d1_0) + D2(R0, w0, s0),
                    D3(R1, s1, s1, u1) + 2.0 * D2(R1, s1, d1_1), f1_0, d2_1);
        SolveCorner(R0, R1, k, h, G(R0, s0, u0, w0, d1_0, d2_0, f1_0), G(R1, s1, u1, w1, d1_1, d2_1, f1_1), f2_0, f2_1);
    }
    // Hermite component values.
    if (c == 1) {
        const double g0 = u0[h] - d1_0[h] / 2.0, g1 = u1[h] - d1_1[h] / 2.0;
        p1[h] = (48.0 * g0 + 2.0 * g1) / 115.0;
        pM[h] = 10.0 * (g0 + g1) / 115.0;
        p3[h] = (2.0 * g0 + 48.0 * g1) / 115.0;
        if (!crossVariation) {
            p1[h] -= q / 5.0;
            p3[h] += q / 5.0;
        }
    } else {
        const double g0 = u0[h] - (2.0 / 3.0) * d1_0[h] + d2_0[h] / 6.0;
        const double g1 = u1[h] - (2.0 / 3.0) * d1_1[h] + d2_1[h] / 6.0;
        p1[h] = (87.0 * g0 + 3.0 * g1) / 168.0;
        pM[h] = 3.0 * (g0 + g1) / 28.0;
        p3[h] = (3.0 * g0 + 87.0 * g1) / 168.0;
        if (!crossVariation) {
            p1[h] -= q / 6.0;
            p3[h] += q / 6.0;
        }
        const double e0 = w0[h] - (2.0 / 3.0) * f1_0[h] + f2_0[h] / 6.0;
        const double e1 = w1[h] - (2.0 / 3.0) * f1_1[h] + f2_1[h] / 6.0;
        r1[h] = (63.0 * p1[h] - 88.0 * pM[h] + p3[h]) / 248.0 + (189.0 * e0 + 3.0 * e1) / 496.0;
        rM[h] = (p1[h] - 26.0 * pM[h] + p3[h]) / 31.0 + 3.0 * (e0 + e1) / 62.0;
        r3[h] = (p1[h] - 88.0 * pM[h] + 63.0 * p3[h]) / 248.0 + (3.0 * e0 + 189.0 * e1) / 496.0;
        if (!crossVariation) {
            r1[h] -= q / 4.0;
            r3[h] += q / 4.0;
        }
    }
    return v;
}

void SectionFunctionsFor(const SplitSetUp& s, const CornerValues& v, bool crossVariation, SectionFunctions sf[4]) {
    const int c = s.c;
    const int da = c == 0 ? 0 : c == 1 ? (crossVariation ? 2 : 1) : (crossVariation ? 3 : 1);
    const int db = c == 0 ? 0 : c == 1 ? (crossVariation ? 1 : 2) : (crossVariation ? 1 : 3);
    const int dg = c == 2 ? (crossVariation ? 3 : 1) : 0;
    const int dd = c == 2 ? (crossVariation ? 1 : 3) : 0;
    for (int i = 0; i < 4; ++i) {
        const bool corner = i >= 2;
        sf[i] = {Function(corner ? da : 1), Function(corner ? db : 1), Function(corner ? dg : 1),
                 Function(corner ? dd : 1)};
    }
    SetLinear(sf[0].alpha, v.p1.x, v.pM.x);
    SetLinear(sf[0].beta, v.p1.y, v.pM.y);
    SetLinear(sf[0].gamma, v.r1.x, v.rM.x);
    SetLinear(sf[0].delta, v.r1.y, v.rM.y);
    SetLinear(sf[1].alpha, v.pM.x, v.p3.x);
    SetLinear(sf[1].beta, v.pM.y, v.p3.y);
    SetLinear(sf[1].gamma, v.rM.x, v.r3.x);
    SetLinear(sf[1].delta, v.rM.y, v.r3.y);
    const Vec zero(0.0, 0.0);
    if (c >= 1) {
        SetBezierFunctionFromEndDerivatives(0, sf[2].alpha, v.p3, v.u1, v.d1_1, v.d2_1, zero);
        SetBezierFunctionFromEndDerivatives(1, sf[2].beta, v.p3, v.u1, v.d1_1, v.d2_1, zero);
        SetBezierFunctionFromEndDerivatives(0, sf[3].alpha, v.p1, v.u0, v.d1_0, v.d2_0, zero);
        SetBezierFunctionFromEndDerivatives(1, sf[3].beta, v.p1, v.u0, v.d1_0, v.d2_0, zero);
    }
    if (c == 2) {
        SetBezierFunctionFromEndDerivatives(0, sf[2].gamma, v.r3, v.w1, v.f1_1, v.f2_1, zero);
        SetBezierFunctionFromEndDerivatives(1, sf[2].delta, v.r3, v.w1, v.f1_1, v.f2_1, zero);
        SetBezierFunctionFromEndDerivatives(0, sf[3].gamma, v.r1, v.w0, v.f1_0, v.f2_0, zero);
        SetBezierFunctionFromEndDerivatives(1, sf[3].delta, v.r1, v.w0, v.f1_0, v.f2_0, zero);
    }
}

void SectionRows(const KAM_Strip& strip, const SplitSetUp& s, const SectionFunctions sf[4], int section, double at,
                 KAM_Point3d rows[3]) {
    const int c = s.c, n = s.n;
    const double q = s.q, t0 = s.t0;
    const double ta[4] = {t0 + q, t0 + 2 * q, t0 + 3 * q, t0 + q};
    const double tb[4] = {t0 + 2 * q, t0 + 3 * q, s.t1, t0};
    const SectionFunctions& f = sf[section];
    const KAM_SurfaceDerivatives R = strip.SurfaceDerivatives((1.0 - at) * ta[section] + at * tb[section], c, 0);
    rows[0] = R.point;
    if (c < 1) return;
    const double a = f.alpha.PointAt(at, 0), b = f.beta.PointAt(at, 0);
    const KAM_Point3d X1 = a * R.su + b * R.sv;
    rows[1] = R.point - (1.0 / n) * X1;
    if (c < 2) return;
    const double g = f.gamma.PointAt(at, 0), d = f.delta.PointAt(at, 0);
    const KAM_Point3d X2 = g * R.su + d * R.sv + (a * a) * R.suu + (2.0 * a * b) * R.suv + (b * b) * R.svv;
    rows[2] = R.point - (2.0 / n) * X1 + (1.0 / (n * (n - 1.0))) * X2;
}

bool BoundaryRows(const KAM_Strip& strip, const SplitSetUp& s, const SectionFunctions sf[4], Nets& nets) {
    const int c = s.c, n = s.n, ns = s.samples.GetCount();
    KAM_Matrix<KAM_Point3d>& M = nets.M;
    if (!M.SetSize(n + 1, n + 1)) return false;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) M(i, j) = KAM_Point3d(0, 0, 0);
    for (KAM_TriangularPointNet& t : nets.T) {
        t = KAM_TriangularPointNet(n + 1);
        if (t.RowCount() != n + 1) return false;
        for (int i = 0; i < t.PointCount(); ++i) t.Points()[i] = KAM_Point3d(0, 0, 0);
    }
    Row rows[3], fitted(n + 1), ends(2);
    KAM_Array<double> endParameters;
    endParameters.Append(s.samples[0]);
    endParameters.Append(s.samples[ns - 1]);
    for (int r = 0; r <= c; ++r) rows[r]->SetCount(ns);
    ends->SetCount(2);
    KAM_Point3d fourth[3], first[3];  // Q4's and Q1's control point n - r of row r
    for (int sec = 0; sec < 4; ++sec) {
        KAM_Point3d at[3];
        for (int i = 0; i < ns; ++i) {
            SectionRows(strip, s, sf, sec, s.samples[i], at);
            for (int r = 0; r <= c; ++r) (*rows[r])[i] = at[r];
        }
        // The rows' tangents at the ends of every section, from inside the section: their fits take
        // them exactly, so that the corner sections' rows meet at the corner with the twist their
        // cross functions were made compatible for. The middle sections' rows hold their end
        // tangents too: fitted freely, the rows of degree n - 1 and n - 2 swing at the junctions,
        // and the cross curvature there, n (n - 1) times their second difference, misses the
        // surface's by 15 to 60 % at any degree.
        KAM_Point3d near[2][3];
        SectionRows(strip, s, sf, sec, kRowStep, near[0]);
        SectionRows(strip, s, sf, sec, 1.0 - kRowStep, near[1]);
        for (int r = 0; r <= c; ++r) {
            const KAM_KnotVector& kv = sec < 2 ? s.knots[r] : s.knots[0];
            const int m = kv.Degree();
            const KAM_Point3d& a = (*rows[r])[0];
            const KAM_Point3d& b = (*rows[r])[ns - 1];
            (*ends)[0] = (1.0 / kRowStep) * (near[0][r] - a);
            (*ends)[1] = (1.0 / kRowStep) * (b - near[1][r]);
            if (!FitCurvePoints(rows[r], s.samples, ends, endParameters, kv, -1, nullptr, fitted, s.bending, 0.0, 0.0,
                                10.0, 1.0, 1.0, 0.1))
                return false;
            if (fitted.GetCount() != kv.Count() || m < 3) return false;
            (*fitted)[0] = a;
            (*fitted)[m] = b;
            (*fitted)[1] = a + (1.0 / m) * (*ends)[0];
            (*fitted)[m - 1] = b - (1.0 / m) * (*ends)[1];
            if (sec < 2) {
                for (int j = 0; j <= n - r; ++j) nets.T[sec].Point(n - r, j) = (*fitted)[j];
            } else if (sec == 2) {
                for (int j = 0; j < n - r; ++j) M(n - r, j) = (*fitted)[j];
                fourth[r] = (*fitted)[n - r];
            } else {
                for (int j = 0; j < n - r; ++j) M(j, n - r) = (*fitted)[j];
                first[r] = (*fitted)[n - r];
            }
        }
    }
    for (int r = 0; r <= c; ++r) M(n - r, n - r) = 0.5 * (fourth[r] + first[r]);
    return true;
}

bool Centre(const KAM_Strip& strip, const SplitSetUp& s, const KAM_Point3d& starPosition, const KAM_Point3d& starNormal,
            const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references, double shapeFactor, Nets& nets, Spokes& sp) {
    const int c = s.c, n = s.n;
    const double q = s.q;
    KAM_Matrix<KAM_Point3d>& M = nets.M;
    KAM_TriangularPointNet* T = nets.T;
    // Control points next to the junctions continue the strip's tangent with its speed (the row
    // fits hold them already; kept exact here).
    const double dq = q / n;
    const KAM_Point3d C1 = strip.DerivativeAt(s.t0 + q, 0), C2 = strip.DerivativeAt(s.t0 + 2 * q, 0),
                      C3 = strip.DerivativeAt(s.t0 + 3 * q, 0);
    M(1, n) = M(0, n) - dq * C1;
    T[0].Point(n, 1) = T[0].Point(n, 0) + dq * C1;
    T[0].Point(n, n - 1) = T[0].Point(n, n) - dq * C2;
    T[1].Point(n, 1) = T[1].Point(n, 0) + dq * C2;
    T[1].Point(n, n - 1) = T[1].Point(n, n) - dq * C3;
    M(n, 1) = M(n, 0) + dq * C3;

    // Centre estimate and spoke directions.
    const double sigma = shapeFactor / 2.0;
    sp.J[0] = T[0].Point(n, 0);
    sp.J[1] = T[1].Point(n, 0);
    sp.J[2] = M(n, 0);
    const KAM_Point3d* J = sp.J;
    KAM_Point3d *D = sp.D, H[3], *E = sp.E, Z0;
    if (c == 0) {
        Z0 = (1.0 / 3.0) * (J[0] + J[1] + J[2]);
        for (int i = 0; i < 3; ++i) H[i] = (1.0 - sigma) * J[i] + sigma * Z0;
    } else {
        D[0] = double(n) * (J[0] - T[0].Point(n - 1, 0));
        D[1] = double(n) * (J[1] - T[1].Point(n - 1, 0));
        D[2] = double(n) * (J[2] - M(n - 1, 0));
        for (int i = 0; i < 3; ++i) H[i] = J[i] - sigma * D[i];
        Z0 = (1.0 / 3.0) * (H[0] + H[1] + H[2]);
    }
    for (int i = 0; i < 3; ++i) E[i] = (1.0 / (1.0 - sigma)) * (H[i] - Z0);

    // Centre point and normal.
    KAM_Point3d& Z = sp.Z;
    Z = Z0;
    KAM_Point3d Np = KAM_UNSET_POINT;
    if (Given(starPosition)) {
        Z = starPosition;
        Np = KAM_Point3d(0, 0, 0);
    } else {
        KAM_Point3d projected, normal;
        if (ProjectStarPoint(Z0, references, projected, normal)) {
            Z = projected;
            Np = normal;
        }
    }
    const KAM_Point3d target = Given(starNormal) ? starNormal : Np;
    if (Given(target) && DotProduct3d(target, target) > kNormalTolerance) {
        KAM_Point3d N = CrossProduct3d(E[0], E[1]);
        if (!AreParallel3d(N, target, kParallelAngle)) {
            if (DotProduct3d(N, target) < 0) N = -N;
            KAM_Xform rotation;
            rotation.Rotation(Z, CrossProduct3d(N, target), AngleBetween3d(N, target));
            for (int i = 0; i < 3; ++i) E[i] = rotation.TransformVector(E[i]);
        }
    }

    for (int i = 0; i < 3; ++i)
        if (!Finite(E[i]) || !Finite(D[i])) return false;
    return Finite(Z);
}

void CentrePoints(const SplitSetUp& s, Nets& nets, Spokes& sp) {
    const int c = s.c, n = s.n;
    KAM_Matrix<KAM_Point3d>& M = nets.M;
    KAM_TriangularPointNet* T = nets.T;
    const KAM_Point3d &Z = sp.Z, *E = sp.E, *J = sp.J, *D = sp.D;
    KAM_ObjectArray<KAM_Point3d>* spoke = sp.polygons;
    KAM_Point3d* Zpp = sp.Zpp;
    // Spoke polygons from Z to J_i and their second derivatives at Z.
    for (int i = 0; i < 3; ++i) {
        spoke[i].Empty();
        spoke[i].Append(Z);
        if (c == 0) {
            spoke[i].Append(Z + 0.5 * E[i]);
        } else {
            spoke[i].Append(Z + (1.0 / 3.0) * E[i]);
            spoke[i].Append(J[i] - (1.0 / 3.0) * D[i]);
        }
        spoke[i].Append(J[i]);
        Zpp[i] = (c == 0 ? 2.0 : 6.0) * (spoke[i][2] - 2.0 * spoke[i][1] + spoke[i][0]);
    }

    // Control points at the centre.
    const double nn1 = n * (n - 1.0), n2 = double(n) * n;
    const KAM_Point3d Ta = 0.5 * (Zpp[2] - Zpp[0] - Zpp[1]) - 2.5 * E[2] - 0.5 * E[0];
    const KAM_Point3d Tb = 0.5 * (Zpp[0] - Zpp[1] - Zpp[2]) - 2.5 * E[0] - 0.5 * E[2];
    const KAM_Point3d Tc = 0.5 * (Zpp[1] - Zpp[2] - Zpp[0]) - 2.5 * E[1];
    M(0, 0) = T[0].Point(0, 0) = T[1].Point(0, 0) = Z;
    T[0].Point(1, 0) = M(0, 1) = Z + (1.0 / n) * E[0];
    T[0].Point(1, 1) = T[1].Point(1, 0) = Z + (1.0 / n) * E[1];
    T[1].Point(1, 1) = M(1, 0) = Z + (1.0 / n) * E[2];
    T[0].Point(2, 1) = T[0].Point(1, 0) + T[0].Point(1, 1) - Z + (1.0 / nn1) * Ta;
    T[1].Point(2, 1) = T[1].Point(1, 0) + T[1].Point(1, 1) - Z + (1.0 / nn1) * Tb;
    M(1, 1) = M(0, 1) + M(1, 0) - Z + (1.0 / n2) * Tc;
    T[0].Point(2, 0) = M(0, 2) = 2.0 * T[0].Point(1, 0) - Z + (1.0 / nn1) * Zpp[0];
    T[1].Point(2, 0) = T[0].Point(2, 2) = 2.0 * T[1].Point(1, 0) - Z + (1.0 / nn1) * Zpp[1];
    M(2, 0) = T[1].Point(2, 2) = 2.0 * M(1, 0) - Z + (1.0 / nn1) * Zpp[2];
}

bool FillSpokes(const SplitSetUp& s, Nets& nets, Spokes& sp) {
    const int c = s.c, n = s.n;
    KAM_Matrix<KAM_Point3d>& M = nets.M;
    KAM_TriangularPointNet* T = nets.T;
    Row A(n + 1), B(n), B0(n), B1(n);
    A->SetCount(n + 1);
    B->SetCount(n);
    B0->SetCount(n);
    B1->SetCount(n);
    auto a = [&](int r) -> KAM_Point3d& { return (*A)[r]; };
    auto b = [&](const Row& row, int r) -> KAM_Point3d& { return (*row)[r]; };
    // Spoke 1 between the corner patch and the first triangle.
    for (int r = 0; r <= n; ++r) a(r) = T[0].Point(r, 0);
    for (int r = 1; r <= n; ++r) b(B, r - 1) = T[0].Point(r, 1);
    if (!ReduceToHermiteRow(*A, 3, c + 1) || !ReduceToHermiteRow(*B, 2, c + 1)) return false;
    for (int r = 3; r <= n - c - 1; ++r) T[0].Point(r, 0) = M(0, r) = a(r);
    for (int j = 2; j <= n - c - 2; ++j) T[0].Point(j + 1, 1) = b(B, j);
    for (int j = 2; j <= n - c - 1; ++j)
        M(1, j) =
            a(j) - (double(n - j) / n) * (b(B, j) + a(j + 1) - 2.0 * a(j)) + (double(j) / n) * (a(j) - b(B, j - 1));
    // Spoke 2 between the two triangles.
    for (int r = 0; r <= n; ++r) a(r) = T[1].Point(r, 0);
    for (int r = 1; r <= n; ++r) {
        b(B0, r - 1) = T[0].Point(r, r - 1);
        b(B1, r - 1) = T[1].Point(r, 1);
    }
    if (!ReduceToHermiteRow(*A, 3, c + 1) || !ReduceToHermiteRow(*B0, 2, c + 1) || !ReduceToHermiteRow(*B1, 2, c + 1))
        return false;
    for (int r = 3; r <= n - c - 1; ++r) T[1].Point(r, 0) = T[0].Point(r, r) = a(r);
    KAM_ObjectArray<KAM_Point3d>& I = sp.polygons[1];
    while (I.GetCount() < n)
        if (!ElevateBezierDegree(I)) return false;
    for (int j = 2; j <= n - c - 2; ++j) {
        const KAM_Point3d g = 0.5 * ((b(B1, j) - a(j)) + (b(B0, j) - a(j)) +
                                     (double(n - 1 - j) / n) * (I[j + 1] - I[j]) - (2.0 * j / n) * (I[j] - I[j - 1]));
        T[0].Point(j + 1, j) = b(B0, j) - g;
        T[1].Point(j + 1, 1) = b(B1, j) - g;
    }
    // Spoke 3 between the second triangle and the corner patch.
    for (int r = 0; r <= n; ++r) a(r) = T[1].Point(r, r);
    for (int r = 1; r <= n; ++r) b(B, r - 1) = T[1].Point(r, r - 1);
    if (!ReduceToHermiteRow(*A, 3, c + 1) || !ReduceToHermiteRow(*B, 2, c + 1)) return false;
    for (int r = 3; r <= n - c - 1; ++r) T[1].Point(r, r) = M(r, 0) = a(r);
    for (int j = 2; j <= n - c - 2; ++j) T[1].Point(j + 1, j) = b(B, j);
    for (int j = 2; j <= n - c - 1; ++j)
        M(j, 1) =
            a(j) - (double(n - j) / n) * (b(B, j) + a(j + 1) - 2.0 * a(j)) + (double(j) / n) * (a(j) - b(B, j - 1));

    return true;
}

bool Results(const SplitSetUp& s, const Nets& nets, KAM_Surface_ptr& cornerPatch,
             KAM_TriangleSurface_ptr& firstTriangle, KAM_TriangleSurface_ptr& secondTriangle) {
    const int c = s.c, n = s.n;
    if (!NetFinite(nets.M, n) || !NetFinite(nets.T[0]) || !NetFinite(nets.T[1])) return false;
    const KAM_NurbsSurface_ptr corner =
        KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(s.knots[0], s.knots[0], &nets.M, nullptr));
    if (!RelaxInteriorControlNet(corner, 2, c + 1, 2, c + 1) || !corner->IsValid()) return false;
    KAM_TriangleBezierSurface_ptr triangles[2];
    for (int i = 0; i < 2; ++i) {
        triangles[i] = KAM_TriangleBezierSurface_ptr::Adopt(new KAM_TriangleBezierSurface(n, false));
        if (!triangles[i]->SetControlPoints(nets.T[i]) || !RelaxTriangleBezierNet(triangles[i], 2, 2, c + 1))
            return false;
    }
    cornerPatch = corner;
    firstTriangle = triangles[0];
    secondTriangle = triangles[1];
    return true;
}

bool BuildPatches(const KAM_Strip& strip, const SplitSetUp& s, const KAM_Point3d& starPosition,
                  const KAM_Point3d& starNormal, const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                  bool crossVariation, double shapeFactor, KAM_Surface_ptr& cornerPatch,
                  KAM_TriangleSurface_ptr& firstTriangle, KAM_TriangleSurface_ptr& secondTriangle) {
    const CornerValues values = ComputeCornerValues(s, crossVariation);
    SectionFunctions sf[4];
    SectionFunctionsFor(s, values, crossVariation, sf);
    Nets nets;
    Spokes spokes;
    if (!BoundaryRows(strip, s, sf, nets) ||
        !Centre(strip, s, starPosition, starNormal, references, shapeFactor, nets, spokes))
        return false;
    CentrePoints(s, nets, spokes);
    return FillSpokes(s, nets, spokes) && Results(s, nets, cornerPatch, firstTriangle, secondTriangle);
}

}  // namespace split_loop

bool CreateSplitLoopPatches(const KAM_ObjectArray<KAM_Strip_ptr>& strips, const KAM_Point3d& starPosition,
                            const KAM_Point3d& starNormal, const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                            KAM_Surface_ptr& cornerPatch, KAM_TriangleSurface_ptr& firstTriangle,
                            KAM_TriangleSurface_ptr& secondTriangle, int degree, bool crossVariation,
                            double shapeFactor) {
    using namespace split_loop;
    SplitSetUp s;
    if (!SetUp(strips, degree, shapeFactor, s)) return false;
    const KAM_Strip& strip = *strips[0];
    // At a reflex corner the corner patch would fold over.
    if (IsReflexCorner(strip, s)) return false;
    // The automatic degree rises until the seams hold the tangent plane; an asked degree is kept,
    // and a fill whose seams miss it is no fill.
    const int last = degree == 0 ? std::min(s.n + kAutomaticDegreeRaise, int(KAM_KnotVector::kMaxDegree)) : s.n;
    KAM_Array<int> orders;
    orders.Append(s.c);
    const patch_measure::Tolerances tolerances;
    // The figures at curvature continuity swing with the parity of the degree (on the unit sphere
    // 0.18, 0.31, 0.11, 0.17, 0.17, 0.09 from degree 6), so three raises may pass without progress.
    patch_measure::DegreeRaise progress(3);
    for (;;) {
        KAM_Surface_ptr corner;
        KAM_TriangleSurface_ptr first, second;
        if (!BuildPatches(strip, s, starPosition, starNormal, references, crossVariation, shapeFactor, corner, first,
                          second))
            return false;
        KAM_ObjectArray<KAM_Surface_ptr> made;
        made.Append(corner);
        if (!patch_measure::AppendTriangleQuads(first, made) || !patch_measure::AppendTriangleQuads(second, made))
            return false;
        const patch_measure::Figures figures =
            patch_measure::MeasureHole(strips, orders, made, 1, progress.ToMeasure(tolerances, s.n >= last));
        if (figures.Meet(tolerances)) {
            cornerPatch = corner;
            firstTriangle = first;
            secondTriangle = second;
            return true;
        }
        if (!progress.WorthRaising(figures, tolerances)) return false;
        if (s.n >= last || !SetUp(strips, s.n + 1, shapeFactor, s)) return false;
    }
}
