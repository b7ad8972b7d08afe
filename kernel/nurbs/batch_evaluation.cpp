// Evaluation of parameter lists: one basis per parameter for NURBS curves and grids, pointwise otherwise.
#include "kernel/nurbs/batch_evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/bspline_rules.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

constexpr int kMaxWidth = KAM_KnotVector::kMaxDegree + 1;

using kam_bspline::PartialIndex;

void FillUnset(double* out, int64_t n) { std::fill(out, out + n, KAM_UNSET_VALUE); }

// Moves t onto a domain end or a knot within the tolerance, as the point evaluators do. False for
// an unset or NaN t and outside the domain by more than the tolerance.
bool SnapParameter(const KAM_KnotVector& knots, double tolerance, double& t) {
    const int d = knots.Degree(), c = knots.Count();
    const double* knotValues = knots.Knots();
    const double lo = knotValues[d - 1], hi = knotValues[c - 1];
    if (!(lo < hi) || KAM_IsUnset(hi) || KAM_IsUnset(t) || !(t >= lo - tolerance && t <= hi + tolerance)) return false;
    if (std::fabs(t - lo) <= tolerance) {
        t = lo;
        return true;
    }
    if (std::fabs(t - hi) <= tolerance) {
        t = hi;
        return true;
    }
    const double* nearest = std::lower_bound(knotValues + d, knotValues + c, t - tolerance);
    if (nearest != knotValues + c && std::fabs(t - *nearest) <= tolerance) t = *nearest;
    return true;
}

// The degree + 1 basis values at t from below into row; table holds (degree + 1)^2 doubles. False
// outside the domain (where the knot vector answers span 0) and for NaN.
bool BasisRow(const KAM_KnotVector& knots, double t, double* table, double* row, int& span) {
    if (!knots.EvaluateBasis(t, span, table, 0)) return false;
    const int d = knots.Degree();
    if (span < d || span > knots.Count() - 1) return false;
    std::copy(table, table + d + 1, row);
    return true;
}

// The same with order + 1 blocks of degree + 1 values: the derivatives 0 .. order, zero above the degree.
bool BasisRows(const KAM_KnotVector& knots, double t, int order, double* table, double* rows, int& span) {
    if (!knots.EvaluateBasis(t, span, table, 0)) return false;
    const int d = knots.Degree(), w = d + 1;
    if (span < d || span > knots.Count() - 1) return false;
    const int m = std::min(order, d);
    if (m > 0 && !knots.EvaluateBasisDerivatives(m, span, table)) return false;
    for (int r = 0; r <= order; ++r)
        for (int a = 0; a < w; ++a) rows[r * w + a] = r <= m ? table[r * w + a] : 0.0;
    return true;
}

bool KnotsUsable(const KAM_KnotVector& knots) {
    return knots.Degree() >= 1 && knots.Degree() <= KAM_KnotVector::kMaxDegree && knots.Count() > knots.Degree() &&
           knots.KnotCount() == knots.Degree() + knots.Count() - 1;
}

