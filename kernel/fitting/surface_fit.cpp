// Least-squares surface nets: grid curve fits by direction or simultaneous, rational weight pairs.
#include "kernel/fitting/surface_fit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "core/array_holder.h"
#include "kernel/nurbs/curve_fit.h"
#include "kernel/nurbs/fit_system.h"

namespace {

using Grid = KAM_Matrix<KAM_Point3d>;

kam_fit::Weights MakeWeights(double bending, double jerk, double harmonic, double endPoint, double interiorPoint,
                             double endDerivative, double interiorDerivative) {
    return {bending, jerk, harmonic, endPoint, interiorPoint, endDerivative, interiorDerivative};
}

bool AllFinite(const Grid& grid) {
    for (int i = 0; i < grid.Count(); ++i) {
        const KAM_Point3d& p = grid.Data()[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    }
    return true;
}

bool AllFinite(const KAM_Matrix<double>& values) {
    for (int i = 0; i < values.Count(); ++i)
        if (!std::isfinite(values.Data()[i])) return false;
    return true;
}

bool AllPositive(const KAM_Matrix<double>& values) {
    for (int i = 0; i < values.Count(); ++i)
        if (!std::isfinite(values.Data()[i]) || !(values.Data()[i] > 0.0)) return false;
    return true;
}

// A grid seen as curves: direction 0 takes its columns, direction 1 its rows.
struct GridCurves {
    const Grid& grid;
    int direction;
    int Samples() const { return direction == 0 ? grid.Rows() : grid.Columns(); }
    int Curves() const { return direction == 0 ? grid.Columns() : grid.Rows(); }
    const KAM_Point3d& At(int sample, int curve) const {
        return direction == 0 ? grid(sample, curve) : grid(curve, sample);
    }
};

KAM_Point3d& NetPoint(Grid& net, int direction, int controlPoint, int curve) {
    return direction == 0 ? net(controlPoint, curve) : net(curve, controlPoint);
}

bool InsideDomain(const KAM_KnotVector& knots, double t) {
    const KAM_Interval domain = knots.Domain();
    const double lo = domain.Min(), hi = domain.Max();
    return KAM_IsSet(lo) && KAM_IsSet(hi) && KAM_IsSet(t) && lo < t && t < hi;
}

// The fit of every curve of a grid on one knot vector, with one system for all of them. The output
// is written only on success.
bool FitCurves(int direction, const Grid& grid, const KAM_Array<double>& parameters, const Grid& derivatives,
               const KAM_Array<double>& derivativeParameters, const KAM_KnotVector& knots, int seamContinuity,
               const KAM_Array<double>* weights, const kam_fit::Weights& fitWeights, Grid& output) {
    if (direction != 0 && direction != 1) return false;
    const GridCurves data{grid, direction}, slopes{derivatives, direction};
    const int m = data.Samples(), curves = data.Curves();
    const bool hasDerivatives = derivatives.Count() > 0;
    const int r = hasDerivatives ? slopes.Samples() : 0;
    if (curves < 1 || (hasDerivatives && slopes.Curves() != curves)) return false;
    if (!kam_fit::CheckInput(m, parameters, r, derivativeParameters, knots, weights ? weights->GetData() : nullptr,
                             weights ? weights->GetCount() : 0))
        return false;
    if (!kam_fit::AllowsSeam(knots, seamContinuity) || !AllFinite(grid) || !AllFinite(derivatives)) return false;
    const int n = knots.Count();
    if (int64_t{3} * curves > INT_MAX || int64_t{n} * curves > INT_MAX) return false;
    Grid result(direction == 0 ? n : curves, direction == 0 ? curves : n);
    if (result.Count() != n * curves) return false;

    if (n == 2 && m == 2) {
        // A straight segment through the two samples of each curve.
        for (int c = 0; c < curves; ++c)
            for (int j = 0; j < 2; ++j) NetPoint(result, direction, j, c) = data.At(j, c);
        output = std::move(result);
        return true;
    }

    // Columns 3c, 3c + 1, 3c + 2 of the right-hand side hold curve c's coordinates.
    KAM_Matrix<double> pointData(m, 3 * curves), derivativeData(r, 3 * curves), x;
    if (pointData.Rows() != m || derivativeData.Rows() != r) return false;
    for (int i = 0; i < m; ++i) {
        double* row = pointData.Row(i);
        for (int c = 0; c < curves; ++c)
            for (int k = 0; k < 3; ++k) row[3 * c + k] = data.At(i, c)[k];
    }
    for (int i = 0; i < r; ++i) {
        double* row = derivativeData.Row(i);
        for (int c = 0; c < curves; ++c)
            for (int k = 0; k < 3; ++k) row[3 * c + k] = slopes.At(i, c)[k];
    }
    if (!kam_fit::SolveSystem(pointData, parameters, derivativeData, derivativeParameters, knots, seamContinuity,
                              weights ? weights->GetData() : nullptr, fitWeights, x))
        return false;

    const int u = x.Rows();
    for (int j = 0; j < n; ++j) {
        const double* row = x.Row(j % u);
        for (int c = 0; c < curves; ++c)
            NetPoint(result, direction, j, c) = {row[3 * c], row[3 * c + 1], row[3 * c + 2]};
    }
    const kam_fit::Ends ends = kam_fit::EndConditions(knots, seamContinuity, derivativeParameters);
    for (int c = 0; c < curves; ++c) {
        if (ends.fixStart) NetPoint(result, direction, 0, c) = data.At(0, c);
        if (ends.fixEnd) NetPoint(result, direction, n - 1, c) = data.At(m - 1, c);
        if (ends.startDerivative >= 0)
            kam_fit::SlideOntoTangent(NetPoint(result, direction, 0, c), NetPoint(result, direction, 1, c),
                                      slopes.At(ends.startDerivative, c), 1.0, 3);
        if (ends.endDerivative >= 0)
            kam_fit::SlideOntoTangent(NetPoint(result, direction, n - 1, c), NetPoint(result, direction, n - 2, c),
                                      slopes.At(ends.endDerivative, c), -1.0, 3);
    }
    output = std::move(result);
    return true;
}

struct SurfaceInput {
    const Grid& points;
    const KAM_Array<double>& uParameters;
    const KAM_Array<double>& vParameters;
    const Grid& uDerivatives;
    const Grid& vDerivatives;
    const KAM_Array<double>& uDerivativeParameters;
    const KAM_Array<double>& vDerivativeParameters;
    const Grid& twists;
    const KAM_KnotVector& uKnots;
    const KAM_KnotVector& vKnots;
    int uSeam, vSeam;
    kam_fit::Weights u, v;
};

// Each of the two curves of one direction fitted as a rational curve with its own row (direction 1)
// or column (direction 0) of the control-point weights.
bool FitRationalPair(const SurfaceInput& in, int direction, const KAM_Matrix<double>& weights, Grid& output) {
    const bool alongV = direction == 1;
    const Grid& derivatives = alongV ? in.vDerivatives : in.uDerivatives;
    const GridCurves data{in.points, direction}, slopes{derivatives, direction};
    const KAM_KnotVector& knots = alongV ? in.vKnots : in.uKnots;
    const kam_fit::Weights& w = alongV ? in.v : in.u;
    const int n = knots.Count(), m = data.Samples();
    Grid result(alongV ? 2 : n, alongV ? n : 2);
    for (int c = 0; c < 2; ++c) {
        KAM_ArrayHolder<KAM_Point3d> points, slopesOfCurve, cvs;
        KAM_Array<double> curveWeights;
        for (int i = 0; i < m; ++i) points.Append(data.At(i, c));
        if (derivatives.Count() > 0)
            for (int i = 0; i < slopes.Samples(); ++i) slopesOfCurve.Append(slopes.At(i, c));
        for (int j = 0; j < n; ++j) curveWeights.Append(alongV ? weights(c, j) : weights(j, c));
        if (!FitCurvePoints(points, alongV ? in.vParameters : in.uParameters, slopesOfCurve,
                            alongV ? in.vDerivativeParameters : in.uDerivativeParameters, knots,
                            alongV ? in.vSeam : in.uSeam, &curveWeights, cvs, w.bending, w.jerk, w.harmonic, w.endPoint,
                            w.interiorPoint, w.endDerivative, w.interiorDerivative))
            return false;
        for (int j = 0; j < n; ++j) NetPoint(result, direction, j, c) = cvs[j];
    }
    output = std::move(result);
    return true;
}

KAM_Array<double> ToArray(const KAM_Vector& values) {
    KAM_Array<double> out;
    for (uint32_t i = 0; i < values.Count(); ++i) out.Append(values[i]);
    return out;
}

// The columns in u, then the rows of that net in v; v first when only v-derivatives are given.
bool FitByDirection(const SurfaceInput& in, const KAM_Array<double>* uWeights, const KAM_Array<double>* vWeights,
                    Grid& output) {
    const Grid none;
    const KAM_Array<double> noParameters;
    const bool hasU = in.uDerivatives.Count() > 0, hasV = in.vDerivatives.Count() > 0;
    Grid net, result;
    if (hasV && !hasU) {
        return FitCurves(1, in.points, in.vParameters, in.vDerivatives, in.vDerivativeParameters, in.vKnots, in.vSeam,
                         vWeights, in.v, net) &&
               FitCurves(0, net, in.uParameters, none, noParameters, in.uKnots, in.uSeam, uWeights, in.u, output);
    }
    if (!FitCurves(0, in.points, in.uParameters, in.uDerivatives, in.uDerivativeParameters, in.uKnots, in.uSeam,
                   uWeights, in.u, net))
        return false;
    Grid carried;
    if (hasV) {
        const bool hasTwists = in.twists.Count() > 0;
        if (!FitCurves(0, in.vDerivatives, in.uParameters, in.twists,
                       hasTwists ? in.uDerivativeParameters : noParameters, in.uKnots, in.uSeam, uWeights, in.u,
                       carried))
            return false;
    }
    return FitCurves(1, net, in.vParameters, carried, hasV ? in.vDerivativeParameters : noParameters, in.vKnots,
                     in.vSeam, vWeights, in.v, output);
}

// One system over all free control points of the net. Point rows take the larger of the two
// directions' point weights, or their product when the system is solved because the control-point
// weights do not factor (productWeights).
bool FitSimultaneous(const SurfaceInput& in, const KAM_Matrix<double>* weights, bool productWeights,
                     KAM_WeightPair endPoint, KAM_WeightPair interiorPoint, Grid& output) {
    const Grid& P = in.points;
    const int rows = P.Rows(), cols = P.Columns();
    const int nu = in.uKnots.Count(), nv = in.vKnots.Count();
    const int fu = kam_fit::FreeCount(in.uKnots, in.uSeam), fv = kam_fit::FreeCount(in.vKnots, in.vSeam);
    if (fu < 1 || fv < 1 || int64_t{fu} * fv > kMaxSimultaneousFitControlPoints) return false;
    const int unknowns = fu * fv;
    const int ru = in.uDerivativeParameters.GetCount(), rv = in.vDerivativeParameters.GetCount();
    const int64_t equations = int64_t{rows} * cols + int64_t{ru} * cols + int64_t{rows} * rv +
                              int64_t{fv} * kam_fit::FairingRowCount(in.uKnots, in.uSeam, in.u) +
                              int64_t{fu} * kam_fit::FairingRowCount(in.vKnots, in.vSeam, in.v);
    if (equations < unknowns) return false;

    kam_fit::BasisRows bu, bv, bdu, bdv;
    if (!kam_fit::EvaluateBasisRows(in.uKnots, in.uParameters, false, bu) ||
        !kam_fit::EvaluateBasisRows(in.vKnots, in.vParameters, false, bv) ||
        !kam_fit::EvaluateBasisRows(in.uKnots, in.uDerivativeParameters, true, bdu) ||
        !kam_fit::EvaluateBasisRows(in.vKnots, in.vDerivativeParameters, true, bdv))
        return false;

    KAM_Matrix<double> normal(unknowns, unknowns), rhs(unknowns, 3);
    if (normal.Rows() != unknowns || rhs.Rows() != unknowns) return false;
    const int p = in.uKnots.Degree(), q = in.vKnots.Degree();
    const int entryCount = (p + 1) * (q + 1);
    std::vector<int> columns(entryCount);
    std::vector<double> entries(entryCount), slopeEntries(entryCount);
    const bool uClosed = in.uSeam >= 0, vClosed = in.vSeam >= 0;

    // Fills columns with the variables of the (p + 1) x (q + 1) control points at spans (su, sv) and
    // entries with the products a(e) b(f), times the control-point weights when rational; answers
    // their sum (1 when not rational).
    const auto products = [&](int su, int sv, const double* a, const double* b, std::vector<double>& out) {
        double sum = 0.0;
        for (int e = 0; e <= p; ++e) {
            const int iu = su - p + e;
            for (int f = 0; f <= q; ++f) {
                const int iv = sv - q + f, at = e * (q + 1) + f;
                columns[at] = (iu % fu) * fv + (iv % fv);
                out[at] = a[e] * b[f] * (weights ? (*weights)(iu, iv) : 1.0);
                sum += out[at];
            }
        }
        return weights ? sum : 1.0;
    };
    const auto add = [&](const KAM_Point3d& value, double omega) {
        const double data[3] = {omega * value.x, omega * value.y, omega * value.z};
        kam_fit::AddRow(columns.data(), entries.data(), entryCount, data, normal, rhs);
    };

    for (int i = 0; i < rows; ++i) {
        if (bu.span[i] < 0) continue;
        const double wu = (uClosed || (i > 0 && i < rows - 1)) ? interiorPoint.u : endPoint.u;
        for (int j = 0; j < cols; ++j) {
            if (bv.span[j] < 0) continue;
            const double wv = (vClosed || (j > 0 && j < cols - 1)) ? interiorPoint.v : endPoint.v;
            const double omega = productWeights ? wu * wv : std::max(wu, wv);
            const double sum = products(bu.span[i], bv.span[j], bu.Value(i), bv.Value(j), entries);
            for (double& e : entries) e *= omega / sum;
            add(P(i, j), omega);
        }
    }
    // Derivative rows: the quotient rule of the rational basis, d(wN/W) = w (dN - N dW/W) / W.
    const auto derivativeRow = [&](double omega, const KAM_Point3d& value) {
        const double sum = weights ? std::accumulate(entries.begin(), entries.end(), 0.0) : 1.0;
        const double slopeSum = weights ? std::accumulate(slopeEntries.begin(), slopeEntries.end(), 0.0) : 0.0;
        for (int e = 0; e < entryCount; ++e) entries[e] = omega * (slopeEntries[e] - entries[e] * slopeSum / sum) / sum;
        add(value, omega);
    };
    for (int k = 0; k < ru; ++k) {
        if (bdu.span[k] < 0) continue;
        const bool interior = uClosed || InsideDomain(in.uKnots, in.uDerivativeParameters[k]);
        const double omega = interior ? in.u.interiorDerivative : in.u.endDerivative;
        for (int j = 0; j < cols; ++j) {
            if (bv.span[j] < 0) continue;
            products(bdu.span[k], bv.span[j], bdu.Value(k), bv.Value(j), entries);
            products(bdu.span[k], bv.span[j], bdu.Slope(k), bv.Value(j), slopeEntries);
            derivativeRow(omega, in.uDerivatives(k, j));
        }
    }
    for (int k = 0; k < rv; ++k) {
        if (bdv.span[k] < 0) continue;
        const bool interior = vClosed || InsideDomain(in.vKnots, in.vDerivativeParameters[k]);
        const double omega = interior ? in.v.interiorDerivative : in.v.endDerivative;
        for (int i = 0; i < rows; ++i) {
            if (bu.span[i] < 0) continue;
            products(bu.span[i], bdv.span[k], bu.Value(i), bdv.Value(k), entries);
            products(bu.span[i], bdv.span[k], bu.Value(i), bdv.Slope(k), slopeEntries);
            derivativeRow(omega, in.vDerivatives(i, k));
        }
    }
    for (int b = 0; b < fv; ++b) kam_fit::AddFairing(in.uKnots, in.uSeam, in.u, b, fv, normal);
    for (int a = 0; a < fu; ++a) kam_fit::AddFairing(in.vKnots, in.vSeam, in.v, a * fv, 1, normal);

    if (!kam_fit::SolveNormalEquations(normal, rhs)) return false;
    Grid result(nu, nv);
    for (int a = 0; a < nu; ++a)
        for (int b = 0; b < nv; ++b) {
            const double* x = rhs.Row((a % fu) * fv + (b % fv));
            result(a, b) = {x[0], x[1], x[2]};
        }
    if (!uClosed && !vClosed) {
        const bool u0 = in.uKnots.IsClamped(0), u1 = in.uKnots.IsClamped(1);
        const bool v0 = in.vKnots.IsClamped(0), v1 = in.vKnots.IsClamped(1);
        if (u0 && v0) result(0, 0) = P(0, 0);
        if (u1 && v0) result(nu - 1, 0) = P(rows - 1, 0);
        if (u0 && v1) result(0, nv - 1) = P(0, cols - 1);
        if (u1 && v1) result(nu - 1, nv - 1) = P(rows - 1, cols - 1);
    }
    output = std::move(result);
    return true;
}

}  // namespace

bool FitGridCurves(int direction, const KAM_Matrix<KAM_Point3d>& grid, const KAM_Array<double>& parameters,
                   const KAM_Matrix<KAM_Point3d>& derivatives, const KAM_Array<double>& derivativeParameters,
                   const KAM_KnotVector& knots, int seamContinuity, const KAM_Array<double>* weights,
                   KAM_Matrix<KAM_Point3d>& output, double bendingWeight, double jerkWeight, double harmonicWeight,
                   double endPointWeight, double interiorPointWeight, double endDerivativeWeight,
                   double interiorDerivativeWeight) {
    return FitCurves(direction, grid, parameters, derivatives, derivativeParameters, knots, seamContinuity, weights,
                     MakeWeights(bendingWeight, jerkWeight, harmonicWeight, endPointWeight, interiorPointWeight,
                                 endDerivativeWeight, interiorDerivativeWeight),
                     output);
}

bool FitGridDerivativeCurves(const KAM_Matrix<KAM_Point3d>& derivatives, const KAM_Array<double>& parameters,
                             const KAM_Matrix<KAM_Point3d>& twists, const KAM_Array<double>& twistParameters,
                             const KAM_KnotVector& knots, int seamContinuity, const KAM_Array<double>* weights,
                             KAM_Matrix<KAM_Point3d>& output, double bendingWeight, double jerkWeight,
                             double harmonicWeight, double endPointWeight, double interiorPointWeight,
                             double endDerivativeWeight, double interiorDerivativeWeight) {
    return FitCurves(0, derivatives, parameters, twists, twistParameters, knots, seamContinuity, weights,
                     MakeWeights(bendingWeight, jerkWeight, harmonicWeight, endPointWeight, interiorPointWeight,
                                 endDerivativeWeight, interiorDerivativeWeight),
                     output);
}

bool SolveSurfaceFit(const KAM_Matrix<KAM_Point3d>& points, const KAM_Array<double>& uParameters,
                     const KAM_Array<double>& vParameters, const KAM_Matrix<KAM_Point3d>& uDerivatives,
                     const KAM_Matrix<KAM_Point3d>& vDerivatives, const KAM_Array<double>& uDerivativeParameters,
                     const KAM_Array<double>& vDerivativeParameters, const KAM_Matrix<KAM_Point3d>& twists,
                     const KAM_KnotVector& uKnots, const KAM_KnotVector& vKnots, int uSeamContinuity,
                     int vSeamContinuity, const KAM_Matrix<double>* weights, KAM_Matrix<KAM_Point3d>& output,
                     KAM_WeightPair bendingWeight, KAM_WeightPair jerkWeight, KAM_WeightPair harmonicWeight,
                     bool simultaneous, KAM_WeightPair endPointWeight, KAM_WeightPair interiorPointWeight,
                     KAM_WeightPair endDerivativeWeight, KAM_WeightPair interiorDerivativeWeight) {
    const int rows = points.Rows(), cols = points.Columns();
    const int ru = uDerivativeParameters.GetCount(), rv = vDerivativeParameters.GetCount();
    const bool hasU = uDerivatives.Count() > 0, hasV = vDerivatives.Count() > 0;
    if (hasU ? (uDerivatives.Rows() != ru || uDerivatives.Columns() != cols) : ru != 0) return false;
    if (hasV ? (vDerivatives.Rows() != rows || vDerivatives.Columns() != rv) : rv != 0) return false;
    if (twists.Count() > 0 && (twists.Rows() != ru || twists.Columns() != rv)) return false;
    if (!kam_fit::CheckInput(rows, uParameters, ru, uDerivativeParameters, uKnots, nullptr, 0) ||
        !kam_fit::CheckInput(cols, vParameters, rv, vDerivativeParameters, vKnots, nullptr, 0))
        return false;
    if (!kam_fit::AllowsSeam(uKnots, uSeamContinuity) || !kam_fit::AllowsSeam(vKnots, vSeamContinuity)) return false;
    if (!AllFinite(points) || !AllFinite(uDerivatives) || !AllFinite(vDerivatives) || !AllFinite(twists)) return false;
    const int nu = uKnots.Count(), nv = vKnots.Count();
    if (weights && (weights->Rows() != nu || weights->Columns() != nv || !AllPositive(*weights))) return false;

    const SurfaceInput in{points,
                          uParameters,
                          vParameters,
                          uDerivatives,
                          vDerivatives,
                          uDerivativeParameters,
                          vDerivativeParameters,
                          twists,
                          uKnots,
                          vKnots,
                          uSeamContinuity,
                          vSeamContinuity,
                          MakeWeights(bendingWeight.u, jerkWeight.u, harmonicWeight.u, endPointWeight.u,
                                      interiorPointWeight.u, endDerivativeWeight.u, interiorDerivativeWeight.u),
                          MakeWeights(bendingWeight.v, jerkWeight.v, harmonicWeight.v, endPointWeight.v,
                                      interiorPointWeight.v, endDerivativeWeight.v, interiorDerivativeWeight.v)};

    // Two control rows through two sample rows (or columns): only the other direction is fitted.
    if (nu == 2 && rows == 2 && nv == 2 && cols == 2) {
        output = points;
        return true;
    }
    if (nu == 2 && rows == 2 && nv > 2) {
        if (weights) return FitRationalPair(in, 1, *weights, output);
        return FitCurves(1, points, vParameters, vDerivatives, vDerivativeParameters, vKnots, vSeamContinuity, nullptr,
                         in.v, output);
    }
    if (nu > 2 && nv == 2 && cols == 2) {
        if (weights) return FitRationalPair(in, 0, *weights, output);
        return FitCurves(0, points, uParameters, uDerivatives, uDerivativeParameters, uKnots, uSeamContinuity, nullptr,
                         in.u, output);
    }

    if (!simultaneous) {
        if (!weights) return FitByDirection(in, nullptr, nullptr, output);
        KAM_Vector uFactor, vFactor;
        double pivot = 0.0;
        if (weights->FactorRankOne(uFactor, vFactor, pivot)) {
            const KAM_Array<double> uWeights = ToArray(uFactor), vWeights = ToArray(vFactor);
            return FitByDirection(in, &uWeights, &vWeights, output);
        }
    }
    return FitSimultaneous(in, weights, !simultaneous, endPointWeight, interiorPointWeight, output);
}

bool SolveSurfaceFitWeighted(const KAM_Matrix<KAM_Point3d>& points, const KAM_Matrix<double>& pointWeights,
                             const KAM_Array<double>& parameters, const KAM_Matrix<KAM_Point3d>& derivatives,
                             const KAM_Matrix<double>& derivativeWeights, const KAM_Array<double>& derivativeParameters,
                             const KAM_KnotVector& knots, int seamContinuity, KAM_Matrix<KAM_Point3d>& output,
                             KAM_Matrix<double>& outputWeights, double bendingWeight, double jerkWeight,
                             double harmonicWeight, double endPointWeight, double interiorPointWeight,
                             double endDerivativeWeight, double interiorDerivativeWeight) {
    const int sampleCount = points.Rows(), cols = points.Columns();
    const bool hasDerivatives = derivatives.Count() > 0;
    const int derivativeCount = hasDerivatives ? derivatives.Rows() : 0;
    if (pointWeights.Rows() != sampleCount || pointWeights.Columns() != cols || cols < 1) return false;
    if (derivativeWeights.Rows() != derivatives.Rows() || derivativeWeights.Columns() != derivatives.Columns())
        return false;
    if (hasDerivatives && derivatives.Columns() != cols) return false;
    if (!kam_fit::CheckInput(sampleCount, parameters, derivativeCount, derivativeParameters, knots, nullptr, 0))
        return false;
    if (!kam_fit::AllowsSeam(knots, seamContinuity)) return false;
    if (!AllFinite(points) || !AllFinite(derivatives) || !AllPositive(pointWeights) || !AllFinite(derivativeWeights))
        return false;
    const int controlCount = knots.Count();
    if (int64_t{4} * cols > INT_MAX || int64_t{controlCount} * cols > INT_MAX) return false;

    KAM_Vector rowFactor, columnFactor;
    double pivot = 0.0;
    if (pointWeights.FactorRankOne(rowFactor, columnFactor, pivot)) {
        // The weights of each column become those of its control points; the Euclidean points are
        // fitted as polynomial curves.
        Grid net;
        if (!FitCurves(
                0, points, parameters, derivatives, derivativeParameters, knots, seamContinuity, nullptr,
                MakeWeights(bendingWeight, jerkWeight, harmonicWeight, endPointWeight, interiorPointWeight, 1.0, 0.1),
                net))
            return false;
        KAM_Matrix<double> weights(controlCount, cols);
        for (int j = 0; j < controlCount; ++j)
            for (int column = 0; column < cols; ++column)
                weights(j, column) = columnFactor[static_cast<uint32_t>(column)];
        output = std::move(net);
        outputWeights = std::move(weights);
        return true;
    }

    // Homogeneous coordinates (w x, w y, w z, w) per curve; a derivative row takes the quotient
    // rule's d(w P) = w D + w' P with the sample at its parameter.
    KAM_Matrix<double> pointData(sampleCount, 4 * cols), derivativeData(derivativeCount, 4 * cols), solution;
    if (pointData.Rows() != sampleCount || derivativeData.Rows() != derivativeCount) return false;
    for (int i = 0; i < sampleCount; ++i) {
        double* row = pointData.Row(i);
        for (int column = 0; column < cols; ++column) {
            const double weight = pointWeights(i, column);
            const KAM_Point3d& point = points(i, column);
            row[4 * column] = weight * point.x;
            row[4 * column + 1] = weight * point.y;
            row[4 * column + 2] = weight * point.z;
            row[4 * column + 3] = weight;
        }
    }
    for (int k = 0; k < derivativeCount; ++k) {
        int sample = 0;
        while (sample < sampleCount && parameters[sample] != derivativeParameters[k])
            ++sample;  // exact: one of the samples
        if (sample == sampleCount) return false;
        double* row = derivativeData.Row(k);
        for (int column = 0; column < cols; ++column) {
            const double weight = pointWeights(sample, column), weightDerivative = derivativeWeights(k, column);
            const KAM_Point3d& point = points(sample, column);
            const KAM_Point3d& derivative = derivatives(k, column);
            row[4 * column] = weight * derivative.x + weightDerivative * point.x;
            row[4 * column + 1] = weight * derivative.y + weightDerivative * point.y;
            row[4 * column + 2] = weight * derivative.z + weightDerivative * point.z;
            row[4 * column + 3] = weightDerivative;
        }
    }
    const kam_fit::Weights fitWeights = MakeWeights(bendingWeight, jerkWeight, harmonicWeight, endPointWeight,
                                                    interiorPointWeight, endDerivativeWeight, interiorDerivativeWeight);
    if (!kam_fit::SolveSystem(pointData, parameters, derivativeData, derivativeParameters, knots, seamContinuity,
                              nullptr, fitWeights, solution))
        return false;

    const int solvedRows = solution.Rows();
    Grid net(controlCount, cols);
    KAM_Matrix<double> weights(controlCount, cols);
    for (int j = 0; j < controlCount; ++j) {
        const double* row = solution.Row(j % solvedRows);
        for (int column = 0; column < cols; ++column) {
            const double weight = row[4 * column + 3];
            if (!std::isfinite(weight) || !(weight > 0.0)) return false;
            net(j, column) = {row[4 * column] / weight, row[4 * column + 1] / weight, row[4 * column + 2] / weight};
            weights(j, column) = weight;
        }
    }
    const kam_fit::Ends ends = kam_fit::EndConditions(knots, seamContinuity, derivativeParameters);
    for (int column = 0; column < cols; ++column) {
        if (ends.fixStart) {
            net(0, column) = points(0, column);
            weights(0, column) = pointWeights(0, column);
        }
        if (ends.fixEnd) {
            net(controlCount - 1, column) = points(sampleCount - 1, column);
            weights(controlCount - 1, column) = pointWeights(sampleCount - 1, column);
        }
        if (ends.startDerivative >= 0)
            kam_fit::SlideOntoTangent(net(0, column), net(1, column), derivatives(ends.startDerivative, column), 1.0,
                                      3);
        if (ends.endDerivative >= 0)
            kam_fit::SlideOntoTangent(net(controlCount - 1, column), net(controlCount - 2, column),
                                      derivatives(ends.endDerivative, column), -1.0, 3);
    }
    output = std::move(net);
    outputWeights = std::move(weights);
    return true;
}
