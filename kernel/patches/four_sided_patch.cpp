// The four-sided hole patch and the corner balances and side rows it shares with the three-sided one.
#include "kernel/patches/four_sided_patch.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/interval.h"
#include "kernel/base/matrix.h"
#include "kernel/nurbs/curve_fit.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/patches/patch_measure.h"
#include "kernel/strips/control_point_relaxation.h"

namespace hole_patch {
namespace {

constexpr double kHalfPi = 1.5707963267948966;

bool Finite(const KAM_Point3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// (D1 . w, D2 . w) for the dual basis of R's Su and Sv; 0 below order 1.
KAM_Point2d Project(const KAM_SurfaceDerivatives& r, const KAM_Point3d& w) {
    if (r.order < 1) return {0.0, 0.0};
    KAM_SurfaceDerivatives copy = r;
    return copy.ParameterDirection(w);
}

KAM_Point3d D2(const KAM_SurfaceDerivatives& r, const KAM_Point2d& a, const KAM_Point2d& b) {
    return r.order < 2 ? KAM_Point3d(0, 0, 0) : r.SecondDerivativeInDirections(a, b);
}

KAM_Point3d Sv(const KAM_SurfaceDerivatives& r) { return r.order < 1 ? KAM_Point3d(0, 0, 0) : r.sv; }
KAM_Point3d Svv(const KAM_SurfaceDerivatives& r) { return r.order < 2 ? KAM_Point3d(0, 0, 0) : r.svv; }
KAM_Point3d DS(const KAM_SurfaceDerivatives& r, const KAM_Point2d& x) {
    return r.order < 1 ? KAM_Point3d(0, 0, 0) : x.x * r.su + x.y * r.sv;
}

// The free component is y (along) without cross variation and x (across) with it.
double& Free(KAM_Point2d& p, bool cv) { return cv ? p.x : p.y; }
double Fixed(const KAM_Point2d& p, bool cv) { return cv ? p.y : p.x; }
KAM_Point3d V(const KAM_SurfaceDerivatives& r, bool cv) { return cv ? r.su : r.sv; }
KAM_Point3d W(const KAM_SurfaceDerivatives& r, bool cv) { return cv ? r.sv : r.su; }

// Dual vectors of the frame (v1, v2), as the record's dual basis is formed.
void DualFrame(const KAM_Point3d& v1, const KAM_Point3d& v2, KAM_Point3d& d1, KAM_Point3d& d2) {
    KAM_SurfaceDerivatives r(KAM_Point3d(0, 0, 0), v1, v2);
    r.ComputeDualBasis();
    d1 = r.dualU;
    d2 = r.dualV;
}

// Composed third and fourth partials of record (side k, end e) under the side's parameter map.
KAM_Point3d C3(const SideFrame& f, const KAM_SurfaceDerivatives& r, int k, int e, int i, int j) {
    if (r.order < 3) return {0, 0, 0};
    return r.MixedChainTerm3(i, j, f.F[k][e], f.AlongVector(k), f.G[k][e], f.F1[k][e], {0, 0});
}
KAM_Point3d C22(const SideFrame& f, const KAM_SurfaceDerivatives& r, int k, int e) {
    if (r.order < 4) return {0, 0, 0};
    return r.MixedChainTerm4(2, 2, f.F[k][e], f.AlongVector(k), f.G[k][e], f.F1[k][e], {0, 0}, {0, 0}, f.G1[k][e],
                             f.F2[k][e], {0, 0});
}

bool ChainCloses(const SideFrame& f) {
    double size = 0.0;
    for (int k = 0; k < f.n; ++k)
        for (int m = 0; m < f.n; ++m) size = std::max(size, Distance3d(f.table(k, 0).point, f.table(m, 0).point));
    const double tolerance = 1e-9 + 1e-4 * size;
    for (int k = 0; k < f.n; ++k) {
        const KAM_Point3d a = f.table(f.Prev(k), 1).point, b = f.table(k, 0).point;
        if (!Finite(a) || !Finite(b) || !a.IsSet() || !b.IsSet() || Distance3d(a, b) > tolerance) return false;
    }
    return true;
}

}  // namespace

bool BezierKnots(int p, KAM_KnotVector& knots) {
    if (p < 1 || p > 32) return false;
    knots.SetDegree(p);
    knots.SetCount(p + 1);
    return knots.Allocate() && knots.SetUniformKnots(KAM_Interval(0.0, 1.0));
}

bool Begin(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, int n, bool crossVariation, SideFrame& f) {
    if (strips.GetCount() != n || n < 1 || n > kMaxSides) return false;
    int m = -1;
    for (int k = 0; k < n; ++k) {
        if (!strips[k] || !strips[k]->IsValid()) return false;
        m = std::max(m, strips[k]->ActiveOrder());
    }
    if (m < 0) return false;
    f.n = n;
    f.c = std::min(m, 2);
    f.crossVariation = crossVariation;
    const int c = f.c;
    // Degrees of a, b, a2, b2.
    static const int table[3][2][4] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 3, 0, 0}, {3, 1, 0, 0}}, {{1, 5, 1, 5}, {5, 1, 5, 1}}};
    for (int i = 0; i < 4; ++i) f.degrees[i] = table[c][crossVariation ? 1 : 0][i];

    KAM_ArrayHolder<KAM_Interval> domains;
    KAM_Array<int> orders;
    for (int k = 0; k < n; ++k) {
        const KAM_Interval d = strips[k]->Domain();
        // A side without a usable parameter length has no corner frame.
        if (!d.IsSet() || !std::isfinite(d.t0) || !std::isfinite(d.t1) || !(std::fabs(d.t1 - d.t0) > 0.0)) return false;
        f.start[std::size_t(k)] = d.t0;
        f.end[std::size_t(k)] = d.t1;
        f.length[std::size_t(k)] = std::fabs(d.t1 - d.t0);
        f.cont[std::size_t(k)] = strips[k]->ActiveOrder();
        domains.Append(d);
        orders.Append(std::max(0, strips[k]->ActiveOrder()));
    }
    f.table = KAM_SurfaceDerivativesTable(n);
    SampleQuadBoundaryDerivatives(c, strips, domains, orders, f.table);
    if (f.table.Rows() != n || !ChainCloses(f)) return false;

    for (int k = 0; k < n; ++k)
        for (int e = 0; e < 2; ++e) {
            f.F[k][e] = f.F1[k][e] = f.F2[k][e] = f.G[k][e] = f.G1[k][e] = f.G2[k][e] = KAM_Point2d(0, 0);
        }
    if (c >= 1) {
        for (int k = 0; k < n; ++k) {
            const KAM_SurfaceDerivatives& prevEnd = f.table(f.Prev(k), 1);
            const KAM_SurfaceDerivatives& nextStart = f.table(f.Next(k), 0);
            f.F[k][0] = Project(f.table(k, 0), f.length[std::size_t(f.Prev(k))] * Sv(prevEnd));
            f.F[k][1] = Project(f.table(k, 1), -f.length[std::size_t(f.Next(k))] * Sv(nextStart));
        }
    }
    if (c >= 2) {
        for (int k = 0; k < n; ++k) {
            const KAM_SurfaceDerivatives& r0 = f.table(k, 0);
            const KAM_SurfaceDerivatives& r1 = f.table(k, 1);
            const double lp = f.length[std::size_t(f.Prev(k))], ln = f.length[std::size_t(f.Next(k))];
            f.G[k][0] = Project(r0, lp * lp * Svv(f.table(f.Prev(k), 1)) - D2(r0, f.F[k][0], f.F[k][0]));
            f.G[k][1] = Project(r1, ln * ln * Svv(f.table(f.Next(k), 0)) - D2(r1, f.F[k][1], f.F[k][1]));
        }
    }
    for (int k = 0; k < n; ++k)
        for (int e = 0; e < 2; ++e)
            if (!f.F[k][e].IsSet() || !std::isfinite(f.F[k][e].x) || !std::isfinite(f.F[k][e].y) ||
                !std::isfinite(f.G[k][e].x) || !std::isfinite(f.G[k][e].y))
                return false;
    return true;
}

