// The multi-sided star patch: validation, degrees, corner data, blend functions and side rows,
// then the star point, the spokes, the rows across them and the output surfaces.
#include "kernel/patches/multi_sided_patch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/base/interval.h"
#include "kernel/base/matrix.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/curve_fit.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/patches/bezier_rows.h"
#include "kernel/patches/corner_twists.h"
#include "kernel/patches/patch_corner_data.h"
#include "kernel/patches/patch_measure.h"
#include "kernel/strips/control_point_relaxation.h"

namespace {

constexpr int kMaxDegree = 32;
constexpr double kEndSampleWeight = 10.0;
constexpr double kInteriorSampleWeight = 1.0;
constexpr double kDerivativeWeight1 = 1.0;
constexpr double kDerivativeWeight2 = 0.1;
// Gaps between consecutive strips above this share of the chain's chord length mean an open chain.
constexpr double kClosureTolerance = 1e-4;

bool IsFinite(const KAM_Point3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool IsNumberPoint(const KAM_Point3d& p) { return p.IsSet() && IsFinite(p); }

// Pair values (a, b) standing for a Su + b Sv; index 0 the first-order, 1 the second-order family.
struct SideData {
    double t0 = 0, t1 = 0, tm = 0, length = 0;
    KAM_Point2d hs, he;
    KAM_Point2d fs[2], fe[2], fm[2];
    KAM_Point2d fs1[2], fe1[2], fs2[2], fe2[2], fs3[2], fe3[2];
};

struct BlendDegrees {
    int a1 = 0, b1 = 0, a2 = 0, b2 = 0;
};

BlendDegrees ChooseBlendDegrees(int c, int seam, bool cv, int n) {
    BlendDegrees d;
    if (c >= 1) {
        if (seam == 1) {
            d.a1 = cv ? 2 : 1;
            d.b1 = cv ? 1 : 2;
        } else {
            d.a1 = cv ? 4 : 2;
            d.b1 = cv ? 2 : 4;
        }
    }
    if (c >= 2) {
        if (seam == 1) {
            d.a2 = cv ? 3 : 1;
            d.b2 = cv ? 1 : 3;
        } else {
            d.a2 = cv ? 4 : (n == 6 ? 3 : 2);
            d.b2 = cv ? (n == 6 ? 3 : 2) : 4;
        }
    }
    return d;
}

KAM_Point2d DualComponents(KAM_SurfaceDerivatives r, const KAM_Point3d& v) {
    r.ComputeDualBasis();
    return {DotProduct3d(v, r.dualU), DotProduct3d(v, r.dualV)};
}

// D2S(a, b), zero below order 2.
KAM_Point3d Second(const KAM_SurfaceDerivatives& r, const KAM_Point2d& a, const KAM_Point2d& b) {
    return r.order >= 2 ? r.SecondDerivativeInDirections(a, b) : KAM_Point3d();
}

// The vector of the selected component of a pair value on a record.
KAM_Point3d Known(const KAM_Point2d& pair, const KAM_SurfaceDerivatives& r, int selected) {
    return selected == 0 ? pair.x * r.su : pair.y * r.sv;
}

// Star rule on the selected component (one of the two families of a pair), from the corner values.
void ApplySelectedStarRule(SideData& d, int sc, int c, int seam, int n, double k1) {
    if (c >= 1) {
        double& fs = d.fs[0][sc];
        double& fe = d.fe[0][sc];
        double& fm = d.fm[0][sc];
        fm = (fs + fe) / (2 - k1);
        if (seam == 1) {
            d.fs1[0][sc] = fs - fm;
            d.fe1[0][sc] = fe - fm;
        } else {
            const double q = (fs + fe) / 4;
            const double ms = fs / (2 - k1) + q, me = fe / (2 - k1) + q;
            d.fs1[0][sc] = 2 * (fs - ms);
            d.fs2[0][sc] = 2 * (fs - 2 * ms + fm);
            d.fe1[0][sc] = 2 * (fe - me);
            d.fe2[0][sc] = 2 * (fe - 2 * me + fm);
        }
    }
    if (c >= 2) {
        double& fs = d.fs[1][sc];
        double& fe = d.fe[1][sc];
        double& fm = d.fm[1][sc];
        const double divisor = 2 - 2 * k1;
        fm = n == 6 ? 0.75 * (fs + fe) : (fs + fe) / divisor;
        if (seam == 1) {
            d.fs1[1][sc] = fs - fm;
            d.fe1[1][sc] = fe - fm;
        } else if (n != 6) {
            const double q = (fs + fe) / 4;
            const double ms = fs / divisor + q, me = fe / divisor + q;
            d.fs1[1][sc] = 2 * (fs - ms);
            d.fs2[1][sc] = 2 * (fs - 2 * ms + fm);
            d.fe1[1][sc] = 2 * (fe - me);
            d.fe2[1][sc] = 2 * (fe - 2 * me + fm);
        } else {
            // The cubic fm, m, m, corner: both inner values m = 0.75 own + 0.25 other corner.
            const double ms = 0.75 * fs + 0.25 * fe, me = 0.75 * fe + 0.25 * fs;
            d.fs1[1][sc] = 3 * (fs - ms);
            d.fs2[1][sc] = 6 * (fs - ms);
            d.fs3[1][sc] = 6 * (fs - fm);
            d.fe1[1][sc] = 3 * (fe - me);
            d.fe2[1][sc] = 6 * (fe - me);
            d.fe3[1][sc] = 6 * (fe - fm);
        }
    }
}

// Star rule on the other component once the corner twists have fixed its corner derivatives.
void ApplyOtherStarRule(SideData& d, int oc, int c, int seam, int n, double k1) {
    if (c >= 1) {
        const double fs = d.fs[0][oc], fe = d.fe[0][oc];
        const double s1 = d.fs1[0][oc], e1 = d.fe1[0][oc];
        if (seam == 1) {
            const double bs = fs - s1 / 2, be = fe - e1 / 2;
            d.fm[0][oc] = 2 * (bs + be) / (4 - k1);
        } else if (c == 1) {
            const double fm = (fs + fe) / (2 - k1);
            d.fm[0][oc] = fm;
            const double cs = fs - s1 / 3, ce = fe - e1 / 3;
            const double g = ((6 - k1) * (4 - k1) / 12) * fm - (cs + ce) / 2;
            const double ds = 2 * (g + cs) / (4 - k1), de = 2 * (g + ce) / (4 - k1);
            d.fs2[0][oc] = 6 * (fs - 2 * cs + ds);
            d.fe2[0][oc] = 6 * (fe - 2 * ce + de);
        } else {
            const double fm = (fs + fe) / (2 - k1);
            d.fm[0][oc] = fm;
            const double qs = fs - s1 / 4, qe = fe - e1 / 4;
            const double cs = fs - s1 / 2 + d.fs2[0][oc] / 12, ce = fe - e1 / 2 + d.fe2[0][oc] / 12;
            const double g = ((8 - k1) * (6 - k1) / 24) * fm - (cs + ce) / 2;
            const double ds = 3 * (g + cs) / (6 - k1), de = 3 * (g + ce) / (6 - k1);
            d.fs3[0][oc] = 24 * (fs - 3 * qs + 3 * cs - ds);
            d.fe3[0][oc] = 24 * (fe - 3 * qe + 3 * ce - de);
        }
    }
    if (c >= 2) {
        const double fs = d.fs[1][oc], fe = d.fe[1][oc];
        const double s1 = d.fs1[1][oc], e1 = d.fe1[1][oc];
        const double s2 = d.fs2[1][oc], e2 = d.fe2[1][oc];
        if (seam == 1) {
            const double bs = fs - 2 * s1 / 3 + s2 / 6, be = fe - 2 * e1 / 3 + e2 / 6;
            d.fm[1][oc] = 3 * (bs + be) / (6 - 2 * k1);
        } else {
            const double fm = n == 6 ? 0.75 * (fs + fe) : (fs + fe) / (2 - 2 * k1);
            d.fm[1][oc] = fm;
            const double qs = fs - s1 / 4, qe = fe - e1 / 4;
            const double cs = fs - s1 / 2 + s2 / 12, ce = fe - e1 / 2 + e2 / 12;
            const double g = ((4 - k1) * (6 - 2 * k1) / 12) * fm - (cs + ce) / 2;
            const double ds = 3 * (g + cs) / (6 - 2 * k1), de = 3 * (g + ce) / (6 - 2 * k1);
            d.fs3[1][oc] = 24 * (fs - 3 * qs + 3 * cs - ds);
            d.fe3[1][oc] = 24 * (fe - 3 * qe + 3 * ce - de);
        }
    }
}

// Components (t1, t2) of T on the frame (f0, f1).
KAM_Point2d FrameComponents(const KAM_Point3d& f0, const KAM_Point3d& f1, const KAM_Point3d& t) {
    KAM_SurfaceDerivatives frame(KAM_Point3d(), f0, f1);
    frame.ComputeDualBasis();
    return {DotProduct3d(t, frame.dualU), DotProduct3d(t, frame.dualV)};
}

// A scalar one-span function on [0, 1] of the given degree (0: unused, identically 0), with s = 0
// at the strip midpoint and s = 1 at the corner.
struct BlendFunction {
    int degree = 0;
    double values[5] = {0, 0, 0, 0, 0};

    [[nodiscard]] bool Set(int deg, int component, const KAM_Point2d& f0, const KAM_Point2d& f1, const KAM_Point2d& d1,
                           const KAM_Point2d& d2, const KAM_Point2d& d3) {
        degree = deg;
        if (deg <= 0) return true;
        KAM_NurbsCurve1d f(KAM_KnotVector(deg, KAM_Interval(0.0, 1.0)), false);
        ComputeQuadCornerTwists(component, f, f0, f1, d1, d2, d3);
        KAM_Array<double> v;
        if (!f.GetValues(v) || v.GetCount() != deg + 1) return false;
        for (int i = 0; i <= deg; ++i) values[i] = v[i];
        return true;
    }
    double At(double s) const {
        if (degree <= 0) return 0.0;
        double b[5];
        for (int i = 0; i <= degree; ++i) b[i] = values[i];
        for (int r = 1; r <= degree; ++r)
            for (int i = 0; i <= degree - r; ++i) b[i] = (1 - s) * b[i] + s * b[i + 1];
        return b[0];
    }
};

int Mod(int k, int n) { return ((k % n) + n) % n; }

// What the stages share: the inputs, the working continuity, degree and knots, the corner data,
// the nets (net_k[i][j], i toward strip k - 1) and the star point's derivative data.
struct StarPatchBuild {
    StarPatchBuild(const KAM_ArrayHolder<KAM_Strip_ptr>& s, int count, int seamContinuity, bool cross)
        : strips(s),
          n(count),
          seam(seamContinuity),
          crossVariation(cross),
          sides(count),
          table(count),
          M(count),
          D(count),
          T(count),
          K(count),
          W(count),
          J(count),
          Y(count),
          Z(count) {}

    KAM_Point3d& P(int k, int i, int j) { return nets[(static_cast<size_t>(Mod(k, n)) * w + i) * w + j]; }

    // Inputs
    const KAM_ArrayHolder<KAM_Strip_ptr>& strips;
    const int n;
    const int seam;
    const bool crossVariation;
    // Set-up: boundary order, domains, degree and knots
    KAM_Array<int> orders;
    KAM_ArrayHolder<KAM_Interval> intervals;
    std::vector<SideData> sides;
    int c = -1;
    bool x = false;  // third-order data at the star point
    BlendDegrees bd;
    int p = 0;
    int w = 0;
    KAM_KnotVector knots;
    KAM_Array<double> sampleParameters;
    std::vector<double> fairing;
    // Corner data
    KAM_SurfaceDerivativesTable table;
    double k1 = 0, k2 = 0;
    // Nets
    std::vector<KAM_Point3d> nets;
    // Star point, side midpoints and their derivatives, spoke tangents, second derivatives, twists
    // and mixed third derivatives
    KAM_Point3d C;
    std::vector<KAM_Point3d> M, D, T, K, W, J, Y, Z;
};

// Working continuities, boundary order and domains; false for a missing strip or an unusable domain.
bool SetUpSides(StarPatchBuild& b, bool starCurvature) {
    for (int i = 0; i < b.n; ++i) {
        const KAM_Strip_ptr& strip = b.strips[i];
        if (!strip) return false;
        const int own = std::clamp(strip->ActiveOrder(), -1, KAM_Strip::kMaxOrder);
        b.orders.Append(own);
        b.c = std::max(b.c, own);
        const KAM_Interval domain = strip->Domain();
        if (!domain.IsSet() || !std::isfinite(domain.t0) || !std::isfinite(domain.t1)) return false;
        SideData& d = b.sides[i];
        d.t0 = domain.Min();
        d.t1 = domain.Max();
        d.tm = 0.5 * (d.t0 + d.t1);
        d.length = d.t1 - d.t0;
        if (!(d.length > 0.0)) return false;
        d.hs = {0.0, -d.length / 2};
        d.he = {0.0, d.length / 2};
        b.intervals->Append(domain);
    }
    if (b.c < 0) return false;
    b.c = std::min(b.c, 2);
    b.x = starCurvature || b.seam == 2;
    return true;
}

// The chain must close: strip i ends where strip i + 1 starts.
bool ChainCloses(const StarPatchBuild& b) {
    double chord = 0.0, worst = 0.0;
    for (int i = 0; i < b.n; ++i) {
        const KAM_Point3d a = b.strips[i]->PointAt(b.sides[i].t0, 0), e = b.strips[i]->PointAt(b.sides[i].t1, 0);
        const KAM_Point3d next = b.strips[(i + 1) % b.n]->PointAt(b.sides[(i + 1) % b.n].t0, 0);
        if (!IsNumberPoint(a) || !IsNumberPoint(e) || !IsNumberPoint(next)) return false;
        chord += Distance3d(a, e);
        worst = std::max(worst, Distance3d(e, next));
    }
    if (!(chord > 0.0) || worst > kClosureTolerance * chord) return false;
    return true;
}

// The degree (a given one only raised), the one-span knots, the row fits' sample parameters and
// fairing weights.
bool ChooseDegreeAndKnots(StarPatchBuild& b, int degree, int raise) {
    const int n = b.n, c = b.c;
    b.bd = ChooseBlendDegrees(c, b.seam, b.crossVariation, n);
    const BlendDegrees& bd = b.bd;
    int p = degree;
    if (p == 0) {
        for (int i = 0; i < n; ++i) p = std::max(p, b.strips[i]->GetKnotVector().Degree());
        if (c == 1) p += std::max(bd.b1 - 1, bd.a1);
        if (c == 2) p += std::max(std::max(bd.b2, bd.b1) - 1, std::max(bd.a2, bd.a1));
        p += raise;
    }
    p = std::max(p, c + b.seam + 1);
    if (n % 2 == 0 || b.x)
        p = std::max(p, c + 3);
    else
        p = std::max(p, c + 2);
    if (p > kMaxDegree) return false;
    b.p = p;
    b.w = p + 1;

    b.knots.SetDegree(p);
    b.knots.SetCount(p + 1);
    if (!b.knots.Allocate() || !b.knots.SetUniformKnots(KAM_Interval(0.0, 1.0))) return false;
    (void)b.knots.GetSpanParameters(b.sampleParameters, -1, 2);  // counts parameters before a clamped domain: none
    if (b.sampleParameters.GetCount() != p + 3) return false;

    b.fairing.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        if (p >= 8) {
            b.fairing[i] = 0.01;
        } else if (p >= 6) {
            const KAM_KnotVector kv = b.strips[i]->GetKnotVector();
            const bool simple = b.strips[i]->HasNurbsForm() && kv.SpanCount() == 1 && kv.Degree() <= p;
            b.fairing[i] = simple ? 0.0 : 0.01;
        }
    }
    return true;
}

// Corner data: the boundary records at the corners and, per corner, the neighbour's tangent (and
// second derivative) in the dual components of each side's record.
bool SampleCornerData(StarPatchBuild& b) {
    const int n = b.n, c = b.c;
    SampleQuadBoundaryDerivatives(c, b.strips, b.intervals, b.orders, b.table);
    if (b.table.Rows() != n || b.table.Columns() != 2) return false;
    b.k1 = 2 * std::cos(KAM_TWO_PI / n);
    b.k2 = 2 * std::cos(2 * KAM_TWO_PI / n);
    if (c >= 1) {
        for (int k = 0; k < n; ++k) {
            SideData& de = b.sides[Mod(k - 1, n)];
            SideData& db = b.sides[k];
            const KAM_SurfaceDerivatives& e = b.table(Mod(k - 1, n), 1);
            const KAM_SurfaceDerivatives& s = b.table(k, 0);
            db.fs[0] = DualComponents(s, e.TangentVector(de.he));
            de.fe[0] = DualComponents(e, s.TangentVector(db.hs));
            if (c >= 2) {
                db.fs[1] = DualComponents(s, Second(e, de.he, de.he) - Second(s, db.fs[0], db.fs[0]));
                de.fe[1] = DualComponents(e, Second(s, db.hs, db.hs) - Second(e, de.fe[0], de.fe[0]));
            }
        }
    }
    return true;
}

// Blend function data: the selected family by the star rule, the corner twists, the other family.
void ComputeBlendFunctionData(StarPatchBuild& b) {
    const int n = b.n, c = b.c, seam = b.seam;
    const bool crossVariation = b.crossVariation;
    const int sc = crossVariation ? 1 : 0;
    const int oc = 1 - sc;
    for (SideData& d : b.sides) ApplySelectedStarRule(d, sc, c, seam, n, b.k1);
    if (c >= 1) {
        const KAM_Point2d zero;
        for (int k = 0; k < n; ++k) {
            SideData& de = b.sides[Mod(k - 1, n)];
            SideData& db = b.sides[k];
            const KAM_SurfaceDerivatives& e = b.table(Mod(k - 1, n), 1);
            const KAM_SurfaceDerivatives& s = b.table(k, 0);
            const KAM_Point3d f0 = crossVariation ? e.su : e.sv;
            const KAM_Point3d f1 = crossVariation ? s.su : s.sv;
            auto project = [&](const KAM_Point3d& knownE, const KAM_Point3d& knownB, KAM_Point2d& freeE,
                               KAM_Point2d& freeB) {
                const KAM_Point2d t = FrameComponents(f0, f1, knownE - knownB);
                freeE[oc] = -t.x;
                freeB[oc] = t.y;
            };
            project(Known(de.fe1[0], e, sc) + Second(e, de.fe[0], de.he),
                    Known(db.fs1[0], s, sc) + Second(s, db.fs[0], db.hs), de.fe1[0], db.fs1[0]);
            if (c < 2) continue;
            project(Known(de.fe1[1], e, sc) + e.MixedChainTerm3(2, 1, de.fe[0], de.he, de.fe[1], de.fe1[0], zero),
                    Known(db.fs2[0], s, sc) + s.MixedChainTerm3(1, 2, db.fs[0], db.hs, db.fs[1], db.fs1[0], zero),
                    de.fe1[1], db.fs2[0]);
            project(Known(de.fe2[0], e, sc) + e.MixedChainTerm3(1, 2, de.fe[0], de.he, de.fe[1], de.fe1[0], zero),
                    Known(db.fs1[1], s, sc) + s.MixedChainTerm3(2, 1, db.fs[0], db.hs, db.fs[1], db.fs1[0], zero),
                    de.fe2[0], db.fs1[1]);
            project(Known(de.fe2[1], e, sc) + e.MixedChainTerm4(2, 2, de.fe[0], de.he, de.fe[1], de.fe1[0], zero, zero,
                                                                de.fe1[1], de.fe2[0], zero),
                    Known(db.fs2[1], s, sc) + s.MixedChainTerm4(2, 2, db.fs[0], db.hs, db.fs[1], db.fs1[0], zero, zero,
                                                                db.fs1[1], db.fs2[0], zero),
                    de.fe2[1], db.fs2[1]);
        }
    }
    for (SideData& d : b.sides) ApplyOtherStarRule(d, oc, c, seam, n, b.k1);
}

// The c + 1 rows of one half of strip i (0 the end half, for patch i + 1; 1 the start half, for
// patch i), sampled from the strip and its blend functions and fitted on the patch knots.
bool FitHalfRows(const StarPatchBuild& b, int i, int half, KAM_ArrayHolder<KAM_Point3d> (&fitted)[3][2]) {
    const int c = b.c, p = b.p;
    const SideData& d = b.sides[i];
    const KAM_Strip& strip = *b.strips[i];
    const int own = b.orders[i];
    const int ownOrder = std::max(own, 0);
    const BlendDegrees& bd = b.bd;
    const bool endHalf = half == 0;
    const double tCorner = endHalf ? d.t1 : d.t0;
    const KAM_Point2d* f1 = endHalf ? d.fe : d.fs;
    const KAM_Point2d* d1 = endHalf ? d.fe1 : d.fs1;
    const KAM_Point2d* d2 = endHalf ? d.fe2 : d.fs2;
    const KAM_Point2d* d3 = endHalf ? d.fe3 : d.fs3;
    BlendFunction a1, b1, a2, b2;
    if (!a1.Set(bd.a1, 0, d.fm[0], f1[0], d1[0], d2[0], d3[0]) ||
        !b1.Set(bd.b1, 1, d.fm[0], f1[0], d1[0], d2[0], d3[0]) ||
        !a2.Set(bd.a2, 0, d.fm[1], f1[1], d1[1], d2[1], d3[1]) ||
        !b2.Set(bd.b2, 1, d.fm[1], f1[1], d1[1], d2[1], d3[1]))
        return false;
    KAM_ArrayHolder<KAM_Point3d> samples[3];
    for (int q = 0; q < b.sampleParameters.GetCount(); ++q) {
        const double s = b.sampleParameters[q];
        const double t = (1 - s) * d.tm + s * tCorner;
        KAM_SurfaceDerivatives rec;
        if (own >= c) {
            rec = strip.SurfaceDerivatives(t, c, 0);
        } else {
            rec = strip.SurfaceDerivatives(t, ownOrder, 0);
            rec.order = c;
            const double theta = endHalf ? (1 + s) * KAM_PI / 4 : (1 - s) * KAM_PI / 4;
            const double cs = std::cos(theta) * std::cos(theta), sn = std::sin(theta) * std::sin(theta);
            const KAM_SurfaceDerivatives& r0 = b.table(i, 0);
            const KAM_SurfaceDerivatives& r1 = b.table(i, 1);
            if (own < 1 && c >= 1) {
                rec.sv = strip.DerivativeAt(t, 0);
                rec.su = cs * r0.su + sn * r1.su;
            }
            if (own < 2 && c >= 2) {
                rec.svv = strip.SecondDerivativeAt(t, 0);
                rec.suv = cs * r0.suv + sn * r1.suv;
                rec.suu = cs * r0.suu + sn * r1.suu;
            }
        }
        const KAM_Point3d S = rec.point;
        samples[0].Append(S);
        if (c >= 1) {
            const double va1 = a1.At(s), vb1 = b1.At(s);
            const KAM_Point3d x1 = va1 * rec.su + vb1 * rec.sv;
            samples[1].Append(S - (1.0 / p) * x1);
            if (c >= 2) {
                const KAM_Point3d x2 = a2.At(s) * rec.su + b2.At(s) * rec.sv + va1 * va1 * rec.suu +
                                       2 * va1 * vb1 * rec.suv + vb1 * vb1 * rec.svv;
                samples[2].Append(S - (2.0 / p) * x1 + (1.0 / (p * (p - 1.0))) * x2);
            }
        }
    }
    const KAM_ArrayHolder<KAM_Point3d> noDerivatives;
    const KAM_Array<double> noDerivativeParameters;
    for (int r = 0; r <= c; ++r) {
        for (int q = 0; q < samples[r].GetCount(); ++q)
            if (!IsNumberPoint(samples[r][q])) return false;
        KAM_ArrayHolder<KAM_Point3d>& out = fitted[r][half];
        if (!FitCurvePoints(samples[r], b.sampleParameters, noDerivatives, noDerivativeParameters, b.knots, -1, nullptr,
                            out, b.fairing[i], 0.0, 0.0, kEndSampleWeight, kInteriorSampleWeight, kDerivativeWeight1,
                            kDerivativeWeight2) ||
            out.GetCount() != b.w)
            return false;
    }
    return true;
}

// Side rows, fitted per half and written into the nets; each corner point of a row is taken from
// the strip of higher order, or the mean of both halves.
bool FitSideRows(StarPatchBuild& b) {
    const int n = b.n, c = b.c, p = b.p, w = b.w;
    b.nets.assign(static_cast<size_t>(n) * w * w, KAM_Point3d());
    // The corner points of row r as each half fitted them: strip i's end half for patch i + 1, its
    // start half for patch i.
    std::vector<KAM_Point3d> diagonalEnd(static_cast<size_t>(n) * 3), diagonalStart(static_cast<size_t>(n) * 3);
    KAM_ArrayHolder<KAM_Point3d> fitted[3][2];
    for (int i = 0; i < n; ++i) {
        for (int half = 0; half < 2; ++half)
            if (!FitHalfRows(b, i, half, fitted)) return false;
        // The end half goes to patch i + 1 along its i direction, the start half to patch i along j.
        for (int r = 0; r <= c; ++r) {
            for (int j = 0; j < p - r; ++j) b.P(i + 1, p - r, j) = fitted[r][0][j];
            for (int q = 0; q < p - r; ++q) b.P(i, q, p - r) = fitted[r][1][q];
            diagonalEnd[i * 3 + r] = fitted[r][0][p - r];
            diagonalStart[i * 3 + r] = fitted[r][1][p - r];
        }
    }
    for (int k = 0; k < n; ++k) {
        const int before = Mod(k - 1, n);
        for (int r = 0; r <= c; ++r) {
            const KAM_Point3d& fromEnd = diagonalEnd[before * 3 + r];
            const KAM_Point3d& fromStart = diagonalStart[k * 3 + r];
            KAM_Point3d& corner = b.P(k, p - r, p - r);
            if (b.orders[before] > b.orders[k])
                corner = fromEnd;
            else if (b.orders[before] < b.orders[k])
                corner = fromStart;
            else
                corner = 0.5 * (fromEnd + fromStart);
        }
    }
    // A spoke's midpoint end is written by both halves of its strip; one copy makes the neighbours
    // share it exactly.
    for (int k = 0; k < n; ++k)
        for (int i = p - c; i <= p; ++i) b.P(k - 1, 0, i) = b.P(k, i, 0);
    return true;
}

// Star point estimate and spoke tangents (spoke k is column 0 of patch k and row 0 of patch
// k - 1); then the user's star point, or the projection of the estimate onto the references, whose
// normal tilts the spokes' plane; then the spoke second derivatives of the simplest spoke.
void PlaceStarPoint(StarPatchBuild& b, double shapeFactor, const KAM_Point3d& starPosition,
                    const KAM_Point3d& starNormal, const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references) {
    const int n = b.n, c = b.c, p = b.p;
    std::vector<KAM_Point3d>&M = b.M, &D = b.D, &T = b.T, &K = b.K;
    KAM_Point3d& C = b.C;
    const double h = shapeFactor / 2;
    std::vector<KAM_Point3d> E(n), R(n);
    for (int k = 0; k < n; ++k) {
        M[k] = b.P(k, p, 0);
        if (c >= 1) D[k] = p * (b.P(k, p, 0) - b.P(k, p - 1, 0));
    }
    if (c == 0) {
        for (int k = 0; k < n; ++k) C += M[k];
        C *= 1.0 / n;
        for (int k = 0; k < n; ++k) E[k] = (1 - h) * M[k] + h * C;
    } else {
        for (int k = 0; k < n; ++k) {
            E[k] = M[k] - h * D[k];
            C += E[k];
        }
        C *= 1.0 / n;
    }
    for (int k = 0; k < n; ++k) R[k] = (E[k] - C) * (1.0 / (1 - h));
    for (int k = 0; k < n; ++k) {
        KAM_Point3d sum;
        for (int j = 0; j < n; ++j) sum += std::cos(KAM_TWO_PI * (j - k) / n) * R[j];
        T[k] = (2.0 / n) * sum;
    }

    KAM_Point3d projectedNormal = KAM_UNSET_POINT;
    if (!starPosition.IsSet()) {
        KAM_Point3d foot, normal;
        if (ProjectStarPoint(C, references, foot, normal) && IsNumberPoint(foot)) {
            C = foot;
            projectedNormal = normal;
        }
    } else {
        C = starPosition;
    }
    KAM_Point3d normal = starNormal.IsSet() ? starNormal : projectedNormal;
    if (!normal.IsSet()) normal = KAM_Point3d();
    if (IsFinite(normal) && normal.SquaredLength() > KAM_ZERO_TOLERANCE) {
        KAM_Point3d m = CrossProduct3d(T[0], T[1]);
        if (!AreParallel3d(m, normal, KAM_ANGLE_TOLERANCE)) {
            if (DotProduct3d(m, normal) < 0) m = -m;
            KAM_Xform rotation;
            rotation.Rotation(C, CrossProduct3d(m, normal), AngleBetween3d(m, normal));
            for (KAM_Point3d& t : T) t = rotation.TransformVector(t);
        }
    }

    for (int k = 0; k < n; ++k) {
        if (c == 0)
            K[k] = 2 * (C - 2 * (C + 0.5 * T[k]) + M[k]);
        else
            K[k] = 6 * (C - 2 * (C + T[k] * (1.0 / 3)) + (M[k] - D[k] * (1.0 / 3)));
    }
}

// Twists at the star point, with the spoke second derivatives made to close around the star.
void ComputeStarTwists(StarPatchBuild& b) {
    const int n = b.n;
    const double k1 = b.k1, k2 = b.k2;
    std::vector<KAM_Point3d>&T = b.T, &K = b.K, &W = b.W;
    auto at = [n](std::vector<KAM_Point3d>& v, int k) -> KAM_Point3d& { return v[Mod(k, n)]; };
    if (!b.x) {
        // The twists close around an even star only when the spoke second derivatives have no
        // alternating part; it is removed before the twist data are formed from them, so that the
        // spokes as built and the twists agree.
        if (n % 2 == 0 && n >= 6) {
            KAM_Point3d alternating;
            for (int j = 0; j < n; ++j) alternating += (j % 2 == 0 ? 1.0 : -1.0) * K[j];
            alternating *= 1.0 / n;
            for (int j = 0; j < n; ++j) K[j] -= (j % 2 == 0 ? 1.0 : -1.0) * alternating;
        }
        std::vector<KAM_Point3d> U(n);
        for (int k = 0; k < n; ++k) U[k] = k1 * (K[k] - T[k]);
        KAM_Point3d w0;
        if (n % 2 == 1) {
            for (int i = 1; i <= n; ++i) w0 += (i % 2 == 1 ? 0.5 : -0.5) * U[i % n];
        } else if (n >= 6) {
            for (int i = 1; i < n; ++i) w0 += (i % 2 == 0 ? 1.0 : -1.0) * (static_cast<double>(i) / n) * U[i];
        }
        W[0] = w0;
        for (int k = 1; k < n; ++k) W[k] = U[k] - W[k - 1];
    } else if (n == 3) {
        for (int k = 0; k < n; ++k) W[k] = 0.5 * (at(K, k - 1) - K[k] - at(K, k + 1)) - at(T, k - 1);
    } else if (n == 4) {
        const KAM_Point3d even = 0.5 * (K[0] + K[2]), odd = 0.5 * (K[1] + K[3]);
        K[0] = K[2] = even;
        K[1] = K[3] = odd;
        for (KAM_Point3d& t : W) t = KAM_Point3d();
    } else {
        KAM_Point3d mean;
        for (const KAM_Point3d& k : K) mean += k;
        mean *= 1.0 / n;
        const double g = k1 * k1 / (k2 - k1);
        std::vector<KAM_Point3d> V(n);
        for (int j = 0; j < n; ++j) V[j] = K[j] - g * T[j] - mean;
        for (int k = 0; k < n; ++k) {
            KAM_Point3d sum;
            for (int j = 0; j < n; ++j) sum += std::cos(2 * KAM_TWO_PI * (j - k) / n) * V[j];
            K[k] = (2.0 / n) * sum + g * T[k] + mean;
        }
        for (int k = 0; k < n; ++k) W[k] = (K[k] + at(K, k + 1) - ((2 - k2) / 2) * mean) * (1.0 / k1);
    }
}

// Control points at the star point, then the spokes: the lowest-degree curve with 3 conditions at
// the star point and c + 1 at the side.
bool BuildSpokes(StarPatchBuild& b) {
    const int n = b.n, c = b.c, p = b.p;
    const KAM_Point3d C = b.C;
    const double pp = p;
    for (int k = 0; k < n; ++k) {
        b.P(k, 0, 0) = C;
        b.P(k, 1, 0) = b.P(k - 1, 0, 1) = C + (1.0 / pp) * b.T[k];
    }
    for (int k = 0; k < n; ++k) {
        b.P(k, 1, 1) = b.P(k, 1, 0) + b.P(k, 0, 1) - C + (1.0 / (pp * pp)) * b.W[k];
        if (p - c >= 3) b.P(k, 2, 0) = b.P(k - 1, 0, 2) = 2 * b.P(k, 1, 0) - C + (1.0 / (pp * (pp - 1))) * b.K[k];
    }
    KAM_ObjectArray<KAM_Point3d> row;
    row.SetCount(b.w);
    for (int k = 0; k < n; ++k) {
        for (int i = 0; i <= p; ++i) row[i] = b.P(k, i, 0);
        if (!ReduceToHermiteRow(row, 3, c + 1)) return false;
        for (int i = 0; i <= p; ++i) b.P(k, i, 0) = b.P(k - 1, 0, i) = row[i];
    }
    return true;
}

// Mixed third derivatives at the star point, for third-order data there.
void SetStarMixedThirds(StarPatchBuild& b) {
    if (!b.x) return;
    const int n = b.n, p = b.p;
    const double k1 = b.k1, pp = p;
    const KAM_Point3d C = b.C;
    std::vector<KAM_Point3d>&K = b.K, &J = b.J, &Y = b.Y, &Z = b.Z;
    auto at = [n](std::vector<KAM_Point3d>& v, int k) -> KAM_Point3d& { return v[Mod(k, n)]; };
    std::vector<KAM_Point3d> Q(n);
    for (int k = 0; k < n; ++k) {
        J[k] = pp * (pp - 1) * (pp - 2) * (b.P(k, 3, 0) - 3 * b.P(k, 2, 0) + 3 * b.P(k, 1, 0) - C);
        Q[k] = k1 * (J[k] - 2 * K[k]);
    }
    if (n == 3) {
        for (int k = 0; k < n; ++k)
            Z[k] = (2.0 / 3.0) * (at(K, k - 1) - K[k]) + 0.5 * at(Q, k + 1) + (1.0 / 6) * (at(Q, k - 1) - Q[k]);
    } else if (n >= 5) {
        // The inverse of the cyclic matrix (2 k1 on the diagonal, 1 beside it) by its eigenvalues;
        // for six sides one eigenvalue is 0 and its mode is left out (least-squares solution).
        std::vector<double> G(n);
        for (int d = 0; d < n; ++d) {
            double sum = 0.0;
            for (int m = 0; m < n; ++m) {
                const double lambda = k1 + std::cos(KAM_TWO_PI * m / n);
                if (std::fabs(lambda) > 1e-9) sum += std::cos(KAM_TWO_PI * m * d / n) / lambda;
            }
            G[d] = sum / (2.0 * n);
        }
        std::vector<KAM_Point3d> rhs(n);
        for (int j = 0; j < n; ++j) rhs[j] = k1 * at(Q, j - 1) + at(Q, j - 2) - (K[j] - at(K, j - 2));
        for (int k = 0; k < n; ++k) {
            KAM_Point3d sum;
            for (int j = 0; j < n; ++j) sum += G[Mod(k + 1 - (j - 1), n)] * rhs[j];
            Z[k] = sum;
        }
    }
    if (n != 4)
        for (int k = 0; k < n; ++k) at(Y, k + 1) = at(Q, k + 1) - Z[k];
    const double scale = 1.0 / (pp * pp * (pp - 1));
    for (int k = 0; k < n; ++k) {
        b.P(k, 2, 1) = b.P(k, 2, 0) + 2 * (b.P(k, 1, 1) - b.P(k, 1, 0)) - (b.P(k, 0, 1) - C) + Y[k] * scale;
        b.P(k, 1, 2) = b.P(k, 0, 2) + 2 * (b.P(k, 1, 1) - b.P(k, 0, 1)) - (b.P(k, 1, 0) - C) + Z[k] * scale;
    }
}

// The number of star-point conditions on the rows across the spokes.
int StarConditions(const StarPatchBuild& b) { return 2 + (b.x ? 1 : 0); }

// First rows across the spokes, made tangent-plane continuous with the spoke.
bool FillFirstRows(StarPatchBuild& b) {
    const int n = b.n, c = b.c, p = b.p, star = StarConditions(b);
    const double pp = p;
    KAM_ObjectArray<KAM_Point3d> rowA, rowB, rowS;
    rowA.SetCount(b.w);
    rowB.SetCount(b.w);
    rowS.SetCount(b.w);
    for (int k = 0; k < n; ++k) {
        for (int i = 0; i <= p; ++i) {
            rowS[i] = b.P(k, i, 0);
            rowA[i] = b.P(k - 1, 1, i);
            rowB[i] = b.P(k, i, 1);
        }
        if (!ReduceToHermiteRow(rowA, star, c + 1) || !ReduceToHermiteRow(rowB, star, c + 1)) return false;
        for (int i = star; i <= p - c - 1; ++i) {
            const double lambda = b.k1 * (p - i) / pp;
            const KAM_Point3d delta =
                0.5 * ((rowA[i] - rowS[i]) + (rowB[i] - rowS[i]) - lambda * (rowS[i + 1] - rowS[i]));
            rowA[i] -= delta;
            rowB[i] -= delta;
        }
        for (int i = 0; i <= p; ++i) {
            b.P(k - 1, 1, i) = rowA[i];
            b.P(k, i, 1) = rowB[i];
        }
    }
    return true;
}

// The second-order twists at the star point for curvature seams (zero below five sides), with the
// order-four points in front of the boundary rows.
std::vector<KAM_Point3d> SecondOrderStarTwists(StarPatchBuild& b) {
    const int n = b.n, c = b.c, p = b.p;
    const double k1 = b.k1, pp = p;
    const KAM_Point3d C = b.C;
    std::vector<KAM_Point3d> W22(n);
    if (n < 5) return W22;
    auto at = [n](std::vector<KAM_Point3d>& v, int k) -> KAM_Point3d& { return v[Mod(k, n)]; };
    // Boundary rows start at p - c; the order-four data only set points in front of them.
    const bool free31 = 3 < p - c;
    std::vector<KAM_Point3d> M31(n), M13(n), Gk(n), T22(n);
    const double f3 = pp * pp * (pp - 1) * (pp - 2);
    for (int k = 0; k < n; ++k) {
        const KAM_Point3d spoke3 = b.P(k, 3, 0) - 3 * b.P(k, 2, 0) + 3 * b.P(k, 1, 0) - C;
        const KAM_Point3d other3 = b.P(k, 0, 3) - 3 * b.P(k, 0, 2) + 3 * b.P(k, 0, 1) - C;
        const KAM_Point3d d4 = p >= 4 ? pp * (pp - 1) * (pp - 2) * (pp - 3) *
                                            (b.P(k, 4, 0) - 4 * b.P(k, 3, 0) + 6 * b.P(k, 2, 0) - 4 * b.P(k, 1, 0) + C)
                                      : KAM_Point3d();
        M31[k] = f3 * ((b.P(k, 3, 1) - 3 * b.P(k, 2, 1) + 3 * b.P(k, 1, 1) - b.P(k, 0, 1)) - spoke3);
        M13[k] = f3 * ((b.P(k, 1, 3) - 3 * b.P(k, 1, 2) + 3 * b.P(k, 1, 1) - b.P(k, 1, 0)) - other3);
        Gk[k] = k1 * (d4 - 3 * b.J[k]);
    }
    KAM_Point3d e;
    for (int k = 0; k < n; ++k) e += 0.5 * Gk[k] - M13[k];
    e *= 1.0 / n;
    for (int k = 0; k < n; ++k) {
        M13[k] += e;
        M31[k] -= e;
    }
    for (int k = 0; k < n; ++k) T22[k] = k1 * ((M31[k] - at(M13, k - 1)) - 2 * (b.Y[k] - at(b.Z, k - 1)));
    for (int i = 1; i < n; ++i) W22[0] += (static_cast<double>(i) / n) * T22[i];
    for (int k = 1; k < n; ++k) W22[k] = W22[k - 1] + T22[k];
    if (free31) {
        for (int k = 0; k < n; ++k) {
            const KAM_Point3d spoke3 = b.P(k, 3, 0) - 3 * b.P(k, 2, 0) + 3 * b.P(k, 1, 0) - C;
            const KAM_Point3d other3 = b.P(k, 0, 3) - 3 * b.P(k, 0, 2) + 3 * b.P(k, 0, 1) - C;
            b.P(k, 3, 1) = spoke3 + 3 * b.P(k, 2, 1) - 3 * b.P(k, 1, 1) + b.P(k, 0, 1) + (1.0 / f3) * M31[k];
            b.P(k, 1, 3) = other3 + 3 * b.P(k, 1, 2) - 3 * b.P(k, 1, 1) + b.P(k, 1, 0) + (1.0 / f3) * M13[k];
        }
    }
    return W22;
}

// Second rows across the spokes for curvature seams.
bool FillSecondRows(StarPatchBuild& b) {
    if (b.seam != 2) return true;
    const int n = b.n, c = b.c, p = b.p, star = StarConditions(b);
    const double pp = p;
    const KAM_Point3d C = b.C;
    const std::vector<KAM_Point3d> W22 = SecondOrderStarTwists(b);
    for (int k = 0; k < n; ++k) {
        b.P(k, 2, 2) = 2 * (b.P(k, 0, 1) + b.P(k, 2, 1) - 2 * b.P(k, 1, 1)) - b.P(k, 2, 0) + 2 * b.P(k, 1, 0) - C +
                       2 * b.P(k, 1, 2) - b.P(k, 0, 2) + (1.0 / (pp * pp * (pp - 1) * (pp - 1))) * W22[k];
    }
    KAM_ObjectArray<KAM_Point3d> rowA, rowB, rowA2, rowB2;
    rowA.SetCount(b.w);
    rowB.SetCount(b.w);
    rowA2.SetCount(b.w);
    rowB2.SetCount(b.w);
    for (int k = 0; k < n; ++k) {
        for (int i = 0; i <= p; ++i) {
            rowA[i] = b.P(k - 1, 1, i);
            rowB[i] = b.P(k, i, 1);
            rowA2[i] = b.P(k - 1, 2, i);
            rowB2[i] = b.P(k, i, 2);
        }
        if (!ReduceToHermiteRow(rowA2, star, c + 1) || !ReduceToHermiteRow(rowB2, star, c + 1)) return false;
        for (int i = star; i <= p - c - 1; ++i) {
            const double lambda = b.k1 * (p - i) / (pp - 1);
            const KAM_Point3d delta = 0.5 * ((rowB2[i] - 2 * rowB[i]) - (rowA2[i] - 2 * rowA[i]) -
                                             lambda * ((rowB[i + 1] - rowB[i]) - (rowA[i + 1] - rowA[i])));
            rowA2[i] += delta;
            rowB2[i] -= delta;
        }
        for (int i = 0; i <= p; ++i) {
            b.P(k - 1, 2, i) = rowA2[i];
            b.P(k, i, 2) = rowB2[i];
        }
    }
    return true;
}

// Output: the kept bands as built, the interior refilled; result untouched on failure.
bool MakeSurfaces(StarPatchBuild& b, KAM_ObjectArray<KAM_Surface_ptr>& result) {
    const int n = b.n, c = b.c, p = b.p, w = b.w, seam = b.seam;
    for (const KAM_Point3d& q : b.nets)
        if (!IsFinite(q)) return false;
    KAM_ObjectArray<KAM_Surface_ptr> made;
    KAM_Matrix<KAM_Point3d> table3(w, w);
    if (table3.Rows() != w) return false;
    for (int k = 0; k < n; ++k) {
        for (int i = 0; i <= p; ++i)
            for (int j = 0; j <= p; ++j) table3(i, j) = b.P(k, i, j);
        const KAM_NurbsSurface_ptr surface = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(b.knots, b.knots, false));
        if (!surface || !surface->SetCVs(table3)) return false;
        if (!RelaxInteriorControlNet(surface, seam + 1, c + 1, seam + 1, c + 1)) return false;
        made.Append(KAM_Surface_ptr(surface));
    }
    result.SetCount(0);
    for (int k = 0; k < n; ++k) result.Append(made[k]);
    return true;
}

}  // namespace

