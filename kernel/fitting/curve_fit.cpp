#include "kernel/fitting/curve_fit.h"

#include <cmath>
#include <memory>
#include <type_traits>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/matrix.h"

namespace {

// A Cholesky pivot whose square keeps less than this share of its diagonal entry marks a column that
// depends on the earlier ones up to rounding: some 4000 rounding errors, far below what a fit of
// distinct samples loses, far above what a dependent column keeps.
constexpr double kDependentPivotShare = 1.0 / 1099511627776.0;  // 2^-40

struct FitWeights {
    double bending, jerk, harmonic, endPoint, interiorPoint, endDerivative, interiorDerivative;
};

// Coordinate access for the point kinds of the family. A scalar serves every column.
double Coord(const KAM_Point3d& p, int i) { return p[i]; }
double Coord(const KAM_Point2d& p, int i) { return p[i]; }
double Coord(const KAM_Vector& p, int i) { return p[static_cast<uint32_t>(i)]; }
double Coord(double p, int) { return p; }
double& Ref(KAM_Point3d& p, int i) { return p[i]; }
double& Ref(KAM_Point2d& p, int i) { return p[i]; }
double& Ref(KAM_Vector& p, int i) { return p[static_cast<uint32_t>(i)]; }
double& Ref(double& p, int) { return p; }

// The coordinates that the end-tangent step works on.
int TangentCoordCount(const KAM_Point3d&, int) { return 3; }
int TangentCoordCount(const KAM_Point2d&, int) { return 2; }
int TangentCoordCount(const KAM_Vector&, int dimension) { return dimension; }
int TangentCoordCount(double, int) { return 1; }

bool AllFinite(const KAM_Array<double>& values) {
    for (int i = 0; i < values.GetCount(); ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

bool NonDecreasing(const KAM_Array<double>& values) {
    for (int i = 1; i < values.GetCount(); ++i)
        if (!(values[i - 1] <= values[i])) return false;
    return true;
}

// The checks every member makes on its parameters and knots. n and u come out on success.
bool CheckFitInput(int pointCount, const KAM_Array<double>& pointParameters, int derivativeCount,
                   const KAM_Array<double>& derivativeParameters, const KAM_KnotVector& knots,
                   const KAM_Array<double>* rationalWeights) {
    if (pointCount != pointParameters.GetCount() || derivativeCount != derivativeParameters.GetCount()) return false;
    if (pointCount < 2 || !knots.IsValid(true)) return false;
    if (!AllFinite(pointParameters) || !AllFinite(derivativeParameters)) return false;
    if (!NonDecreasing(pointParameters) || !NonDecreasing(derivativeParameters)) return false;
    if (rationalWeights) {
        if (rationalWeights->GetCount() != knots.Count()) return false;
        for (int j = 0; j < knots.Count(); ++j)
            if (!std::isfinite((*rationalWeights)[j]) || !((*rationalWeights)[j] > 0.0)) return false;
    }
    return true;
}

// Adds the row a (values at columns) with right-hand side rhs (k values) to the normal equations.
// Columns may repeat: the outer product of the entries equals that of the summed row.
void AddRow(const int* columns, const double* a, int entries, const double* rhs, int k, KAM_Matrix<double>& n,
            KAM_Matrix<double>& c) {
    for (int e = 0; e < entries; ++e) {
        const double f = a[e];
        if (f == 0.0) continue;
        double* nRow = n.Row(columns[e]);
        for (int g = 0; g < entries; ++g) nRow[columns[g]] += f * a[g];
        if (rhs) {
            double* cRow = c.Row(columns[e]);
            for (int col = 0; col < k; ++col) cRow[col] += f * rhs[col];
        }
    }
}

// Solves N X = C with N symmetric positive definite, factorised in place; false when a pivot is not
// positive or shows a dependent column.
bool SolveNormalEquations(KAM_Matrix<double>& n, KAM_Matrix<double>& c) {
    const int u = n.Rows(), k = c.Columns();
    std::unique_ptr<double[]> diagonal(new double[u]);
    for (int i = 0; i < u; ++i) {
        diagonal[i] = n(i, i);
        if (!std::isfinite(diagonal[i])) return false;
    }
    for (int i = 0; i < c.Count(); ++i)
        if (!std::isfinite(c.Data()[i])) return false;
    if (!n.Cholesky(n)) return false;
    // last[i]: the last non-zero column of factor row i, so that both substitutions walk only the band.
    std::unique_ptr<int[]> last(new int[u]);
    for (int i = 0; i < u; ++i) {
        const double pivot = n(i, i);
        if (!(pivot * pivot >= kDependentPivotShare * diagonal[i])) return false;
        int end = u - 1;
        const double* row = n.Row(i);
        while (end > i && row[end] == 0.0) --end;
        last[i] = end;
    }
    for (int o = 0; o < u; ++o) {
        const double* uRow = n.Row(o);
        double* yo = c.Row(o);
        const double reciprocal = 1.0 / uRow[o];
        for (int col = 0; col < k; ++col) yo[col] *= reciprocal;
        for (int g = o + 1; g <= last[o]; ++g) {
            const double f = uRow[g];
            if (f == 0.0) continue;
            double* yg = c.Row(g);
            for (int col = 0; col < k; ++col) yg[col] -= f * yo[col];
        }
    }
    for (int i = u - 1; i >= 0; --i) {
        const double* uRow = n.Row(i);
        double* yi = c.Row(i);
        for (int p = i + 1; p <= last[i]; ++p) {
            const double f = uRow[p];
            if (f == 0.0) continue;
            const double* yp = c.Row(p);
            for (int col = 0; col < k; ++col) yi[col] -= yp[col] * f;
        }
        const double reciprocal = 1.0 / uRow[i];
        for (int col = 0; col < k; ++col) yi[col] *= reciprocal;
    }
    return true;
}

// Builds the least-squares system of the fit directly as normal equations (a band around the
// diagonal for an open curve, plus the corners that the seam wraps for a closed one) and solves it
// into x (u rows, k columns). The caller has checked the input with CheckFitInput.
template <class P>
bool SolveFitSystem(int k, const P* points, const KAM_Array<double>& pointParameters, const P* derivatives,
                    const KAM_Array<double>& derivativeParameters, const KAM_KnotVector& knots, int seamContinuity,
                    const double* w, const FitWeights& weights, KAM_Matrix<double>& x) {
    const int p = knots.Degree(), n = knots.Count();
    const bool closed = seamContinuity >= 0;
    const int u = closed ? n - seamContinuity - 1 : n;
    const int m = pointParameters.GetCount(), r = derivativeParameters.GetCount();
    if (u < 1) return false;

    const int q2 = (u > 2 && weights.bending > 0.0) ? std::min(u, n - 2) : 0;
    const int q3 = (u > 3 && weights.jerk > 0.0) ? std::min(u, n - 3) : 0;
    const int qh = (u > 3 && weights.harmonic > 0.0 && closed) ? u : 0;
    const long long rows = static_cast<long long>(m) + r + q2 + q3 + qh;
    if (rows < u) return false;

    KAM_Matrix<double> normal(u, u), rhs(u, k);
    if (normal.Rows() != u || rhs.Rows() != u) return false;

    const int w1 = p + 1;
    std::unique_ptr<double[]> table(new double[w1 * w1]);
    int columns[KAM_KnotVector::kMaxDegree + 1];
    double entries[KAM_KnotVector::kMaxDegree + 1];
    double data[KAM_KnotVector::kMaxDegree + 1];
    const auto wrap = [u](int j) { return j % u; };
    const auto gather = [k](const P& point, double* out) {
        for (int col = 0; col < k; ++col) out[col] = Coord(point, col);
    };

    for (int i = 0; i < m; ++i) {
        const double omega = (closed || (i > 0 && i < m - 1)) ? weights.interiorPoint : weights.endPoint;
        int span = 0;
        if (!knots.EvaluateBasis(pointParameters[i], span, table.get(), 0)) return false;
        gather(points[i], data);
        for (int col = 0; col < k; ++col) data[col] *= omega;
        if (span < p) {
            // Outside the domain: the weighted data only reaches the right-hand side of no column.
            continue;
        }
        double weightSum = 1.0;
        if (w) {
            weightSum = 0.0;
            for (int e = 0; e <= p; ++e) weightSum += w[span - p + e] * table[e];
        }
        for (int e = 0; e <= p; ++e) {
            const int j = span - p + e;
            columns[e] = wrap(j);
            entries[e] = w ? omega * w[j] * table[e] / weightSum : omega * table[e];
        }
        AddRow(columns, entries, w1, data, k, normal, rhs);
    }

    if (r > 0) {
        // The derivative recurrence caches reciprocal knot spans in the vector itself.
        KAM_KnotVector local(knots);
        const KAM_Interval domain = knots.Domain();
        const double lo = domain.Min(), hi = domain.Max();
        for (int i = 0; i < r; ++i) {
            const double t = derivativeParameters[i];
            const bool interior = closed || (KAM_IsSet(lo) && KAM_IsSet(hi) && KAM_IsSet(t) && lo < t && t < hi);
            const double omega = interior ? weights.interiorDerivative : weights.endDerivative;
            int span = 0;
            if (!local.EvaluateBasis(t, span, table.get(), 0)) return false;
            if (span < p) continue;
            if (!local.EvaluateBasisDerivatives(1, span, table.get())) return false;
            gather(derivatives[i], data);
            for (int col = 0; col < k; ++col) data[col] *= omega;
            const double* value = table.get();
            const double* slope = table.get() + w1;
            double weightSum = 1.0, weightSlope = 0.0;
            if (w) {
                weightSum = 0.0;
                for (int e = 0; e <= p; ++e) {
                    weightSum += w[span - p + e] * value[e];
                    weightSlope += w[span - p + e] * slope[e];
                }
            }
            for (int e = 0; e <= p; ++e) {
                const int j = span - p + e;
                columns[e] = wrap(j);
                entries[e] = w ? omega * w[j] * (slope[e] - value[e] * weightSlope / weightSum) / weightSum
                               : omega * slope[e];
            }
            AddRow(columns, entries, w1, data, k, normal, rhs);
        }
    }

    if (q2 > 0) {
        KAM_Array<double> g;
        knots.GetGrevilleAbscissae(g);
        for (int s = 0; s < q2; ++s) {
            const double left = g[s + 1] - g[s], right = g[s + 2] - g[s + 1];
            // A leg of zero Greville length has no slope; its row is left out.
            if (!(left > 0.0) || !(right > 0.0)) continue;
            const double scale = weights.bending * (g[s + 2] - g[s]);
            entries[0] = scale / left;
            entries[2] = scale / right;
            entries[1] = -(entries[0] + entries[2]);
            for (int e = 0; e < 3; ++e) columns[e] = wrap(s + e);
            AddRow(columns, entries, 3, nullptr, k, normal, rhs);
        }
    }

    if (q3 > 0) {
        const double jerk[4] = {-weights.jerk, 3.0 * weights.jerk, -3.0 * weights.jerk, weights.jerk};
        for (int s = 0; s < q3; ++s) {
            for (int e = 0; e < 4; ++e) {
                columns[e] = wrap(s + e);
                entries[e] = jerk[e];
            }
            AddRow(columns, entries, 4, nullptr, k, normal, rhs);
        }
    }

    if (qh > 0) {
        // The harmonic rows are eta (H - I), H the symmetric projection onto the constant and first
        // harmonic, so their normal equations are eta^2 (I - H): no cubic cost in u.
        const double eta2 = weights.harmonic * weights.harmonic;
        for (int row = 0; row < u; ++row) {
            double* nRow = normal.Row(row);
            for (int col = 0; col < u; ++col) {
                const double h = (1.0 + 2.0 * std::cos(2.0 * KAM_PI * (col - row) / u)) / u;
                nRow[col] += eta2 * ((row == col ? 1.0 : 0.0) - h);
            }
        }
    }

    // Exact symmetry, which the in-place factorisation does not need but a reader of N may.
    for (int row = 1; row < u; ++row)
        for (int col = 0; col < row; ++col) normal(row, col) = normal(col, row);
    if (!SolveNormalEquations(normal, rhs)) return false;
    x = std::move(rhs);
    return true;
}

// Writes the solution into the output and applies the clamped-end fixes of open curves and the
// end tangents.
template <class P>
void WriteFitResult(int k, const KAM_Matrix<double>& x, const P* points, int m, const P* derivatives,
                    const KAM_Array<double>& derivativeParameters, const KAM_KnotVector& knots, int seamContinuity,
                    int dimension, P* out) {
    const int n = knots.Count(), u = x.Rows();
    for (int j = 0; j < n; ++j)
        for (int col = 0; col < k; ++col) Ref(out[j], col) = x(j % u, col);
    const bool startClamped = knots.IsClamped(0), endClamped = knots.IsClamped(1);
    if (seamContinuity < 0) {
        if (startClamped) out[0] = points[0];
        if (endClamped) out[n - 1] = points[m - 1];
    }
    const int r = derivativeParameters.GetCount();
    if (r == 0 || seamContinuity >= 1 || n <= 3) return;
    const KAM_Interval domain = knots.Domain();
    const double lo = domain.Min(), hi = domain.Max();
    // The second control point slides onto the tangent line through the end point, keeping its
    // distance along the tangent (taken positive, so it points along the derivative).
    const auto alongTangent = [dimension](const P& end, P& next, const P& d, double sign) {
        const int count = TangentCoordCount(d, dimension);
        double dd = 0.0, dot = 0.0;
        for (int i = 0; i < count; ++i) {
            dd += Coord(d, i) * Coord(d, i);
            dot += (Coord(next, i) - Coord(end, i)) * Coord(d, i);
        }
        const double factor = dd > KAM_ZERO_TOLERANCE ? std::fabs(dot) / dd : 0.0;
        for (int i = 0; i < count; ++i) Ref(next, i) = Coord(end, i) + sign * factor * Coord(d, i);
    };
    if (startClamped) {
        for (int i = 0; i < r; ++i)
            if (derivativeParameters[i] == lo) {  // exact: the derivative sits on the domain start
                alongTangent(out[0], out[1], derivatives[i], 1.0);
                break;
            }
    }
    if (endClamped) {
        for (int i = 0; i < r; ++i)
            if (derivativeParameters[i] == hi) {  // exact: the derivative sits on the domain end
                alongTangent(out[n - 1], out[n - 2], derivatives[i], -1.0);
                break;
            }
    }
}

template <class P>
bool FitFamilyMember(int dimension, int k, const P* points, const KAM_Array<double>& pointParameters,
                     const P* derivatives, const KAM_Array<double>& derivativeParameters, const KAM_KnotVector& knots,
                     int seamContinuity, const KAM_Array<double>* rationalWeights, P* out, const FitWeights& weights) {
    const int m = pointParameters.GetCount(), n = knots.Count();
    if (n == 2 && m == 2) {
        out[0] = points[0];
        out[1] = points[1];
        return true;
    }
    if (seamContinuity >= 0 && knots.PeriodicContinuity() < seamContinuity) return false;
    KAM_Matrix<double> x;
    if (!SolveFitSystem(k, points, pointParameters, derivatives, derivativeParameters, knots, seamContinuity,
                        rationalWeights ? rationalWeights->GetData() : nullptr, weights, x))
        return false;
    WriteFitResult(k, x, points, m, derivatives, derivativeParameters, knots, seamContinuity, dimension, out);
    return true;
}

}  // namespace

bool SolveCurveFit(int dimension, const KAM_ArrayHolder<KAM_Point3d>& points, const KAM_Array<double>& pointParameters,
                   const KAM_ArrayHolder<KAM_Point3d>& derivatives, const KAM_Array<double>& derivativeParameters,
                   const KAM_KnotVector& knots, int seamContinuity, const KAM_Array<double>* rationalWeights,
                   KAM_ArrayHolder<KAM_Point3d>& output, double bendingWeight, double jerkWeight, double harmonicWeight,
                   double endPointWeight, double interiorPointWeight, double endDerivativeWeight,
                   double interiorDerivativeWeight) {
    if (dimension < 1 || dimension > 3 || output.GetCount() != knots.Count()) return false;
    if (!CheckFitInput(points.GetCount(), pointParameters, derivatives.GetCount(), derivativeParameters, knots,
                       rationalWeights))
        return false;
    const FitWeights weights{bendingWeight,  jerkWeight,          harmonicWeight,          endPointWeight,
                             interiorPointWeight, endDerivativeWeight, interiorDerivativeWeight};
    return FitFamilyMember(dimension, dimension, points->GetData(), pointParameters, derivatives->GetData(),
                           derivativeParameters, knots, seamContinuity, rationalWeights, output->GetData(), weights);
}

bool FitCurvePoints(const KAM_ArrayHolder<KAM_Point3d>& points, const KAM_Array<double>& pointParameters,
                    const KAM_ArrayHolder<KAM_Point3d>& derivatives, const KAM_Array<double>& derivativeParameters,
                    const KAM_KnotVector& knots, int seamContinuity, const KAM_Array<double>* rationalWeights,
                    KAM_ArrayHolder<KAM_Point3d>& output, double bendingWeight, double jerkWeight, double harmonicWeight,
                    double endPointWeight, double interiorPointWeight, double endDerivativeWeight,
                    double interiorDerivativeWeight) {
    KAM_ArrayHolder<KAM_Point3d> result(knots.Count());
    result.SetCount(knots.Count());
    if (!SolveCurveFit(points.GetCount() > 0 ? 3 : 0, points, pointParameters, derivatives, derivativeParameters, knots,
                       seamContinuity, rationalWeights, result, bendingWeight, jerkWeight, harmonicWeight,
                       endPointWeight, interiorPointWeight, endDerivativeWeight, interiorDerivativeWeight))
        return false;
    output.Swap(result);
    return true;
}

bool SolveCurveFit2d(int dimension, const KAM_ArrayHolder<KAM_Point2d>& points,
                     const KAM_Array<double>& pointParameters, const KAM_ArrayHolder<KAM_Point2d>& derivatives,
                     const KAM_Array<double>& derivativeParameters, const KAM_KnotVector& knots, int seamContinuity,
                     const KAM_Array<double>* rationalWeights, KAM_ArrayHolder<KAM_Point2d>& output,
                     double bendingWeight, double jerkWeight, double harmonicWeight, double endPointWeight,
                     double interiorPointWeight, double endDerivativeWeight, double interiorDerivativeWeight) {
    if (dimension < 1 || dimension > 2 || output.GetCount() != knots.Count()) return false;
    if (!CheckFitInput(points.GetCount(), pointParameters, derivatives.GetCount(), derivativeParameters, knots,
                       rationalWeights))
        return false;
    const FitWeights weights{bendingWeight,  jerkWeight,          harmonicWeight,          endPointWeight,
                             interiorPointWeight, endDerivativeWeight, interiorDerivativeWeight};
    return FitFamilyMember(dimension, dimension, points->GetData(), pointParameters, derivatives->GetData(),
                           derivativeParameters, knots, seamContinuity, rationalWeights, output->GetData(), weights);
}

bool SolveCurveFit1d(int dimension, const KAM_Array<double>& values, const KAM_Array<double>& pointParameters,
                     const KAM_Array<double>& derivatives, const KAM_Array<double>& derivativeParameters,
                     const KAM_KnotVector& knots, int seamContinuity, KAM_Array<double>& output, double bendingWeight,
                     double jerkWeight, double harmonicWeight, double endPointWeight, double interiorPointWeight,
                     double endDerivativeWeight, double interiorDerivativeWeight) {
    if (dimension < 1 || output.GetCount() != knots.Count()) return false;
    if (!CheckFitInput(values.GetCount(), pointParameters, derivatives.GetCount(), derivativeParameters, knots,
                       nullptr))
        return false;
    const FitWeights weights{bendingWeight,  jerkWeight,          harmonicWeight,          endPointWeight,
                             interiorPointWeight, endDerivativeWeight, interiorDerivativeWeight};
    // Every column would carry the same scalar and give the same solution: one is solved.
    return FitFamilyMember(1, 1, values.GetData(), pointParameters, derivatives.GetData(), derivativeParameters, knots,
                           seamContinuity, nullptr, output.GetData(), weights);
}

bool SolveCurveEngineFit(int dimension, const KAM_ObjectArray<KAM_Vector>& points,
                         const KAM_Array<double>& pointParameters, const KAM_ObjectArray<KAM_Vector>& derivatives,
                         const KAM_Array<double>& derivativeParameters, const KAM_KnotVector& knots,
                         int seamContinuity, KAM_ObjectArray<KAM_Vector>& output, double bendingWeight,
                         double jerkWeight, double harmonicWeight, double endPointWeight, double interiorPointWeight,
                         double endDerivativeWeight, double interiorDerivativeWeight) {
    if (dimension < 1 || output.GetCount() != knots.Count()) return false;
    if (!CheckFitInput(points.GetCount(), pointParameters, derivatives.GetCount(), derivativeParameters, knots,
                       nullptr))
        return false;
    const auto longEnough = [dimension](const KAM_ObjectArray<KAM_Vector>& vectors) {
        for (int i = 0; i < vectors.GetCount(); ++i)
            if (vectors[i].Count() < static_cast<uint32_t>(dimension)) return false;
        return true;
    };
    if (!longEnough(points) || !longEnough(derivatives) || !longEnough(output)) return false;
    const FitWeights weights{bendingWeight,  jerkWeight,          harmonicWeight,          endPointWeight,
                             interiorPointWeight, endDerivativeWeight, interiorDerivativeWeight};
    return FitFamilyMember(dimension, dimension, points.GetData(), pointParameters, derivatives.GetData(),
                           derivativeParameters, knots, seamContinuity, nullptr, output.GetData(), weights);
}