void BalanceCorners(SideFrame& f, bool threeSided) {
    const int n = f.n;
    const bool cv = f.crossVariation;
    if (f.c < 1) return;
    for (int k = 0; k < n; ++k) f.F1[k][0] = f.F1[k][1] = f.F[k][1] - f.F[k][0];
    for (int k = 0; k < n; ++k) {
        const int p = f.Prev(k);
        const KAM_SurfaceDerivatives& rp = f.table(p, 1);
        const KAM_SurfaceDerivatives& rk = f.table(k, 0);
        KAM_Point3d t = D2(rk, f.F[k][0], f.AlongVector(k)) + D2(rp, f.F[p][1], f.AlongVector(p)) +
                        Fixed(f.F1[p][1], cv) * W(rp, cv) + Fixed(f.F1[k][0], cv) * W(rk, cv);
        if (threeSided) t = t - f.length[std::size_t(p)] * Sv(rp) - f.length[std::size_t(k)] * Sv(rk);
        KAM_Point3d d1, d2;
        DualFrame(V(rp, cv), V(rk, cv), d1, d2);
        Free(f.F1[p][1], cv) = -DotProduct3d(d1, t);
        Free(f.F1[k][0], cv) = -DotProduct3d(d2, t);
    }
    if (f.c < 2) return;
    for (int k = 0; k < n; ++k) {
        f.F2[k][0] = f.F2[k][1] = f.F1[k][1] - f.F1[k][0];
        f.G1[k][0] = f.G1[k][1] = f.G[k][1] - f.G[k][0];
    }
    for (int k = 0; k < n; ++k) {
        const int p = f.Prev(k);
        const KAM_SurfaceDerivatives& rp = f.table(p, 1);
        const KAM_SurfaceDerivatives& rk = f.table(k, 0);
        KAM_Point3d d1, d2;
        DualFrame(V(rp, cv), V(rk, cv), d1, d2);
        KAM_Point3d t3 = Fixed(f.G1[p][1], cv) * W(rp, cv) - Fixed(f.F2[k][0], cv) * W(rk, cv) + C3(f, rp, p, 1, 2, 1) -
                         C3(f, rk, k, 0, 1, 2);
        if (threeSided) {
            const KAM_Point3d twPrev =
                DS(rp, f.F1[p][1]) + D2(rp, f.F[p][1], f.AlongVector(p)) - f.length[std::size_t(p)] * Sv(rp);
            t3 = t3 - 2.0 * twPrev + 2.0 * D2(rk, f.AlongVector(k), f.AlongVector(k));
        }
        Free(f.G1[p][1], cv) = -DotProduct3d(d1, t3);
        Free(f.F2[k][0], cv) = DotProduct3d(d2, t3);
        KAM_Point3d t3b = Fixed(f.F2[p][1], cv) * W(rp, cv) + Fixed(f.G1[k][0], cv) * W(rk, cv) +
                          C3(f, rp, p, 1, 1, 2) + C3(f, rk, k, 0, 2, 1);
        if (threeSided) {
            const KAM_Point3d twNext =
                D2(rk, f.F[k][0], f.AlongVector(k)) + DS(rk, f.F1[k][0]) - f.length[std::size_t(k)] * Sv(rk);
            t3b = t3b - 2.0 * D2(rp, f.AlongVector(p), f.AlongVector(p)) - 2.0 * twNext;
        }
        Free(f.F2[p][1], cv) = -DotProduct3d(d1, t3b);
        Free(f.G1[k][0], cv) = -DotProduct3d(d2, t3b);
    }
    for (int k = 0; k < n; ++k) f.G2[k][0] = f.G2[k][1] = f.G1[k][1] - f.G1[k][0];
    for (int k = 0; k < n; ++k) {
        const int p = f.Prev(k);
        const KAM_SurfaceDerivatives& rp = f.table(p, 1);
        const KAM_SurfaceDerivatives& rk = f.table(k, 0);
        KAM_Point3d d1, d2;
        DualFrame(V(rp, cv), V(rk, cv), d1, d2);
        const KAM_Point3d t4 =
            Fixed(f.G2[p][1], cv) * W(rp, cv) - Fixed(f.G2[k][0], cv) * W(rk, cv) + C22(f, rp, p, 1) - C22(f, rk, k, 0);
        Free(f.G2[p][1], cv) = -DotProduct3d(d1, t4);
        Free(f.G2[k][0], cv) = DotProduct3d(d2, t4);
    }
}

