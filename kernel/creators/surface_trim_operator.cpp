// KAM_SurfaceTrimOperator: crossings of the iso-curves with the split, exact trims along an iso-line
// and the refit of each part under a reparametrisation of every iso-curve.
#include "kernel/creators/surface_trim_operator.h"

#include <algorithm>
#include <cmath>

#include "core/array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/matrix.h"
#include "kernel/base/vector.h"
#include "kernel/fitting/surface_fit.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/closest_points_between_curves.h"
#include "kernel/queries/curve_surface_queries.h"

KAM_SurfaceTrimOperator::KAM_SurfaceTrimOperator() = default;

KAM_SurfaceTrimOperator::~KAM_SurfaceTrimOperator() = default;

KAM_Surface_ptr KAM_SurfaceTrimOperator::GetPart(int index) const {
    if (index >= 0 && index < m_parts.GetCount()) return m_parts[index];
    return m_target;
}

namespace {

// The fitting settings of both fits: no fairing, end points 10, interior points 1, end derivatives
// 1, interior derivatives 0.1.
constexpr double kEndPointWeight = 10.0;
constexpr double kInteriorPointWeight = 1.0;
constexpr double kEndDerivativeWeight = 1.0;
constexpr double kInteriorDerivativeWeight = 0.1;

struct Rebuild {
    const KAM_NurbsSurface* target = nullptr;
    int d = 0;  // cut direction
    int a = 1;  // cross direction
    int p = KAM_KnotVector::kNotPeriodic;
    KAM_Array<double> stations;                  // s_i along a
    KAM_ObjectArray<KAM_NurbsCurve3d_ptr> isos;  // I_i along d
    KAM_Array<double> crossings;                 // c_i on I_i
    KAM_Array<double> knots;                     // distinct knots of d
    double t0 = 0.0, t1 = 0.0, lo = 0.0, hi = 0.0;
};

// The crossing parameter of one iso-curve with whatever limits the split.
bool Crossing(const KAM_SurfaceTrimOperator& op, const KAM_NurbsCurve3d_ptr& iso, double& c) {
    const KAM_Curve3d_ptr curve(iso.Get());
    c = KAM_UNSET_VALUE;
    if (op.m_splitCurve) {
        double a = KAM_UNSET_VALUE, b = KAM_UNSET_VALUE;
        const double distance = ClosestPointsBetweenCurves(curve, op.m_splitCurve, nullptr, nullptr, &a, &b);
        if (KAM_IsUnset(distance) || !std::isfinite(a)) return false;
        c = a;
    } else if (op.m_limitSurface) {
        KAM_Point3d point;
        if (!IntersectCurveSurface(curve, op.m_limitSurface, point, &c)) return false;
    } else {
        KAM_Point3d point;
        if (!op.m_limitPlane.IntersectCurve(curve, point, &c)) return false;
    }
    return std::isfinite(c) && KAM_IsSet(c);
}

// The parameters r along d and their images on station i (low part: [A, hi] onto [A, c_i]).
double MapLow(double r, double c, double A, double hi, double t0) {
    if (c == hi || r <= A) return r;
    if (A == t0) return A + (r - A) * (c - A) / (hi - A);
    const double g = (c - A) * (c - A) / (4.0 * ((hi - A) - (c - A)));
    return A + 2.0 * (std::sqrt((r - A + g) * g) - g);
}

double MapHigh(double r, double c, double B, double lo, double t1) {
    if (c == lo || r >= B) return r;
    if (B == t1) return B - (B - r) * (B - c) / (B - lo);
    const double g = (B - c) * (B - c) / (4.0 * ((B - lo) - (B - c)));
    return B - 2.0 * (std::sqrt((B - r + g) * g) - g);
}

// The cross-direction weight factor when the weights are a row factor times a column factor.
bool CrossWeightFactor(const KAM_NurbsSurface& target, int a, KAM_Array<double>& factor) {
    KAM_Matrix<double> weights;
    if (!target.GetWeights(weights)) return false;
    KAM_Vector column, row;
    double pivot = 0.0;
    if (!weights.FactorRankOne(column, row, pivot)) return false;
    const KAM_Vector& f = a == 0 ? column : row;
    factor.SetCount(0);
    for (uint32_t i = 0; i < f.Count(); ++i) {
        if (!(f[i] > 0.0)) return false;
        factor.Append(f[i]);
    }
    return factor.GetCount() == target.Count(a);
}

// One part refitted over [from, to] of d; low selects the mapping of the low part.
KAM_Surface_ptr Refit(const Rebuild& rb, bool low, double anchor, int anchorIndex) {
    const KAM_NurbsSurface& T = *rb.target;
    const int d = rb.d, a = rb.a;
    const int n = rb.knots.GetCount();
    KAM_KnotVector kd = T.Knots(d);
    // No span shorter than a twentieth of the span it lies in may be left next to the split.
    if (low) {
        for (int c = anchorIndex + 1; c <= n - 2; ++c) {
            const double k = rb.knots[c];
            if (k < rb.hi && KAM_SurfaceTrimOperator::kShortSpanShare * (rb.knots[c + 1] - k) > rb.hi - k &&
                !kd.RemoveKnot(k))
                return KAM_Surface_ptr();
        }
        if (!kd.Trim(KAM_Interval(rb.t0, rb.hi), KAM_SurfaceTrimOperator::kTrimTolerance)) return KAM_Surface_ptr();
    } else {
        for (int c = 1; c < anchorIndex; ++c) {
            const double k = rb.knots[c];
            if (k > rb.lo && KAM_SurfaceTrimOperator::kShortSpanShare * (k - rb.knots[c - 1]) > k - rb.lo &&
                !kd.RemoveKnot(k))
                return KAM_Surface_ptr();
        }
        if (!kd.Trim(KAM_Interval(rb.lo, rb.t1), KAM_SurfaceTrimOperator::kTrimTolerance)) return KAM_Surface_ptr();
    }
    const KAM_KnotVector& ka = T.Knots(a);
    KAM_Array<double> r;
    kd.GetSpanParameters(r, KAM_KnotVector::kNotPeriodic, 2);
    const int m = rb.stations.GetCount(), q = r.GetCount();
    if (m < 2 || q < 2) return KAM_Surface_ptr();

    // Samples by u index, then v index.
    KAM_Matrix<KAM_Point3d> grid;
    if (!(a == 1 ? grid.SetSize(q, m) : grid.SetSize(m, q))) return KAM_Surface_ptr();
    for (int i = 0; i < m; ++i) {
        const double c = rb.crossings[i];
        for (int j = 0; j < q; ++j) {
            const double t = low ? MapLow(r[j], c, anchor, rb.hi, rb.t0) : MapHigh(r[j], c, anchor, rb.lo, rb.t1);
            const KAM_Point3d point = rb.isos[i]->PointAt(t, 0);
            if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return KAM_Surface_ptr();
            (a == 1 ? grid(j, i) : grid(i, j)) = point;
        }
    }
    const KAM_KnotVector& ku = d == 0 ? kd : ka;
    const KAM_KnotVector& kv = d == 0 ? ka : kd;
    const KAM_Array<double>& us = d == 0 ? r : rb.stations;
    const KAM_Array<double>& vs = d == 0 ? rb.stations : r;
    const KAM_Matrix<KAM_Point3d> noGrid;
    const KAM_Array<double> noParameters;
    KAM_Matrix<KAM_Point3d> net;
    KAM_Array<double> factor;
    if (T.IsRational() && CrossWeightFactor(T, a, factor)) {
        // Along d without weights, then across with the cross factor: the cross weights survive.
        KAM_Matrix<KAM_Point3d> along;
        if (!FitGridCurves(d, grid, r, noGrid, noParameters, kd, KAM_KnotVector::kNotPeriodic, nullptr, along, 0.0, 0.0,
                           0.0, kEndPointWeight, kInteriorPointWeight, kEndDerivativeWeight, kInteriorDerivativeWeight))
            return KAM_Surface_ptr();
        if (!FitGridCurves(a, along, rb.stations, noGrid, noParameters, ka, rb.p, &factor, net, 0.0, 0.0, 0.0,
                           kEndPointWeight, kInteriorPointWeight, kEndDerivativeWeight, kInteriorDerivativeWeight))
            return KAM_Surface_ptr();
        KAM_Matrix<double> weights;
        if (!weights.SetSize(net.Rows(), net.Columns())) return KAM_Surface_ptr();
        for (int i = 0; i < net.Rows(); ++i)
            for (int j = 0; j < net.Columns(); ++j) weights(i, j) = factor[a == 0 ? i : j];
        auto part = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(ku, kv, &net, &weights));
        if (!part->IsValid() || part->Count(0) != net.Rows() || part->Count(1) != net.Columns())
            return KAM_Surface_ptr();
        return KAM_Surface_ptr(part.Get());
    }
    if (!net.SetSize(ku.Count(), kv.Count())) return KAM_Surface_ptr();
    const int su = d == 0 ? KAM_KnotVector::kNotPeriodic : rb.p;
    const int sv = d == 0 ? rb.p : KAM_KnotVector::kNotPeriodic;
    if (!SolveSurfaceFit(grid, us, vs, noGrid, noGrid, noParameters, noParameters, noGrid, ku, kv, su, sv, nullptr, net,
                         {0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}, false, {kEndPointWeight, kEndPointWeight},
                         {kInteriorPointWeight, kInteriorPointWeight}, {kEndDerivativeWeight, kEndDerivativeWeight},
                         {kInteriorDerivativeWeight, kInteriorDerivativeWeight}))
        return KAM_Surface_ptr();
    auto part = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(ku, kv, &net, nullptr));
    if (!part->IsValid()) return KAM_Surface_ptr();
    return KAM_Surface_ptr(part.Get());
}