bool CreateMultiSidedPatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, const KAM_Point3d& starPosition,
                           const KAM_Point3d& starNormal, const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                           KAM_ObjectArray<KAM_Surface_ptr>& result, int degree, bool crossVariation,
                           int seamContinuity, bool starCurvature, double shapeFactor) {
    result.SetCount(0);
    const int n = strips.GetCount();
    const int seam = seamContinuity;
    if (n < 3 || (seam != 1 && seam != 2) || (seam == 2 && n == 3)) return false;
    if (degree < 0 || degree > kMaxDegree) return false;
    if (!std::isfinite(shapeFactor) || shapeFactor <= 0.0 || shapeFactor >= 2.0) return false;
    if (starPosition.IsSet() && !IsFinite(starPosition)) return false;
    if (starNormal.IsSet() && !IsFinite(starNormal)) return false;

    // An automatic degree rises until the boundary and the seams are met as asked; a fill that
    // misses them is no fill.
    const KAM_Array<int> orders = patch_measure::ActiveOrders(*strips, 2);
    const patch_measure::Tolerances tolerances;
    patch_measure::DegreeRaise progress;
    for (int raise = 0; raise <= (degree == 0 ? kPatchAutomaticDegreeRaise : 0); ++raise) {
        StarPatchBuild b(strips, n, seam, crossVariation);
        if (!SetUpSides(b, starCurvature) || !ChainCloses(b) || !ChooseDegreeAndKnots(b, degree, raise)) return false;
        if (!SampleCornerData(b)) return false;
        ComputeBlendFunctionData(b);
        if (!FitSideRows(b)) return false;
        PlaceStarPoint(b, shapeFactor, starPosition, starNormal, references);
        ComputeStarTwists(b);
        if (!BuildSpokes(b)) return false;
        SetStarMixedThirds(b);
        if (!FillFirstRows(b) || !FillSecondRows(b)) return false;
        KAM_ObjectArray<KAM_Surface_ptr> made;
        if (!MakeSurfaces(b, made)) return false;
        const patch_measure::Figures figures = patch_measure::MeasureHole(
            *strips, orders, made, seam,
            progress.ToMeasure(tolerances, raise == (degree == 0 ? kPatchAutomaticDegreeRaise : 0)));
        if (figures.Meet(tolerances)) {
            result = made;
            return true;
        }
        if (!progress.WorthRaising(figures, tolerances)) break;
    }
    return false;
}