int FunctionDegreeAllowance(const SideFrame& f) {
    const int* a = f.degrees;
    if (f.c == 1) return std::max(a[1] - 1, a[0]);
    if (f.c == 2) return std::max(std::max(a[3], a[1]) - 1, std::max(a[2], a[0]));
    return 0;
}

double FairingWeight(const KAM_Strip& strip, int p) {
    if (p < 6) return 0.0;
    if (p >= 8) return 0.01;
    if (strip.HasNurbsForm()) {
        const KAM_KnotVector knots = strip.GetKnotVector();
        if (knots.SpanCount() == 1 && knots.Degree() <= p) return 0.0;
    }
    return 0.01;
}

bool FitSideRows(const SideFrame& f, const KAM_ArrayHolder<KAM_Strip_ptr>& strips, int k,
                 const KAM_KnotVector& sampleKnots, const KAM_KnotVector* rowKnots, int cross, double fairing,
                 KAM_ArrayHolder<KAM_Point3d>* rows) {
    const int c = f.c;
    const KAM_Strip& strip = *strips[k];
    const int cont = f.cont[std::size_t(k)];

    // The side's scalar functions a, b, a2, b2 from their end data.
    KAM_NurbsCurve1d functions[4];
    const KAM_Point2d* data[4][3] = {
        {f.F[k], f.F1[k], f.F2[k]}, {f.F[k], f.F1[k], f.F2[k]}, {f.G[k], f.G1[k], f.G2[k]}, {f.G[k], f.G1[k], f.G2[k]}};
    for (int i = 0; i < 4; ++i) {
        if (f.degrees[i] < 1) continue;
        KAM_KnotVector knots;
        if (!BezierKnots(f.degrees[i], knots)) return false;
        functions[i] = KAM_NurbsCurve1d(knots, false);
        ComputeTriangleCornerTwists(i % 2, functions[i], data[i][0][0], data[i][0][1], data[i][1][0], data[i][1][1],
                                    data[i][2][0], data[i][2][1]);
    }
    auto value = [&](int i, double s) {
        if (f.degrees[i] < 1) return 0.0;
        double v = 0.0;
        return functions[i].Evaluate(s, &v, 0, 0) ? v : std::nan("");
    };

    KAM_Array<double> parameters;
    (void)sampleKnots.GetSpanParameters(parameters, -1, 2);  // the count is read back below
    if (parameters.GetCount() < 2) return false;
    KAM_ArrayHolder<KAM_Point3d> samples[3];
    const KAM_SurfaceDerivatives& r0 = f.table(k, 0);
    const KAM_SurfaceDerivatives& r1 = f.table(k, 1);
    const double a0 = f.start[std::size_t(k)], b0 = f.end[std::size_t(k)];
    for (int i = 0; i < parameters.GetCount(); ++i) {
        const double s = parameters[i];
        const double t = (1.0 - s) * a0 + s * b0;
        KAM_SurfaceDerivatives r;
        if (cont < c) {
            r = strip.SurfaceDerivatives(t, std::max(cont, 0), 0);
            r.order = std::min(c, 4);
            const double theta = s * kHalfPi;
            const double w0 = std::cos(theta) * std::cos(theta), w1 = std::sin(theta) * std::sin(theta);
            if (cont < 1 && c >= 1) {
                r.sv = strip.DerivativeAt(t, 0);
                r.su = w0 * r0.su + w1 * r1.su;
            }
            if (cont < 2 && c >= 2) {
                r.svv = strip.SecondDerivativeAt(t, 0);
                r.suu = w0 * r0.suu + w1 * r1.suu;
                r.suv = w0 * r0.suv + w1 * r1.suv;
            }
        } else {
            r = strip.SurfaceDerivatives(t, c, 0);
        }
        const double a = value(0, s), b = value(1, s), a2 = value(2, s), b2 = value(3, s);
        const KAM_Point3d d1 = c >= 1 ? a * r.su + b * r.sv : KAM_Point3d(0, 0, 0);
        const KAM_Point3d d2 =
            c >= 2 ? a2 * r.su + b2 * r.sv + a * a * r.suu + 2.0 * a * b * r.suv + b * b * r.svv : KAM_Point3d(0, 0, 0);
        const KAM_Point3d rowPoints[3] = {r.point, r.point - (1.0 / cross) * d1,
                                          r.point - (2.0 / cross) * d1 + (1.0 / (double(cross) * (cross - 1))) * d2};
        for (int row = 0; row <= c; ++row) {
            if (!Finite(rowPoints[row]) || !rowPoints[row].IsSet()) return false;
            samples[row].Append(rowPoints[row]);
        }
    }
    const KAM_ArrayHolder<KAM_Point3d> noDerivatives;
    const KAM_Array<double> noParameters;
    for (int row = 0; row <= c; ++row) {
        if (!FitCurvePoints(samples[row], parameters, noDerivatives, noParameters, rowKnots[row], -1, nullptr,
                            rows[row], fairing, 0.0, 0.0, 10.0, 1.0, 1.0, 0.1))
            return false;
        if (rows[row].GetCount() != rowKnots[row].Count()) return false;
    }
    return true;
}

