// Least-squares curve fits in 1D, 2D and 3D on a knot vector, with derivative and fairing rows.
#include "kernel/nurbs/curve_fit.h"

#include <cmath>
#include <memory>
#include <type_traits>

#include "kernel/nurbs/fit_system.h"

namespace {

using kam_fit::Coord;
using kam_fit::Ref;

// The coordinates that the end-tangent step works on.
int TangentCoordCount(const KAM_Point3d&, int) { return 3; }
int TangentCoordCount(const KAM_Point2d&, int) { return 2; }
int TangentCoordCount(const KAM_Vector&, int dimension) { return dimension; }
int TangentCoordCount(double, int) { return 1; }

// The first k coordinates of each point as one row of data.
template <class P>
bool GatherRows(const P* points, int count, int k, KAM_Matrix<double>& out) {
    if (!out.SetSize(count, k)) return false;
    for (int i = 0; i < count; ++i) {
        double* row = out.Row(i);
        for (int col = 0; col < k; ++col) row[col] = Coord(points[i], col);
    }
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
    const kam_fit::Ends ends = kam_fit::EndConditions(knots, seamContinuity, derivativeParameters);
    if (ends.fixStart) out[0] = points[0];
    if (ends.fixEnd) out[n - 1] = points[m - 1];
    if (ends.startDerivative >= 0) {
        const P& d = derivatives[ends.startDerivative];
        kam_fit::SlideOntoTangent(out[0], out[1], d, 1.0, TangentCoordCount(d, dimension));
    }
    if (ends.endDerivative >= 0) {
        const P& d = derivatives[ends.endDerivative];
        kam_fit::SlideOntoTangent(out[n - 1], out[n - 2], d, -1.0, TangentCoordCount(d, dimension));
    }
}

template <class P>
bool FitFamilyMember(int dimension, int k, const P* points, const KAM_Array<double>& pointParameters,
                     const P* derivatives, const KAM_Array<double>& derivativeParameters, const KAM_KnotVector& knots,
                     int seamContinuity, const KAM_Array<double>* rationalWeights, P* out,
                     const kam_fit::Weights& weights) {
    const int m = pointParameters.GetCount(), n = knots.Count();
    if (n == 2 && m == 2) {
        out[0] = points[0];
        out[1] = points[1];
        return true;
    }
    if (!kam_fit::AllowsSeam(knots, seamContinuity)) return false;
    KAM_Matrix<double> pointData, derivativeData, x;
    if (!GatherRows(points, m, k, pointData) ||
        !GatherRows(derivatives, derivativeParameters.GetCount(), k, derivativeData))
        return false;
    if (!kam_fit::SolveSystem(pointData, pointParameters, derivativeData, derivativeParameters, knots, seamContinuity,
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
    if (!kam_fit::CheckInput(points.GetCount(), pointParameters, derivatives.GetCount(), derivativeParameters, knots,
                             rationalWeights ? rationalWeights->GetData() : nullptr,
                             rationalWeights ? rationalWeights->GetCount() : 0))
        return false;
    const kam_fit::Weights weights{bendingWeight,       jerkWeight,          harmonicWeight,          endPointWeight,
                                   interiorPointWeight, endDerivativeWeight, interiorDerivativeWeight};
    return FitFamilyMember(dimension, dimension, points->GetData(), pointParameters, derivatives->GetData(),
                           derivativeParameters, knots, seamContinuity, rationalWeights, output->GetData(), weights);
}

bool FitCurvePoints(const KAM_ArrayHolder<KAM_Point3d>& points, const KAM_Array<double>& pointParameters,
                    const KAM_ArrayHolder<KAM_Point3d>& derivatives, const KAM_Array<double>& derivativeParameters,
                    const KAM_KnotVector& knots, int seamContinuity, const KAM_Array<double>* rationalWeights,
                    KAM_ArrayHolder<KAM_Point3d>& output, double bendingWeight, double jerkWeight,
                    double harmonicWeight, double endPointWeight, double interiorPointWeight,
                    double endDerivativeWeight, double interiorDerivativeWeight) {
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
    if (!kam_fit::CheckInput(points.GetCount(), pointParameters, derivatives.GetCount(), derivativeParameters, knots,
                             rationalWeights ? rationalWeights->GetData() : nullptr,
                             rationalWeights ? rationalWeights->GetCount() : 0))
        return false;
    const kam_fit::Weights weights{bendingWeight,       jerkWeight,          harmonicWeight,          endPointWeight,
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
    if (!kam_fit::CheckInput(values.GetCount(), pointParameters, derivatives.GetCount(), derivativeParameters, knots,
                             nullptr, 0))
        return false;
    const kam_fit::Weights weights{bendingWeight,       jerkWeight,          harmonicWeight,          endPointWeight,
                                   interiorPointWeight, endDerivativeWeight, interiorDerivativeWeight};
    // Every column would carry the same scalar and give the same solution: one is solved.
    return FitFamilyMember(1, 1, values.GetData(), pointParameters, derivatives.GetData(), derivativeParameters, knots,
                           seamContinuity, nullptr, output.GetData(), weights);
}

bool SolveCurveEngineFit(int dimension, const KAM_ObjectArray<KAM_Vector>& points,
                         const KAM_Array<double>& pointParameters, const KAM_ObjectArray<KAM_Vector>& derivatives,
                         const KAM_Array<double>& derivativeParameters, const KAM_KnotVector& knots, int seamContinuity,
                         KAM_ObjectArray<KAM_Vector>& output, double bendingWeight, double jerkWeight,
                         double harmonicWeight, double endPointWeight, double interiorPointWeight,
                         double endDerivativeWeight, double interiorDerivativeWeight) {
    if (dimension < 1 || output.GetCount() != knots.Count()) return false;
    if (!kam_fit::CheckInput(points.GetCount(), pointParameters, derivatives.GetCount(), derivativeParameters, knots,
                             nullptr, 0))
        return false;
    const auto longEnough = [dimension](const KAM_ObjectArray<KAM_Vector>& vectors) {
        for (int i = 0; i < vectors.GetCount(); ++i)
            if (vectors[i].Count() < static_cast<uint32_t>(dimension)) return false;
        return true;
    };
    if (!longEnough(points) || !longEnough(derivatives) || !longEnough(output)) return false;
    const kam_fit::Weights weights{bendingWeight,       jerkWeight,          harmonicWeight,          endPointWeight,
                                   interiorPointWeight, endDerivativeWeight, interiorDerivativeWeight};
    return FitFamilyMember(dimension, dimension, points.GetData(), pointParameters, derivatives.GetData(),
                           derivativeParameters, knots, seamContinuity, nullptr, output.GetData(), weights);
}
