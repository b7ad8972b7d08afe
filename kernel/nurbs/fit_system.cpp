// The shared fit assembly: banded normal equations, fairing rows, solve and end conditions.
#include "kernel/nurbs/fit_system.h"

#include <algorithm>
#include <memory>

namespace kam_fit {

namespace {

// A Cholesky pivot whose square keeps less than this share of its diagonal entry marks a column that
// depends on the earlier ones up to rounding: some 4000 rounding errors, far below what a fit of
// distinct samples loses, far above what a dependent column keeps.
constexpr double kDependentPivotShare = 1.0 / 1099511627776.0;  // 2^-40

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

int BendingRows(int n, int u, const Weights& w) { return (u > 2 && w.bending > 0.0) ? std::min(u, n - 2) : 0; }
int JerkRows(int n, int u, const Weights& w) { return (u > 3 && w.jerk > 0.0) ? std::min(u, n - 3) : 0; }
int HarmonicRows(int u, bool closed, const Weights& w) { return (u > 3 && w.harmonic > 0.0 && closed) ? u : 0; }

}  // namespace

bool CheckInput(int pointCount, const KAM_Array<double>& pointParameters, int derivativeCount,
                const KAM_Array<double>& derivativeParameters, const KAM_KnotVector& knots,
                const double* rationalWeights, int rationalWeightCount) {
    if (pointCount != pointParameters.GetCount() || derivativeCount != derivativeParameters.GetCount()) return false;
    if (pointCount < 2 || !knots.IsValid(true)) return false;
    if (!AllFinite(pointParameters) || !AllFinite(derivativeParameters)) return false;
    if (!NonDecreasing(pointParameters) || !NonDecreasing(derivativeParameters)) return false;
    if (rationalWeights) {
        if (rationalWeightCount != knots.Count()) return false;
        for (int j = 0; j < rationalWeightCount; ++j)
            if (!std::isfinite(rationalWeights[j]) || !(rationalWeights[j] > 0.0)) return false;
    }
    return true;
}

int FairingRowCount(const KAM_KnotVector& knots, int seamContinuity, const Weights& weights) {
    const int n = knots.Count(), u = FreeCount(knots, seamContinuity);
    return BendingRows(n, u, weights) + JerkRows(n, u, weights) + HarmonicRows(u, seamContinuity >= 0, weights);
}

void AddFairing(const KAM_KnotVector& knots, int seamContinuity, const Weights& weights, int base, int stride,
                KAM_Matrix<double>& normal) {
    const int n = knots.Count();
    const bool closed = seamContinuity >= 0;
    const int u = FreeCount(knots, seamContinuity);
    if (u < 1) return;
    int columns[4];
    double entries[4];
    const auto variable = [&](int j) { return base + (j % u) * stride; };

    if (const int q2 = BendingRows(n, u, weights); q2 > 0) {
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
            for (int e = 0; e < 3; ++e) columns[e] = variable(s + e);
            AddRow(columns, entries, 3, nullptr, normal, normal);
        }
    }

    if (const int q3 = JerkRows(n, u, weights); q3 > 0) {
        const double jerk[4] = {-weights.jerk, 3.0 * weights.jerk, -3.0 * weights.jerk, weights.jerk};
        for (int s = 0; s < q3; ++s) {
            for (int e = 0; e < 4; ++e) {
                columns[e] = variable(s + e);
                entries[e] = jerk[e];
            }
            AddRow(columns, entries, 4, nullptr, normal, normal);
        }
    }

    if (HarmonicRows(u, closed, weights) > 0) {
        // The harmonic rows are eta (H - I), H the symmetric projection onto the constant and first
        // harmonic, so their normal equations are eta^2 (I - H): no cubic cost in u.
        const double eta2 = weights.harmonic * weights.harmonic;
        for (int row = 0; row < u; ++row) {
            double* nRow = normal.Row(base + row * stride);
            for (int col = 0; col < u; ++col) {
                const double h = (1.0 + 2.0 * std::cos(2.0 * KAM_PI * (col - row) / u)) / u;
                nRow[base + col * stride] += eta2 * ((row == col ? 1.0 : 0.0) - h);
            }
        }
    }
}