// The patch with every automatic degree raised by `raise`.
bool BuildFourSidedPatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, KAM_Surface_ptr& surface, int degreeU,
                         int degreeV, bool crossVariation, int raise) {
    SideFrame f;
    if (!Begin(strips, 4, crossVariation, f)) return false;
    const int c = f.c;
    int degree[2] = {degreeU, degreeV};
    for (int d = 0; d < 2; ++d) {
        if (degree[d] == 0) {
            degree[d] = std::max(strips[d]->GetKnotVector().Degree(), strips[d + 2]->GetKnotVector().Degree()) +
                        FunctionDegreeAllowance(f) + raise;
        }
        degree[d] = std::max(degree[d], 2 * c + 1);
    }
    KAM_KnotVector knots[2];
    for (int d = 0; d < 2; ++d)
        if (!BezierKnots(degree[d], knots[d])) return false;
    BalanceCorners(f, false);

    // Rows of each side: [side][row].
    KAM_ArrayHolder<KAM_Point3d> rows[4][3];
    for (int k = 0; k < 4; ++k) {
        const int d = k % 2;
        const KAM_KnotVector rowKnots[3] = {knots[d], knots[d], knots[d]};
        if (!FitSideRows(f, strips, k, knots[d], rowKnots, degree[1 - d], FairingWeight(*strips[k], degree[d]),
                         rows[k]))
            return false;
    }

    const int nu = degree[0] + 1, nv = degree[1] + 1;
    KAM_Matrix<KAM_Point3d> net(nu, nv);
    auto cell = [&](int k, int r, int m) -> KAM_Point3d& {
        switch (k) {
            case 0: return net(m, r);
            case 1: return net(nu - 1 - r, m);
            case 2: return net(nu - 1 - m, nv - 1 - r);
            default: return net(r, nv - 1 - m);
        }
    };
    for (int k = 0; k < 4; ++k) {
        const int p = (k + 3) % 4;
        const int q = degree[k % 2] + 1, qp = degree[p % 2] + 1;
        for (int r = 0; r <= c; ++r) {
            for (int m = r + 1; m <= q - 2 - r; ++m) cell(k, r, m) = rows[k][r][m];
            const KAM_Point3d mine = rows[k][r][r], theirs = rows[p][r][qp - 1 - r];
            KAM_Point3d& shared = cell(k, r, r);
            if (r == 0 || f.cont[std::size_t(p)] == f.cont[std::size_t(k)])
                shared = 0.5 * (mine + theirs);
            else
                shared = f.cont[std::size_t(p)] < f.cont[std::size_t(k)] ? mine : theirs;
        }
    }
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
            if (!net(i, j).IsSet()) net(i, j) = KAM_Point3d(0, 0, 0);  // interior, rebuilt below

    KAM_NurbsSurface_ptr patch = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(knots[0], knots[1], false));
    if (!patch->SetCVs(net)) return false;
    if (!RelaxInteriorControlNet(patch, c + 1, c + 1, c + 1, c + 1)) return false;
    for (int i = 0; i < nu * nv * patch->Stride(); ++i)
        if (!std::isfinite(patch->Net()[i])) return false;
    surface = patch;
    return true;
}

}  // namespace hole_patch