// The engine's points and derivatives up to the order at every parameter: emit (i, values) gets
// (order + 1) x dimension doubles, or null where the parameter does not evaluate. The engine must
// be valid.
template <class Emit>
void EngineBatch(KAM_NurbsCurveBase& engine, const KAM_Array<double>& parameters, int order, Emit emit) {
    const int dim = engine.Dimension(), st = engine.Stride(), degree = engine.Degree(), width = degree + 1;
    const bool rational = engine.IsRational();
    // Read through the const accessor: the editing one drops the derivative nets that other threads
    // evaluating this curve are reading.
    const KAM_KnotVector& knots = std::as_const(engine).Knots();
    const double* cv = engine.Values();
    const double tolerance = engine.Tolerance();
    const int blocks = order + 1;
    KAM_Array<double> scratch(blocks * (width + st + dim));
    scratch.SetCount(blocks * (width + st + dim));
    double* rows = scratch.GetData();
    double* homogeneous = rows + blocks * width;
    double* euclidean = homogeneous + blocks * st;
    double table[kMaxWidth * kMaxWidth];
    const int count = parameters.GetCount();
    for (int i = 0; i < count; ++i) {
        double t = parameters[i];
        int span = 0;
        if (!SnapParameter(knots, tolerance, t) || !BasisRows(knots, t, order, table, rows, span)) {
            emit(i, nullptr);
            continue;
        }
        const double* firstPoint = cv + int64_t(span - degree) * st;
        std::fill(homogeneous, homogeneous + blocks * st, 0.0);
        for (int derivative = 0; derivative < blocks; ++derivative) {
            double* sum = homogeneous + derivative * st;
            for (int local = 0; local < width; ++local) {
                const double basisValue = rows[derivative * width + local];
                if (basisValue == 0.0) continue;
                const double* point = firstPoint + local * st;
                for (int x = 0; x < st; ++x) sum[x] += basisValue * point[x];
            }
        }
        if (!rational)
            emit(i, homogeneous);
        else if (KAM_NurbsCurveBase::ApplyQuotientRule(dim, order, homogeneous, euclidean))
            emit(i, euclidean);
        else
            emit(i, nullptr);
    }
}

// Basis blocks of one surface direction for a list of parameters.
struct DirectionBasis {
    KAM_Array<double> rows;  // per parameter (order + 1) x (degree + 1)
    KAM_Array<int> first;    // first acting control point; -1 where the parameter does not evaluate
    int width = 0;
};

void ComputeDirectionBasis(const KAM_KnotVector& knots, double tolerance, const KAM_Array<double>& parameters,
                           int order, DirectionBasis& basis) {
    const int d = knots.Degree(), w = d + 1, n = parameters.GetCount();
    const int block = (order + 1) * w;
    basis.width = w;
    basis.rows.SetCount(n * block);
    basis.first.SetCount(n);
    double table[kMaxWidth * kMaxWidth];
    for (int i = 0; i < n; ++i) {
        double t = parameters[i];
        int span = 0;
        if (SnapParameter(knots, tolerance, t) &&
            BasisRows(knots, t, order, table, basis.rows.GetData() + i * block, span))
            basis.first[i] = span - d;
        else
            basis.first[i] = -1;
    }
}

// The partials at one v from the contracted rows (from the v span's first column on); stride and v
// width fixed at compile time when positive, with the same sums in the same order either way.
template <int kS, int kW>
void PartialsAtV(const double* rows, const double* rowsV, double* out, int order, int ordersU, int dv, int columns,
                 int st, int wv) {
    const int S = kS > 0 ? kS : st, W = kW > 0 ? kW : wv;
    for (int total = 0; total <= order; ++total)
        for (int orderV = 0; orderV <= total; ++orderV) {
            const int orderU = total - orderV;
            double* partial = out + S * PartialIndex(orderU, orderV);
            for (int x = 0; x < S; ++x) partial[x] = 0.0;
            if (orderU >= ordersU || orderV > dv) continue;
            const double* start = rows + int64_t(orderU) * columns * S;
            for (int beta = 0; beta < W; ++beta) {
                const double nval = rowsV[orderV * W + beta];
                if (nval == 0.0) continue;
                const double* point = start + beta * S;
                for (int x = 0; x < S; ++x) partial[x] += nval * point[x];
            }
        }
}

