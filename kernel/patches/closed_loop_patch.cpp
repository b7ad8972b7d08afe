// The closed-loop patch in stages: set-up, the star points and their tangent vectors, the boundary
// rows, the inner edges and the control points next to them, then the surfaces.
//
// The inner geometry comes from the hole's shape in space. Two blend curves cross the hole between
// opposite quarter points; each star point lies on one of them, part of the way from its quarter
// point to where the two pass each other, so the centre patch is spanned by the hole's own
// diameters and shrinks with a narrow hole instead of crossing it. The side patches are built as
// ruled patches between their inner edge and the strip: the cross derivative at the boundary is the
// gap from the inner edge to the strip, laid into the tangent plane there. Their depth therefore
// follows the hole's width everywhere, which keeps their rows from crossing over on elongated holes.
#include "kernel/patches/closed_loop_patch.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/matrix.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/blend_curve.h"
#include "kernel/nurbs/curve_fit.h"
#include "kernel/strips/control_point_relaxation.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/patches/bezier_rows.h"
#include "kernel/patches/closed_loop_stages.h"
#include "kernel/patches/patch_corner_data.h"
#include "kernel/patches/patch_measure.h"
#include "kernel/queries/closest_points_between_curves.h"

namespace {

constexpr double kNormalTolerance = 1.490116119385e-8;
constexpr double kParallelAngle = 0.001745329252;
constexpr double kQuarterScale = 0.585786437626905;  // 2 - sqrt(2)
// How far a star point may sit from its quarter point, as a fraction of the way to the centre.
constexpr double kStarReachMin = 0.15, kStarReachMax = 0.85;
// How far the automatic degree may rise above the strip's rule for the seams to hold.
constexpr int kAutomaticDegreeRaise = 6;
// Step of the one-sided differences for the row tangents at the quarter points.
constexpr double kRowStep = 1e-6;

bool Given(const KAM_Point3d& p) { return p.x != KAM_UNSET_VALUE || p.y != KAM_UNSET_VALUE || p.z != KAM_UNSET_VALUE; }

bool Finite(const KAM_Point3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

using Net = KAM_Matrix<KAM_Point3d>;
using Row = KAM_ArrayHolder<KAM_Point3d>;

bool NetFinite(const Net& n, int p) {
    for (int i = 0; i <= p; ++i)
        for (int j = 0; j <= p; ++j)
            if (!Finite(n(i, j))) return false;
    return true;
}

// The cubic from a leaving with derivative da to b arriving with derivative db, at s.
KAM_Point3d Hermite(const KAM_Point3d& a, const KAM_Point3d& da, const KAM_Point3d& b, const KAM_Point3d& db,
                    double s) {
    const double r = 1.0 - s;
    const KAM_Point3d p1 = a + (1.0 / 3.0) * da, p2 = b - (1.0 / 3.0) * db;
    return (r * r * r) * a + (3.0 * r * r * s) * p1 + (3.0 * r * s * s) * p2 + (s * s * s) * b;
}

KAM_Point3d UnitOrZero(const KAM_Point3d& v) {
    const double l = v.Length();
    return l > 0.0 && std::isfinite(l) ? (1.0 / l) * v : KAM_Point3d(0, 0, 0);
}

}  // namespace

namespace closed_loop {

bool SetUp(const KAM_Strip& strip, int degree, LoopSetUp& s) {
    // A negative order, an unset or empty domain would only spread unset values through the nets.
    if (!strip.IsValid() || strip.Order() < 0) return false;
    const KAM_Interval domain = strip.Domain();
    const double t0 = domain.Min(), t1 = domain.Max();
    if (!KAM_IsNumber(t0) || !KAM_IsNumber(t1) || !(t1 > t0)) return false;
    s.c = std::min(strip.Order(), 2);
    const KAM_KnotVector stripKnots = strip.GetKnotVector();
    const int d = degree == 0 ? stripKnots.Degree() + (s.c >= 1 ? 2 : 0) : degree;
    s.p = std::max({3, s.c + 2, d});
    if (s.p > KAM_KnotVector::kMaxDegree) return false;
    const double q[5] = {t0, 0.75 * t0 + 0.25 * t1, 0.5 * t0 + 0.5 * t1, 0.25 * t0 + 0.75 * t1, t1};
    std::copy(q, q + 5, s.q);
    s.L = std::fabs(t1 - t0) / 4.0;
    s.knots = KAM_KnotVector(s.p, KAM_Interval(0.0, 1.0));
    if (!s.knots.IsValid(false)) return false;
    s.sigma.SetCount(0);
    (void)s.knots.GetSpanParameters(s.sigma, -1, 2);  // answers how many fell before the domain: none here
    if (s.sigma.GetCount() != s.p + 3) return false;
    s.bending = s.p < 6 ? 0.0 : 0.01;
    if ((s.p == 6 || s.p == 7) && strip.HasNurbsForm() && stripKnots.SpanCount() == 1 && stripKnots.Degree() <= s.p)
        s.bending = 0.0;
    return true;
}

bool StarPoints(const KAM_Strip& strip, const LoopSetUp& s, double shapeFactor, bool invert, Stars& stars) {
    const int c = s.c;
    KAM_CurveDerivatives cd[4];
    for (int k = 0; k < 4; ++k) {
        cd[k] = strip.CrossDerivatives(s.q[k], c, 0);
        stars.Q[k] = strip.PointAt(s.q[k], 0);
    }
    // Which way the strip's cross derivatives point: a vote of the four quarter points.
    bool outward = false;
    if (c > 0) {
        const KAM_Point3d a = cd[2].point - cd[0].point, b = cd[3].point - cd[1].point;
        const int votes = (DotProduct3d(a, cd[0].d1) < 0) + (DotProduct3d(a, cd[2].d1) > 0) +
                          (DotProduct3d(b, cd[1].d1) < 0) + (DotProduct3d(b, cd[3].d1) > 0);
        outward = votes >= 3;
    }
    // Two blend curves across the hole, from each quarter point to the opposite one, leaving the
    // boundary into the hole (out of it with the invert flag).
    KAM_Array<double> factors;
    for (int i = 0; i < c; ++i) factors.Append(1.0);
    KAM_Curve3d_ptr blend[2];
    for (int k = 0; k < 2; ++k) {
        if (c > 0 && invert != outward) {
            cd[k].Reverse();
            cd[k + 2].Reverse();
        }
        if (!CreateBlendCurve(cd[k], cd[k + 2], factors, factors, blend[k], false) || !blend[k]) return false;
    }
    // Where they pass each other is the centre; each star point lies on its blend curve part of the
    // way there from its quarter point.
    double centre[2] = {0.5, 0.5};
    KAM_Point3d pa, pb;
    const double gap = ClosestPointsBetweenCurves(blend[0], blend[1], &pa, &pb, &centre[0], &centre[1]);
    if (!std::isfinite(gap) || !std::isfinite(centre[0]) || !std::isfinite(centre[1])) return false;
    const double reach = std::clamp(kQuarterScale * shapeFactor, kStarReachMin, kStarReachMax);
    KAM_Point3d towardBoundary[4];
    for (int k = 0; k < 4; ++k) {
        const KAM_Curve3d_ptr& b = blend[k % 2];
        const double m = std::clamp(centre[k % 2], 0.1, 0.9);
        const double at = k < 2 ? reach * m : 1.0 - reach * (1.0 - m);
        const KAM_CurveDerivatives e = b->DerivativesAt(at, 1, 0);
        stars.E[k] = e.point;
        // The edge to the boundary follows the blend curve over the part it spans.
        towardBoundary[k] = k < 2 ? (-at) * e.d1 : (1.0 - at) * e.d1;
    }
    // Tangent vectors at each star point: towards the neighbouring star points and along the blend
    // curve to the boundary, moved by a common vector so that they sum to zero (the three patches
    // meeting there then share one tangent plane and the seam rules below hold at their ends).
    for (int k = 0; k < 4; ++k) {
        const KAM_Point3d t0 = stars.E[(k + 3) % 4] - stars.E[k], t1 = towardBoundary[k],
                          t2 = stars.E[(k + 1) % 4] - stars.E[k];
        const KAM_Point3d mean = (1.0 / 3.0) * (t0 + t1 + t2);
        stars.V0[k] = t0 - mean;
        stars.V1[k] = t1 - mean;
        stars.V2[k] = t2 - mean;
    }
    for (int k = 0; k < 4; ++k)
        if (!Finite(stars.E[k]) || !Finite(stars.V0[k]) || !Finite(stars.V1[k]) || !Finite(stars.V2[k])) return false;
    return true;
}

void PlaceStars(const KAM_Point3d starPositions[4], const KAM_Point3d starNormals[4],
                const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references, Stars& stars) {
    for (int k = 0; k < 4; ++k) {
        KAM_Point3d target = KAM_UNSET_POINT;
        if (!Given(starPositions[k])) {
            KAM_Point3d projected, normal;
            if (ProjectStarPoint(stars.E[k], references, projected, normal)) {
                stars.E[k] = projected;
                target = normal;
            }
        } else {
            stars.E[k] = starPositions[k];
        }
        if (Given(starNormals[k])) target = starNormals[k];
        if (!Given(target) || !(DotProduct3d(target, target) > kNormalTolerance)) continue;
        KAM_Point3d nc = CrossProduct3d(stars.V0[k], stars.V1[k]);
        if (AreParallel3d(nc, target, kParallelAngle)) continue;
        if (DotProduct3d(nc, target) < 0) nc = -nc;
        KAM_Xform rotation;
        rotation.Rotation(KAM_Point3d(0, 0, 0), CrossProduct3d(nc, target), AngleBetween3d(nc, target));
        stars.V0[k] = rotation.TransformVector(stars.V0[k]);
        stars.V1[k] = rotation.TransformVector(stars.V1[k]);
        stars.V2[k] = rotation.TransformVector(stars.V2[k]);
    }
}

KAM_Point3d InnerEdgePoint(const Stars& stars, int k, double sigma) {
    const int k1 = (k + 1) % 4;
    return Hermite(stars.E[k], stars.V2[k], stars.E[k1], -1.0 * stars.V0[k1], sigma);
}

void BoundarySamples(const KAM_Strip& strip, const LoopSetUp& s, const Stars& stars, int k, double sigma,
                     KAM_Point3d rows[3]) {
    const int c = s.c, p = s.p;
    const double t = KAM_Interval(s.q[k], s.q[k + 1]).ParameterAt(sigma);
    const KAM_SurfaceDerivatives sd = strip.SurfaceDerivatives(t, c, 0);
    rows[0] = sd.point;
    if (c == 0) return;
    // The first cross derivative, pointing away from the patch: the gap from the inner edge, in the
    // tangent plane.
    const KAM_Point3d n = UnitOrZero(CrossProduct3d(sd.su, sd.sv));
    KAM_Point3d X = sd.point - InnerEdgePoint(stars, k, sigma);
    X = X - DotProduct3d(X, n) * n;
    rows[1] = sd.point - (1.0 / p) * X;
    if (c == 1) return;
    // The second: the surface's normal curvature in that direction, nothing along the plane.
    KAM_SurfaceDerivatives dual = sd;
    dual.ComputeDualBasis();
    const double du = DotProduct3d(X, dual.dualU), dv = DotProduct3d(X, dual.dualV);
    const KAM_Point3d D2 = (du * du) * sd.suu + (2.0 * du * dv) * sd.suv + (dv * dv) * sd.svv;
    const KAM_Point3d Y = DotProduct3d(D2, n) * n;
    rows[2] = sd.point - (2.0 / p) * X + (1.0 / (p * (p - 1.0))) * Y;
}

bool BoundaryRows(const KAM_Strip& strip, const LoopSetUp& s, const Stars& stars, Net N[4]) {
    const int c = s.c, p = s.p, ns = s.sigma.GetCount();
    Row samples[3], fitted(p + 1), ends(2);
    KAM_Array<double> endParameters;
    endParameters.Append(s.sigma[0]);
    endParameters.Append(s.sigma[ns - 1]);
    for (int j = 0; j <= c; ++j) samples[j]->SetCount(ns);
    ends->SetCount(2);
    for (int k = 0; k < 4; ++k) {
        KAM_Point3d at[3];
        for (int i = 0; i < ns; ++i) {
            BoundarySamples(strip, s, stars, k, s.sigma[i], at);
            for (int j = 0; j <= c; ++j) (*samples[j])[i] = at[j];
        }
        // The rows' tangents at the quarter points, from inside the quarter: the fits take them
        // exactly, so neighbouring sides' rows continue each other there.
        KAM_Point3d near[2][3];
        BoundarySamples(strip, s, stars, k, kRowStep, near[0]);
        BoundarySamples(strip, s, stars, k, 1.0 - kRowStep, near[1]);
        for (int j = 0; j <= c; ++j) {
            const KAM_Point3d& a = (*samples[j])[0];
            const KAM_Point3d& b = (*samples[j])[ns - 1];
            (*ends)[0] = (1.0 / kRowStep) * (near[0][j] - a);
            (*ends)[1] = (1.0 / kRowStep) * (b - near[1][j]);
            fitted->SetCount(p + 1);
            if (!SolveCurveFit(3, samples[j], s.sigma, ends, endParameters, s.knots, -1, nullptr, fitted, s.bending,
                               0.0, 0.0, 10.0, 1.0, 1.0, 0.1))
                return false;
            (*fitted)[0] = a;
            (*fitted)[p] = b;
            (*fitted)[1] = a + (1.0 / p) * (*ends)[0];
            (*fitted)[p - 1] = b - (1.0 / p) * (*ends)[1];
            for (int col = 0; col <= p; ++col) N[k](p - j, col) = (*fitted)[col];
        }
    }
    // Neighbouring sides share their boundary rows' end points.
    for (int k = 0; k < 4; ++k) {
        Net& prev = N[(k + 3) % 4];
        for (int r = p - c; r <= p; ++r) {
            const KAM_Point3d m = 0.5 * (N[k](r, 0) + prev(r, p));
            N[k](r, 0) = m;
            prev(r, p) = m;
        }
    }
    return true;
}

bool InnerEdges(const LoopSetUp& s, const Stars& stars, Net N[4]) {
    const int c = s.c, p = s.p;
    Row edge(p + 1);
    edge->SetCount(p + 1);
    for (int k = 0; k < 4; ++k) {
        const int km = (k + 3) % 4;
        // Row 0 of side k - 1, from E_(k-1) to E_k.
        for (int i = 0; i <= p; ++i) (*edge)[i] = (1.0 - double(i) / p) * stars.E[km] + (double(i) / p) * stars.E[k];
        (*edge)[1] = stars.E[km] + (1.0 / p) * stars.V2[km];
        (*edge)[p - 1] = stars.E[k] + (1.0 / p) * stars.V0[k];
        if (!ReduceToHermiteRow(*edge, 2, 2)) return false;
        for (int j = 1; j < p; ++j) N[km](0, j) = (*edge)[j];
        // The edge from E_k to the boundary point at q_k.
        for (int r = 0; r <= p; ++r)
            (*edge)[r] = r >= p - c ? N[k](r, 0) : (1.0 - double(r) / p) * stars.E[k] + (double(r) / p) * N[k](p, 0);
        (*edge)[0] = stars.E[k];
        (*edge)[1] = stars.E[k] + (1.0 / p) * stars.V1[k];
        if (!ReduceToHermiteRow(*edge, 2, c + 1)) return false;
        for (int r = 0; r < p - c; ++r) {
            N[k](r, 0) = (*edge)[r];
            N[km](r, p) = (*edge)[r];
        }
    }
    return true;
}

void CornerTwists(const LoopSetUp& s, const Stars& stars, Net N[4], Net& C) {
    const int p = s.p;
    const double h = p * (p - 1.0), p2 = double(p) * p;
    KAM_Point3d X[4];
    for (int k = 0; k < 4; ++k) {
        Net& prev = N[(k + 3) % 4];
        Net& side = N[k];
        const KAM_Point3d W0 = h * (prev(0, p) - 2.0 * prev(0, p - 1) + prev(0, p - 2));
        const KAM_Point3d W1 = h * (side(0, 0) - 2.0 * side(1, 0) + side(2, 0));
        const KAM_Point3d W2 = h * (side(0, 0) - 2.0 * side(0, 1) + side(0, 2));
        const KAM_Point3d T = 0.5 * ((stars.V1[k] - W1) - (2.0 * stars.V2[k] - W2) + (2.0 * stars.V0[k] - W0));
        const KAM_Point3d U1 = (stars.V1[k] - W1) - T;
        const KAM_Point3d U2 = (2.0 * stars.V2[k] - W2) - U1;
        prev(1, p - 1) = prev(0, p - 1) + prev(1, p) - prev(0, p) + (1.0 / p2) * T;
        side(1, 1) = side(1, 0) + side(0, 1) - side(0, 0) + (1.0 / p2) * U1;
        X[k] = prev(0, p - 1) + side(0, 1) - stars.E[k] + (1.0 / p2) * U2;
    }
    C(1, 1) = X[0];
    C(p - 1, 1) = X[1];
    C(p - 1, p - 1) = X[2];
    C(1, p - 1) = X[3];
}

bool SideSeams(const LoopSetUp& s, Net N[4]) {
    const int c = s.c, p = s.p;
    Row q2(p + 1), q3(p + 1);
    q2->SetCount(p + 1);
    q3->SetCount(p + 1);
    for (int k = 0; k < 4; ++k) {
        Net& prev = N[(k + 3) % 4];
        Net& side = N[k];
        for (int r = 0; r <= p; ++r) {
            (*q2)[r] = prev(r, p - 1);
            (*q3)[r] = side(r, 1);
        }
        if (!ReduceToHermiteRow(*q2, 2, c + 1) || !ReduceToHermiteRow(*q3, 2, c + 1)) return false;
        for (int r = 2; r <= p - c - 1; ++r) {
            const double f = double(p - r) / p;
            const KAM_Point3d Q = side(r, 0);
            const KAM_Point3d H = 0.5 * (((*q2)[r] - Q) + ((*q3)[r] - Q) + f * (side(r + 1, 0) - Q));
            prev(r, p - 1) = (*q2)[r] - H;
            side(r, 1) = (*q3)[r] - H;
        }
    }
    return true;
}

bool CentreEdges(const LoopSetUp& s, Net N[4], Net& C) {
    const int p = s.p;
    auto centreEdge = [&](int k, int i) -> KAM_Point3d& {
        switch (k) {
            case 0: return C(i, 0);
            case 1: return C(p, i);
            case 2: return C(p - i, p);
            default: return C(0, p - i);
        }
    };
    auto centreInner = [&](int k, int r) -> KAM_Point3d& {
        switch (k) {
            case 0: return C(r, 1);
            case 1: return C(p - 1, r);
            case 2: return C(p - r, p - 1);
            default: return C(1, p - r);
        }
    };
    const KAM_Point3d X[4] = {C(1, 1), C(p - 1, 1), C(p - 1, p - 1), C(1, p - 1)};
    for (int k = 0; k < 4; ++k)
        for (int i = 1; i <= p; ++i) centreEdge(k, i) = N[k](0, i);
    Row q2(p + 1), q3(p + 1);
    q2->SetCount(p + 1);
    q3->SetCount(p + 1);
    for (int k = 0; k < 4; ++k) {
        const Net& prev = N[(k + 3) % 4];
        const Net& next = N[(k + 1) % 4];
        Net& side = N[k];
        for (int r = 0; r <= p; ++r) {
            (*q2)[r] = (1.0 - double(r) / p) * prev(0, p - 1) + (double(r) / p) * next(0, 1);
            (*q3)[r] = side(1, r);
        }
        (*q2)[0] = prev(0, p - 1);
        (*q2)[1] = X[k];
        (*q2)[p - 1] = X[(k + 1) % 4];
        (*q2)[p] = next(0, 1);
        if (!ReduceToHermiteRow(*q2, 2, 2) || !ReduceToHermiteRow(*q3, 2, 2)) return false;
        for (int r = 2; r <= p - 2; ++r) {
            const double f1 = double(r) / p, f2 = double(p - r) / p;
            const KAM_Point3d Q = side(0, r);
            const KAM_Point3d H =
                ((*q2)[r] - Q) + ((*q3)[r] - Q) + f2 * (side(0, r + 1) - Q) - f1 * (Q - side(0, r - 1));
            centreInner(k, r) = (*q2)[r] - 0.5 * H;
            side(1, r) = (*q3)[r] - 0.5 * H;
        }
    }
    return true;
}

bool Surfaces(const LoopSetUp& s, const Net N[4], const Net& C, KAM_Surface_ptr out[5]) {
    for (int k = 0; k < 5; ++k) {
        const Net& net = k < 4 ? N[k] : C;
        if (!NetFinite(net, s.p)) return false;
        const KAM_NurbsSurface_ptr surface =
            KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(s.knots, s.knots, &net, nullptr));
        const bool filled =
            k < 4 ? RelaxInteriorControlNet(surface, 2, s.c + 1, 2, 2) : RelaxInteriorControlNet(surface, 2, 2, 2, 2);
        if (!filled || !surface->IsValid()) return false;
        out[k] = surface;
    }
    return true;
}

bool BuildPatches(const KAM_Strip& strip, const LoopSetUp& s, const Stars& stars, KAM_Surface_ptr out[5]) {
    Net N[4], C;
    for (Net* net : {&N[0], &N[1], &N[2], &N[3], &C}) {
        if (!net->SetSize(s.p + 1, s.p + 1)) return false;
        for (int i = 0; i <= s.p; ++i)
            for (int j = 0; j <= s.p; ++j) (*net)(i, j) = KAM_Point3d(0, 0, 0);
    }
    if (!BoundaryRows(strip, s, stars, N) || !InnerEdges(s, stars, N)) return false;
    CornerTwists(s, stars, N, C);
    return SideSeams(s, N) && CentreEdges(s, N, C) && Surfaces(s, N, C, out);
}

}  // namespace closed_loop