void AddRow(const int* columns, const double* entries, int count, const double* rhs, KAM_Matrix<double>& n,
            KAM_Matrix<double>& c) {
    const int k = rhs ? c.Columns() : 0;
    for (int e = 0; e < count; ++e) {
        const double f = entries[e];
        if (f == 0.0) continue;
        double* nRow = n.Row(columns[e]);
        for (int g = 0; g < count; ++g) nRow[columns[g]] += f * entries[g];
        if (k > 0) {
            double* cRow = c.Row(columns[e]);
            for (int col = 0; col < k; ++col) cRow[col] += f * rhs[col];
        }
    }
}

bool SolveNormalEquations(KAM_Matrix<double>& n, KAM_Matrix<double>& c) {
    const int size = n.Rows(), rhsColumns = c.Columns();
    if (size < 1 || n.Columns() != size || c.Rows() != size) return false;
    std::unique_ptr<double[]> diagonal(new double[size]);
    for (int i = 0; i < size; ++i) {
        diagonal[i] = n(i, i);
        if (!std::isfinite(diagonal[i])) return false;
    }
    for (int i = 0; i < c.Count(); ++i)
        if (!std::isfinite(c.Data()[i])) return false;
    if (!n.Cholesky(n)) return false;
    // last[i]: the last non-zero column of factor row i, so that both substitutions walk only the band.
    std::unique_ptr<int[]> last(new int[size]);
    for (int i = 0; i < size; ++i) {
        const double pivot = n(i, i);
        if (!(pivot * pivot >= kDependentPivotShare * diagonal[i])) return false;
        int end = size - 1;
        const double* row = n.Row(i);
        while (end > i && row[end] == 0.0) --end;
        last[i] = end;
    }
    for (int pivotRow = 0; pivotRow < size; ++pivotRow) {
        const double* uRow = n.Row(pivotRow);
        double* yPivot = c.Row(pivotRow);
        const double reciprocal = 1.0 / uRow[pivotRow];
        for (int col = 0; col < rhsColumns; ++col) yPivot[col] *= reciprocal;
        for (int later = pivotRow + 1; later <= last[pivotRow]; ++later) {
            const double entry = uRow[later];
            if (entry == 0.0) continue;
            double* yLater = c.Row(later);
            for (int col = 0; col < rhsColumns; ++col) yLater[col] -= entry * yPivot[col];
        }
    }
    for (int i = size - 1; i >= 0; --i) {
        const double* uRow = n.Row(i);
        double* yi = c.Row(i);
        for (int later = i + 1; later <= last[i]; ++later) {
            const double entry = uRow[later];
            if (entry == 0.0) continue;
            const double* yLater = c.Row(later);
            for (int col = 0; col < rhsColumns; ++col) yi[col] -= yLater[col] * entry;
        }
        const double reciprocal = 1.0 / uRow[i];
        for (int col = 0; col < rhsColumns; ++col) yi[col] *= reciprocal;
    }
    return true;
}

bool EvaluateBasisRows(const KAM_KnotVector& knots, const KAM_Array<double>& parameters, bool derivatives,
                       BasisRows& out) {
    const int p = knots.Degree(), w1 = p + 1, m = parameters.GetCount();
    out.degree = p;
    out.span.assign(m, -1);
    out.value.assign(static_cast<size_t>(m) * w1, 0.0);
    out.slope.assign(derivatives ? static_cast<size_t>(m) * w1 : 0, 0.0);
    // The derivative recurrence caches reciprocal knot spans in the vector itself.
    KAM_KnotVector local;
    if (derivatives) local = knots;
    const KAM_KnotVector& source = derivatives ? local : knots;
    std::unique_ptr<double[]> table(new double[w1 * w1]);
    for (int i = 0; i < m; ++i) {
        int span = 0;
        if (!source.EvaluateBasis(parameters[i], span, table.get(), 0)) return false;
        if (span < p) continue;
        out.span[i] = span;
        std::copy(table.get(), table.get() + w1, out.value.data() + i * w1);
        if (derivatives) {
            if (!local.EvaluateBasisDerivatives(1, span, table.get())) return false;
            std::copy(table.get() + w1, table.get() + 2 * w1, out.slope.data() + i * w1);
        }
    }
    return true;
}