// Homogeneous partials up to the order at every pair of the two lists through the basis of both
// directions: each u contracts the rows of the control net once, each v then combines that row.
// emit (i, j, partials) receives stride doubles per partial, or null where a parameter fails.
template <class Emit>
void NurbsSurfaceBatch(KAM_NurbsSurface& surface, const KAM_Array<double>& us, const KAM_Array<double>& vs, int order,
                       Emit emit) {
    DirectionBasis basisU, basisV;
    // The const accessor: the editing one counts as an edit of a surface other threads may be reading.
    ComputeDirectionBasis(std::as_const(surface).Knots(0), surface.Tolerance(0), us, order, basisU);
    ComputeDirectionBasis(std::as_const(surface).Knots(1), surface.Tolerance(1), vs, order, basisV);
    const int du = surface.Degree(0), dv = surface.Degree(1), countV = surface.Count(1);
    const int st = surface.Stride(), wu = du + 1, wv = dv + 1;
    const int nu = us.GetCount(), nv = vs.GetCount();
    const int ordersU = std::min(order, du) + 1;
    const int partials = kam_bspline::PartialCount(order);

    // The control columns that any v parameter uses.
    int low = countV, high = -1;
    for (int j = 0; j < nv; ++j)
        if (basisV.first[j] >= 0) {
            low = std::min(low, basisV.first[j]);
            high = std::max(high, basisV.first[j] + dv);
        }
    const int columns = high >= low ? high - low + 1 : 0;
    KAM_Array<double> scratch(ordersU * columns * st + partials * st);
    scratch.SetCount(ordersU * columns * st + partials * st);
    double* contracted = scratch.GetData();  // per u derivative a: columns x stride
    double* partialsOut = contracted + ordersU * columns * st;
    const double* net = surface.Net();
    auto combine = [&](const double* rows, const double* rowsV, double* out) {
        if (wv == 4 && st == 3)
            PartialsAtV<3, 4>(rows, rowsV, out, order, ordersU, dv, columns, st, wv);
        else if (wv == 4 && st == 4)
            PartialsAtV<4, 4>(rows, rowsV, out, order, ordersU, dv, columns, st, wv);
        else
            PartialsAtV<0, 0>(rows, rowsV, out, order, ordersU, dv, columns, st, wv);
    };

    for (int i = 0; i < nu; ++i) {
        const int firstU = basisU.first[i];
        if (firstU < 0 || columns == 0) {
            for (int j = 0; j < nv; ++j) emit(i, j, nullptr);
            continue;
        }
        const double* rowsU = basisU.rows.GetData() + int64_t(i) * (order + 1) * wu;
        std::fill(contracted, contracted + ordersU * columns * st, 0.0);
        for (int orderU = 0; orderU < ordersU; ++orderU) {
            double* contractedRow = contracted + orderU * columns * st;
            for (int alpha = 0; alpha < wu; ++alpha) {
                const double nval = rowsU[orderU * wu + alpha];
                if (nval == 0.0) continue;
                const double* row = net + (int64_t(firstU + alpha) * countV + low) * st;
                for (int k = 0; k < columns * st; ++k) contractedRow[k] += nval * row[k];
            }
        }
        for (int j = 0; j < nv; ++j) {
            const int firstV = basisV.first[j];
            if (firstV < 0) {
                emit(i, j, nullptr);
                continue;
            }
            const double* rowsV = basisV.rows.GetData() + int64_t(j) * (order + 1) * wv;
            combine(contracted + int64_t(firstV - low) * st, rowsV, partialsOut);
            emit(i, j, partialsOut);
        }
    }
}

}  // namespace

void EvaluateBasisMatrix(const KAM_KnotVector& knots, const KAM_Array<double>& parameters, KAM_Array<int>& first,
                         KAM_Matrix<double>& basis) {
    if (!KnotsUsable(knots)) return;
    const int d = knots.Degree(), n = parameters.GetCount();
    if (!basis.SetSize(n, d + 1)) return;
    first.SetCount(n);
    double table[kMaxWidth * kMaxWidth];
    for (int i = 0; i < n; ++i) {
        int span = 0;
        if (BasisRow(knots, parameters[i], table, basis.Row(i), span)) {
            first[i] = span - d;
        } else {
            std::fill(basis.Row(i), basis.Row(i) + d + 1, 0.0);
            first[i] = 0;
        }
    }
}

