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
#include "kernel/patches/patch_corner_data.h"
#include "kernel/queries/closest_points_between_curves.h"

namespace {

constexpr double kNormalTolerance = 1.490116119385e-8;
constexpr double kParallelAngle = 0.001745329252;
constexpr double kQuarterScale = 0.585786437626905;  // 2 - sqrt(2)

bool Given(const KAM_Point3d& p) {
    return p.x != KAM_UNSET_VALUE || p.y != KAM_UNSET_VALUE || p.z != KAM_UNSET_VALUE;
}

bool Finite(const KAM_Point3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Quadratic Bezier function with control values a, m, b at s.
double Quadratic(double a, double m, double b, double s) {
    const double r = 1.0 - s;
    return r * r * a + 2.0 * r * s * m + s * s * b;
}

// The side functions of one side: control values of fx, fy, gx, gy.
struct SideFunctions {
    KAM_Point2d f0, fm, f1, g0, gm, g1;
    KAM_Point2d F(double s) const {
        return {Quadratic(f0.x, fm.x, f1.x, s), Quadratic(f0.y, fm.y, f1.y, s)};
    }
    KAM_Point2d G(double s) const {
        return {Quadratic(g0.x, gm.x, g1.x, s), Quadratic(g0.y, gm.y, g1.y, s)};
    }
};

// First cross derivative X (away from the patch) and, for c > 1, the second Y of the side at s.
void CrossVectors(const KAM_SurfaceDerivatives& sd, const SideFunctions& f, double s, int c, KAM_Point3d& X,
                  KAM_Point3d& Y) {
    const KAM_Point2d d = f.F(s);
    X = d.x * sd.su + d.y * sd.sv;
    Y = KAM_Point3d(0, 0, 0);
    if (c > 1) {
        const KAM_Point2d e = f.G(s);
        Y = e.x * sd.su + e.y * sd.sv + (d.x * d.x) * sd.suu + (2.0 * d.x * d.y) * sd.suv + (d.y * d.y) * sd.svv;
    }
}

using Net = KAM_Matrix<KAM_Point3d>;
using Row = KAM_ArrayHolder<KAM_Point3d>;

// Runs the Hermite completion of a row of p + 1 points.
[[nodiscard]] bool Complete(Row& row, int a, int b) { return ReduceToHermiteRow(*row, a, b); }

bool NetFinite(const Net& n, int p) {
    for (int i = 0; i <= p; ++i)
        for (int j = 0; j <= p; ++j)
            if (!Finite(n(i, j))) return false;
    return true;
}

}  // namespace

bool CreateClosedLoopPatch(const KAM_Strip_ptr& strip, const KAM_Point3d starPositions[4],
                           const KAM_Point3d starNormals[4], const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references,
                           KAM_ArrayHolder<KAM_Surface_ptr>& result, int degree, double shapeFactor, bool invert) {
    result.Empty();
    // A negative order, an unset or empty domain and a non-finite shape factor would only spread
    // unset values through the nets: refuse them.
    if (!strip || !strip->IsValid() || strip->Order() < 0 || !starPositions || !starNormals) return false;
    if (!std::isfinite(shapeFactor)) return false;
    const KAM_Interval domain = strip->Domain();
    const double t0 = domain.Min(), t1 = domain.Max();
    if (!KAM_IsNumber(t0) || !KAM_IsNumber(t1) || !(t1 > t0)) return false;

    // 1. Degree and quarters.
    const int c = std::min(strip->Order(), 2);
    const KAM_KnotVector stripKnots = strip->GetKnotVector();
    const int d = degree == 0 ? stripKnots.Degree() + (c >= 1 ? 2 : 0) : degree;
    const int p = std::max({3, c + 2, d});
    if (p > KAM_KnotVector::kMaxDegree) return false;
    const double q[5] = {t0, 0.75 * t0 + 0.25 * t1, 0.5 * t0 + 0.5 * t1, 0.25 * t0 + 0.75 * t1, t1};
    const double L = std::fabs(t1 - t0) / 4.0;

    // 2. Cross records at the quarter points.
    KAM_CurveDerivatives cd[4];
    for (int k = 0; k < 4; ++k) cd[k] = strip->CrossDerivatives(q[k], c, 0);

    // 3. Orientation vote.
    bool outward = false;
    if (c > 0) {
        const KAM_Point3d a = cd[2].point - cd[0].point, b = cd[3].point - cd[1].point;
        const int votes = (DotProduct3d(a, cd[0].d1) < 0) + (DotProduct3d(a, cd[2].d1) > 0) +
                          (DotProduct3d(b, cd[1].d1) < 0) + (DotProduct3d(b, cd[3].d1) > 0);
        outward = votes >= 3;
    }

    // 4. Two blend curves across the hole, from each quarter point to the opposite one.
    KAM_Array<double> factors;
    for (int i = 0; i < c; ++i) factors.Append(1.0);
    KAM_Curve3d_ptr blend[2];
    for (int k = 0; k < 2; ++k) {
        if (c > 0 && invert != outward) {
            cd[k].Reverse();
            cd[k + 2].Reverse();
        }
        if (!CreateBlendCurve(cd[k], cd[k + 2], factors, factors, blend[k], false) || !blend[k]) return false;
        cd[k] = blend[k]->DerivativesAt(0.0, c, 0);
        cd[k].Reverse();
        cd[k + 2] = blend[k]->DerivativesAt(1.0, c, 0);
    }

    // 5. Where the blend curves pass each other scales the records.
    double s[2] = {0.5, 0.5};
    KAM_Point3d pa, pb;
    const double gap = ClosestPointsBetweenCurves(blend[0], blend[1], &pa, &pb, &s[0], &s[1]);
    if (!std::isfinite(gap) || !std::isfinite(s[0]) || !std::isfinite(s[1])) return false;
    for (int k = 0; k < 2; ++k) {
        cd[k].Scale(s[k] * kQuarterScale);
        cd[k + 2].Scale((1.0 - s[k]) * kQuarterScale);
    }

    // 6, 7. Parameter-plane values and the alternating-sum correction.
    KAM_Point2d F[4], G[4];
    for (int k = 0; k < 4; ++k) {
        F[k] = KAM_Point2d(1.0, 0.0);
        G[k] = KAM_Point2d(0.0, 0.0);
        if (c > 0) {
            KAM_SurfaceDerivatives sd = strip->SurfaceDerivatives(q[k], c, 0);
            const KAM_CurveDerivatives2d pc = sd.ParameterCurveDerivatives(cd[k]);
            F[k] = pc.d1;
            if (c > 1) G[k] = pc.d2;
        }
    }
    if (c > 0) {
        const KAM_Point2d dF = 0.25 * (F[0] - F[1] + F[2] - F[3]);
        F[0] -= dF;
        F[1] += dF;
        F[2] -= dF;
        F[3] += dF;
    }
    if (c > 1) {
        const KAM_Point2d dG = 0.25 * (G[0] - G[1] + G[2] - G[3]);
        G[0] -= dG;
        G[1] += dG;
        G[2] -= dG;
        G[3] += dG;
    }

    // 8. Fairing weight of the boundary fits.
    double w = p < 6 ? 0.0 : 0.01;
    if (p == 6 || p == 7) {
        if (strip->HasNurbsForm() && stripKnots.SpanCount() == 1 && stripKnots.Degree() <= p) w = 0.0;
    }

    // 9. Sample parameters on the patch knot vector.
    const KAM_KnotVector knots(p, KAM_Interval(0.0, 1.0));
    if (!knots.IsValid(false)) return false;
    KAM_Array<double> sigma;
    (void)knots.GetSpanParameters(sigma, -1, 2);  // answers how many fell before the domain: none here
    const int ns = sigma.GetCount();
    if (ns != p + 3) return false;

    // 10. Side functions.
    SideFunctions sf[4];
    for (int k = 0; k < 4; ++k) {
        const int a = k, b = (k + 1) % 4, e = (k + 2) % 4, g = (k + 3) % 4;
        sf[k].f0 = F[a];
        sf[k].f1 = F[b];
        sf[k].fm = 0.9375 * (F[a] + F[b] - (1.0 / 3.0) * (F[e] + F[g]));
        sf[k].g0 = G[a];
        sf[k].g1 = G[b];
        sf[k].gm = 1.125 * (G[a] + G[b] - (1.0 / 3.0) * (G[e] + G[g]));
    }

    // 11, 12. Boundary rows of every side, fitted into rows p - c .. p of its net.
    Net N[4], C;
    for (int k = 0; k < 4; ++k) {
        if (!N[k].SetSize(p + 1, p + 1)) return false;
        for (int i = 0; i <= p; ++i)
            for (int j = 0; j <= p; ++j) N[k](i, j) = KAM_Point3d(0, 0, 0);
    }
    if (!C.SetSize(p + 1, p + 1)) return false;
    for (int i = 0; i <= p; ++i)
        for (int j = 0; j <= p; ++j) C(i, j) = KAM_Point3d(0, 0, 0);

    Row samples[3], fitted(p + 1), noDerivatives(1), endDerivatives(2);
    KAM_Array<double> noParameters, endParameters;
    endParameters.Append(sigma[0]);
    endParameters.Append(sigma[ns - 1]);
    for (int j = 0; j <= c; ++j) samples[j]->SetCount(ns);
    for (int k = 0; k < 4; ++k) {
        const KAM_Interval quarter(q[k], q[k + 1]);
        for (int i = 0; i < ns; ++i) {
            const double t = quarter.ParameterAt(sigma[i]);
            const KAM_SurfaceDerivatives sd = strip->SurfaceDerivatives(t, c, 0);
            KAM_Point3d X, Y;
            CrossVectors(sd, sf[k], sigma[i], c, X, Y);
            (*samples[0])[i] = sd.point;
            if (c > 0) (*samples[1])[i] = sd.point - (1.0 / p) * X;
            if (c > 1) (*samples[2])[i] = sd.point - (2.0 / p) * X + (1.0 / (p * (p - 1.0))) * Y;
        }
        for (int j = 0; j <= c; ++j) {
            const bool constrained = j == 0 && w > 0.0;
            if (constrained) {
                endDerivatives->SetCount(2);
                (*endDerivatives)[0] = L * strip->DerivativeAt(q[k], 0);
                (*endDerivatives)[1] = L * strip->DerivativeAt(q[k + 1], 0);
            }
            fitted->SetCount(p + 1);
            if (!SolveCurveFit(3, samples[j], sigma, constrained ? endDerivatives : noDerivatives,
                               constrained ? endParameters : noParameters, knots, -1, nullptr, fitted, w, 0.0, 0.0,
                               10.0, 1.0, 1.0, 0.1))
                return false;
            for (int col = 0; col <= p; ++col) N[k](p - j, col) = (*fitted)[col];
        }
    }

    // 13, 14. Inner points of the sides.
    KAM_Point3d M[4];
    if (c == 0) {
        for (int k = 0; k < 4; ++k)
            M[k] = 0.375 * (N[k](p, 0) + N[(k + 1) % 4](p, 0)) + 0.125 * (N[(k + 2) % 4](p, 0) + N[(k + 3) % 4](p, 0));
    } else {
        for (int k = 0; k < 4; ++k) {
            const KAM_SurfaceDerivatives sd = strip->SurfaceDerivatives(KAM_Interval(q[k], q[k + 1]).Mid(), c, 0);
            KAM_Point3d X, Y;
            CrossVectors(sd, sf[k], 0.5, 1, X, Y);
            M[k] = sd.point - ((2.0 / 3.0) * shapeFactor) * X;
        }
        const KAM_Point3d mean = 0.25 * (M[0] + M[1] + M[2] + M[3]);
        for (int k = 0; k < 4; ++k) M[k] = 0.5 * M[k] + 0.5 * mean;
    }

    // 15. Seams between side patches share their boundary rows.
    for (int k = 0; k < 4; ++k) {
        Net& prev = N[(k + 3) % 4];
        for (int r = p - c; r <= p; ++r) {
            const KAM_Point3d m = 0.5 * (N[k](r, 0) + prev(r, p));
            N[k](r, 0) = m;
            prev(r, p) = m;
        }
    }

    // 16, 17. Star points and their tangent vectors.
    KAM_Point3d E[4], V0[4], V1[4], V2[4];
    for (int k = 0; k < 4; ++k) {
        const KAM_Point3d D = c == 0 ? 0.125 * (N[k](p, 0) - N[(k + 2) % 4](p, 0)) : double(p) * (N[k](p, 0) - N[k](p - 1, 0));
        const KAM_Point3d A = N[k](p, 0) - 0.5 * D;
        const KAM_Point3d& Mp = M[(k + 3) % 4];
        E[k] = (1.0 / 3.0) * (Mp + A + M[k]);
        V0[k] = 2.0 * (Mp - E[k]);
        V1[k] = 2.0 * (A - E[k]);
        V2[k] = 2.0 * (M[k] - E[k]);
    }
    for (int k = 0; k < 4; ++k) {
        KAM_Point3d target = KAM_UNSET_POINT;
        if (!Given(starPositions[k])) {
            KAM_Point3d projected, normal;
            if (ProjectStarPoint(E[k], references, projected, normal)) {
                E[k] = projected;
                target = normal;
            }
        } else {
            E[k] = starPositions[k];
        }
        if (Given(starNormals[k])) target = starNormals[k];
        if (!Given(target) || !(DotProduct3d(target, target) > kNormalTolerance)) continue;
        KAM_Point3d nc = CrossProduct3d(V0[k], V1[k]);
        if (AreParallel3d(nc, target, kParallelAngle)) continue;
        if (DotProduct3d(nc, target) < 0) nc = -nc;
        KAM_Xform rotation;
        rotation.Rotation(KAM_Point3d(0, 0, 0), CrossProduct3d(nc, target), AngleBetween3d(nc, target));
        V0[k] = rotation.TransformVector(V0[k]);
        V1[k] = rotation.TransformVector(V1[k]);
        V2[k] = rotation.TransformVector(V2[k]);
    }

    // 18. Inner edges of the side patches.
    Row edge(p + 1);
    edge->SetCount(p + 1);
    for (int k = 0; k < 4; ++k) {
        const int km = (k + 3) % 4;
        // Row 0 of side k - 1, from E_(k-1) to E_k.
        for (int i = 0; i <= p; ++i) (*edge)[i] = (1.0 - double(i) / p) * E[km] + (double(i) / p) * E[k];
        (*edge)[1] = E[km] + (1.0 / p) * V2[km];
        (*edge)[p - 1] = E[k] + (1.0 / p) * V0[k];
        if (!Complete(edge, 2, 2)) return false;
        for (int j = 1; j < p; ++j) N[km](0, j) = (*edge)[j];
        // The edge from E_k to the boundary point at q_k.
        for (int r = 0; r <= p; ++r) (*edge)[r] = r >= p - c ? N[k](r, 0) : (1.0 - double(r) / p) * E[k] + (double(r) / p) * N[k](p, 0);
        (*edge)[0] = E[k];
        (*edge)[1] = E[k] + (1.0 / p) * V1[k];
        if (!Complete(edge, 2, c + 1)) return false;
        for (int r = 0; r < p - c; ++r) {
            N[k](r, 0) = (*edge)[r];
            N[km](r, p) = (*edge)[r];
        }
    }

    // 19. Corner twists at the star points.
    const double h = p * (p - 1.0), p2 = double(p) * p;
    KAM_Point3d X[4];
    for (int k = 0; k < 4; ++k) {
        Net& prev = N[(k + 3) % 4];
        Net& side = N[k];
        const KAM_Point3d W0 = h * (prev(0, p) - 2.0 * prev(0, p - 1) + prev(0, p - 2));
        const KAM_Point3d W1 = h * (side(0, 0) - 2.0 * side(1, 0) + side(2, 0));
        const KAM_Point3d W2 = h * (side(0, 0) - 2.0 * side(0, 1) + side(0, 2));
        const KAM_Point3d T = 0.5 * ((V1[k] - W1) - (2.0 * V2[k] - W2) + (2.0 * V0[k] - W0));
        const KAM_Point3d U1 = (V1[k] - W1) - T;
        const KAM_Point3d U2 = (2.0 * V2[k] - W2) - U1;
        prev(1, p - 1) = prev(0, p - 1) + prev(1, p) - prev(0, p) + (1.0 / p2) * T;
        side(1, 1) = side(1, 0) + side(0, 1) - side(0, 0) + (1.0 / p2) * U1;
        X[k] = prev(0, p - 1) + side(0, 1) - E[k] + (1.0 / p2) * U2;
    }
    C(1, 1) = X[0];
    C(p - 1, 1) = X[1];
    C(p - 1, p - 1) = X[2];
    C(1, p - 1) = X[3];

    // 20. Tangent continuity between neighbouring side patches.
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
        if (!Complete(q2, 2, c + 1) || !Complete(q3, 2, c + 1)) return false;
        for (int r = 2; r <= p - c - 1; ++r) {
            const double f = double(p - r) / p;
            const KAM_Point3d Q = side(r, 0);
            const KAM_Point3d H = 0.5 * (((*q2)[r] - Q) + ((*q3)[r] - Q) + f * (side(r + 1, 0) - Q));
            prev(r, p - 1) = (*q2)[r] - H;
            side(r, 1) = (*q3)[r] - H;
        }
    }