bool SolveSystem(const KAM_Matrix<double>& pointData, const KAM_Array<double>& pointParameters,
                 const KAM_Matrix<double>& derivativeData, const KAM_Array<double>& derivativeParameters,
                 const KAM_KnotVector& knots, int seamContinuity, const double* w, const Weights& weights,
                 KAM_Matrix<double>& x) {
    const int p = knots.Degree();
    const bool closed = seamContinuity >= 0;
    const int u = FreeCount(knots, seamContinuity);
    const int m = pointParameters.GetCount(), r = derivativeParameters.GetCount(), k = pointData.Columns();
    if (u < 1 || pointData.Rows() != m || derivativeData.Rows() != r || (r > 0 && derivativeData.Columns() != k))
        return false;
    const long long rows = static_cast<long long>(m) + r + FairingRowCount(knots, seamContinuity, weights);
    if (rows < u) return false;

    KAM_Matrix<double> normal(u, u), rhs(u, k);
    if (normal.Rows() != u || rhs.Rows() != u) return false;

    const int w1 = p + 1;
    int columns[KAM_KnotVector::kMaxDegree + 1];
    double entries[KAM_KnotVector::kMaxDegree + 1];
    std::unique_ptr<double[]> data(new double[k > 0 ? k : 1]);
    const auto weighted = [&](const double* row, double omega) {
        for (int col = 0; col < k; ++col) data[col] = omega * row[col];
        return data.get();
    };

    BasisRows basis;
    if (!EvaluateBasisRows(knots, pointParameters, false, basis)) return false;
    for (int i = 0; i < m; ++i) {
        const int span = basis.span[i];
        // Outside the domain the row has no basis entries: its data reaches no column.
        if (span < 0) continue;
        const double omega = (closed || (i > 0 && i < m - 1)) ? weights.interiorPoint : weights.endPoint;
        const double* value = basis.Value(i);
        double weightSum = 1.0;
        if (w) {
            weightSum = 0.0;
            for (int e = 0; e <= p; ++e) weightSum += w[span - p + e] * value[e];
        }
        for (int e = 0; e <= p; ++e) {
            const int j = span - p + e;
            columns[e] = j % u;
            entries[e] = w ? omega * w[j] * value[e] / weightSum : omega * value[e];
        }
        AddRow(columns, entries, w1, weighted(pointData.Row(i), omega), normal, rhs);
    }

    if (r > 0) {
        if (!EvaluateBasisRows(knots, derivativeParameters, true, basis)) return false;
        const KAM_Interval domain = knots.Domain();
        const double lo = domain.Min(), hi = domain.Max();
        for (int i = 0; i < r; ++i) {
            const int span = basis.span[i];
            if (span < 0) continue;
            const double t = derivativeParameters[i];
            const bool interior = closed || (KAM_IsSet(lo) && KAM_IsSet(hi) && KAM_IsSet(t) && lo < t && t < hi);
            const double omega = interior ? weights.interiorDerivative : weights.endDerivative;
            const double* value = basis.Value(i);
            const double* slope = basis.Slope(i);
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
                columns[e] = j % u;
                entries[e] =
                    w ? omega * w[j] * (slope[e] - value[e] * weightSlope / weightSum) / weightSum : omega * slope[e];
            }
            AddRow(columns, entries, w1, weighted(derivativeData.Row(i), omega), normal, rhs);
        }
    }

    AddFairing(knots, seamContinuity, weights, 0, 1, normal);
    if (!SolveNormalEquations(normal, rhs)) return false;
    x = std::move(rhs);
    return true;
}

Ends EndConditions(const KAM_KnotVector& knots, int seamContinuity, const KAM_Array<double>& derivativeParameters) {
    Ends ends;
    const bool startClamped = knots.IsClamped(0), endClamped = knots.IsClamped(1);
    ends.fixStart = seamContinuity < 0 && startClamped;
    ends.fixEnd = seamContinuity < 0 && endClamped;
    const int r = derivativeParameters.GetCount();
    if (r == 0 || seamContinuity >= 1 || knots.Count() <= 3) return ends;
    const KAM_Interval domain = knots.Domain();
    const double lo = domain.Min(), hi = domain.Max();
    // Exact comparisons: the derivative sits on the domain end itself.
    for (int i = 0; startClamped && i < r; ++i)
        if (derivativeParameters[i] == lo) {
            ends.startDerivative = i;
            break;
        }
    for (int i = 0; endClamped && i < r; ++i)
        if (derivativeParameters[i] == hi) {
            ends.endDerivative = i;
            break;
        }
    return ends;
}

}  // namespace kam_fit