void EvaluateBasisMatrix(KAM_KnotVector& knots, const KAM_Array<double>& parameters, int order, KAM_Array<int>& first,
                         KAM_Matrix<double>& basis) {
    if (!KnotsUsable(knots) || order < 0) return;
    const int d = knots.Degree(), n = parameters.GetCount();
    const int64_t width = (int64_t(order) + 1) * (d + 1);
    if (width > INT32_MAX || !basis.SetSize(n, int(width))) return;
    first.SetCount(n);
    double table[kMaxWidth * kMaxWidth];
    for (int i = 0; i < n; ++i) {
        int span = 0;
        if (BasisRows(knots, parameters[i], order, table, basis.Row(i), span)) {
            first[i] = span - d;
        } else {
            std::fill(basis.Row(i), basis.Row(i) + width, 0.0);
            first[i] = 0;
        }
    }
}

void EvaluateCurve1dValues(const KAM_Curve1d_ptr& curve, const KAM_Array<double>& parameters,
                           KAM_Array<double>& values) {
    if (!curve) return;
    const int n = parameters.GetCount();
    values.SetCount(n);
    if (KAM_NurbsCurve1d* nurbs = KAM_KindCast<KAM_NurbsCurve1d>(curve); nurbs && nurbs->IsValid()) {
        EngineBatch(nurbs->Engine(), parameters, 0,
                    [&](int i, const double* v) { values[i] = v ? v[0] : KAM_UNSET_VALUE; });
        return;
    }
    for (int i = 0; i < n; ++i) values[i] = curve->PointAt(parameters[i], 0);
}

void EvaluateCurve2dPoints(const KAM_Curve2d_ptr& curve, const KAM_Array<double>& parameters,
                           KAM_ObjectArray<KAM_Point2d>& points) {
    if (!curve) return;
    const int n = parameters.GetCount();
    points.SetCount(n);
    if (KAM_NurbsCurve2d* nurbs = KAM_KindCast<KAM_NurbsCurve2d>(curve); nurbs && nurbs->IsValid()) {
        EngineBatch(nurbs->Engine(), parameters, 0, [&](int i, const double* v) {
            points[i] = v ? KAM_Point2d(v[0], v[1]) : KAM_Point2d(KAM_UNSET_VALUE, KAM_UNSET_VALUE);
        });
        return;
    }
    for (int i = 0; i < n; ++i) points[i] = curve->PointAt(parameters[i], 0);
}

void EvaluateCurvePoints(const KAM_Curve3d_ptr& curve, const KAM_Array<double>& parameters,
                         KAM_ObjectArray<KAM_Point3d>& points) {
    if (!curve) return;
    const int n = parameters.GetCount();
    points.SetCount(n);
    if (KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(curve); nurbs && nurbs->IsValid()) {
        EngineBatch(nurbs->Engine(), parameters, 0, [&](int i, const double* v) {
            points[i] =
                v ? KAM_Point3d(v[0], v[1], v[2]) : KAM_Point3d(KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE);
        });
        return;
    }
    for (int i = 0; i < n; ++i) points[i] = curve->PointAt(parameters[i], 0);
}

void EvaluateSurfacePoints(const KAM_Surface_ptr& surface, const KAM_Array<double>& us, const KAM_Array<double>& vs,
                           KAM_Matrix<KAM_Point3d>& grid) {
    if (!surface) return;
    const int nu = us.GetCount(), nv = vs.GetCount();
    if (!grid.SetSize(nu, nv)) return;
    const KAM_Point3d unset(KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE);
    if (KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(surface); nurbs && nurbs->IsValid()) {
        const bool rational = nurbs->IsRational();
        NurbsSurfaceBatch(*nurbs, us, vs, 0, [&](int i, int j, const double* h) {
            KAM_Point3d& p = grid(i, j);
            if (!h || (rational && h[3] == 0.0)) {
                p = unset;
            } else if (rational) {
                p = KAM_Point3d(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
            } else {
                p = KAM_Point3d(h[0], h[1], h[2]);
            }
        });
        return;
    }
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) grid(i, j) = surface->PointAt(us[i], vs[j], 0, 0);
}