bool CreateFourSidedPatch(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, KAM_Surface_ptr& surface, int degreeU,
                          int degreeV, bool crossVariation) {
    // An automatic degree rises until the boundary is met as asked; a fill that misses it is no fill.
    const bool automatic = degreeU == 0 || degreeV == 0;
    const KAM_Array<int> orders = patch_measure::ActiveOrders(*strips, 2);
    const patch_measure::Tolerances tolerances;
    patch_measure::DegreeRaise progress;
    for (int raise = 0; raise <= (automatic ? kPatchAutomaticDegreeRaise : 0); ++raise) {
        KAM_Surface_ptr patch;
        if (!hole_patch::BuildFourSidedPatch(strips, patch, degreeU, degreeV, crossVariation, raise)) return false;
        KAM_ObjectArray<KAM_Surface_ptr> measured;
        measured.Append(patch);
        const patch_measure::Figures figures = patch_measure::MeasureHole(
            *strips, orders, measured, 1,
            progress.ToMeasure(tolerances, raise == (automatic ? kPatchAutomaticDegreeRaise : 0)));
        if (figures.Meet(tolerances)) {
            surface = patch;
            return true;
        }
        if (!progress.WorthRaising(figures, tolerances)) break;
    }
    return false;
}

bool CreateFourSidedPatchSurface(const KAM_ArrayHolder<KAM_Strip_ptr>& strips, KAM_ObjectArray<KAM_Surface_ptr>& result,
                                 int degreeU, int degreeV, bool crossVariation) {
    result.Clear();
    KAM_Surface_ptr surface;
    if (!CreateFourSidedPatch(strips, surface, degreeU, degreeV, crossVariation)) return false;
    result.SetCount(1);
    result[0] = surface;
    return true;
}