bool CreateClosedLoopPatch(const KAM_Strip_ptr& strip, const KAM_Point3d starPositions[4],
                           const KAM_Point3d starNormals[4], const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                           KAM_ArrayHolder<KAM_Surface_ptr>& result, int degree, double shapeFactor, bool invert) {
    using namespace closed_loop;
    result.Empty();
    if (!strip || !starPositions || !starNormals || !std::isfinite(shapeFactor)) return false;
    LoopSetUp s;
    if (!SetUp(*strip, degree, s)) return false;
    Stars stars;
    if (!StarPoints(*strip, s, shapeFactor, invert, stars)) return false;
    PlaceStars(starPositions, starNormals, references, stars);
    for (int k = 0; k < 4; ++k)
        if (!Finite(stars.E[k])) return false;
    // The automatic degree rises until the boundary rows meet the strip and the seams hold the
    // tangent plane; an asked degree is kept, and a fill that misses them is no fill.
    const int last = degree == 0 ? std::min(s.p + kAutomaticDegreeRaise, int(KAM_KnotVector::kMaxDegree)) : s.p;
    KAM_ObjectArray<KAM_Strip_ptr> boundary;
    boundary.Append(strip);
    // Built to the strip's own order, measured to the asked one: curvature only when asked for.
    const KAM_Array<int> orders = patch_measure::ActiveOrders(boundary, 2);
    const patch_measure::Tolerances tolerances;
    patch_measure::DegreeRaise progress;
    for (;;) {
        KAM_Surface_ptr out[5];
        if (!BuildPatches(*strip, s, stars, out)) return false;
        KAM_ObjectArray<KAM_Surface_ptr> made;
        for (const KAM_Surface_ptr& surface : out) made.Append(surface);
        const patch_measure::Figures figures =
            patch_measure::MeasureHole(boundary, orders, made, 1, progress.ToMeasure(tolerances, s.p >= last));
        if (figures.Meet(tolerances)) {
            for (const KAM_Surface_ptr& surface : out) result.Append(surface);
            return true;
        }
        if (!progress.WorthRaising(figures, tolerances)) return false;
        if (s.p >= last || !SetUp(*strip, s.p + 1, s)) return false;
    }
}