    // 21. The centre's edges and the points next to them.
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
    for (int k = 0; k < 4; ++k)
        for (int i = 1; i <= p; ++i) centreEdge(k, i) = N[k](0, i);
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
        if (!Complete(q2, 2, 2) || !Complete(q3, 2, 2)) return false;
        for (int r = 2; r <= p - 2; ++r) {
            const double f1 = double(r) / p, f2 = double(p - r) / p;
            const KAM_Point3d Q = side(0, r);
            const KAM_Point3d H = ((*q2)[r] - Q) + ((*q3)[r] - Q) + f2 * (side(0, r + 1) - Q) - f1 * (Q - side(0, r - 1));
            centreInner(k, r) = (*q2)[r] - 0.5 * H;
            side(1, r) = (*q3)[r] - 0.5 * H;
        }
    }

    // 22. Surfaces with their free interior recomputed.
    KAM_Surface_ptr out[5];
    for (int k = 0; k < 5; ++k) {
        const Net& net = k < 4 ? N[k] : C;
        if (!NetFinite(net, p)) return false;
        const KAM_NurbsSurface_ptr surface =
            KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(knots, knots, &net, nullptr));
        const bool filled = k < 4 ? RelaxInteriorControlNet(surface, 2, c + 1, 2, 2)
                                  : RelaxInteriorControlNet(surface, 2, 2, 2, 2);
        if (!filled || !surface->IsValid()) return false;
        out[k] = surface;
    }
    for (const KAM_Surface_ptr& surface : out) result.Append(surface);
    return true;
}