namespace {

// Point-by-point derivatives of any curve kind through its Evaluate.
template <class Curve>
void GenericCurveDerivatives(const Curve& curve, int dim, const KAM_Array<double>& parameters, int order, double* out) {
    const int n = parameters.GetCount();
    const int64_t block = (int64_t(order) + 1) * dim;
    for (int i = 0; i < n; ++i) {
        double* o = out + i * block;
        if (!curve.Evaluate(parameters[i], o, order, 0)) FillUnset(o, block);
    }
}

template <class Nurbs, class Curve>
void CurveDerivatives(const KAM_Ptr<Curve>& curve, int dim, const KAM_Array<double>& parameters, int order,
                      KAM_Array<double>& values) {
    if (!curve || order < 0) return;
    const int64_t size = int64_t(parameters.GetCount()) * (int64_t(order) + 1) * dim;
    if (size > KAM_Array<double>::kMaxCount) return;
    values.SetCount(int(size));
    if (Nurbs* nurbs = KAM_KindCast<Nurbs>(curve); nurbs && nurbs->IsValid()) {
        const int64_t block = (int64_t(order) + 1) * dim;
        double* out = values.GetData();
        EngineBatch(nurbs->Engine(), parameters, order, [&](int i, const double* v) {
            double* o = out + i * block;
            if (v)
                std::copy(v, v + block, o);
            else
                FillUnset(o, block);
        });
        return;
    }
    GenericCurveDerivatives(*curve, dim, parameters, order, values.GetData());
}

}  // namespace

void EvaluateCurve1dDerivatives(const KAM_Curve1d_ptr& curve, const KAM_Array<double>& parameters, int order,
                                KAM_Array<double>& values) {
    CurveDerivatives<KAM_NurbsCurve1d>(curve, 1, parameters, order, values);
}

void EvaluateCurve2dDerivatives(const KAM_Curve2d_ptr& curve, const KAM_Array<double>& parameters, int order,
                                KAM_Array<double>& values) {
    CurveDerivatives<KAM_NurbsCurve2d>(curve, 2, parameters, order, values);
}

void EvaluateCurveDerivatives(const KAM_Curve3d_ptr& curve, const KAM_Array<double>& parameters, int order,
                              KAM_Array<double>& values) {
    CurveDerivatives<KAM_NurbsCurve3d>(curve, 3, parameters, order, values);
}

void EvaluateSurfaceDerivatives(const KAM_Surface_ptr& surface, const KAM_Array<double>& us,
                                const KAM_Array<double>& vs, int order, KAM_Array<double>& values) {
    if (!surface || order < 0) return;
    const int nu = us.GetCount(), nv = vs.GetCount();
    const int64_t partials = (int64_t(order) + 1) * (order + 2) / 2;
    const int64_t block = 3 * partials;
    const int64_t size = int64_t(nu) * nv * block;
    if (size > KAM_Array<double>::kMaxCount) return;
    values.SetCount(int(size));
    double* out = values.GetData();
    if (KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(surface); nurbs && nurbs->IsValid()) {
        const bool rational = nurbs->IsRational();
        NurbsSurfaceBatch(*nurbs, us, vs, order, [&](int i, int j, const double* h) {
            double* o = out + (int64_t(i) * nv + j) * block;
            if (!h)
                FillUnset(o, block);
            else if (!rational)
                std::copy(h, h + block, o);
            else if (!kam_bspline::QuotientRule(3, true, order, h, o))
                FillUnset(o, block);
        });
        return;
    }
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            double* o = out + (int64_t(i) * nv + j) * block;
            if (!surface->Evaluate(us[i], vs[j], o, order, 0, 0)) FillUnset(o, block);
        }
}
