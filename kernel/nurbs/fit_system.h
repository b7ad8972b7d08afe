// The least-squares system shared by the curve and surface fits, its fairing and end conditions.
#pragma once

#include <cmath>
#include <vector>

#include "core/array.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/matrix.h"
#include "kernel/base/point2d.h"
#include "kernel/base/point3d.h"
#include "kernel/base/vector.h"
#include "kernel/nurbs/knot_vector.h"

// The assembly that the curve and surface fit kernels share: the least-squares system of curves on
// one knot vector, built directly as banded normal equations with any number of right-hand-side
// columns, its fairing rows, and the end conditions that follow the solve.
namespace kam_fit {

struct Weights {
    double bending, jerk, harmonic, endPoint, interiorPoint, endDerivative, interiorDerivative;
};

// Control points that the system solves for: all of them on an open curve, one period on a closed one.
inline int FreeCount(const KAM_KnotVector& knots, int seamContinuity) {
    return seamContinuity >= 0 ? knots.Count() - seamContinuity - 1 : knots.Count();
}

// Counts that agree, at least two points, finite non-decreasing parameters, valid knots, and
// rationalWeights (null for none) finite and positive, one per control point.
[[nodiscard]] bool CheckInput(int pointCount, const KAM_Array<double>& pointParameters, int derivativeCount,
                              const KAM_Array<double>& derivativeParameters, const KAM_KnotVector& knots,
                              const double* rationalWeights, int rationalWeightCount);

// c = -1 always passes; c >= 0 needs knots whose periodic continuity reaches c.
inline bool AllowsSeam(const KAM_KnotVector& knots, int seamContinuity) {
    return seamContinuity < 0 || knots.PeriodicContinuity() >= seamContinuity;
}

// Fairing rows of one curve's control polygon: bending, jerk and, closed only, harmonic.
int FairingRowCount(const KAM_KnotVector& knots, int seamContinuity, const Weights& weights);
// Adds their normal equations to those of the variables base + a stride, a = 0 .. free count - 1.
void AddFairing(const KAM_KnotVector& knots, int seamContinuity, const Weights& weights, int base, int stride,
                KAM_Matrix<double>& normal);

// Adds the row with the given entries at the given columns (which may repeat), and right-hand side rhs
// (rhs.Columns() values, or none), to the normal equations n and c.
void AddRow(const int* columns, const double* entries, int count, const double* rhs, KAM_Matrix<double>& n,
            KAM_Matrix<double>& c);

// Solves N X = C in place (X replaces C) for N symmetric positive definite; only N's upper triangle
// is read. False when a value is not finite or a pivot is not positive or shows a dependent column.
[[nodiscard]] bool SolveNormalEquations(KAM_Matrix<double>& n, KAM_Matrix<double>& c);

// Point row i has the data of pointData's row i, derivative row k that of derivativeData's row k
// (both as many columns), weighted by the fit weights. Solves into x: free control points x columns.
// False for fewer rows than free control points or a singular system; the input is checked.
[[nodiscard]] bool SolveSystem(const KAM_Matrix<double>& pointData, const KAM_Array<double>& pointParameters,
                               const KAM_Matrix<double>& derivativeData, const KAM_Array<double>& derivativeParameters,
                               const KAM_KnotVector& knots, int seamContinuity, const double* rationalWeights,
                               const Weights& weights, KAM_Matrix<double>& x);

// The basis functions of one direction at a list of parameters: per parameter its span and p + 1
// values (first derivatives too when asked), control point span - p + e for entry e. A parameter
// outside the domain gets span -1.
struct BasisRows {
    int degree = 0;
    std::vector<int> span;
    std::vector<double> value, slope;
    const double* Value(int i) const { return value.data() + i * (degree + 1); }
    const double* Slope(int i) const { return slope.data() + i * (degree + 1); }
};
[[nodiscard]] bool EvaluateBasisRows(const KAM_KnotVector& knots, const KAM_Array<double>& parameters, bool derivatives,
                                     BasisRows& out);

// What follows a curve's solve: the clamped ends of an open curve take the end samples, and on
// clamped ends (seam continuity below 1, more than three control points) the first derivative at
// each domain end puts the second control point on its tangent line. -1: no such derivative.
struct Ends {
    bool fixStart = false, fixEnd = false;
    int startDerivative = -1, endDerivative = -1;
};
Ends EndConditions(const KAM_KnotVector& knots, int seamContinuity, const KAM_Array<double>& derivativeParameters);

inline double Coord(const KAM_Point3d& p, int i) { return p[i]; }
inline double Coord(const KAM_Point2d& p, int i) { return p[i]; }
inline double Coord(const KAM_Vector& p, int i) { return p[static_cast<uint32_t>(i)]; }
inline double Coord(double p, int) { return p; }
inline double& Ref(KAM_Point3d& p, int i) { return p[i]; }
inline double& Ref(KAM_Point2d& p, int i) { return p[i]; }
inline double& Ref(KAM_Vector& p, int i) { return p[static_cast<uint32_t>(i)]; }
inline double& Ref(double& p, int) { return p; }

// The second control point slides onto the tangent line through the end point, keeping its distance
// along the tangent taken positive, so that it points along d (sign 1 at the start, -1 at the end).
// A derivative of squared length within the zero tolerance puts it on the end point.
template <class P>
void SlideOntoTangent(const P& end, P& next, const P& d, double sign, int count) {
    double dd = 0.0, dot = 0.0;
    for (int i = 0; i < count; ++i) {
        dd += Coord(d, i) * Coord(d, i);
        dot += (Coord(next, i) - Coord(end, i)) * Coord(d, i);
    }
    const double factor = dd > KAM_ZERO_TOLERANCE ? std::fabs(dot) / dd : 0.0;
    for (int i = 0; i < count; ++i) Ref(next, i) = Coord(end, i) + sign * factor * Coord(d, i);
}

}  // namespace kam_fit