KAM_Surface_ptr Copy(const KAM_NurbsSurface& target) {
    return KAM_Surface_ptr(KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(target)).Get());
}

KAM_Surface_ptr TrimmedCopy(const KAM_NurbsSurface& target, int d, double from, double to) {
    auto part = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(target));
    if (!part->Trim(d, KAM_Interval(from, to), KAM_SurfaceTrimOperator::kTrimTolerance)) return KAM_Surface_ptr();
    return KAM_Surface_ptr(part.Get());
}

}  // namespace

bool KAM_SurfaceTrimOperator::Execute() {
    m_parts.Clear();
    const auto* target = m_target ? KAM_KindCast<KAM_NurbsSurface>(m_target) : nullptr;
    if (!target || !target->IsValid() || (m_cutDirection != 0 && m_cutDirection != 1)) return false;
    const int d = m_cutDirection;
    if (target->IsClosed(d, kClosedTolerance)) return false;

    Rebuild rb;
    rb.target = target;
    rb.d = d;
    rb.a = d == 0 ? 1 : 0;
    rb.p = target->PeriodicContinuity(rb.a);
    target->Knots(rb.a).GetSpanParameters(rb.stations, rb.p, 2);
    const KAM_Interval domain = target->Domain(d);
    rb.t0 = domain.Min();
    rb.t1 = domain.Max();
    rb.lo = rb.t1;
    rb.hi = rb.t0;
    for (int i = 0; i < rb.stations.GetCount(); ++i) {
        KAM_NurbsCurve3d_ptr iso;
        double c = 0.0;
        if (!target->IsoCurveAsNurbs(rb.a, rb.stations[i], iso) || !iso || !Crossing(*this, iso, c)) return false;
        c = std::clamp(c, rb.t0, rb.t1);
        rb.isos.Append(iso);
        rb.crossings.Append(c);
        rb.lo = std::min(rb.lo, c);
        rb.hi = std::max(rb.hi, c);
    }
    if (rb.stations.IsEmpty()) return false;
    KAM_Array<int> multiplicities;
    if (!target->Knots(d).GetDistinctKnots(rb.knots, multiplicities) || rb.knots.GetCount() < 2) return false;
    const int n = rb.knots.GetCount();
    // Crossings that differ only by rounding follow one iso-line.
    const bool iso = rb.hi - rb.lo <= kTrimTolerance * 1e-6 * std::max(1.0, rb.t1 - rb.t0);
    if (iso) rb.lo = rb.hi;

    if (m_partSelection == -1 || m_partSelection == 0) {
        KAM_Surface_ptr part;
        if (iso) {
            if (rb.hi == rb.t1)
                part = Copy(*target);
            else if (rb.lo > rb.t0)
                part = TrimmedCopy(*target, d, rb.t0, rb.hi);
        } else if (rb.lo > rb.t0) {
            double A = rb.t0;
            int index = 0;
            for (int c = n - 2; c >= 1; --c)
                if (rb.knots[c] < rb.lo - kShortSpanShare * (rb.knots[c + 1] - rb.knots[c])) {
                    A = rb.knots[c];
                    index = c;
                    break;
                }
            part = Refit(rb, true, A, index);
        }
        if (part) m_parts.Append(part);
    }
    if (m_partSelection == -1 || m_partSelection == 1) {
        KAM_Surface_ptr part;
        if (iso) {
            if (rb.lo == rb.t0)
                part = Copy(*target);
            else if (rb.t1 > rb.hi)
                part = TrimmedCopy(*target, d, rb.lo, rb.t1);
        } else if (rb.t1 > rb.hi) {
            double B = rb.t1;
            int index = n - 1;
            for (int c = 1; c <= n - 2; ++c)
                if (rb.knots[c] > rb.hi + kShortSpanShare * (rb.knots[c] - rb.knots[c - 1])) {
                    B = rb.knots[c];
                    index = c;
                    break;
                }
            part = Refit(rb, false, B, index);
        }
        if (part) m_parts.Append(part);
    }
    return !m_parts.IsEmpty();
}
